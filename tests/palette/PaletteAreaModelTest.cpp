// The grid, the texts, the mask and the drag states of the palette area.
#include "palette/SessionWorld.h"

#include <gtest/gtest.h>

namespace gf {
namespace {

using test::PaletteTest;

// ---------------------------------------------------------------- geometry

TEST(PaletteGrid, CellAtEdgesAndOutside) {
    struct Case {
        int x, y, index;
    };
    // Cells are 17 pixels wide and 11 high in a 16 × 16 grid, 272 × 176 pixels. (170, 55) is
    // column 10 and row 5, so index 5 * 16 + 10 = 90. A point at 272 or 176 or beyond, or at a
    // negative coordinate, gives -1.
    const Case cases[] = {
        {0, 0, 0},    {16, 10, 0},   {17, 0, 1},     {0, 11, 16},    {271, 175, 255},
        {271, 0, 15}, {0, 175, 240}, {170, 55, 90},  {272, 0, -1},   {0, 176, -1},
        {-1, 5, -1},  {5, -1, -1},   {272, 176, -1}, {10000, 3, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellAt(c.x, c.y), c.index) << c.x << "," << c.y;
}

TEST(PaletteGrid, CellRectCoversExactlyItsIndex) {
    for (int i = 0; i < 256; ++i) {
        const Rect r = CellRect(i);
        ASSERT_EQ(r.Width(), 17);
        ASSERT_EQ(r.Height(), 11);
        // Top-left and bottom-right inner pixels both belong to the cell, so rectangles are
        // half-open on the right and bottom.
        EXPECT_EQ(CellAt(r.Left, r.Top), i);
        EXPECT_EQ(CellAt(r.Right - 1, r.Bottom - 1), i);
        // The pixel just past the right edge belongs to the next cell, and the one just below to
        // the cell one row down, so neighbouring rectangles neither overlap nor leave a gap.
        if (r.Right < PaletteGridWidth) {
            EXPECT_EQ(CellAt(r.Right, r.Top), i + 1);
        }
        if (r.Bottom < PaletteGridHeight) {
            EXPECT_EQ(CellAt(r.Left, r.Bottom), i + 16);
        }
    }
    // Column 15 starts at 15 * 17 = 255 and row 15 at 15 * 11 = 165.
    EXPECT_EQ(CellRect(255), (Rect{255, 165, 272, 176}));
    // An index outside 0..255 gives an empty rectangle.
    EXPECT_TRUE(CellRect(-1).IsEmpty());
    EXPECT_TRUE(CellRect(256).IsEmpty());
    // The range is half-open in cells: columns 1..3 and row 2. Left 17 is column 1, right 68 is
    // where column 4 starts, and top 22 and bottom 33 cover row 2.
    EXPECT_EQ(CellRangeRect({1, 2, 4, 3}), (Rect{17, 22, 68, 33}));
    // Cell 17 starts at (17, 11); the mask mark sits three pixels in from its left edge, at its
    // top.
    EXPECT_EQ(MaskMarkOrigin(17), (Point{20, 11}));
}

TEST(PaletteGrid, CellBitmapShowsEachIndexInItsCell) {
    const IndexedBitmap b = BuildCellBitmap();
    ASSERT_EQ(b.Width(), 272);
    ASSERT_EQ(b.Height(), 176);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            ASSERT_EQ(b.Row(y)[x], CellAt(x, y)) << x << "," << y;
}

// ---------------------------------------------------------------- texts and colours

TEST(PaletteTexts, ContrastColorAtTheThreshold) {
    struct Case {
        int r, g, b;
        bool white;
    };
    // R + G + B of 300 or less gives white text and anything above gives black. (45, 0, 255) sums
    // to exactly 300 and is still white.
    const Case cases[] = {
        {100, 100, 0, true},  // 300: white text
        {101, 100, 0, false}, // 301: black text
        {0, 150, 0, true},    {0, 150, 1, false},     {300 - 255, 0, 255, true},
        {0, 0, 0, true},      {255, 255, 255, false},
    };
    const RGBColor white{255, 255, 255}, black{0, 0, 0};
    for (const Case& c : cases) {
        const RGBColor color{static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                             static_cast<std::uint8_t>(c.b)};
        // The channels in the failure message name the failing case.
        EXPECT_EQ(ContrastColor(color), c.white ? white : black) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(PaletteTexts, HoverAndDragForms) {
    EXPECT_EQ(HoverStatusText(5, {1, 22, 255}), " [5]: (R:1, G:22, B:255)");
    EXPECT_EQ(HoverStatusText(255, {}), " [255]: (R:0, G:0, B:0)");
    // A plain drag shows "->", Shift shows "<>", and Ctrl shows ">>" whether or not Shift is held
    // too.
    EXPECT_EQ(DragStatusText(3, 200, {}), " [3] -> [200]");
    EXPECT_EQ(DragStatusText(3, 200, {.Shift = true}), " [3] <> [200]");
    EXPECT_EQ(DragStatusText(3, 200, {.Ctrl = true}), " [3] >> [200]");
    EXPECT_EQ(DragStatusText(3, 200, {.Shift = true, .Ctrl = true}), " [3] >> [200]");
}

TEST_F(PaletteTest, HoverShowsTheEntryAndPicksThePointer) {
    const Point p = CentreOf(37);
    // A cursor cell is set beforehand so the test can see the hover clear it.
    world.Area.CursorCell = {3, 3};
    TPaletteResponse r = model.PaintBoxMouseMove(p.X, p.Y);
    EXPECT_EQ(log.status, " [37]: (R:37, G:218, B:111)");
    EXPECT_EQ(world.Area.CursorCell.X, NoCursorCell) << "the drawing area's cursor goes";
    EXPECT_EQ(r.PaintBoxCursor, TPaletteCursor::Pipette);

    // Mask mode changes the pointer over the grid to ArrowCross, and CursorNormal turns it into a
    // plain Arrow.
    model.SetMaskMode(true);
    EXPECT_EQ(model.PaintBoxMouseMove(p.X, p.Y).PaintBoxCursor, TPaletteCursor::ArrowCross);
    world.Area.CursorNormal = true;
    EXPECT_EQ(model.PaintBoxMouseMove(p.X, p.Y).PaintBoxCursor, TPaletteCursor::Arrow);

    // x 300 is right of the 272-pixel grid, so the status text is cleared.
    model.PaintBoxMouseMove(300, 10);
    EXPECT_EQ(log.status, "");
}

// ---------------------------------------------------------------- mask

TEST_F(PaletteTest, AutoMaskTogglesAroundTheBackgroundColour) {
    world.Session.SetBackColor(7);
    // With an empty mask, AutoMask sets every flag except the background colour's.
    model.AutoMask();
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(world.Session.Mask().Flags[i], i == 7 ? 0 : 1) << i;
    // The whole grid is repainted, because every cell's mark may have changed.
    EXPECT_EQ(log.grid.back(), PaletteGridRect);
    EXPECT_EQ(log.maskEvents, 1) << "one change, published once";

    // The mask is no longer empty, so the same call now clears it.
    model.AutoMask();
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(world.Session.Mask().Flags[i], 0) << i;

    // Any single flag makes it a clear.
    world.Session.SetMaskFlag(200, 1);
    model.AutoMask();
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(world.Session.Mask().Flags[i], 0) << i;
}

TEST_F(PaletteTest, ClearAndInvertMask) {
    world.Session.SetMaskFlag(3, 1);
    // Inverting flips every flag, so 3 is the only one left clear.
    model.InvertMask();
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(world.Session.Mask().Flags[i], i == 3 ? 0 : 1) << i;
    model.ClearMask();
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(world.Session.Mask().Flags[i], 0) << i;
}

TEST_F(PaletteTest, RightButtonsInMaskMode) {
    model.SetMaskMode(true);
    world.Session.SetMaskFlag(9, 1);
    const Point p = CentreOf(40);
    // In mask mode a right press makes no capture: the flag on 9 is cleared and the pressed cell
    // 40 is set.
    TPaletteResponse r = model.PaintBoxMouseDown(TPaletteButton::Right, p.X, p.Y);
    EXPECT_FALSE(r.TakeCapture);
    EXPECT_EQ(world.Session.Mask().Flags[9], 0);
    EXPECT_EQ(world.Session.Mask().Flags[40], 1);
    EXPECT_EQ(world.Colors().BackColor, 0) << "mask mode picks no colour";
    // In mask mode a right double click clears every flag.
    model.PaintBoxRightDblClick();
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(world.Session.Mask().Flags[i], 0) << i;

    model.SetMaskMode(false);
    world.Session.SetMaskFlag(9, 1);
    model.PaintBoxRightDblClick();
    EXPECT_EQ(world.Session.Mask().Flags[9], 1)
        << "outside mask mode a double click leaves the mask";
}

// The flags the rectangle from (c0, r0) to (c1, r1) inverts, over a starting mask.
std::array<std::uint8_t, 256> Inverted(std::array<std::uint8_t, 256> flags, int c0, int r0, int c1,
                                       int r1) {
    // min and max make the corner order irrelevant, and both ends are inclusive: (2, 3) to (5, 6)
    // flips four columns by four rows, sixteen flags.
    for (int r = std::min(r0, r1); r <= std::max(r0, r1); ++r)
        for (int c = std::min(c0, c1); c <= std::max(c0, c1); ++c)
            flags[static_cast<std::size_t>(r * 16 + c)] ^= 1;
    return flags;
}

TEST_F(PaletteTest, MaskRectangleOutAndBack) {
    // Every third flag is set, so an inversion shows as a change in both directions.
    for (int i = 0; i < 256; i += 3)
        world.Session.SetMaskFlag(i, 1);
    const auto before = world.Session.Mask().Flags;
    model.SetMaskMode(true);
    const Point start = CentreOf(3 * 16 + 2); // column 2, row 3

    // The press inverts the start cell at once, takes the capture and starts the drag-delay timer.
    TPaletteResponse r = model.PaintBoxMouseDown(TPaletteButton::Left, start.X, start.Y);
    EXPECT_TRUE(r.TakeCapture);
    EXPECT_TRUE(r.StartDelayTimer);
    EXPECT_TRUE(model.MaskDragging);
    EXPECT_EQ(world.Session.Mask().Flags, Inverted(before, 2, 3, 2, 3));

    // Moves before the delay ran out are ignored.
    const Point far = CentreOf(6 * 16 + 5);
    // The delay timer has not fired, so this move leaves the mask as it was.
    model.DummyPaintBoxMouseMove(far.X, far.Y, {});
    EXPECT_EQ(world.Session.Mask().Flags, Inverted(before, 2, 3, 2, 3));
    // The delay's end asks for the pointer to be re-sent, so a pointer held still is still
    // applied.
    EXPECT_TRUE(model.DragDelayElapsed().ResendPointer);

    model.DummyPaintBoxMouseMove(far.X, far.Y, {});
    // MaskRect is half-open in cells: {2, 3, 6, 7} covers columns 2..5 and rows 3..6, the same
    // block Inverted(2, 3, 5, 6) flips.
    EXPECT_EQ(model.MaskRect, (Rect{2, 3, 6, 7}));
    EXPECT_EQ(world.Session.Mask().Flags, Inverted(before, 2, 3, 5, 6));

    // Up and to the left of the start, then beyond the grid (clamped to column 0, row 15).
    const Point upLeft = CentreOf(1 * 16 + 0);
    // Column 0 of row 1 lies up and left of the start; the flipped block becomes columns 0..2 and
    // rows 1..3, and cells that are no longer covered get their flags back.
    model.DummyPaintBoxMouseMove(upLeft.X, upLeft.Y, {});
    EXPECT_EQ(world.Session.Mask().Flags, Inverted(before, 0, 1, 2, 3));
    // (-40, 900) clamps to column 0 and row 15, which gives MaskRect {0, 3, 3, 16}.
    model.DummyPaintBoxMouseMove(-40, 900, {});
    EXPECT_EQ(model.MaskRect, (Rect{0, 3, 3, 16}));
    EXPECT_EQ(world.Session.Mask().Flags, Inverted(before, 0, 3, 2, 15));

    // Returning to the start shrinks the block to the start cell; every other flag is back to
    // before.
    model.DummyPaintBoxMouseMove(start.X, start.Y, {});
    EXPECT_EQ(world.Session.Mask().Flags, Inverted(before, 2, 3, 2, 3))
        << "only the start cell stays inverted";

    // Releasing keeps the inversion as it stands, releases the capture and drops nothing.
    r = model.DummyPaintBoxMouseUp({});
    EXPECT_TRUE(r.ReleaseCapture);
    EXPECT_FALSE(model.Dragging);
    EXPECT_FALSE(model.MaskDragging);
    EXPECT_EQ(r.Drop, TDropKind::None);
    EXPECT_EQ(world.Session.Mask().Flags, Inverted(before, 2, 3, 2, 3));
}

TEST_F(PaletteTest, CancellingTheMaskRectangleRestoresEveryFlag) {
    // Every fifth flag is set.
    for (int i = 0; i < 256; i += 5)
        world.Session.SetMaskFlag(i, 1);
    const auto before = world.Session.Mask().Flags;
    model.SetMaskMode(true);

    // Right press during the capture, and Esc.
    for (bool byEscape : {false, true}) {
        const Point start = CentreOf(20);
        model.PaintBoxMouseDown(TPaletteButton::Left, start.X, start.Y);
        model.DragDelayElapsed();
        const Point to = CentreOf(9 * 16 + 11);
        model.DummyPaintBoxMouseMove(to.X, to.Y, {});
        // The drag has inverted a block of cells, so the cancel below has something to undo.
        ASSERT_NE(world.Session.Mask().Flags, before);
        TPaletteResponse r =
            byEscape ? model.CancelCapture() : model.DummyPaintBoxMouseDown(TPaletteButton::Right);
        EXPECT_TRUE(r.ReleaseCapture);
        EXPECT_FALSE(model.Dragging);
        EXPECT_EQ(world.Session.Mask().Flags, before) << (byEscape ? "Esc" : "right press");
    }
    // Right press within the delay gives the start cell back too.
    const Point start = CentreOf(100);
    model.PaintBoxMouseDown(TPaletteButton::Left, start.X, start.Y);
    // The delay is still running here, so the cancel also stops its timer.
    TPaletteResponse r = model.DummyPaintBoxMouseDown(TPaletteButton::Right);
    EXPECT_TRUE(r.StopDelayTimer);
    EXPECT_EQ(world.Session.Mask().Flags, before);
}

// ---------------------------------------------------------------- repaints

TEST_F(PaletteTest, OneCellsChangeRepaintsOnlyThatCell) {
    model.SetMaskMode(true);
    log.Clear();
    const Point p = CentreOf(77);
    // A mask-mode press changes one flag, so only that cell is repainted and none of the drawing
    // area.
    model.PaintBoxMouseDown(TPaletteButton::Left, p.X, p.Y);
    EXPECT_EQ(log.grid, std::vector<Rect>{CellRect(77)});
    EXPECT_EQ(log.AreaRepaints(), 0);
    // Releasing adds no repaint of its own.
    model.DummyPaintBoxMouseUp({});
    EXPECT_EQ(log.grid, std::vector<Rect>{CellRect(77)});

    // Choosing a colour changes the session's colours once; the views follow that one event
    // (the palette area itself asks for nothing).
    model.SetMaskMode(false);
    log.Clear();
    const Point q = CentreOf(130);
    // A right press outside mask mode makes 130 the background colour and the background the
    // active one.
    model.PaintBoxMouseDown(TPaletteButton::Right, q.X, q.Y);
    // The palette grid is not repainted directly; its frames follow the single colour event.
    EXPECT_TRUE(log.grid.empty());
    EXPECT_EQ(log.colorEvents, 1);
    EXPECT_EQ(world.Colors(), (TColorChoice{5, 130, false}));
}

TEST_F(PaletteTest, FrameTickRepaintsOnlyTheActiveColoursFrames) {
    world.Session.SetBackColor(40);
    log.Clear();
    // The draw colour is active, so only its phase advances, by 50, and only its cell 5 is
    // repainted.
    model.Timer1Tick();
    EXPECT_EQ(model.DrawFramePhase, 50);
    EXPECT_EQ(model.BackFramePhase, 0);
    EXPECT_EQ(log.grid, std::vector<Rect>{CellRect(5)});

    world.Session.SetDrawColorActive(false);
    log.Clear();
    // With the background active, only its phase moves, and only its cell 40 is repainted.
    model.Timer1Tick();
    EXPECT_EQ(model.DrawFramePhase, 50);
    EXPECT_EQ(model.BackFramePhase, 50);
    EXPECT_EQ(log.grid, std::vector<Rect>{CellRect(40)});

    // The counters wrap instead of overflowing.
    model.BackFramePhase = INT32_MAX - 10;
    model.Timer1Tick();
    EXPECT_EQ(model.BackFramePhase, INT32_MIN + 39);
}

// ---------------------------------------------------------------- frames

TEST_F(PaletteTest, SelectionFramesInOrder) {
    using F = TMarchingFrame;
    model.DrawFramePhase = 100;
    model.BackFramePhase = 7;
    world.Session.SetBackColor(12);
    // Order: the draw colour's grid frame, the background's grid frame, then the draw and
    // background colour boxes. Each colour's frame carries its own phase, 100 or 7.
    const std::vector<F> base = {
        {TFrameSurface::Grid, CellRect(5), 0x0000FF, 0x00FFFF, 100},
        {TFrameSurface::Grid, CellRect(12), 0xFF0000, 0xFFFF00, 7},
        {TFrameSurface::DrawColorBox, {}, 0x0000FF, 0x00FFFF, 100},
        {TFrameSurface::BackColorBox, {}, 0xFF0000, 0xFFFF00, 7},
    };
    EXPECT_EQ(model.SelectionFrames(), base);

    // Both colours on one cell: only the active colour's frame shows there.
    world.Session.SetBackColor(5);
    auto frames = model.SelectionFrames();
    ASSERT_EQ(frames.size(), 3u);
    // The frame kept on cell 5 is the draw colour's, the active one; the next frame is already the
    // draw colour box.
    EXPECT_EQ(frames[0].DotColor, TFrameColor::Red);
    EXPECT_EQ(frames[1].Surface, TFrameSurface::DrawColorBox);
    // With the background active, four frames are back, and the second is the background's frame
    // on cell 5 with its phase 7.
    world.Session.SetDrawColorActive(false);
    frames = model.SelectionFrames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[1], (F{TFrameSurface::Grid, CellRect(5), 0xFF0000, 0xFFFF00, 7}));

    // A colour drag over another cell adds the green frame there, last.
    world.Session.SetBackColor(12);
    const Point from = CentreOf(5), to = CentreOf(90);
    // The drag starts on cell 5, the draw colour's own cell.
    model.PaintBoxMouseDown(TPaletteButton::Left, from.X, from.Y);
    EXPECT_EQ(model.SelectionFrames().size(), 4u) << "no green frame on the source itself";
    model.DragDelayElapsed();
    model.DummyPaintBoxMouseMove(to.X, to.Y, {});
    frames = model.SelectionFrames();
    ASSERT_EQ(frames.size(), 5u);
    // The green drop frame comes last, on the target cell, and moves with the draw colour's phase
    // 100.
    EXPECT_EQ(frames[4], (F{TFrameSurface::Grid, CellRect(90), 0x008000, 0xFFFFFF, 100}));
    // Cancelling the drag removes the green frame.
    model.CancelDrag();
    EXPECT_EQ(model.SelectionFrames().size(), 4u);
}

// ---------------------------------------------------------------- colour choice and drag

TEST_F(PaletteTest, LeftAndRightPressesChooseColours) {
    const Point p = CentreOf(44), q = CentreOf(45);
    // The press below resets the undo index to -1.
    model.UndoColorIndex = 5;
    // A right press chooses the background colour, makes it active, and starts no drag.
    TPaletteResponse r = model.PaintBoxMouseDown(TPaletteButton::Right, p.X, p.Y);
    EXPECT_EQ(world.Colors().BackColor, 44);
    EXPECT_FALSE(world.Colors().DrawColorActive);
    EXPECT_EQ(model.UndoColorIndex, -1);
    EXPECT_FALSE(r.TakeCapture);
    EXPECT_FALSE(model.Dragging);

    // A left press chooses the draw colour and also begins a colour drag, with capture, the delay
    // timer and the pipette cursor; the drop target starts on the source cell itself.
    r = model.PaintBoxMouseDown(TPaletteButton::Left, q.X, q.Y);
    EXPECT_EQ(world.Colors().DrawColor, 45);
    EXPECT_TRUE(world.Colors().DrawColorActive);
    EXPECT_TRUE(r.TakeCapture);
    EXPECT_TRUE(r.StartDelayTimer);
    EXPECT_EQ(r.ScreenCursor, TPaletteCursor::Pipette);
    EXPECT_TRUE(model.Dragging);
    EXPECT_FALSE(model.MaskDragging);
    EXPECT_EQ(model.DropTarget, 45);

    // Further presses are ignored while the drag lasts.
    model.PaintBoxMouseDown(TPaletteButton::Right, p.X + 17, p.Y);
    EXPECT_EQ(world.Colors().BackColor, 44);
    model.CancelDrag();

    // The middle button, a press outside the grid and a press without a document do nothing.
    log.Clear();
    model.PaintBoxMouseDown(TPaletteButton::Middle, p.X, p.Y);
    // x 280 is right of the 272-pixel grid.
    model.PaintBoxMouseDown(TPaletteButton::Left, 280, 3);
    // With no open document, a press on the grid does nothing.
    world.SetOpen(false);
    model.PaintBoxMouseDown(TPaletteButton::Left, p.X, p.Y);
    world.SetOpen(true);
    EXPECT_EQ(world.Colors().DrawColor, 45);
    EXPECT_FALSE(model.Dragging);
    EXPECT_TRUE(log.grid.empty());
}

TEST_F(PaletteTest, ColorBoxPressMakesItsColourActive) {
    model.UndoColorIndex = 5;
    // A press on the background colour box makes the background active, raises one colour event
    // and resets the undo index.
    model.ColorBoxMouseDown(false);
    EXPECT_FALSE(world.Colors().DrawColorActive);
    EXPECT_EQ(log.colorEvents, 1);
    EXPECT_EQ(model.UndoColorIndex, -1);
    model.ColorBoxMouseDown(true);
    EXPECT_TRUE(world.Colors().DrawColorActive);
}

TEST_F(PaletteTest, DragStatusFollowsTheKeys) {
    const Point from = CentreOf(5), to = CentreOf(9);
    model.PaintBoxMouseDown(TPaletteButton::Left, from.X, from.Y);
    log.status = "(none)";
    // Before the delay ends a move changes neither the status nor the drop target, which stays on
    // source cell 5.
    model.DummyPaintBoxMouseMove(to.X, to.Y, {});
    EXPECT_EQ(log.status, "(none)") << "no feedback before the delay ran out";
    EXPECT_EQ(model.DropTarget, 5);

    EXPECT_TRUE(model.DragDelayElapsed().ResendPointer);
    TPaletteResponse r = model.DummyPaintBoxMouseMove(to.X, to.Y, {});
    EXPECT_EQ(log.status, " [5] -> [9]");
    EXPECT_EQ(r.ScreenCursor, TPaletteCursor::Drag);
    EXPECT_EQ(model.DropTarget, 9);

    // Ctrl pressed without moving: the frame timer re-sends the pointer.
    EXPECT_TRUE(model.Timer1Tick().ResendPointer);
    model.DummyPaintBoxMouseMove(to.X, to.Y, {.Ctrl = true});
    EXPECT_EQ(log.status, " [5] >> [9]");
    model.DummyPaintBoxMouseMove(to.X, to.Y, {.Shift = true});
    EXPECT_EQ(log.status, " [5] <> [9]");

    // Back on the source it reads like hovering; outside the grid the text goes.
    const Point back = CentreOf(5);
    // Back on the source, the hover text and the pipette return even while Ctrl is held.
    r = model.DummyPaintBoxMouseMove(back.X, back.Y, {.Ctrl = true});
    EXPECT_EQ(log.status, " [5]: (R:5, G:250, B:15)");
    EXPECT_EQ(r.PaintBoxCursor, TPaletteCursor::Pipette);
    // Outside the grid the drop target becomes -1 and the screen cursor goes back to Default.
    r = model.DummyPaintBoxMouseMove(-3, 40, {});
    EXPECT_EQ(log.status, "");
    EXPECT_EQ(r.ScreenCursor, TPaletteCursor::Default);
    EXPECT_EQ(model.DropTarget, -1);
    model.EndDrag({});

    // The mask rectangle re-sends nothing.
    model.SetMaskMode(true);
    model.PaintBoxMouseDown(TPaletteButton::Left, from.X, from.Y);
    // During a mask drag the frame tick asks for no pointer re-send.
    EXPECT_FALSE(model.Timer1Tick().ResendPointer);
    model.EndDrag({});
}

} // namespace
} // namespace gf
