// The palette editor's model: caret, anchor and selection, the sequence edits, the clipboard
// block, the rebuilding buttons; and the palette loader's composition of the new palette.
#include "palette/EditPalModel.h"
#include "palette/LoadPalModel.h"

#include "bitmap/PaletteOps.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace gf {
namespace {

// Entry i is (i, 255 - i, i / 2) with flags i % 3, so every entry and every move is told apart.
std::array<PaletteEntry, 256> DistinctPalette() {
    // Zero-initialised, then every slot is overwritten; for example entry 37 becomes (37, 218, 18)
    // with flags 37 % 3 = 1.
    std::array<PaletteEntry, 256> p{};
    for (int i = 0; i < 256; ++i)
        p[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                static_cast<std::uint8_t>(i / 2), static_cast<std::uint8_t>(i % 3)};
    return p;
}

// Reduces an entry to its three colour components, so a check can compare colours while ignoring
// the flags byte.
RGBColor Rgb(const PaletteEntry& e) {
    return ColorOf(e);
}

// The point in the middle of the gap before sequence position p (row of p).
Point GapPoint(int p) {
    // A position maps to a column and row of the caret grid; the last position, 256, is the gap
    // after entry 255 at column 16 of row 15, as the walking test below shows.
    const TCaretPos c = TCaretPos::At(p);
    // X lands on the left edge of the cell at that column, Y eight pixels below the row's top, so
    // PositionAt resolves the point to gap p and not a neighbour.
    return {EditPalCell * c.Col + EditPalOrigin, EditPalCell * c.Row + EditPalOrigin + 8};
}

class EditPalModelTest : public testing::Test {
protected:
    // The model is declared after document and image, so both are built before the model is
    // constructed from them.
    std::array<PaletteEntry, 256> document = DistinctPalette();
    IndexedBitmap image = test::MakeBitmap({{1, 2}, {3, 4}});
    TEditPalModel model{document, image};

    // One record per Invalidate call; the tests below find the caret's repaints among those with
    // Erase set and the entries' repaints among the others.
    struct Repaint {
        Rect Area;
        bool Erase;
    };
    std::vector<Repaint> repaints;
    // Counts StateChanged calls; tests zero it before an action and expect it to be positive
    // afterwards.
    int stateChanges = 0;

    void SetUp() override {
        // The callbacks are installed after construction, so only the calls made by later actions
        // are recorded.
        model.Invalidate = [this](const Rect& r, bool erase) { repaints.push_back({r, erase}); };
        model.StateChanged = [this] { ++stateChanges; };
    }
    // A press at one gap and a move to another, with no release; the selection then covers entries
    // from..to-1, or to..from-1 when dragging backwards.
    void Drag(int from, int to) {
        const Point a = GapPoint(from), b = GapPoint(to);
        model.MouseDown(a.X, a.Y);
        model.MouseMove(b.X, b.Y);
    }
    // A press with no movement, which puts the caret at gap p and drops any selection.
    void CaretTo(int p) {
        const Point a = GapPoint(p);
        model.MouseDown(a.X, a.Y);
    }
};

// ---------------------------------------------------------------- geometry

TEST(EditPalLayoutTest, CellsFramesSwatchesAndCaretSitOnTheSixteenPixelGrid) {
    // Entry 17 is column 1, row 1: its cell starts at (18, 18).
    EXPECT_EQ(EntryFrameRect(17), (Rect{19, 19, 34, 34}));
    // The swatch is the frame shrunk by one pixel on every side.
    EXPECT_EQ(EntrySwatchRect(17), (Rect{20, 20, 33, 33}));
    // Left 18 and right 35 reach the caret column on each side of entry 17: CaretRect({1, 1})
    // starts at x 18 and CaretRect({2, 1}) at x 34. Repainting an entry therefore also covers the
    // carets beside it.
    EXPECT_EQ(EntryInvalidRect(17), (Rect{18, 19, 35, 34}));
    EXPECT_EQ(EntryFrameRect(255), (Rect{243, 243, 258, 258}));
    // Column 16 is the gap after a row's last entry; its one-pixel caret starts at x 258, where
    // entry 255's frame ends.
    EXPECT_EQ(CaretRect({16, 15}), (Rect{258, 243, 259, 258}));
    // The caret is one pixel wide and 15 high, starting at x 2, just left of entry 0.
    EXPECT_EQ(CaretRect({0, 0}), (Rect{2, 3, 3, 18}));
}

// x 9 still falls in gap 0 and x 10 in gap 1, so the split lies at the middle of entry 0. y 17 is
// row 0 and y 18 row 1, matching 16-pixel rows from an origin of 2.
TEST(EditPalLayoutTest, PositionAtTakesTheNearerGap) {
    struct Case {
        int X, Y;
        TCaretPos Expected;
    } cases[] = {
        {0, 0, {0, 0}},     {9, 10, {0, 0}},      // left of entry 0's middle
        {10, 10, {1, 0}},   {25, 10, {1, 0}},     // right of it: the gap after entry 0
        {26, 10, {2, 0}},   {259, 10, {16, 0}},   // the gap after the row's last entry
        {-50, -50, {0, 0}}, {400, 400, {16, 15}}, // outside the box: clamped
        {100, 17, {6, 0}},  {100, 18, {6, 1}},    {100, 257, {6, 15}},
    };
    // The coordinates in the failure message name the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(PositionAt(c.X, c.Y), c.Expected) << c.X << "," << c.Y;
}

// ---------------------------------------------------------------- caret and selection

TEST_F(EditPalModelTest, StartsWithTheDocumentPaletteCaretAtTheStartAndNoSelection) {
    EXPECT_EQ(model.EditPalette, document);
    EXPECT_EQ(model.Caret, (TCaretPos{0, 0}));
    EXPECT_EQ(model.Anchor, (TCaretPos{0, 0}));
    // -1 in both ends means there is no selection.
    EXPECT_EQ(model.SelStart, -1);
    EXPECT_EQ(model.SelEnd, -1);
    EXPECT_FALSE(model.Changed);
}

// Position is 16 * row + column: {15, 3} is 63, and one step right gives 64, shown as {0, 4}. {16,
// 2} is 48, the same gap as {0, 3}, so Right gives 49, {1, 3}. Up and Down keep the column, and
// stop at rows 0 and 15.
TEST_F(EditPalModelTest, ArrowKeysMoveTheCaretOneGapAndStopAtTheEnds) {
    struct Case {
        TCaretPos From;
        TCaretMove Move;
        TCaretPos To;
    } cases[] = {
        {{15, 3}, TCaretMove::Right, {0, 4}},    {{16, 15}, TCaretMove::Right, {16, 15}},
        {{0, 0}, TCaretMove::Left, {0, 0}},      {{16, 2}, TCaretMove::Right, {1, 3}},
        {{15, 15}, TCaretMove::Right, {16, 15}}, {{0, 4}, TCaretMove::Left, {15, 3}},
        {{16, 15}, TCaretMove::Left, {15, 15}},  {{5, 0}, TCaretMove::Up, {5, 0}},
        {{16, 15}, TCaretMove::Down, {16, 15}},  {{16, 15}, TCaretMove::Up, {16, 14}},
        {{7, 3}, TCaretMove::Down, {7, 4}},
    };
    for (const Case& c : cases) {
        // The caret is set directly, without a mouse press, to start each case from a chosen
        // place.
        model.Caret = c.From;
        // The second argument is the Shift state; true extends the selection, as the Shift test
        // below shows.
        model.MoveCaret(c.Move, false);
        EXPECT_EQ(model.Caret, c.To) << c.From.Col << "," << c.From.Row;
        EXPECT_EQ(model.Anchor, c.To) << "without Shift the anchor joins the caret";
        // Every move, even one blocked at an end, leaves the caret visible.
        EXPECT_TRUE(model.CaretVisible);
    }
}

TEST_F(EditPalModelTest, RightFromTheStartWalksEveryGapOnce) {
    // 256 steps from position 0 visit gaps 1 through 256; an ASSERT stops at the first wrong step.
    for (int p = 1; p <= 256; ++p) {
        model.MoveCaret(TCaretMove::Right, false);
        ASSERT_EQ(model.Caret.Position(), p);
    }
    EXPECT_EQ(model.Caret, (TCaretPos{16, 15}));
}

TEST_F(EditPalModelTest, DraggingFromTheGapBefore3ToTheGapBefore7Selects3To6) {
    // Entries 3..6 lie between the two gaps, so SelEnd is inclusive: the gap before 7 closes the
    // range at 6.
    Drag(3, 7);
    EXPECT_EQ(model.SelStart, 3);
    EXPECT_EQ(model.SelEnd, 6);
    EXPECT_TRUE(model.HasSelection());
    EXPECT_EQ(model.Caret, (TCaretPos{7, 0}));
    EXPECT_EQ(model.Anchor, (TCaretPos{3, 0}));
    // Backwards gives the same range; across rows too.
    Drag(7, 3);
    EXPECT_EQ(model.SelStart, 3);
    EXPECT_EQ(model.SelEnd, 6);
    // 30 is column 14 of row 1 and 35 is column 3 of row 2, so the range crosses a row end and
    // still holds the five consecutive entries 30..34.
    Drag(30, 35);
    EXPECT_EQ(model.SelStart, 30);
    EXPECT_EQ(model.SelEnd, 34);
}

TEST_F(EditPalModelTest, AClickWithoutMovementSelectsNothing) {
    Drag(3, 7);
    // A press alone drops the 3..6 selection left by the earlier drag.
    CaretTo(10);
    EXPECT_EQ(model.SelStart, -1);
    EXPECT_EQ(model.SelEnd, -1);
    EXPECT_FALSE(model.HasSelection());
    // Moving back onto the anchor leaves an empty selection.
    Drag(10, 12);
    const Point back = GapPoint(10);
    model.MouseMove(back.X, back.Y);
    EXPECT_FALSE(model.HasSelection());
}

TEST_F(EditPalModelTest, ADragRepaintsOnlyTheEntriesWhoseSelectionChanged) {
    Drag(3, 7);
    // Only the repaints made by the next move are examined.
    repaints.clear();
    const Point p = GapPoint(8);
    model.MouseMove(p.X, p.Y);
    std::vector<Rect> entries;
    for (const Repaint& r : repaints)
        if (!r.Erase)
            entries.push_back(r.Area);
    // Extending 3..6 to 3..7 changes only entry 7, so only its invalid rectangle is repainted
    // without erase.
    EXPECT_EQ(entries, std::vector<Rect>{EntryInvalidRect(7)});
    // The caret's old and new places are repainted with their background.
    int carets = 0;
    for (const Repaint& r : repaints)
        if (r.Erase) {
            ++carets;
            EXPECT_TRUE(r.Area == CaretRect({7, 0}) || r.Area == CaretRect({8, 0}));
        }
    // Exactly two erase repaints: the caret's old gap 7 and its new gap 8.
    EXPECT_EQ(carets, 2);
}

TEST_F(EditPalModelTest, ShiftArrowsExtendTheSelectionFromTheAnchor) {
    // Gap 16 is {0, 1}; three Shift-Rights take the caret to 19, which selects 16..18.
    CaretTo(16);
    for (int i = 0; i < 3; ++i)
        model.MoveCaret(TCaretMove::Right, true);
    EXPECT_EQ(model.SelStart, 16);
    EXPECT_EQ(model.SelEnd, 18);
    // Down adds 16 to the caret: 19 becomes 35, so the range is 16..34.
    model.MoveCaret(TCaretMove::Down, true);
    EXPECT_EQ(model.SelStart, 16);
    EXPECT_EQ(model.SelEnd, 34);
    // Back past the anchor: the selection runs the other way.
    for (int i = 0; i < 2; ++i)
        model.MoveCaret(TCaretMove::Up, true);
    EXPECT_EQ(model.SelStart, 3);
    EXPECT_EQ(model.SelEnd, 15);
    // An arrow without Shift drops the selection and the anchor moves to the caret.
    repaints.clear();
    // Left from 3 ends at gap 2 without Shift, which is {2, 0}.
    model.MoveCaret(TCaretMove::Left, false);
    EXPECT_EQ(model.SelStart, -1);
    EXPECT_EQ(model.SelEnd, -1);
    EXPECT_EQ(model.Anchor, model.Caret);
    EXPECT_EQ(model.Caret, (TCaretPos{2, 0}));
    EXPECT_TRUE(std::any_of(repaints.begin(), repaints.end(), [](const Repaint& r) {
        return r.Area.IsEmpty();
    })) << "the whole box is repainted";
}

TEST_F(EditPalModelTest, TheCaretBlinksOnlyWhileTheBoxHasTheFocus) {
    // Each focused tick flips visibility: visible, then hidden, then visible again.
    model.BlinkTick(true);
    EXPECT_FALSE(model.CaretVisible);
    model.BlinkTick(true);
    EXPECT_TRUE(model.CaretVisible);
    // This focused tick hides the caret; the unfocused tick after it shows it again, and further
    // unfocused ticks keep it shown.
    model.BlinkTick(true);
    model.BlinkTick(false);
    EXPECT_TRUE(model.CaretVisible);
    model.BlinkTick(false);
    EXPECT_TRUE(model.CaretVisible);
    ASSERT_FALSE(repaints.empty());
    // The last request erases the caret's own rectangle, so the unfocused tick repaints the caret.
    EXPECT_EQ(repaints.back().Area, CaretRect(model.Caret));
    EXPECT_TRUE(repaints.back().Erase);
}

// ---------------------------------------------------------------- edits

TEST_F(EditPalModelTest, Deleting3To6MovesTheTailDownAndBlackensTheEnd) {
    // Selects entries 3..6, four entries.
    Drag(3, 7);
    model.Delete();
    // Each entry after the range moves down by four: 7 to 3, and 255 to 251.
    EXPECT_EQ(model.EditPalette[3], document[7]);
    EXPECT_EQ(model.EditPalette[251], document[255]);
    EXPECT_EQ(model.EditPalette[2], document[2]);
    // Four slots are freed at the end, 252..255; their colour becomes black but they keep the
    // flags they had.
    for (int k = 252; k <= 255; ++k) {
        EXPECT_EQ(Rgb(model.EditPalette[k]), (RGBColor{0, 0, 0})) << k;
        EXPECT_EQ(model.EditPalette[k].Flags, document[k].Flags) << "the slot keeps its flags";
    }
    // The caret and anchor both go to the start of the deleted range.
    EXPECT_EQ(model.Caret, (TCaretPos{3, 0}));
    EXPECT_EQ(model.Anchor, (TCaretPos{3, 0}));
    EXPECT_FALSE(model.HasSelection());
    EXPECT_TRUE(model.Changed);
}

TEST_F(EditPalModelTest, DeleteWithoutASelectionChangesNothing) {
    CaretTo(20);
    model.Delete();
    EXPECT_EQ(model.EditPalette, document);
    EXPECT_FALSE(model.Changed);
    // With nothing selected, Copy and Cut return no block.
    EXPECT_FALSE(model.Copy().has_value());
    EXPECT_FALSE(model.Cut().has_value());
}

TEST_F(EditPalModelTest, Copy10To12ThenPasteAtTheStartInsertsThem) {
    // Selects 10..12.
    Drag(10, 13);
    const std::optional<TPaletteClipBlock> block = model.Copy();
    ASSERT_TRUE(block);
    // Bytes 0 and 1 hold the count with the low byte first; each colour then takes three bytes
    // from byte 2. Entry 12's blue is at 2 + 3 * 2 + 2 = 10.
    EXPECT_EQ((*block)[0], 3);
    EXPECT_EQ((*block)[1], 0);
    EXPECT_EQ((*block)[2], document[10].Red);
    EXPECT_EQ((*block)[3], document[10].Green);
    EXPECT_EQ((*block)[4], document[10].Blue);
    EXPECT_EQ((*block)[10], document[12].Blue);
    // Past the last record the fixed-size block is filled with zeros.
    EXPECT_TRUE(std::all_of(block->begin() + 11, block->end(), [](auto b) { return b == 0; }));
    EXPECT_FALSE(model.HasSelection()) << "copying clears the selection";
    EXPECT_EQ(model.EditPalette, document) << "copying changes no entry";
    EXPECT_FALSE(model.Changed);

    CaretTo(0);
    // The block is read back into colours before pasting, the same path a clipboard read takes.
    model.Paste(ReadPaletteClipBlock(*block));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Rgb(model.EditPalette[i]), Rgb(document[10 + i])) << i;
    for (int k = 3; k <= 255; ++k)
        ASSERT_EQ(model.EditPalette[k], document[k - 3]) << k;
    // The caret ends after the inserted block, at gap 3.
    EXPECT_EQ(model.Caret, (TCaretPos{3, 0}));
    EXPECT_EQ(model.Anchor, (TCaretPos{3, 0}));
    EXPECT_TRUE(model.Changed);
}

TEST_F(EditPalModelTest, PastingTenAt250KeepsSixAndEndsAfterTheLastEntry) {
    std::vector<RGBColor> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back({static_cast<std::uint8_t>(200 + i), 1, 2});
    CaretTo(250);
    ASSERT_EQ(model.Caret.Position(), 250);
    // Only slots 250..255 remain, so six colours land and the other four are dropped.
    model.Paste(ten);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Rgb(model.EditPalette[250 + i]), ten[i]);
        // A paste replaces colours only; each slot keeps its own flags.
        EXPECT_EQ(model.EditPalette[250 + i].Flags, document[250 + i].Flags);
    }
    for (int k = 0; k < 250; ++k)
        ASSERT_EQ(model.EditPalette[k], document[k]) << k;
    // The caret stops at gap 256, the end of the palette.
    EXPECT_EQ(model.Caret, (TCaretPos{16, 15}));
}

TEST_F(EditPalModelTest, PasteReplacesTheSelection) {
    Drag(4, 8); // 4..7 go
    const std::vector<RGBColor> two{{9, 9, 9}, {8, 8, 8}};
    // The four selected entries give way to two, so the tail shifts down by two: document entry 8
    // lands at 6.
    model.Paste(two);
    EXPECT_EQ(Rgb(model.EditPalette[4]), two[0]);
    EXPECT_EQ(Rgb(model.EditPalette[5]), two[1]);
    EXPECT_EQ(model.EditPalette[6], document[8]);
    // The caret ends after the pasted pair, at 4 + 2 = 6.
    EXPECT_EQ(model.Caret, (TCaretPos{6, 0}));
}

TEST_F(EditPalModelTest, CutCopiesThenDeletes) {
    // Selects 100..103.
    Drag(100, 104);
    const std::optional<TPaletteClipBlock> block = model.Cut();
    ASSERT_TRUE(block);
    const std::vector<RGBColor> colors = ReadPaletteClipBlock(*block);
    ASSERT_EQ(colors.size(), 4u);
    EXPECT_EQ(colors[3], Rgb(document[103]));
    // The delete half shifts entry 104 down to 100, and the caret stays at the start of the range.
    EXPECT_EQ(model.EditPalette[100], document[104]);
    EXPECT_EQ(model.Caret.Position(), 100);
    EXPECT_TRUE(model.Changed);
}

TEST_F(EditPalModelTest, ResetTakesTheDocumentPaletteAgain) {
    Drag(0, 50);
    model.Delete();
    // Two edits of different kinds, so Reset must undo both.
    model.Colorize15Bit();
    model.Reset();
    EXPECT_EQ(model.EditPalette, document);
    EXPECT_FALSE(model.Changed);
    EXPECT_FALSE(model.HasSelection());
}

TEST_F(EditPalModelTest, EveryChangeOfTheEnablingStateIsReported) {
    stateChanges = 0;
    // A selection appearing changes what can be enabled, so it is reported.
    Drag(3, 7); // selection appears
    EXPECT_GT(stateChanges, 0);
    stateChanges = 0;
    model.Delete(); // selection gone, Changed set
    EXPECT_GT(stateChanges, 0);
    stateChanges = 0;
    model.Reset(); // Changed cleared
    EXPECT_GT(stateChanges, 0);
}

TEST_F(EditPalModelTest, FifteenBitColorizeClearsTheThreeLowBits) {
    // Set before m is built, because a model takes its palette from the document when it is
    // constructed; the fixture's model would not see this.
    document[9] = {255, 129, 7, 2};
    TEditPalModel m(document, image);
    m.Colorize15Bit();
    // Each colour is masked with ~7: 255 → 248, 129 → 128, 7 → 0. Flags 2 stay.
    EXPECT_EQ(m.EditPalette[9], (PaletteEntry{248, 128, 0, 2}));
    for (const PaletteEntry& e : m.EditPalette)
        ASSERT_EQ((e.Red | e.Green | e.Blue) & 7, 0);
    EXPECT_TRUE(m.Changed);
}

TEST_F(EditPalModelTest, UnusedColourDeletionPacksTheUsedColoursAndTheRemapFollows) {
    // Only indices 5 and 200 occur in the image.
    IndexedBitmap used = test::MakeBitmap({{5, 200, 5}, {200, 200, 5}});
    TEditPalModel m(document, used);
    m.Colorize15Bit(); // earlier edits are discarded
    m.DeleteUnusedColors();
    // Entry 5 equals the document's (5, 250, 2), not its colourised form (0, 248, 0), so the
    // packing starts again from the document palette.
    EXPECT_EQ(m.EditPalette[0], document[5]);
    EXPECT_EQ(m.EditPalette[1], document[200]);
    // Every slot after the used ones is all zero, flags included.
    for (int k = 2; k < 256; ++k)
        ASSERT_EQ(m.EditPalette[k], PaletteEntry{}) << k;
    EXPECT_TRUE(m.Changed);
    // Confirming installs it with the nearest-colour remap: 5 goes to 0 and 200 to 1.
    RemapTable table{};
    // Builds the remap from the document palette to the edited one, across all 256 entries.
    BuildRemapTable(table, m.EditPalette, 0, 256, document);
    EXPECT_EQ(table[5], 0);
    EXPECT_EQ(table[200], 1);
}

// ---------------------------------------------------------------- the clipboard block

TEST(PaletteClipBlockTest, ReadsOnlyWellFormedBlocks) {
    const std::vector<RGBColor> three{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // Three colours make 2 + 9 = 11 meaningful bytes.
    const TPaletteClipBlock block = MakePaletteClipBlock(three);
    EXPECT_EQ(ReadPaletteClipBlock(block), three);
    // A block as short as its records is still whole.
    EXPECT_EQ(ReadPaletteClipBlock(std::span(block).first(11)), three);

    std::vector<RGBColor> all(256, RGBColor{1, 1, 1});
    const TPaletteClipBlock full = MakePaletteClipBlock(all);
    // 256 is written as 0 in the low byte and 1 in the high byte.
    EXPECT_EQ(full[0], 0);
    EXPECT_EQ(full[1], 1);
    EXPECT_EQ(ReadPaletteClipBlock(full).size(), 256u);

    struct Bad {
        const char* Why;
        std::vector<std::uint8_t> Bytes;
    };
    std::vector<Bad> bad = {
        {"empty", {}},
        {"one byte", {1}},
        {"count 0", {0, 0, 1, 2, 3}},
        {"records missing", {2, 0, 1, 2, 3}},
        {"count above 256", std::vector<std::uint8_t>(2000, 0)},
    };
    // Low byte 1 and high byte 1 give 1 + 256 = 257. The 2000 bytes would hold every record, so
    // the count alone is what is rejected.
    bad.back().Bytes[0] = 1;
    bad.back().Bytes[1] = 1; // 257
    for (const Bad& b : bad)
        EXPECT_TRUE(ReadPaletteClipBlock(b.Bytes).empty()) << b.Why;
}

// ---------------------------------------------------------------- the loader's new palette

TEST(LoadPalModelTest, ReadingPositionsCopyTheBlockCutAtEitherEnd) {
    // Each document entry is (7, 7, i) with flags 1, so it can be told apart from every file
    // entry.
    std::array<PaletteEntry, 256> doc{}, file = DistinctPalette();
    for (int i = 0; i < 256; ++i)
        doc[i] = {7, 7, static_cast<std::uint8_t>(i), 1};

    // "All is read.": the file as it stands, whatever the dial edits hold.
    EXPECT_EQ(ComposeLoadedPalette(doc, file, {false, 250, 10, 30}), file);

    // File entry 250, ten entries, into slot 0: only 250..255 exist, so six are copied and slots
    // 6..255 keep the document.
    const auto low = ComposeLoadedPalette(doc, file, {true, 250, 10, 0});
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(low[i], file[250 + i]) << i;
    for (int i = 6; i < 256; ++i)
        ASSERT_EQ(low[i], doc[i]) << i;

    // From file entry 0, 256 entries, into slot 200: only 56 slots remain, so 200..255 take file
    // entries 0..55.
    const auto high = ComposeLoadedPalette(doc, file, {true, 0, 256, 200});
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(high[i], doc[i]) << i;
    for (int i = 200; i < 256; ++i)
        ASSERT_EQ(high[i], file[i - 200]) << i;

    // A single entry: file 17 goes to slot 3, and slot 4 keeps the document's entry.
    const auto one = ComposeLoadedPalette(doc, file, {true, 17, 1, 3});
    EXPECT_EQ(one[3], file[17]);
    EXPECT_EQ(one[4], doc[4]);
}

} // namespace
} // namespace gf
