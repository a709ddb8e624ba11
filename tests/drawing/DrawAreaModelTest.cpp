/*
 * Tests TDrawAreaModel through the DrawAreaTest fixture, whose fake host holds the session (cell
 * size, zoom, grids, selection) and records repaints, layouts, undo pushes, cursor sizes and
 * status text. Each test changes the session, calling Reset after a new cell size so the model
 * takes it up. It then drives the model's zoom, scroll, mouse, render, canvas-transfer and undo
 * calls. Finally it checks the model's geometry, the pixels of Image and DisplayImage, and what
 * the host recorded. DisplayImage holds magnified pixels, 8 display pixels per image pixel at the
 * fixture's zoom, so render checks sample cell centres or whole cell ranges. The last test shows
 * that selection changes published by the session reach the host as repaints without any call on
 * the model.
 */
#include "drawing/DrawAreaFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gf {
namespace {

using test::DrawAreaTest;
using test::PixelsOf;
using test::SamePixels;

// Values run from 10 to 209 and change with both x and y, so a pixel taken from the wrong place
// shows, and index 0 never occurs.
IndexedBitmap Ramp(int w, int h) {
    IndexedBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>(10 + (x * 7 + y * 13) % 200);
    return b;
}

using DrawAreaModel = DrawAreaTest;

TEST_F(DrawAreaModel, ResetStartsClean) {
    // Colours, tool, tone and a selection are set first so that Reset has something to clear.
    host.colors.DrawColor = 3;
    host.colors.BackColor = 4;
    model.SetTool(ToolEllipse);
    model.SetTone(6);
    model.SetToneShift(true);
    host.session.PlaceSelection({1, 1}, IndexedBitmap(2, 2));
    model.Reset();
    // The colours are the session's: the fresh cell takes the background colour.
    EXPECT_EQ(model.Image.Width(), 16);
    // A 16 x 16 cell is 256 pixels, all in background colour 4.
    EXPECT_EQ(PixelsOf(model.Image, 4).size(), 256u);
    EXPECT_FALSE(model.HasSelection());
    EXPECT_EQ(model.SelectionImage().Width(), 0);
    EXPECT_EQ(model.CursorCell.X, NoCursorCell);
    EXPECT_EQ(model.Tool(), ToolPen);
    EXPECT_EQ(model.PenFootprint(), 1);
    EXPECT_EQ(model.Tone(), 1);
    EXPECT_FALSE(model.ToneShift());
    // Tone 1 draws all 16 pixels of the 4 x 4 pattern.
    EXPECT_EQ(model.TonePattern().DrawnCount(), 16);

    // Sizes from a damaged settings store are kept within 4..192.
    model.Session().SetCharaSize(-3, 5000);
    model.Reset();
    // -3 is raised to 4 and 5000 lowered to 192.
    EXPECT_EQ(model.Image.Width(), 4);
    EXPECT_EQ(model.Image.Height(), 192);
}

TEST_F(DrawAreaModel, ToneTableCounts) {
    // Each tone step draws two fewer of the 16 pattern pixels.
    const int drawn[] = {16, 14, 12, 10, 8, 6, 4, 2};
    for (int tone = 1; tone <= 8; ++tone)
        for (bool shift : {false, true}) {
            model.SetToneShift(shift);
            model.SetTone(tone);
            EXPECT_EQ(model.TonePattern().DrawnCount(), drawn[tone - 1]) << tone;
            // Shifting moves the pattern one pixel to the right.
            const TTonePattern plain = MakeTonePattern(tone, false);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    EXPECT_EQ(model.TonePattern().Drawn(x, y), plain.Drawn(shift ? x - 1 : x, y));
        }
}

TEST_F(DrawAreaModel, WithoutADocumentNothingShows) {
    // The client size is applied again after the document goes away, so the layout sees no
    // document.
    host.documentActive = false;
    model.SetClientSize(400, 300);
    EXPECT_FALSE(model.PaintBoxVisible());
    EXPECT_EQ(model.PaintBoxRect(), Rect{});
    EXPECT_EQ(model.HorzRange(), 0);
    EXPECT_EQ(model.HorzPage(), 0);
    EXPECT_EQ(model.VertRange(), 0);
    EXPECT_EQ(model.VertPage(), 0);
    // The display image is emptied first, so a width still 0 afterwards shows that rendering
    // allocated nothing.
    model.DisplayImage.SetSize(0, 0);
    EXPECT_TRUE(model.RenderForPaint({0, 0, 100, 100}).IsEmpty());
    EXPECT_EQ(model.DisplayImage.Width(), 0);
    const std::size_t before = host.invalidated.size();
    // Without a document a press starts no drag, captures nothing and repaints nothing, yet a zoom
    // change is still kept and reported to the host.
    EXPECT_EQ(model.MouseDown(TMouseButton::Left, 10, 10, {}).Capture, TCaptureChange::None);
    EXPECT_FALSE(model.Dragging);
    EXPECT_EQ(host.invalidated.size(), before);
    model.SetZoom(4);
    EXPECT_EQ(model.ZoomSize(), 4);
    EXPECT_EQ(host.zoomChecks.back(), 4);
}

TEST_F(DrawAreaModel, SmallCellIsCentredWithFullPage) {
    EXPECT_TRUE(model.PaintBoxVisible());
    EXPECT_EQ(model.PixelSize(), 8);
    // 16 cells of 8 pixels make 128, and centring in 400 x 300 leaves (400 - 128) / 2 = 136 and
    // (300 - 128) / 2 = 86.
    EXPECT_EQ(model.PaintBoxRect(), (Rect{136, 86, 264, 214}));
    EXPECT_EQ(model.HorzRange(), 16);
    EXPECT_EQ(model.HorzPage(), 16);
    EXPECT_EQ(model.VertRange(), 16);
    EXPECT_EQ(model.VertPage(), 16);
    // Range equals page, so there is nowhere to scroll and ScrollBy reports no change.
    EXPECT_FALSE(model.ScrollBy(3, 3));
    EXPECT_EQ(model.GetScrollPos(), (Point{0, 0}));
    // The base magnification multiplies the zoom.
    model.Session().SetCharaZoom(2);
    // 2 x 8 = 16.
    EXPECT_EQ(model.PixelSize(), 16);
}

// A drag on a canvas starting or ending is heard from the session: the area lays itself out
// for the dragged range, and for the cell again afterwards, and repaints.
TEST_F(DrawAreaModel, CanvasDragLaysTheAreaOutThroughTheSession) {
    model.PreviewExtent = {4, 2};
    const int layouts = host.layoutCount, repaints = host.invalidateAllCount;
    host.StartCanvasDrag();
    EXPECT_EQ(model.PaintBoxRect(), (Rect{184, 142, 216, 158})); // 4 x 2 pixels of 8, centred
    EXPECT_EQ(host.layoutCount, layouts + 1);
    EXPECT_EQ(host.invalidateAllCount, repaints + 1);
    // A drag value of 0 ends the drag.
    host.session.SetCanvasDrag(0);
    EXPECT_EQ(model.PaintBoxRect(), (Rect{136, 86, 264, 214}));
    EXPECT_EQ(host.layoutCount, layouts + 2);
    EXPECT_EQ(host.invalidateAllCount, repaints + 2);
}

TEST_F(DrawAreaModel, LargeCellAtZoom12ScrollsToItsEnd) {
    model.Session().SetCharaSize(192, 192);
    model.Reset();
    model.SetZoom(12);
    // 400 / 12 = 33 and 300 / 12 = 25 whole cells; 33 x 12 = 396 leaves 2 pixels on each side,
    // while 25 x 12 fills the height.
    EXPECT_EQ(model.VisibleWidth(), 33);
    EXPECT_EQ(model.VisibleHeight(), 25);
    EXPECT_EQ(model.PaintBoxRect(), (Rect{2, 0, 398, 300}));
    EXPECT_EQ(model.HorzPage(), 33);
    model.ScrollTo({100000, 100000});
    // The position is clamped to range minus page: 192 - 33 = 159 and 192 - 25 = 167.
    EXPECT_EQ(model.HorzPos(), 159);
    EXPECT_EQ(model.VertPos(), 167);
    // x stops at 0 while y moves by one, and the call reports the change.
    EXPECT_TRUE(model.ScrollBy(-200, -1));
    EXPECT_EQ(model.GetScrollPos(), (Point{0, 166}));
}

TEST_F(DrawAreaModel, ClientToCellRoundsNegativeValuesDown) {
    struct Case {
        int v, cell;
    };
    // Non-negative values are divided by the pixel size 8. Negative ones come out one below the
    // truncated quotient, so -7 gives -1 and -8 gives -2.
    for (const Case c : {Case{0, 0}, Case{7, 0}, Case{8, 1}, Case{-1, -1}, Case{-7, -1},
                         Case{-8, -2}, Case{-9, -2}})
        EXPECT_EQ(model.ClientToCell(c.v), c.cell) << c.v;
}

TEST_F(DrawAreaModel, ZoomMemoryReturnsUntilTheUserScrolls) {
    model.Session().SetCharaSize(192, 192);
    model.Reset();
    model.SetZoom(8);
    model.ScrollTo({70, 80});

    model.SetZoom(2);
    EXPECT_EQ(model.ZoomSize(), 2);
    model.SetZoom(8);
    // The position for 8 comes back from memory rather than from the view centre.
    EXPECT_EQ(model.GetScrollPos(), (Point{70, 80}));

    // From a higher level back down, too.
    model.SetZoom(12);
    model.SetZoom(8);
    EXPECT_EQ(model.GetScrollPos(), (Point{70, 80}));

    // A remembered higher level gives its view centre to a level in between:
    // centre (70 + 25, 80 + 18) at 8, shown at 4 from (95 - 50, 98 - 37).
    model.SetZoom(2);
    model.SetZoom(4);
    EXPECT_EQ(model.GetScrollPos(), (Point{45, 61}));
    EXPECT_EQ(model.ZoomSize(), 4);

    // Scrolling in between clears the memory: the view centre is kept instead.
    model.SetZoom(8);
    model.ScrollTo({70, 80});
    model.SetZoom(2);
    // At zoom 2 only 300 / 2 = 150 of 192 rows show, so moving one row down is possible and the
    // call returns true.
    ASSERT_TRUE(model.ScrollBy(0, 1));
    // Every remembered position is cleared to (-1, -1).
    for (const Point& p : model.ZoomMemory)
        EXPECT_EQ(p, (Point{-1, -1}));
    const Point centre{model.HorzPos() + model.VisibleWidth() / 2,
                       model.VertPos() + model.VisibleHeight() / 2};
    model.SetZoom(8);
    // At 8 the position is the kept centre minus 400 / 2 / 8 = 25 columns and 300 / 2 / 8 = 18
    // rows.
    EXPECT_EQ(model.GetScrollPos(), (Point{centre.X - 400 / 2 / 8, centre.Y - 300 / 2 / 8}));
    EXPECT_EQ(host.zoomChecks.back(), 8);
}

TEST_F(DrawAreaModel, NoPixelGridBelowFourScreenPixels) {
    FillImage(5);
    model.Session().SetGrids(true, model.SubGrid());
    // At pixel size 3 no grid is drawn, so all 48 x 48 display pixels of the 16-pixel cell show
    // colour 5.
    model.SetZoom(3);
    EXPECT_EQ(model.PixelSize(), 3);
    model.HideCursor();
    model.Render({0, 0, 48, 48});
    EXPECT_EQ(PixelsOf(model.DisplayImage, 5).size(), 48u * 48u);

    model.SetZoom(4);
    model.Render({0, 0, 64, 64});
    EXPECT_EQ(model.DisplayImage.Row(3)[0], 0); // black line under every cell
    EXPECT_EQ(model.DisplayImage.Row(0)[3], 0); // and beside it
    EXPECT_EQ(model.DisplayImage.Row(0)[0], 5);
}

TEST_F(DrawAreaModel, RenderMagnifiesTheScrolledImageIntoTheClip) {
    model.Session().SetCharaSize(64, 64);
    model.Reset();
    model.SetClientSize(200, 160); // 25 x 20 cells at pixel size 8
    model.Image = Ramp(64, 64);
    model.SetScrollRanges(0, 0);
    model.ScrollTo({10, 20});
    model.HideCursor();
    // The clip (13, 21) to (30, 40) widens to whole cells of 8: (8, 16) to (32, 48).
    const Rect drawn = model.RenderForPaint({13, 21, 30, 40});
    EXPECT_EQ(drawn, (Rect{8, 16, 32, 48})); // whole cells, the bottom edge one cell further
    EXPECT_EQ(model.DisplayImage.Width(), 25 * 8);
    EXPECT_EQ(model.DisplayImage.Height(), 20 * 8);
    for (int y = 0; y < drawn.Height(); ++y)
        for (int x = 0; x < drawn.Width(); ++x)
            ASSERT_EQ(model.DisplayImage.Row(y)[x],
                      model.Image.Row(20 + (16 + y) / 8)[10 + (8 + x) / 8])
                << x << "," << y;

    // During a canvas drag the image is the visible window: no scroll offset.
    host.StartCanvasDrag();
    model.PreviewExtent = {64, 64};
    model.Render({0, 0, 16, 16});
    EXPECT_EQ(model.DisplayImage.Row(0)[0], model.Image.Row(0)[0]);
    // Display pixels 8 to 15 belong to image pixel 1 at pixel size 8.
    EXPECT_EQ(model.DisplayImage.Row(15)[15], model.Image.Row(1)[1]);
}

TEST_F(DrawAreaModel, RenderShowsTheSelectionAsCommittingWouldDrawIt) {
    FillImage(20);
    model.Image.Row(3)[3] = 7; // masked: the selection cannot cover it
    // Index 7 is masked.
    host.mask.Flags[7] = 1;
    // The transparent effect is on, and the background colour is 0, the index the floating pixels
    // use as transparent.
    host.colors.BackColor = 0;
    host.session.SetTransparentEffect(true);
    IndexedBitmap floating(3, 2);
    FillBitmap(floating, 30);
    floating.Row(0)[1] = 0; // the transparent index
    // The 3 x 2 floating pixels cover image cells 2 to 4 across and 2 to 3 down.
    host.session.PlaceSelection({2, 2}, floating);
    model.HideCursor();
    model.Render({0, 0, 128, 128});
    // Samples the middle of each image pixel's 8 x 8 display block.
    auto shown = [&](int x, int y) { return model.DisplayImage.Row(y * 8 + 4)[x * 8 + 4]; };
    EXPECT_EQ(shown(2, 2), 30);
    EXPECT_EQ(shown(3, 2), 20); // transparent pixel shows the image
    EXPECT_EQ(shown(3, 3), 7);  // masked image pixel stays
    EXPECT_EQ(shown(4, 3), 30);
    // (5, 3) lies right of the 3-wide selection.
    EXPECT_EQ(shown(5, 3), 20);
    // While the frame is being dragged open the pixels are not shown.
    model.Selecting = true;
    model.Render({0, 0, 128, 128});
    EXPECT_EQ(shown(2, 2), 20);
    model.Selecting = false;

    // Committing draws exactly what was shown, then drops the selection.
    model.CommitSelection();
    EXPECT_FALSE(model.HasSelection());
    EXPECT_EQ(model.SelectionImage().Width(), 0);
    EXPECT_EQ(model.Image.Row(2)[2], 30);
    EXPECT_EQ(model.Image.Row(2)[3], 20);
    EXPECT_EQ(model.Image.Row(3)[3], 7);
    EXPECT_EQ(model.Image.Row(3)[4], 30);
}

TEST_F(DrawAreaModel, CursorFrameIsTwoPixelsInTheDrawingColour) {
    FillImage(20);
    host.colors.DrawColor = 99;
    // Position (43, 51) lies in cell (5, 6).
    model.MouseMove(5 * 8 + 3, 6 * 8 + 3, {}); // cell (5, 6)
    model.Render({0, 0, 128, 128});
    // Cell (5, 6) is display (40..47, 48..55): its two outer rings are 99, the inside 20.
    const IndexedBitmap& d = model.DisplayImage;
    EXPECT_EQ(d.Row(48)[40], 99);
    EXPECT_EQ(d.Row(49)[41], 99);
    EXPECT_EQ(d.Row(55)[47], 99);
    EXPECT_EQ(d.Row(54)[46], 99);
    EXPECT_EQ(d.Row(50)[42], 20);
    EXPECT_EQ(d.Row(48)[39], 20);
    // The two rings of an 8 x 8 cell leave a 4 x 4 inside: 64 - 16 = 48 pixels.
    EXPECT_EQ(PixelsOf(d, 99).size(), 8u * 8u - 4u * 4u);

    // With the pixel grid the frame keeps off the grid line.
    model.Session().SetGrids(true, model.SubGrid());
    model.Render({0, 0, 128, 128});
    // The grid takes display row 55 and column 47, so the frame's outer ring moves in to 54 and
    // 46, and its inner ring to 53 and 45.
    EXPECT_EQ(d.Row(54)[46], 99);
    EXPECT_EQ(d.Row(55)[46], 0);
    EXPECT_EQ(d.Row(53)[45], 99);

    // The thick pen frames 3 x 3 cells; a drag or the space bar hides the frame.
    model.Session().SetGrids(false, model.SubGrid());
    model.SetTool(ToolThickPen);
    model.Render({0, 0, 128, 128});
    // The thick pen's 3 x 3 cells around (5, 6) span cells 4 to 6 across and 5 to 7 down, which is
    // display (32, 40) to (55, 63).
    EXPECT_EQ(d.Row(40)[32], 99);
    EXPECT_EQ(d.Row(63)[55], 99);
    model.SpaceHeld = true;
    model.Render({0, 0, 128, 128});
    EXPECT_TRUE(PixelsOf(d, 99).empty());
    model.SpaceHeld = false;
    model.SetTool(ToolZoom); // no footprint, no frame
    model.Render({0, 0, 128, 128});
    EXPECT_TRUE(PixelsOf(d, 99).empty());
}

TEST_F(DrawAreaModel, SubGridFollowsTheImageNotTheView) {
    model.Session().SetCharaSize(64, 64);
    model.Reset();
    FillImage(20);
    TCellView grids = model.View();
    grids.SubGrid = true;
    grids.GridWidth = 4;
    grids.GridHeight = 4;
    model.Session().SetCellView(grids);
    model.ScrollTo({2, 0});
    model.HideCursor();
    model.Render({0, 0, 160, 160});
    // Image column 3 ends at display column (3 - 2 + 1) * 8 - 1 = 15.
    EXPECT_NE(model.DisplayImage.Row(1)[15], 20);
    EXPECT_EQ(model.DisplayImage.Row(1)[14], 20);
    // Display column 31 ends image column 5, inside a sub-grid cell; column 47 ends image column
    // 7, on a sub-grid line. Row 1 stays clear of any horizontal line.
    EXPECT_EQ(model.DisplayImage.Row(1)[31], 20);
    EXPECT_NE(model.DisplayImage.Row(1)[47], 20);
}

TEST_F(DrawAreaModel, SetCharaSizeKeepsTheTopLeft) {
    model.Session().SetCharaSize(32, 32);
    model.Reset();
    model.Image = Ramp(32, 32);
    const IndexedBitmap old = model.Image;
    host.colors.BackColor = 6;
    host.session.PlaceSelection({0, 0}, IndexedBitmap(2, 2));
    // The 32 old rows are kept, the 16 new rows take background colour 6, and the width is cut to
    // 16.
    model.SetCharaSize(16, 48);
    EXPECT_EQ(model.CharaWidth(), 16);
    EXPECT_EQ(model.CharaHeight(), 48);
    ASSERT_EQ(model.Image.Width(), 16);
    ASSERT_EQ(model.Image.Height(), 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(model.Image.Row(y)[x], y < 32 ? old.Row(y)[x] : 6) << x << "," << y;
    EXPECT_FALSE(model.HasSelection());
    // The new size reaches the host's cursor, and the selection is dropped.
    EXPECT_EQ(host.cursorSizes.back(), (std::pair<int, int>{16, 48}));
    EXPECT_EQ(model.VertRange(), 48);
    // 300 / 8 = 37 whole rows show out of 48.
    EXPECT_EQ(model.VertPage(), 37);
}

TEST_F(DrawAreaModel, LoadFromCanvasTakesTheRectangle) {
    const IndexedBitmap canvas = Ramp(64, 64);
    model.Session().SetCellModified(true);
    host.session.PlaceSelection({0, 0}, IndexedBitmap(1, 1));
    host.colors.BackColor = 3;
    // Partly beyond the canvas: the rest is the background colour.
    model.LoadFromCanvas(canvas, {56, 8, 72, 24}, true, 0, 0);
    EXPECT_FALSE(model.ImageModified());
    EXPECT_FALSE(model.HasSelection());
    EXPECT_EQ(model.PreviewExtent, (TExtent{16, 16}));
    ASSERT_EQ(model.Image.Width(), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(model.Image.Row(y)[x], x < 8 ? canvas.Row(8 + y)[56 + x] : 3);

    // Transfer All: the whole canvas, scrolled to its top-left corner.
    model.LoadFromCanvas(canvas, {0, 0, 64, 64}, true, 64 - 16, 64 - 16);
    EXPECT_TRUE(SamePixels(model.Image, canvas));
    EXPECT_EQ(model.GetScrollPos(), (Point{0, 0}));
    EXPECT_EQ(model.HorzRange(), 64);
    // 400 / 8 = 50 columns show out of 64.
    EXPECT_EQ(model.HorzPage(), 50);
}

TEST_F(DrawAreaModel, LiveRangePreviewHoldsOnlyTheVisiblePart) {
    const IndexedBitmap canvas = Ramp(256, 256);
    host.StartCanvasDrag();
    model.Session().SetCellModified(true);
    // During a canvas drag the image holds only the visible 50 x 37 window of the 96 x 80 range,
    // while ExtentWidth and ExtentHeight give the whole range.
    model.LoadFromCanvas(canvas, {16, 32, 16 + 96, 32 + 80}, false, 48, 40);
    EXPECT_TRUE(model.ImageModified()); // a preview is no take
    EXPECT_EQ(model.ExtentWidth(), 96);
    EXPECT_EQ(model.ExtentHeight(), 80);
    ASSERT_EQ(model.Image.Width(), 50); // 400 / 8
    ASSERT_EQ(model.Image.Height(), 37);
    const Point pos = model.GetScrollPos();
    EXPECT_EQ(pos, (Point{96 - 16 - 48, 80 - 16 - 40})); // the starting cell stays in view
    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(model.Image.Row(y)[x], canvas.Row(32 + pos.Y + y)[16 + pos.X + x]);
    EXPECT_EQ(host.livePreviewLayouts, 1);
}

TEST_F(DrawAreaModel, PutToCanvasHonoursTransparencyAndTheMask) {
    struct Case {
        const char* name;
        bool transparent, protect;
    };
    for (const Case c : {Case{"plain", false, false}, Case{"transparent", true, false},
                         Case{"shift protects masked", false, true}}) {
        IndexedBitmap canvas(40, 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                canvas.Row(y)[x] = (x + y) % 2 ? 7 : 8;
        host.mask.Flags[7] = 1;
        host.session.SetTransparentEffect(c.transparent);
        host.colors.BackColor = 0;
        // Columns 0 to 3 of the cell use index 0, the transparent one; the rest use 50.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                model.Image.Row(y)[x] = x < 4 ? 0 : 50;
        // The floating selection goes in as well.
        IndexedBitmap floating(1, 1);
        FillBitmap(floating, 60);
        host.session.PlaceSelection({10, 10}, floating);
        model.Session().SetCellModified(true);
        // The cell lands at (8, 4) to (24, 20) on the canvas.
        model.PutToCanvas(canvas, {8, 4, 24, 20}, c.protect);
        // Putting clears the modified flag.
        EXPECT_FALSE(model.ImageModified());
        EXPECT_TRUE(model.HasSelection()) << "putting composes but keeps the selection";
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const int old = (x + y) % 2 ? 7 : 8;
                int expected = old;
                if (x >= 8 && x < 24 && y >= 4 && y < 20) {
                    const int ix = x - 8, iy = y - 4;
                    const int v = ix == 10 && iy == 10 ? 60 : (ix < 4 ? 0 : 50);
                    expected = v;
                    if (c.transparent && v == 0)
                        expected = old;
                    if (c.protect && old == 7)
                        expected = old;
                }
                ASSERT_EQ(canvas.Row(y)[x], expected) << c.name << " " << x << "," << y;
            }
    }
}

TEST_F(DrawAreaModel, UndoRecordsAndRestoring) {
    model.Image.Row(1)[1] = 4;
    IndexedBitmap floating(1, 1);
    FillBitmap(floating, 9);
    host.session.PlaceSelection({2, 2}, floating);
    // PushUndo sends the cell with the floating pixels drawn in, and PushUndoWithCanvas sends a
    // push flagged for the canvas; pushing leaves the cell marked modified.
    model.PushUndo();
    model.PushUndoWithCanvas();
    ASSERT_EQ(host.pushes.size(), 2u);
    EXPECT_FALSE(host.pushes[0].withCanvas);
    EXPECT_TRUE(host.pushes[1].withCanvas);
    EXPECT_EQ(host.pushes[0].area.Row(2)[2], 9); // composed
    EXPECT_EQ(host.pushes[0].area.Row(1)[1], 4);
    EXPECT_TRUE(model.ImageModified());

    // Changing the tool commits the selection.
    model.SetTool(ToolLine);
    EXPECT_FALSE(model.HasSelection());
    EXPECT_EQ(model.Image.Row(2)[2], 9);

    model.Session().SetCharaSize(64, 64);
    model.Reset();
    host.session.PlaceSelection({2, 2}, IndexedBitmap(1, 1));
    // Restoring replaces the image and the scroll position, drops the selection and reports the
    // size to the host's cursor.
    model.RestoreAreaImage(Ramp(64, 64), {5, 6});
    EXPECT_FALSE(model.HasSelection());
    EXPECT_EQ(model.GetScrollPos(), (Point{5, 6}));
    EXPECT_TRUE(SamePixels(model.Image, Ramp(64, 64)));
    EXPECT_EQ(host.cursorSizes.back(), (std::pair<int, int>{64, 64}));
}

TEST_F(DrawAreaModel, StatusTextShowsTheCursorCell) {
    // (25, 79) lies in cell (3, 9), and the move itself sets the status text.
    model.MouseMove(3 * 8 + 1, 9 * 8 + 7, {});
    EXPECT_EQ(model.CursorCell, (Point{3, 9}));
    EXPECT_EQ(host.status, " (3, 9)");
    EXPECT_EQ(model.UpdateStatus(), " (3, 9)");
    model.SpaceHeld = true;
    // With the space bar held the status is empty.
    EXPECT_EQ(model.UpdateStatus(), "");
}

TEST_F(DrawAreaModel, CursorMovesRepaintTheCellsAroundOldAndNew) {
    model.MouseMove(2 * 8, 2 * 8, {});
    host.invalidated.clear();
    // Each repaint covers the cell plus one cell around it: old cell (2, 2) gives (8, 8) to (32,
    // 32), which is cells 1 to 3, and new cell (6, 3) gives (40, 16) to (64, 40).
    model.MouseMove(6 * 8, 3 * 8, {});
    ASSERT_EQ(host.invalidated.size(), 2u);
    EXPECT_EQ(host.invalidated[0].first, (Rect{8, 8, 32, 32}));
    EXPECT_EQ(host.invalidated[1].first, (Rect{40, 16, 64, 40}));
    // The second value is false, as it is for a selection frame with no floating pixels.
    EXPECT_FALSE(host.invalidated[0].second);
    host.invalidated.clear();
    model.HideCursor();
    // Hiding repaints only the old cell's area.
    EXPECT_EQ(host.invalidated.size(), 1u);
    EXPECT_EQ(model.CursorCell.X, NoCursorCell);
}

} // namespace
} // namespace gf

namespace gf {
namespace {

// A selection changed by anyone (a paste, an undo, another command) repaints itself in the
// drawing area, and in the actual-size view while pixels float, without a call from the changer.
TEST_F(DrawAreaModel, RepaintsEverySelectionChangeTheSessionPublishes) {
    host.invalidated.clear();
    // Returns the repaints since the last call and clears them.
    auto repainted = [&] {
        auto out = host.invalidated;
        host.invalidated.clear();
        return out;
    };
    using Repaints = std::vector<std::pair<Rect, bool>>;
    // Client rectangles of the frame before and after a move by (1, 2).
    const Rect first = model.ImageToClientRect({2, 2, 5, 4});
    const Rect moved = model.ImageToClientRect({3, 4, 6, 6});

    host.session.SetSelectionFrame({2, 2, 5, 4});
    EXPECT_EQ(repainted(), (Repaints{{first, false}})) << "a frame is not in the actual-size view";
    host.session.LiftSelection(0);
    // Lifting makes the pixels float, so the same rectangle is now repainted in the actual-size
    // view too.
    EXPECT_EQ(repainted(), (Repaints{{first, true}}));
    host.session.MoveSelection(1, 2);
    // A move repaints both where the selection was and where it is now.
    EXPECT_EQ(repainted(), (Repaints{{first, true}, {moved, true}}));
    host.session.CommitSelection(nullptr, NoTransparentIndex);
    // Committing repaints the last place once.
    EXPECT_EQ(repainted(), (Repaints{{moved, true}}));
    host.session.PlaceSelection({3, 4}, IndexedBitmap(3, 2));
    // 3 x 2 pixels placed at (3, 4) cover the rectangle just committed and repaint it once.
    EXPECT_EQ(repainted(), (Repaints{{moved, true}}));
}

} // namespace
} // namespace gf
