// Installing a whole palette into the active document through the session: the undo steps of
// each mode, what undo gives back, the cell and the canvas remapped on their own, the events.
#include "editing/ApplyPalette.h"

#include "palette/SessionWorld.h"

#include <gtest/gtest.h>

namespace gf {
namespace {

using test::BitmapRows;
using test::PaletteTest;
using test::SamePixels;

class ApplyPaletteTest : public PaletteTest {
protected:
    // A palette unlike the document's: a grey ramp with flags set, so all four bytes travel.
    static PaletteEntries Greys() {
        PaletteEntries p{};
        for (int i = 0; i < 256; ++i)
            p[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                    static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i & 3)};
        return p;
    }
    void Apply(const PaletteEntries& p, TRemapMode mode, bool excludeSystem = false,
               bool keepZero = false, IRemapProgress* progress = nullptr) {
        ApplyPalette(world.Session, world.Area, p, mode, excludeSystem, keepZero, progress);
    }
};

TEST_F(ApplyPaletteTest, EachModeIsOneUndoStepThatGivesEverythingBack) {
    struct Case {
        TRemapMode mode;
        const char* undoKinds;
    };
    for (const Case c : {Case{TRemapMode::Keep, "p"}, Case{TRemapMode::Nearest, "c"},
                         Case{TRemapMode::Diffuse, "c"}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        world.Undo.ClearAll();
        world.Session.SetModified(world.Doc.DocumentID, false);
        const LogPaletteBlock palette = world.Doc.LogPalette;
        const IndexedBitmap canvas = world.Doc.Image, cell = world.Area.Image;

        Apply(Greys(), c.mode);
        EXPECT_EQ(world.Doc.LogPalette.Entries, Greys());
        EXPECT_EQ(log.UndoKinds(), c.undoKinds);
        EXPECT_TRUE(world.Doc.Modified);
        if (c.mode == TRemapMode::Keep) {
            EXPECT_TRUE(SamePixels(world.Doc.Image, canvas)) << "mode 0 changes no pixel";
            EXPECT_TRUE(SamePixels(world.Area.Image, cell));
        } else {
            EXPECT_FALSE(SamePixels(world.Doc.Image, canvas));
            EXPECT_FALSE(SamePixels(world.Area.Image, cell));
        }

        ASSERT_TRUE(world.Undo.Undo());
        EXPECT_EQ(world.Doc.LogPalette, palette);
        EXPECT_TRUE(SamePixels(world.Doc.Image, canvas));
        EXPECT_TRUE(SamePixels(world.Area.Image, cell));
        ASSERT_TRUE(world.Undo.Redo());
        EXPECT_EQ(world.Doc.LogPalette.Entries, Greys());
        ASSERT_TRUE(world.Undo.Undo());
    }
}

TEST_F(ApplyPaletteTest, NearestWithTheSamePaletteKeepsEveryIndex) {
    // Duplicates too: entries 100..199 repeat 0..99.
    LogPaletteBlock p = world.Doc.LogPalette;
    for (int i = 100; i < 200; ++i)
        p.Entries[i] = p.Entries[i - 100];
    world.Session.SetPalette(world.Doc.DocumentID, p);
    const IndexedBitmap canvas = world.Doc.Image, cell = world.Area.Image;
    Apply(p.Entries, TRemapMode::Nearest);
    EXPECT_TRUE(SamePixels(world.Doc.Image, canvas));
    EXPECT_TRUE(SamePixels(world.Area.Image, cell));
}

TEST_F(ApplyPaletteTest, CellAndCanvasAreDiffusedOnTheirOwn) {
    const PaletteEntries old = world.Doc.LogPalette.Entries;
    IndexedBitmap canvas = world.Doc.Image, cell = world.Area.Image;
    DiffuseRemap(canvas, Greys(), old, true, false);
    DiffuseRemap(cell, Greys(), old, true, false);
    Apply(Greys(), TRemapMode::Diffuse, false, true);
    EXPECT_EQ(BitmapRows(world.Doc.Image), BitmapRows(canvas));
    EXPECT_EQ(BitmapRows(world.Area.Image), BitmapRows(cell));
}

TEST_F(ApplyPaletteTest, NearestFollowsTheRangeAndTheKeptZero) {
    Apply(Greys(), TRemapMode::Nearest, true, true);
    const IndexedBitmap& canvas = world.Doc.Image;
    bool sawZero = false;
    for (const auto& row : BitmapRows(canvas))
        for (int v : row) {
            sawZero |= v == 0;
            EXPECT_TRUE(v == 0 || (v >= 10 && v <= 245)) << v;
        }
    EXPECT_TRUE(sawZero) << "the pattern holds index 0, which stays";
}

TEST_F(ApplyPaletteTest, PublishesThePaletteAndThePixels) {
    Apply(Greys(), TRemapMode::Nearest);
    ASSERT_EQ(log.paletteEvents.size(), 1u);
    EXPECT_EQ(log.paletteEvents[0].First, 0);
    EXPECT_EQ(log.paletteEvents[0].Last, 255);
    EXPECT_EQ(log.pixelEvents, 1);
    EXPECT_GT(log.AreaRepaints(), 0);

    log.Clear();
    Apply(world.Doc.LogPalette.Entries, TRemapMode::Keep);
    EXPECT_EQ(log.paletteEvents.size(), 1u);
    EXPECT_EQ(log.pixelEvents, 0) << "mode 0 touches no pixel";
}

TEST_F(ApplyPaletteTest, FloatingPixelsFollowToo) {
    MakeSelection();
    IndexedBitmap floating = world.Area.SelectionImage();
    RemapPixels(floating, NearestRemapTable(Greys(), world.Doc.LogPalette.Entries, false, false));
    Apply(Greys(), TRemapMode::Nearest);
    EXPECT_TRUE(SamePixels(world.Area.SelectionImage(), floating));
}

// The remapped cell reaches the drawing area as a session event, published once the cell holds
// its new pixels; the area repaints on hearing it. Keeping the indices leaves the cell alone.
TEST_F(ApplyPaletteTest, TheRemappedCellIsPublishedAndTheAreaRepaintsIt) {
    MakeSelection();
    std::vector<IndexedBitmap> heard; // the cell and the floating pixels at each TCellReplaced
    int repaintsWhenHeard = -1;
    const int subscription = world.Session.Subscribe([&](const TSessionEvent& e) {
        if (std::holds_alternative<TCellReplaced>(e)) {
            heard.push_back(world.Session.Cell().Image);
            heard.push_back(world.Area.SelectionImage());
            repaintsWhenHeard = log.AreaRepaints();
        }
    });
    // Subscribed after the drawing area: it has heard the event when the subscriber above does.
    const int repaints = log.AreaRepaints();
    Apply(Greys(), TRemapMode::Nearest);
    world.Session.Unsubscribe(subscription);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(SamePixels(heard[0], world.Area.Image));
    EXPECT_TRUE(SamePixels(heard[1], world.Area.SelectionImage()));
    EXPECT_GT(repaintsWhenHeard, repaints);

    heard.clear();
    const int again = world.Session.Subscribe([&](const TSessionEvent& e) {
        if (std::holds_alternative<TCellReplaced>(e))
            heard.emplace_back();
    });
    Apply(Greys(), TRemapMode::Keep);
    world.Session.Unsubscribe(again);
    EXPECT_TRUE(heard.empty());
}

// A palette install with remap that fails is taken back whole: cell, floating pixels, canvas
// and palette as they were.
TEST_F(ApplyPaletteTest, AFailedInstallIsTakenBackWhole) {
    MakeSelection();
    const IndexedBitmap cell = world.Area.Image, floating = world.Area.SelectionImage(),
                        canvas = world.Doc.Image;
    const LogPaletteBlock palette = world.Doc.LogPalette;
    world.Session.BeginChange();
    Apply(Greys(), TRemapMode::Diffuse);
    ASSERT_FALSE(SamePixels(world.Area.Image, cell));
    world.Session.RollbackChange();
    EXPECT_TRUE(SamePixels(world.Area.Image, cell));
    EXPECT_TRUE(SamePixels(world.Area.SelectionImage(), floating));
    EXPECT_TRUE(SamePixels(world.Doc.Image, canvas));
    EXPECT_EQ(world.Doc.LogPalette, palette);
}

TEST_F(ApplyPaletteTest, NothingWithoutADocument) {
    world.SetOpen(false);
    const LogPaletteBlock palette = world.Doc.LogPalette;
    Apply(Greys(), TRemapMode::Diffuse);
    EXPECT_EQ(world.Doc.LogPalette, palette);
    EXPECT_FALSE(world.Undo.CanUndo());
}

} // namespace
} // namespace gf
