// The session's operations that change a document: what each writes, what it publishes, which
// undo step it records, and how a failed change is taken back.
#include "palette/SessionWorld.h"

#include "bitmap/PixelOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace gf::test {
namespace {

// Turns each session event into a short line so a test can compare the whole sequence it heard;
// any event kind not named here becomes "other", which still lands in the list and so makes an
// unexpected event fail the comparison.
std::string Describe(const TSessionEvent& e) {
    if (const auto* p = std::get_if<TPaletteChanged>(&e))
        return "palette " + std::to_string(p->First) + "-" + std::to_string(p->Last);
    if (const auto* p = std::get_if<TPixelsChanged>(&e)) {
        // An empty area stands for the whole image; otherwise the rectangle is written as
        // Left,Top-Right,Bottom, so a stamp at {2, 1, 5, 2} reads "pixels 2,1-5,2".
        if (p->Area.IsEmpty())
            return "pixels all";
        return "pixels " + std::to_string(p->Area.Left) + "," + std::to_string(p->Area.Top) + "-" +
               std::to_string(p->Area.Right) + "," + std::to_string(p->Area.Bottom);
    }
    if (std::holds_alternative<TDocumentRenamed>(e))
        return "renamed";
    // The unsaved flag reads as "modified" when set and "saved" when cleared.
    if (const auto* m = std::get_if<TModifiedChanged>(&e))
        return m->Modified ? "modified" : "saved";
    if (std::holds_alternative<TUndoListsChanged>(e))
        return "undo lists";
    return "other";
}

// A world with an 8 x 6 canvas of 1s and a list of what the session said.
class DocumentEdits : public ::testing::Test {
protected:
    SessionWorld world;
    std::vector<std::string> heard;
    int subscription = 0;
    int Id() const { return world.Doc.DocumentID; }

    // The background colour is set before NewImage so the new canvas is filled with 1s, and the
    // subscription comes after it so the events from building the canvas are never heard.
    void SetUp() override {
        world.Session.SetBackColor(1);
        world.Session.NewImage(Id(), 8, 6, false, 0, false);
        subscription = world.Session.Subscribe(
            [this](const TSessionEvent& e) { heard.push_back(Describe(e)); });
    }
    void TearDown() override { world.Session.Unsubscribe(subscription); }
    // One letter per undo record, oldest first: 'c' for a canvas image, 'a' for an area image, 'p'
    // for neither; a record holding both counts as 'c' because that test comes first.
    std::string UndoKinds() const {
        std::string kinds;
        for (const TUndoItem& item : world.Undo.UndoList())
            kinds += item.CanvasImage ? 'c' : item.AreaImage ? 'a' : 'p';
        return kinds;
    }
};

// Builds a one-row cell from the given indices; each value is narrowed to a byte, so it must lie
// in 0-255.
IndexedBitmap Cell(std::vector<int> row) {
    IndexedBitmap b(static_cast<int>(row.size()), 1);
    for (std::size_t i = 0; i < row.size(); ++i)
        b.Row(0)[i] = static_cast<std::uint8_t>(row[i]);
    return b;
}

// Every operation publishes what it changed, from the one place that changed it; the unsaved
// flag is said only when it changes.
TEST_F(DocumentEdits, EachOperationPublishesWhatItChanged) {
    // Only colour-table entry 3 is set; the load and replace cases below share this file by
    // reference.
    IndexedBitmap file(5, 2);
    file.ColorTable()[3] = {30, 20, 10, 0};
    struct Case {
        const char* name;
        bool modifiedBefore;
        std::function<void(TEditorSession&, int)> edit;
        std::vector<std::string> events;
        bool modifiedAfter;
        std::string undoKinds;
    };
    const std::vector<Case> cases = {
        {"new image over a modified one",
         true,
         [](TEditorSession& s, int id) { s.NewImage(id, 4, 3, true, 0, false); },
         {"palette 0-255", "pixels all", "renamed", "saved"},
         false,
         ""},
        {"a file loaded",
         true,
         [&](TEditorSession& s, int id) { s.LoadImage(id, file, "/x/pic.bmp", true); },
         {"palette 0-255", "pixels all", "renamed", "saved"},
         false,
         ""},
        {"canvas resized",
         false,
         [](TEditorSession& s, int id) { s.ResizeCanvas(id, 10, 7, false); },
         {"undo lists", "pixels all", "modified"},
         true,
         "c"},
        {"canvas resized to its own size",
         false,
         [](TEditorSession& s, int id) { s.ResizeCanvas(id, 8, 6, true); },
         {},
         false,
         ""},
        {"canvas cleared",
         false,
         [](TEditorSession& s, int id) { s.ClearCanvas(id); },
         {"undo lists", "pixels all", "modified"},
         true,
         "c"},
        {"cell stamped",
         false,
         [](TEditorSession& s, int id) {
             // The 3-wide, 1-high rectangle matches the three pixels of the cell, and the
             // published area is exactly that rectangle.
             s.StampCell(id, {2, 1, 5, 2}, Cell({4, 5, 6}), false, NoTransparentIndex);
         },
         {"undo lists", "pixels 2,1-5,2", "modified"},
         true,
         "c"},
        {"cell stamped into a modified document",
         true,
         [](TEditorSession& s, int id) {
             s.StampCell(id, {0, 0, 1, 1}, Cell({4}), false, NoTransparentIndex);
         },
         {"undo lists", "pixels 0,0-1,1"},
         true,
         "c"},
        {"image replaced",
         false,
         [&](TEditorSession& s, int id) { s.ReplaceImage(id, file); },
         {"palette 0-255", "pixels all"},
         false,
         ""},
        {"palette with its remapped pixels",
         false,
         [](TEditorSession& s, int id) {
             // A default palette block goes in together with a full 8 x 6 remapped image, which is
             // published as the whole palette and all pixels.
             LogPaletteBlock p;
             s.SetPalette(id, p, IndexedBitmap(8, 6));
         },
         {"palette 0-255", "pixels all"},
         false,
         ""},
        {"marked modified",
         false,
         [](TEditorSession& s, int id) { s.SetModified(id, true); },
         {"modified"},
         true,
         ""},
        {"marked saved",
         true,
         [](TEditorSession& s, int id) { s.SetModified(id, false); },
         {"saved"},
         false,
         ""},
        {"marked modified again",
         true,
         [](TEditorSession& s, int id) { s.SetModified(id, true); },
         {},
         true,
         ""},
        {"no such document",
         false,
         [](TEditorSession& s, int id) {
             // None of these calls finds a document, so each one is expected to publish nothing,
             // record no undo step and leave the flag as it was.
             s.ClearCanvas(id + 100);
             s.StampCell(id + 100, {0, 0, 1, 1}, Cell({4}), false, NoTransparentIndex);
             s.SetModified(id + 100, true);
             s.ReplaceImage(id + 100, IndexedBitmap(1, 1));
         },
         {},
         false,
         ""},
    };
    // Each case starts again from a fresh 8 x 6 image, the case's unsaved flag and empty undo
    // lists; events are cleared only after SetModified, so that call's own event is not counted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.Session.NewImage(Id(), 8, 6, false, 0, false);
        world.Session.SetModified(Id(), c.modifiedBefore);
        world.Undo.ClearAll();
        heard.clear();
        c.edit(world.Session, Id());
        EXPECT_EQ(heard, c.events);
        EXPECT_EQ(world.Doc.Modified, c.modifiedAfter);
        EXPECT_EQ(UndoKinds(), c.undoKinds);
    }
}

TEST_F(DocumentEdits, LoadAndResizeWriteWhatTheyName) {
    IndexedBitmap file(5, 2);
    file.Row(1)[4] = 3;
    file.ColorTable()[3] = {30, 20, 10, 0};
    world.Session.LoadImage(Id(), file, "/x/pic.bmp", true);
    // The caption is made from the file name in the path and the image size.
    EXPECT_EQ(world.Doc.Caption(), "pic.bmp (5x2)");
    EXPECT_TRUE(world.Doc.Is16Colors);
    EXPECT_EQ(world.Doc.Image.Row(1)[4], 3);
    // Colour-table entry {30, 20, 10, 0} comes out as palette entry {10, 20, 30, 0}: the first
    // three components are swapped end for end.
    EXPECT_EQ(world.Doc.LogPalette.Entries[3], (PaletteEntry{10, 20, 30, 0}));

    // Setting colour 9 first makes the newly added area easy to tell apart; Row(2)[6] lies outside
    // the old 5 x 2 image.
    world.Session.SetBackColor(9);
    world.Session.ResizeCanvas(Id(), 7, 3, false);
    EXPECT_EQ(world.Doc.Image.Row(1)[4], 3);
    EXPECT_EQ(world.Doc.Image.Row(2)[6], 9) << "the new area takes the background colour";
    ASSERT_TRUE(world.Undo.Undo());
    EXPECT_EQ(world.Doc.Image.Width(), 5);
    EXPECT_EQ(world.Doc.Image.Row(1)[4], 3);
}

// The stamp honours the mask (with protect) and the transparent index, and undo takes the
// stamped rectangle back.
TEST_F(DocumentEdits, StampWritesThroughMaskAndTransparencyAndUndoes) {
    // Canvas row 0: 1 2 2 2 ...
    world.Session.StampCell(Id(), {1, 0, 8, 1}, Cell({2, 2, 2, 2, 2, 2, 2}), false,
                            NoTransparentIndex);
    // Clearing the undo lists leaves only the loop's own stamp to undo, so each undo brings the
    // row back to `before`.
    world.Undo.ClearAll();
    const IndexedBitmap before = world.Doc.Image;
    // Colour 1 is masked. With protect on, x0 (colour 1) keeps its 1, x1 keeps its 2 because 9 is
    // the transparent index, and x2 takes 7, giving 1 2 7 2. With protect off, x0 becomes 5
    // instead.
    world.Session.SetMaskFlag(1, 1);
    struct Case {
        bool protect;
        std::vector<int> row;
    };
    for (const Case& c : {Case{true, {1, 2, 7, 2}}, Case{false, {5, 2, 7, 2}}}) {
        SCOPED_TRACE(c.protect);
        world.Session.StampCell(Id(), {0, 0, 3, 1}, Cell({5, 9, 7}), c.protect, 9);
        for (std::size_t x = 0; x < c.row.size(); ++x)
            EXPECT_EQ(world.Doc.Image.Row(0)[x], c.row[x]) << x;
        // Undoing after each case lets the next case start from the same row.
        ASSERT_TRUE(world.Undo.Undo());
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(world.Doc.Image.Row(0)[x], before.Row(0)[x]) << x;
    }
}

// One call records a step: the redo list goes, one record comes.
TEST_F(DocumentEdits, RecordingAStepClearsRedo) {
    // A step with no cell and a rectangle is recorded, then undone, so that a redo step exists for
    // the checks below.
    ASSERT_TRUE(world.Session.RecordUndo(Id(), nullptr, {0, 0, 2, 2}));
    ASSERT_TRUE(world.Undo.Undo());
    ASSERT_TRUE(world.Undo.CanRedo());
    // An unknown document records nothing and returns false, and the redo list it would have
    // cleared stays.
    EXPECT_FALSE(world.Session.RecordUndo(Id() + 100, nullptr, {0, 0, 2, 2}));
    EXPECT_TRUE(world.Undo.CanRedo()) << "nothing recorded, nothing cleared";

    const IndexedBitmap cell = Cell({1, 2, 3});
    // With a cell and an empty rectangle, the record is an area image whose rectangle is the
    // cell's own size at the origin: 3 x 1 gives {0, 0, 3, 1}.
    ASSERT_TRUE(world.Session.RecordUndo(Id(), &cell, {}));
    EXPECT_FALSE(world.Undo.CanRedo());
    ASSERT_EQ(world.Undo.UndoList().size(), 1u);
    EXPECT_EQ(UndoKinds(), "a");
    EXPECT_EQ(world.Undo.UndoList().back().AreaRect, (Rect{0, 0, 3, 1}));
}

// A change that fails is taken back whole: the pixels through the undo journal, the unsaved flag
// from the checkpoint, and both are published.
TEST_F(DocumentEdits, RollbackRestoresTheUnsavedFlagAndSaysSo) {
    world.Session.SetModified(Id(), false);
    const IndexedBitmap before = world.Doc.Image;
    // Background 4 differs from the canvas's 1s, so Row(3)[3] shows whether the clear happened and
    // whether it was taken back.
    world.Session.SetBackColor(4);
    world.Session.BeginChange();
    world.Session.ClearCanvas(Id());
    EXPECT_TRUE(world.Doc.Modified);
    EXPECT_EQ(world.Doc.Image.Row(3)[3], 4);
    heard.clear();
    world.Session.RollbackChange();
    EXPECT_FALSE(world.Doc.Modified);
    EXPECT_EQ(world.Doc.Image.Row(3)[3], before.Row(3)[3]);
    // The rollback restores the flag with exactly one "saved" event, and it publishes the pixels
    // as the full 0,0-8,6 rectangle rather than as "pixels all".
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "saved"), 1);
    EXPECT_NE(std::find(heard.begin(), heard.end(), "pixels 0,0-8,6"), heard.end());
}

} // namespace
} // namespace gf::test
