// Gradation, the colour sliders and the brightness keys.
#include "palette/SessionWorld.h"

#include "bitmap/ColorSpace.h"

#include <gtest/gtest.h>

namespace gf {
namespace {

using test::PaletteTest;
using test::SamePixels;

PaletteEntry Grey(int v) {
    const auto b = static_cast<std::uint8_t>(v);
    return {b, b, b, 0};
}

// ---------------------------------------------------------------- gradation

TEST_F(PaletteTest, GradationBlackToWhite) {
    // Black goes at 3 and white at 7, and white carries flag 1. The later check on entry 7 shows
    // that gradation leaves both end entries whole, flags included.
    world.Session.SetPaletteEntry(world.Doc.DocumentID, 3, {0, 0, 0, 0});
    world.Session.SetPaletteEntry(world.Doc.DocumentID, 7, {255, 255, 255, 1});
    // This snapshot is the start state for each pass, and it is what the final undo must give
    // back.
    const LogPaletteBlock before = world.Doc.LogPalette;
    // Either colour may be the lower index.
    for (bool drawIsLow : {true, false}) {
        // Each pass starts from the same palette. Without this reset, entries 4 to 6 would already
        // be grey from the first pass, and the second pass could not show its own result.
        world.Session.SetPalette(world.Doc.DocumentID, before);
        world.Session.SetDrawColor(drawIsLow ? 3 : 7);
        world.Session.SetBackColor(drawIsLow ? 7 : 3);
        // A stale slider index is planted here so the test can check that gradation clears it to
        // -1.
        model.UndoColorIndex = 3;
        ASSERT_TRUE(model.Gradation());
        // The three entries between the ends split the run into quarters, and each value is
        // truncated: 255·1/4 = 63.75 gives 63, 255·2/4 gives 127, and 255·3/4 = 191.25 gives 191.
        EXPECT_EQ(Entry(4), Grey(63));
        EXPECT_EQ(Entry(5), Grey(127));
        EXPECT_EQ(Entry(6), Grey(191));
        EXPECT_EQ(Entry(3), before.Entries[3]);
        EXPECT_EQ(Entry(7), before.Entries[7]) << "the ends keep even their flags";
        EXPECT_EQ(Entry(8), before.Entries[8]);
        EXPECT_EQ(model.UndoColorIndex, -1);
        EXPECT_TRUE(world.Doc.Modified);
    }
    // There is one undo step per pass, and neither records an area image, because gradation
    // touches only the palette.
    ASSERT_EQ(world.Undo.UndoList().size(), 2u);
    EXPECT_FALSE(world.Undo.UndoList().back().AreaImage.has_value());
    // The second pass started from `before`, so undoing its step alone brings the palette back to
    // `before`.
    ASSERT_TRUE(world.Undo.Undo());
    EXPECT_EQ(world.Doc.LogPalette, before);
}

TEST_F(PaletteTest, GradationBlendsEachChannelWithTruncation) {
    const RGBColor a{10, 200, 0}, b{20, 0, 255};
    // Each channel is blended a third of the way from a to b and truncated. Red 10→20 gives 13.33,
    // kept as 13. Green 200→0 gives 133.33, kept as 133. Blue 0→255 gives exactly 85. At two
    // thirds the values are 16, 66 and 170.
    EXPECT_EQ(GradationEntry(a, b, 0, 3, 1), (RGBColor{13, 133, 85}));
    EXPECT_EQ(GradationEntry(a, b, 0, 3, 2), (RGBColor{16, 66, 170}));
}

TEST_F(PaletteTest, GradationOfEqualOrAdjacentIndicesDoesNothing) {
    const LogPaletteBlock before = world.Doc.LogPalette;
    // Equal or neighbouring indices leave no entry between the ends to fill. Both orders are
    // tried, and index 0 is tried paired with itself.
    for (auto [d, b] : {std::pair{5, 5}, std::pair{5, 6}, std::pair{6, 5}, std::pair{0, 0}}) {
        world.Session.SetDrawColor(static_cast<ColorIndex>(d));
        world.Session.SetBackColor(static_cast<ColorIndex>(b));
        EXPECT_FALSE(model.Gradation()) << d << "," << b;
    }
    world.Session.SetDrawColor(0);
    world.Session.SetBackColor(200);
    // The pair 0 and 200 would be valid, so the refusal here comes only from the closed document.
    world.SetOpen(false);
    EXPECT_FALSE(model.Gradation()) << "no document";
    world.SetOpen(true);
    // A refused gradation must leave no trace: no palette change, no undo step of any kind, and no
    // modified flag.
    EXPECT_EQ(world.Doc.LogPalette, before);
    EXPECT_FALSE(world.Undo.CanUndo());
    EXPECT_EQ(log.UndoKinds(), "");
    EXPECT_FALSE(world.Doc.Modified);
}

// ---------------------------------------------------------------- sliders

TEST(PaletteSliders, PositionsAndValues) {
    struct Case {
        int position, value, label;
    };
    // For positions 1 to 256 the value is 256 minus the position, so 1 is 255 at the top and 256
    // is 0 at the bottom. Position 0 gives value 0 but label 256.
    const Case cases[] = {
        {1, 255, 255}, {256, 0, 0}, {128, 128, 128}, {255, 1, 1}, {0, 0, 256},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SliderValue(c.position), c.value) << c.position;
        EXPECT_EQ(SliderLabelValue(c.position), c.label) << c.position;
    }
    // Raising lifts any position below 1, negatives included, to 1, and leaves 1 to 256 as they
    // are.
    EXPECT_EQ(RaiseSliderPosition(0), 1);
    EXPECT_EQ(RaiseSliderPosition(1), 1);
    EXPECT_EQ(RaiseSliderPosition(256), 256);
    EXPECT_EQ(RaiseSliderPosition(-5), 1);
    EXPECT_EQ(SliderValue(400), 0) << "positions beyond the end are the end";
    // SliderPosition inverts SliderValue for every byte value.
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(SliderValue(SliderPosition(v)), v);

    // The very top is 255 (position 0 is raised), the very bottom 0.
    EXPECT_EQ(SliderEntry({0, 256, 128}, 0), (RGBColor{255, 0, 128}));
    // In model 0 each channel maps to 256 minus its value: 255 becomes 1, 0 becomes 256, and 128
    // stays 128.
    EXPECT_EQ(SliderPositions({255, 0, 128}, 0), (std::array<int, 3>{1, 256, 128}));
}

TEST(PaletteSliders, ColourModels) {
    // RGB positions give every colour back exactly.
    for (int v = 0; v < 256; v += 5) {
        const RGBColor c{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v),
                         static_cast<std::uint8_t>((v * 7) & 0xFF)};
        // Model 0 round-trips a spread of colours, taking every fifth red with green and blue
        // derived from it.
        ASSERT_EQ(SliderEntry(SliderPositions(c, 0), 0), c);
    }
    // HSV positions stand for hue, saturation and value.
    EXPECT_EQ(SliderPositions({255, 0, 0}, 1), (std::array<int, 3>{256, 1, 1}));
    EXPECT_EQ(SliderEntry({256, 1, 1}, 1), (RGBColor{255, 0, 0}));
    // Saturation at position 256 is 0, and value at position 0 is raised to 255, so the result is
    // white.
    EXPECT_EQ(SliderEntry({256, 256, 0}, 1), (RGBColor{255, 255, 255}));
    // Value at position 256 is 0, which gives black whatever the hue and saturation.
    EXPECT_EQ(SliderEntry({77, 1, 256}, 1), (RGBColor{0, 0, 0}));
}

TEST_F(PaletteTest, SliderMovesOnOneEntryUndoInOneStep) {
    const LogPaletteBlock start = world.Doc.LogPalette;
    // Both moves write entry 5. The second result comes from 256−50 = 206, 256−256 = 0 and 256−100
    // = 156.
    ASSERT_TRUE(model.ApplySliderPositions({1, 256, 100}, 0));
    ASSERT_TRUE(model.ApplySliderPositions({50, 256, 100}, 0));
    EXPECT_EQ(Entry(5), (PaletteEntry{206, 0, 156, 0}));
    // Consecutive moves on the same entry share one undo step, and UndoColorIndex names the entry
    // that step covers.
    EXPECT_EQ(world.Undo.UndoList().size(), 1u);
    EXPECT_EQ(model.UndoColorIndex, 5);
    // Each move tells the views about entry 5 alone.
    ASSERT_EQ(log.paletteEvents.size(), 2u);
    for (const TPaletteChanged& e : log.paletteEvents)
        EXPECT_TRUE(e.First == 5 && e.Last == 5);

    // Choosing another colour in between starts a new step.
    const Point p = CentreOf(8);
    // A right click on cell 8 moves the sliders' target to entry 8, so the next move records a
    // fresh step: three positions of 3 give grey 253.
    model.PaintBoxMouseDown(TPaletteButton::Right, p.X, p.Y);
    ASSERT_TRUE(model.ApplySliderPositions({3, 3, 3}, 0));
    EXPECT_EQ(Entry(8), Grey(253));
    EXPECT_EQ(world.Undo.UndoList().size(), 2u);

    // Undo runs newest first. Entry 8 comes back while entry 5 keeps its slider colour, and the
    // second undo reaches the start.
    ASSERT_TRUE(world.Undo.Undo());
    EXPECT_EQ(Entry(8), start.Entries[8]);
    EXPECT_EQ(Entry(5), (PaletteEntry{206, 0, 156, 0}));
    ASSERT_TRUE(world.Undo.Undo());
    EXPECT_EQ(world.Doc.LogPalette, start);
}

// Undo of a slider change ends the slider's step: the next slider change records its own step,
// so a later undo never reaches past it into an unrelated edit.
TEST_F(PaletteTest, SliderStepEndsWhenThePaletteChangesElsewhere) {
    const LogPaletteBlock start = world.Doc.LogPalette;
    // An area step ("a") sits below the slider's palette step ("p"). The log letters show which
    // kinds of step remain to undo.
    world.Area.PushUndo(); // an earlier, unrelated edit of the cell
    ASSERT_TRUE(model.ApplySliderPositions({1, 256, 100}, 0));
    ASSERT_TRUE(world.Undo.Undo()); // the slider drag
    EXPECT_EQ(world.Doc.LogPalette, start);
    EXPECT_EQ(model.UndoColorIndex, -1);
    ASSERT_TRUE(model.ApplySliderPositions({9, 9, 9}, 0)); // a slider click
    EXPECT_EQ(log.UndoKinds(), "ap");
    ASSERT_TRUE(world.Undo.Undo());
    EXPECT_EQ(world.Doc.LogPalette, start);
    EXPECT_EQ(log.UndoKinds(), "a") << "the earlier edit is still there to undo";

    // Any other palette change ends the step as well; the slider's own writes do not.
    ASSERT_TRUE(model.ApplySliderPositions({9, 9, 9}, 0));
    // The slider's own write keeps the step open on entry 5, but a write to another entry through
    // the session closes it.
    EXPECT_EQ(model.UndoColorIndex, 5);
    world.Session.SetPaletteEntry(world.Doc.DocumentID, 200, {1, 2, 3, 0});
    EXPECT_EQ(model.UndoColorIndex, -1);
}

// ---------------------------------------------------------------- brightness

TEST(PaletteBrightness, StepRules) {
    struct Case {
        int s, v;
        bool darker;
        int s2, v2;
    };
    // Each step moves value by 16. When value cannot move the full 16, the shortfall moves
    // saturation the other way. Darker from v 10 reaches 0 with 6 left over, so s rises from 100
    // to 106. Lighter from v 245 reaches 255 with 6 left over, so s falls to 94. Saturation clamps
    // at 0 and 255, and hue stays 77.
    const Case cases[] = {
        {100, 200, true, 100, 184}, {100, 16, true, 100, 0}, {100, 10, true, 106, 0},
        {250, 5, true, 255, 0},     {100, 0, true, 116, 0},  {100, 239, false, 100, 255},
        {100, 245, false, 94, 255}, {3, 250, false, 0, 255}, {100, 0, false, 100, 16},
    };
    for (const Case& c : cases) {
        const HSVColor out =
            StepHSV({77, static_cast<std::uint8_t>(c.s), static_cast<std::uint8_t>(c.v)}, c.darker);
        EXPECT_EQ(out.Hue, 77);
        EXPECT_EQ(out.Saturation, c.s2) << c.s << "," << c.v;
        EXPECT_EQ(out.Value, c.v2) << c.s << "," << c.v;
    }
}

// All entries white but the ones given.
std::array<PaletteEntry, 256> WhitePalette() {
    std::array<PaletteEntry, 256> p;
    p.fill(Grey(255));
    return p;
}

TEST(PaletteBrightness, DarkerBelowSixteenGoesToTheNearestDarkEntryButNeverZero) {
    auto p = WhitePalette();
    p[0] = Grey(0);
    p[20] = {12, 6, 6, 0}; // value 12
    p[30] = Grey(2);
    // Entry 20 has value 12, below 16, so darker heads for a dark entry. Black entry 0 is never
    // picked, so grey 2 at index 30 is the answer.
    EXPECT_EQ(StepColorBrightness(p, false, 20, true), 30);
}

TEST(PaletteBrightness, NothingDifferentWithinFiveStepsKeepsTheColour) {
    auto p = WhitePalette();
    p[7] = Grey(200);
    // Five steps reach value 120; entry 0 would be nearest from the third step on.
    p[0] = Grey(120);
    // The darker steps run 200, 184, 168, 152, 136, 120. Index 0 is never chosen, and no other
    // entry is nearer than white or entry 7 itself, so the colour stays.
    EXPECT_EQ(StepColorBrightness(p, false, 7, true), 7);
    // White made lighter stays white, and every white entry ties: the index itself wins.
    EXPECT_EQ(StepColorBrightness(p, false, 100, false), 100);
    // A different nearer entry within reach is taken.
    p[50] = Grey(130);
    // Grey 130 lies within those five steps, so index 50 wins over keeping 7.
    EXPECT_EQ(StepColorBrightness(p, false, 7, true), 50);
}

TEST(PaletteBrightness, SystemPaletteNeverPicksTheSystemColours) {
    std::array<PaletteEntry, 256> p;
    for (std::size_t i = 0; i < 256; ++i)
        p[i] = EntryOf(DefaultPalette256()[i]);
    // The default 256-colour palette is recognised as the system layout.
    ASSERT_TRUE(IsSystemLayout(p));
    for (bool darker : {false, true}) {
        // In the system layout, every remapped index for either direction lands in 10..245, so the
        // ten entries at each end are never targets.
        const RemapTable table = BrightnessRemapTable(p, true, darker);
        for (int i = 0; i < 256; ++i) {
            EXPECT_GE(table[i], 10) << i << (darker ? " darker" : " lighter");
            EXPECT_LE(table[i], 245) << i << (darker ? " darker" : " lighter");
        }
    }
    // Changing a single channel of one of those ends is enough for the palette to stop being
    // recognised as the system layout.
    p[1].Blue = 1;
    EXPECT_FALSE(IsSystemLayout(p));
}

TEST_F(PaletteTest, DrawColorKeysMoveTheDrawingColour) {
    LogPaletteBlock grey;
    for (int i = 0; i < 256; ++i)
        grey.Entries[static_cast<std::size_t>(i)] = Grey(i);
    // With index equal to grey level, a darker step of 16 in value moves the drawing colour from
    // index 100 to index 84.
    world.Session.SetPalette(world.Doc.DocumentID, grey);
    world.Session.SetDrawColor(100);
    world.Session.SetDrawColorActive(false);
    log.Clear();
    ASSERT_TRUE(model.StepDrawColor(true));
    EXPECT_EQ(world.Colors().DrawColor, 84);
    // The key also makes the drawing colour the active one and sends exactly one colour event.
    EXPECT_TRUE(world.Colors().DrawColorActive);
    EXPECT_EQ(log.colorEvents, 1);
    ASSERT_TRUE(model.StepDrawColor(false));
    EXPECT_EQ(world.Colors().DrawColor, 100);

    // Already the lightest: nothing moves and nothing is repainted.
    world.Session.SetDrawColor(255);
    log.Clear();
    // Lighter from 255 finds nothing lighter, so the key returns false and sends no event.
    EXPECT_FALSE(model.StepDrawColor(false));
    EXPECT_EQ(world.Colors().DrawColor, 255);
    EXPECT_EQ(log.colorEvents, 0);
    EXPECT_FALSE(world.Undo.CanUndo()) << "the drawing colour keys record no undo step";
}

TEST_F(PaletteTest, PixelKeysDarkenOnlyTheSelectionAndUndo) {
    LogPaletteBlock grey;
    for (int i = 0; i < 256; ++i)
        grey.Entries[static_cast<std::size_t>(i)] = Grey(i);
    world.Session.SetPalette(world.Doc.DocumentID, grey);
    FillBitmap(world.Area.Image, 100);
    MakeSelection();
    FillBitmap(world.Session.FloatingPixels(), 100);
    // The selection's pixels are 100 except this one at 5. Darker sends the 100s to 84 and the 5
    // to 1, the darkest entry other than 0.
    world.Session.FloatingPixels().Row(0)[0] = 5; // below 16: to the darkest entry but 0
    const IndexedBitmap composed = world.Area.ComposeImage();
    const LogPaletteBlock palette = world.Doc.LogPalette;

    ASSERT_TRUE(model.StepPixelsBrightness(true));
    // Eleven of the selection's twelve pixels become 84. The cell's 16×12 pixels all stay 100, and
    // the palette is untouched.
    EXPECT_EQ(test::CountPixels(world.Area.SelectionImage(), 84), 11);
    EXPECT_EQ(world.Area.SelectionImage().Row(0)[0], 1);
    EXPECT_EQ(test::CountPixels(world.Area.Image, 100), 16 * 12) << "the cell is untouched";
    EXPECT_EQ(world.Doc.LogPalette, palette);
    EXPECT_EQ(log.UndoKinds(), "a");

    ASSERT_TRUE(world.Undo.Undo());
    // Undo gives back the cell as composed, with the selection stamped in.
    EXPECT_TRUE(SamePixels(world.Area.Image, composed));

    // Without a selection the cell moves; key 3 brightens.
    ASSERT_TRUE(model.StepPixelsBrightness(false));
    // With no selection the whole cell steps: 100 becomes 116 from corner to corner.
    EXPECT_EQ(world.Area.Image.Row(0)[0], 100 + 16);
    EXPECT_EQ(world.Area.Image.Row(11)[15], 116);
}

} // namespace
} // namespace gf
