// The three drops of a colour drag, their undo steps, and the drags that drop nothing.
#include "palette/SessionWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace gf {
namespace {

using test::CountPixels;
using test::PaletteTest;
using test::SamePixels;

// What a bitmap looks like through a palette.
std::vector<PaletteEntry> Look(const IndexedBitmap& b, const LogPaletteBlock& palette) {
    // Each pixel is turned into its palette entry, row by row. Two bitmaps with different indices
    // but the same colours therefore compare equal, which is what an exchange must keep.
    std::vector<PaletteEntry> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            out.push_back(palette.Entries[b.Row(y)[x]]);
    return out;
}

class PaletteDropTest : public PaletteTest {
protected:
    // The state a drop may change, taken before it.
    struct Snapshot {
        LogPaletteBlock palette;
        IndexedBitmap canvas, cell, selection, composed;
    };
    Snapshot Take() const {
        return {world.Doc.LogPalette, world.Doc.Image, world.Area.Image,
                world.Area.SelectionImage(), world.Area.ComposeImage()};
    }
    // `composed` is left out here on purpose: these checks are for drops that must change nothing
    // at all.
    void ExpectUnchanged(const Snapshot& s, const char* what) {
        EXPECT_EQ(world.Doc.LogPalette, s.palette) << what;
        EXPECT_TRUE(SamePixels(world.Doc.Image, s.canvas)) << what;
        EXPECT_TRUE(SamePixels(world.Area.Image, s.cell)) << what;
        EXPECT_TRUE(SamePixels(world.Area.SelectionImage(), s.selection)) << what;
    }
};

TEST_F(PaletteDropTest, ExchangeKeepsTheLookAndTwiceIsIdentity) {
    MakeSelection();
    const Snapshot s = Take();
    ASSERT_GT(CountPixels(world.Doc.Image, 9), 0);
    ASSERT_GT(CountPixels(world.Area.Image, 9), 0);

    // Shift at release from 5 onto 9 exchanges the two entries. Every pixel of 5 and 9 in the
    // canvas, the cell and the selection also trades index, so nothing looks different.
    TPaletteResponse r = DragColor(5, CentreOf(9), {.Shift = true});
    EXPECT_EQ(r.Drop, TDropKind::ExchangeColors);
    EXPECT_EQ(Entry(5), s.palette.Entries[9]);
    EXPECT_EQ(Entry(9), s.palette.Entries[5]);
    EXPECT_EQ(world.Colors().DrawColor, 5) << "the drawing colour keeps its index";
    EXPECT_TRUE(world.Doc.Modified);
    // Canvas, cell and selection look exactly as before; only the indices traded places.
    EXPECT_EQ(Look(world.Doc.Image, world.Doc.LogPalette), Look(s.canvas, s.palette));
    EXPECT_EQ(Look(world.Area.Image, world.Doc.LogPalette), Look(s.cell, s.palette));
    EXPECT_EQ(Look(world.Area.SelectionImage(), world.Doc.LogPalette),
              Look(s.selection, s.palette));
    EXPECT_EQ(CountPixels(world.Doc.Image, 5), CountPixels(s.canvas, 9));
    // The exchange's one step, "c", records both the area and the canvas, since both hold swapped
    // pixels.
    EXPECT_EQ(log.UndoKinds(), "c");
    // Every view hears of both entries and of the canvas's pixels.
    ASSERT_EQ(log.paletteEvents.size(), 2u);
    EXPECT_EQ(log.paletteEvents[0].First, 9);
    EXPECT_EQ(log.paletteEvents[1].First, 5);
    EXPECT_EQ(log.pixelEvents, 1);

    // A second exchange of the same pair restores every index and colour, yet leaves a second undo
    // step.
    DragColor(5, CentreOf(9), {.Shift = true});
    ExpectUnchanged(s, "after two exchanges");
    EXPECT_EQ(world.Undo.UndoList().size(), 2u);
}

TEST_F(PaletteDropTest, ExchangeUndoRestoresPaletteCellAndCanvas) {
    MakeSelection();
    const Snapshot s = Take();
    DragColor(5, CentreOf(9), {.Shift = true});
    ASSERT_EQ(world.Undo.UndoList().size(), 1u);
    const TUndoItem& record = world.Undo.UndoList().back();
    EXPECT_TRUE(record.AreaImage.has_value());
    EXPECT_TRUE(record.CanvasImage.has_value());

    ASSERT_TRUE(world.Undo.Undo());
    EXPECT_EQ(world.Doc.LogPalette, s.palette);
    EXPECT_TRUE(SamePixels(world.Doc.Image, s.canvas));
    // The undo step keeps the cell as composed, with the selection drawn in.
    EXPECT_TRUE(SamePixels(world.Area.Image, s.composed));
    EXPECT_FALSE(world.Area.HasSelection());
}

TEST_F(PaletteDropTest, CopyWritesOneEntryAndUndoRestoresIt) {
    const Snapshot s = Take();
    // A stale slider index is planted here to show that a copy drop closes the slider's step.
    model.UndoColorIndex = 9;
    TPaletteResponse r = DragColor(5, CentreOf(9), {.Ctrl = true});
    EXPECT_EQ(r.Drop, TDropKind::CopyColor);
    // Ctrl copies entry 5 whole over entry 9. The document's colour table follows, while no pixel
    // anywhere moves, so the step is palette-only.
    EXPECT_EQ(Entry(9), s.palette.Entries[5]);
    EXPECT_EQ(Entry(5), s.palette.Entries[5]);
    EXPECT_EQ(world.Doc.ColorTable()[9], ToRGBQuad(s.palette.Entries[5]));
    EXPECT_TRUE(SamePixels(world.Doc.Image, s.canvas));
    EXPECT_TRUE(SamePixels(world.Area.Image, s.cell));
    EXPECT_TRUE(world.Doc.Modified);
    EXPECT_EQ(model.UndoColorIndex, -1);
    EXPECT_EQ(log.UndoKinds(), "p");
    ASSERT_EQ(world.Undo.UndoList().size(), 1u);
    EXPECT_FALSE(world.Undo.UndoList().back().AreaImage.has_value());
    EXPECT_FALSE(world.Undo.UndoList().back().CanvasImage.has_value());

    ASSERT_TRUE(world.Undo.Undo());
    EXPECT_EQ(Entry(9), s.palette.Entries[9]);
    ExpectUnchanged(s, "after undoing the copy");
}

TEST_F(PaletteDropTest, ReplaceRewritesTheCellOnly) {
    const Snapshot s = Take();
    const int nines = CountPixels(s.cell, 9), fives = CountPixels(s.cell, 5);
    ASSERT_GT(nines, 0);
    // A drop with no keys replaces 9 with 5 in the cell alone. Pixels of other indices keep their
    // values, and the palette and canvas stay as they were.
    TPaletteResponse r = DragColor(5, CentreOf(9), {});
    EXPECT_EQ(r.Drop, TDropKind::ReplaceColor);
    EXPECT_EQ(CountPixels(world.Area.Image, 9), 0);
    EXPECT_EQ(CountPixels(world.Area.Image, 5), nines + fives);
    for (int y = 0; y < s.cell.Height(); ++y)
        for (int x = 0; x < s.cell.Width(); ++x)
            if (s.cell.Row(y)[x] != 9) {
                ASSERT_EQ(world.Area.Image.Row(y)[x], s.cell.Row(y)[x]);
            }
    EXPECT_EQ(world.Doc.LogPalette, s.palette);
    EXPECT_TRUE(SamePixels(world.Doc.Image, s.canvas));
    // Only the area is marked modified. The document stays unmodified until the cell is written
    // back to it.
    EXPECT_FALSE(world.Doc.Modified) << "the document changes only when the cell is put back";
    EXPECT_EQ(log.UndoKinds(), "a");
    EXPECT_TRUE(world.Area.ImageModified());

    ASSERT_TRUE(world.Undo.Undo());
    EXPECT_TRUE(SamePixels(world.Area.Image, s.cell));
}

TEST_F(PaletteDropTest, ReplaceWithAFloatingSelectionChangesOnlyTheSelection) {
    MakeSelection();
    const Snapshot s = Take();
    // Pick a target that occurs in both the selection and the cell.
    const int t = s.selection.Row(1)[2];
    ASSERT_GT(CountPixels(s.cell, t), 0);
    ASSERT_NE(t, 5);
    DragColor(5, CentreOf(t), {});
    EXPECT_EQ(CountPixels(world.Area.SelectionImage(), t), 0);
    EXPECT_EQ(world.Area.SelectionImage().Row(1)[2], 5);
    EXPECT_TRUE(SamePixels(world.Area.Image, s.cell));
    EXPECT_EQ(world.Doc.LogPalette, s.palette);

    ASSERT_TRUE(world.Undo.Undo());
    EXPECT_TRUE(SamePixels(world.Area.Image, s.composed));
}

TEST_F(PaletteDropTest, DragsThatDropNothing) {
    struct Case {
        const char* name;
        Point to;
        TPaletteKeys keys;
        bool quick;  // released before the delay ran out
        bool cancel; // right press instead of a release
    };
    // Each case is a drag that must drop nothing: onto its own cell, off the grid to the right or
    // below, released before DragDelayElapsed, or cancelled by a right press. Because nothing
    // changes, the one snapshot serves every case.
    const Case cases[] = {
        {"own cell", CentreOf(5), {}, false, false},
        {"own cell, Shift", CentreOf(5), {.Shift = true}, false, false},
        {"outside the grid", {300, 20}, {.Ctrl = true}, false, false},
        {"below the grid", {20, 190}, {}, false, false},
        {"within the delay", CentreOf(9), {.Shift = true}, true, false},
        {"right press", CentreOf(9), {.Shift = true}, false, true},
    };
    MakeSelection();
    const Snapshot s = Take();
    for (const Case& c : cases) {
        const Point from = CentreOf(5);
        model.PaintBoxMouseDown(TPaletteButton::Left, from.X, from.Y);
        if (!c.quick)
            model.DragDelayElapsed();
        model.DummyPaintBoxMouseMove(c.to.X, c.to.Y, c.keys);
        TPaletteResponse r = c.cancel ? model.DummyPaintBoxMouseDown(TPaletteButton::Right)
                                      : model.DummyPaintBoxMouseUp(c.keys);
        // Every ending frees the mouse capture and clears Dragging, even when nothing is dropped.
        EXPECT_TRUE(r.ReleaseCapture) << c.name;
        EXPECT_EQ(r.Drop, TDropKind::None) << c.name;
        EXPECT_FALSE(model.Dragging) << c.name;
        ExpectUnchanged(s, c.name);
        EXPECT_FALSE(world.Undo.CanUndo()) << c.name;
        EXPECT_FALSE(world.Doc.Modified) << c.name;
    }
}

TEST_F(PaletteDropTest, ReleaseKeysChooseTheDrop) {
    struct Case {
        TPaletteKeys keys;
        TDropKind drop;
    };
    // Ctrl wins over Shift, so holding both copies rather than exchanges.
    const Case cases[] = {
        {{}, TDropKind::ReplaceColor},
        {{.Shift = true}, TDropKind::ExchangeColors},
        {{.Ctrl = true}, TDropKind::CopyColor},
        {{.Shift = true, .Ctrl = true}, TDropKind::CopyColor},
    };
    for (const Case& c : cases) {
        // The keys during the move do not matter; those at the release do.
        const Point from = CentreOf(5), to = CentreOf(9);
        model.PaintBoxMouseDown(TPaletteButton::Left, from.X, from.Y);
        model.DragDelayElapsed();
        // During the move Ctrl is held opposite to how it is at release, to show that only the
        // release keys decide.
        model.DummyPaintBoxMouseMove(to.X, to.Y, {.Ctrl = !c.keys.Ctrl});
        EXPECT_EQ(model.EndDrag(c.keys).Drop, c.drop);
    }
}

TEST_F(PaletteDropTest, NoDocumentNoDrop) {
    const Snapshot s = Take();
    const Point from = CentreOf(5), to = CentreOf(9);
    model.PaintBoxMouseDown(TPaletteButton::Left, from.X, from.Y);
    model.DragDelayElapsed();
    model.DummyPaintBoxMouseMove(to.X, to.Y, {});
    // The document closes between the move and the release. EndDrag then reports no drop, and Drop
    // called directly with each kind writes nothing either.
    world.SetOpen(false); // the document went while the drag lasted
    EXPECT_EQ(model.EndDrag({.Shift = true}).Drop, TDropKind::None);
    for (auto kind : {TDropKind::CopyColor, TDropKind::ExchangeColors, TDropKind::ReplaceColor})
        model.Drop(kind, 9, 5);
    world.SetOpen(true);
    ExpectUnchanged(s, "without a document");
    EXPECT_FALSE(world.Undo.CanUndo());
}

} // namespace
} // namespace gf
