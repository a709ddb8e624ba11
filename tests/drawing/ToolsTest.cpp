/*
 * Exercises the draw area's tools by driving the fixture's model with mouse-move, press and
 * release events, or with its Stroke helper, which takes a path of cells and optionally modifier
 * flags and a button. The resulting image is then compared with pixel sets built from the same
 * raster routines the tools are expected to use: RasterLine, RasterEllipse and RasterBox. The host
 * object collects what the model reports outward: undo pushes, picked colours, status text and
 * zoom checks. Tests read those records after each gesture. Unless a test resizes it, the image is
 * 16 x 16, which is why coordinates are clipped to 0..15.
 */
#include "drawing/DrawAreaFixture.h"
#include "drawing/Raster.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gf {
namespace {

using test::DrawAreaTest;
using test::PixelsOf;
using test::SamePixels;
using Pixels = std::set<std::pair<int, int>>;

// Every drawing tool paints in this index, so PixelsOf(image, Ink) collects exactly the pixels a
// stroke wrote into an image that was cleared to 0.
constexpr ColorIndex Ink = 9;

class DrawingTools : public DrawAreaTest {
protected:
    // The base SetUp runs first so that its defaults cannot overwrite the draw colour chosen here.
    void SetUp() override {
        DrawAreaTest::SetUp();
        host.colors.DrawColor = Ink;
    }
};

TEST_F(DrawingTools, ThinPenJoinsAFastMoveWithABresenhamLine) {
    model.SetTool(ToolPen);
    Stroke({{0, 0}, {5, 2}});
    // Bresenham from (0, 0) to (5, 2): dx is 5 and dy is 2, so y steps up at x = 2 and at x = 4,
    // giving two cells per row.
    EXPECT_EQ(PixelsOf(model.Image, Ink), (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
}

TEST_F(DrawingTools, ThickPenIsClippedAtTheBorder) {
    model.SetTool(ToolThickPen);
    // One press at the corner stamps the thick pen's 3 x 3 square centred on (0, 0), of which only
    // the 2 x 2 quarter lies inside the image.
    Stroke({{0, 0}});
    EXPECT_EQ(PixelsOf(model.Image, Ink), (Pixels{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));

    // A stroke that leaves the image on every side draws only what lies inside.
    FillImage(0);
    // Every segment crosses the border, and some vertices lie well outside on each side.
    const std::vector<Point> path = {{-3, -3}, {8, -1}, {20, 5}, {15, 15}, {7, 30}, {-1, 9}};
    Stroke(path);
    Pixels expected;
    // The expected set is the 3 x 3 neighbourhood of every RasterLine cell of each segment,
    // dropping cells outside 16 x 16.
    for (std::size_t i = 1; i < path.size(); ++i)
        RasterLine(path[i - 1], path[i], [&](int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (x + dx >= 0 && x + dx < 16 && y + dy >= 0 && y + dy < 16)
                        expected.insert({x + dx, y + dy});
        });
    EXPECT_EQ(PixelsOf(model.Image, Ink), expected);
    // Drawing outside the image must clip, not grow the image.
    EXPECT_EQ(model.Image.Width(), 16);
}

TEST_F(DrawingTools, ToneEAndItsShiftSplitAFilledBox) {
    // The cells of the 4 x 4 box where x + y is odd, the pattern the tone set by SetTone(5) leaves
    // inside that box.
    const Pixels toneE = {{1, 0}, {3, 0}, {0, 1}, {2, 1}, {1, 2}, {3, 2}, {0, 3}, {2, 3}};
    model.SetTool(ToolFilledRectangle);
    model.SetTone(5);
    // The middle point only previews; the box spans (0, 0) to (3, 3) inclusive, so it is 4 x 4
    // like toneE.
    Stroke({{0, 0}, {2, 1}, {3, 3}});
    EXPECT_EQ(PixelsOf(model.Image, Ink), toneE);

    FillImage(0);
    // With the shift on, the same box must receive exactly the complement of toneE, built in the
    // loop below.
    model.SetToneShift(true);
    Stroke({{0, 0}, {3, 3}});
    Pixels other;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if (!toneE.count({x, y}))
                other.insert({x, y});
    EXPECT_EQ(PixelsOf(model.Image, Ink), other);

    // The pattern stays anchored at the image origin, not at the stroke.
    FillImage(0);
    // The shift is turned off again so that the next checks use the unshifted pattern.
    model.SetToneShift(false);
    // For (5, 5), x + y = 10 is even, so the cell is not in the pattern and nothing is painted.
    Stroke({{5, 5}, {5, 5}});
    EXPECT_EQ(PixelsOf(model.Image, Ink), Pixels{}); // (5, 5) is a gap of tone E
    // For (5, 6), x + y = 11 is odd, so the single cell is painted.
    Stroke({{5, 6}});
    EXPECT_EQ(PixelsOf(model.Image, Ink), (Pixels{{5, 6}}));
}

TEST_F(DrawingTools, ShiftConstrainsLinesAndBoxes) {
    // from is the press cell and toward is where the pointer goes with Shift held. end is the cell
    // the constraint must move the cursor to.
    struct Case {
        int tool;
        Point from, toward, end;
    };
    // Lines snap to horizontal, vertical or 45° (for example (0, 0) toward (10, 6) ends at (8,
    // 8)). Boxes become squares on their shorter side, keeping the drag's direction: (9, 9) toward
    // (2, 12) has sides 7 and 3, so it ends at (6, 12).
    const std::vector<Case> cases = {
        {ToolLine, {0, 0}, {10, 3}, {10, 0}},         {ToolLine, {0, 0}, {10, 6}, {8, 8}},
        {ToolLine, {0, 0}, {3, 10}, {0, 10}},         {ToolLine, {5, 5}, {1, 8}, {2, 8}},
        {ToolLine, {5, 5}, {5, 5}, {5, 5}},           {ToolRectangle, {0, 0}, {10, -3}, {3, -3}},
        {ToolFilledEllipse, {2, 2}, {12, 8}, {8, 8}}, {ToolRoundRect, {9, 9}, {9, 2}, {9, 9}},
        {ToolEllipse, {9, 9}, {2, 12}, {6, 12}},
    };
    for (const auto& c : cases) {
        model.SetTool(c.tool);
        FillImage(0);
        // ClientOf converts cells to client coordinates so that the raw mouse calls can be used
        // here instead of Stroke.
        const Point a = ClientOf(c.from), b = ClientOf(c.toward);
        model.MouseMove(a.X, a.Y, {});
        model.MouseDown(TMouseButton::Left, a.X, a.Y, {});
        // The first modifier flag is the one the test name calls Shift.
        model.MouseMove(b.X, b.Y, {true, false, false});
        EXPECT_EQ(model.CursorCell, c.end)
            << "tool " << c.tool << " toward " << c.toward.X << "," << c.toward.Y;
        model.MouseUp(TMouseButton::Left, b.X, b.Y, {true, false, false});
        // Only lines have their pixels checked here; box shapes are checked by the next test.
        if (c.tool == ToolLine) {
            Pixels line;
            RasterLine(c.from, c.end, [&](int x, int y) {
                if (x >= 0 && y >= 0 && x < 16 && y < 16)
                    line.insert({x, y});
            });
            EXPECT_EQ(PixelsOf(model.Image, Ink), line);
        }
    }
    // The constrained ellipse is the circle of the square box.
    model.SetTool(ToolFilledEllipse);
    FillImage(0);
    // The drag ends at (8, 8) after the constraint, so the box is {2, 2, 9, 9} with an exclusive
    // right and bottom, a 7 x 7 square.
    Stroke({{2, 2}, {12, 8}}, {true, false, false});
    Pixels circle;
    // The sink receives each row y as the half-open span [l, r), clipped to the 16 x 16 image.
    RasterEllipse({2, 2, 9, 9}, true, {0, 0, 16, 16}, [&](int y, int l, int r) {
        for (int x = l; x < r; ++x)
            circle.insert({x, y});
    });
    EXPECT_EQ(PixelsOf(model.Image, Ink), circle);
}

TEST_F(DrawingTools, ShapesDrawTheirRasterInTheDraggedBox) {
    struct Case {
        int tool;
        bool filled;
        int corner; // -1: ellipse
    };
    for (const Case c : {Case{ToolRectangle, false, 0}, Case{ToolRoundRect, false, 10},
                         Case{ToolEllipse, false, -1}, Case{ToolFilledRectangle, true, 0},
                         Case{ToolFilledRoundRect, true, 10}, Case{ToolFilledEllipse, true, -1}}) {
        model.SetTool(c.tool);
        FillImage(0);
        // Drawn towards the top left, through a larger preview that must vanish.
        Stroke({{14, 13}, {0, 0}, {-5, 15}, {2, 1}});
        const Rect box{2, 1, 15, 14};
        Pixels expected;
        auto sink = [&](int y, int l, int r) {
            for (int x = l; x < r; ++x)
                expected.insert({x, y});
        };
        const int w = box.Width(), h = box.Height();
        // An ellipse is rasterised as a box whose corner radii equal its full width and height;
        // the round rectangles use radius 10, and plain rectangles use 0.
        RasterBox(box, c.corner < 0 ? w : c.corner, c.corner < 0 ? h : c.corner, c.filled,
                  {0, 0, 16, 16}, sink);
        EXPECT_EQ(PixelsOf(model.Image, Ink), expected) << "tool " << c.tool;
    }
    // Press and release on one cell leaves one pixel for every tool from 4 to 12.
    for (int tool = ToolPen; tool <= ToolFilledEllipse; ++tool) {
        // The thick pen would stamp a 3 x 3 square instead of one pixel.
        if (tool == ToolThickPen)
            continue;
        model.SetTool(tool);
        FillImage(0);
        Stroke({{6, 7}});
        EXPECT_EQ(PixelsOf(model.Image, Ink), (Pixels{{6, 7}})) << "tool " << tool;
    }
}

TEST_F(DrawingTools, FillTakesTheFourConnectedAreaOfTheClickedColour) {
    // Two areas of colour 3 that touch only at a corner.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            model.Image.Row(y)[x] = (x < 8) == (y < 8) ? 3 : 0;
    model.SetTool(ToolFill);
    // A 4-connected flood from (2, 2) cannot cross that diagonal contact, so only the top-left
    // quadrant takes Ink.
    Stroke({{2, 2}});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int expected = x < 8 && y < 8 ? Ink : ((x < 8) == (y < 8) ? 3 : 0);
            ASSERT_EQ(model.Image.Row(y)[x], expected) << x << "," << y;
        }
    // The whole flood is a single undo record.
    EXPECT_EQ(host.pushes.size(), 1u);
}

TEST_F(DrawingTools, FillToolCoversALargeCanvasTakenInWhole) {
    // A 4096 x 4096 all-zero canvas, taken in whole so that the fill has 16 777 216 pixels to
    // reach.
    const IndexedBitmap canvas(4096, 4096);
    model.LoadFromCanvas(canvas, {0, 0, 4096, 4096}, true, 4096 - 16, 4096 - 16);
    model.SetTool(ToolFill);
    Stroke({{3, 2}});
    long long filled = 0;
    for (int y = 0; y < 4096; ++y) {
        const std::uint8_t* row = model.Image.Row(y);
        for (int x = 0; x < 4096; ++x)
            filled += row[x] == Ink;
    }
    // The product is formed in long long so the expected count is computed without int overflow.
    EXPECT_EQ(filled, 4096LL * 4096LL);
    ASSERT_EQ(host.pushes.size(), 1u);
    // The undo record holds the image from before the fill, so its far corner is still 0.
    EXPECT_EQ(host.pushes[0].area.Row(4095)[4095], 0);
}

TEST_F(DrawingTools, MaskedColoursAreNeverPaintedOver) {
    // Diagonal bands of colour 7 across the image; 7 is masked.
    auto paint = [&] {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                model.Image.Row(y)[x] = (x + y) % 3 == 0 ? 7 : 0;
    };
    host.mask.Flags[7] = 1;
    // This loop covers every tool id from ToolFill to ToolFilledEllipse.
    for (int tool = ToolFill; tool <= ToolFilledEllipse; ++tool) {
        model.SetTool(tool);
        paint();
        const IndexedBitmap before = model.Image;
        // Fill starts on an unmasked pixel; the others cross the bands.
        if (tool == ToolFill)
            Stroke({{1, 0}});
        else
            Stroke({{1, 1}, {7, 9}, {14, 13}});
        int changed = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                if (before.Row(y)[x] == 7) {
                    // No masked pixel may change, whatever the tool.
                    ASSERT_EQ(model.Image.Row(y)[x], 7)
                        << "tool " << tool << " at " << x << "," << y;
                }
                changed += model.Image.Row(y)[x] != before.Row(y)[x];
            }
        // The same tool must still paint the unmasked cells, so that an empty result cannot pass
        // as masking.
        EXPECT_GT(changed, 0) << "tool " << tool << " drew nothing";
    }
    // A fill started on the masked colour changes nothing at all.
    model.SetTool(ToolFill);
    paint();
    const IndexedBitmap before = model.Image;
    // For (0, 0), (0 + 0) % 3 == 0, so the seed is the masked colour 7.
    Stroke({{0, 0}});
    EXPECT_TRUE(SamePixels(model.Image, before));
    // Any nonzero flag protects against the tools.
    host.mask.Flags[7] = 0;
    host.mask.Flags[0] = 2;
    model.SetTool(ToolFilledRectangle);
    paint();
    Stroke({{0, 0}, {15, 15}});
    // With colour 0 protected, the full-image box may only repaint the colour 7 cells, so every 0
    // pixel stays where it was.
    EXPECT_EQ(PixelsOf(model.Image, 0), PixelsOf(before, 0));
}

TEST_F(DrawingTools, SecondButtonCancelsTheStrokeWithoutUndo) {
    for (int tool : {ToolPen, ToolThickPen, ToolLine, ToolRectangle, ToolFilledEllipse, ToolFill}) {
        model.SetTool(tool);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                model.Image.Row(y)[x] = static_cast<std::uint8_t>(x + y * 3);
        const IndexedBitmap before = model.Image;
        const std::size_t pushes = host.pushes.size();
        const Point a = ClientOf({3, 3}), b = ClientOf({12, 9});
        model.MouseMove(a.X, a.Y, {});
        EXPECT_EQ(model.MouseDown(TMouseButton::Left, a.X, a.Y, {}).Capture, TCaptureChange::Take);
        model.MouseMove(b.X, b.Y, {});
        // The preview is drawn into Image during the drag, so cancelling has real work to undo.
        EXPECT_FALSE(SamePixels(model.Image, before)) << "tool " << tool;
        const TMouseResponse r = model.MouseDown(TMouseButton::Right, b.X, b.Y, {});
        EXPECT_EQ(r.Capture, TCaptureChange::Release);
        EXPECT_EQ(r.ScreenPointer, PointerNormal);
        EXPECT_FALSE(model.Dragging);
        EXPECT_TRUE(SamePixels(model.Image, before)) << "tool " << tool;
        // The backup copy and the shape mask are released on cancel, so both have width 0.
        EXPECT_EQ(model.BackupImage.Width(), 0);
        EXPECT_EQ(model.ShapeMask.Width(), 0);
        // The releases that follow change nothing.
        model.MouseUp(TMouseButton::Right, b.X, b.Y, {});
        model.MouseUp(TMouseButton::Left, b.X, b.Y, {});
        // A cancelled stroke adds no undo record, even after both buttons are released.
        EXPECT_EQ(host.pushes.size(), pushes) << "tool " << tool;
        EXPECT_TRUE(SamePixels(model.Image, before));
    }
}

TEST_F(DrawingTools, EveryStrokeIsExactlyOneUndoRecordOfTheImageBeforeIt) {
    std::vector<IndexedBitmap> befores;
    // Every editing tool appears once, and the pen appears twice, giving the 11 strokes counted
    // below.
    const int tools[] = {ToolPen,
                         ToolThickPen,
                         ToolLine,
                         ToolRectangle,
                         ToolRoundRect,
                         ToolEllipse,
                         ToolFill,
                         ToolFilledRectangle,
                         ToolFilledRoundRect,
                         ToolFilledEllipse,
                         ToolPen};
    int i = 0;
    for (int tool : tools) {
        model.SetTool(tool);
        // A new colour per stroke makes each stroke change the image, even where an earlier one
        // already painted.
        host.colors.DrawColor = static_cast<ColorIndex>(20 + i);
        befores.push_back(model.Image);
        // Clearing the flag first means the check below proves that this stroke set it.
        model.Session().SetCellModified(false);
        Stroke({{i, 1}, {i + 2, 5}, {15 - i, 10}});
        EXPECT_TRUE(model.ImageModified());
        ++i;
    }
    ASSERT_EQ(host.pushes.size(), 11u);
    for (std::size_t k = 0; k < 11; ++k) {
        // Each record holds only the image, with no canvas copy, and is equal to the image as it
        // was before its own stroke.
        EXPECT_FALSE(host.pushes[k].withCanvas);
        EXPECT_TRUE(SamePixels(host.pushes[k].area, befores[k])) << "stroke " << k;
    }
    // Picking, hand scrolling and zoom clicks are not edits.
    Stroke({{3, 3}, {4, 4}}, {}, TMouseButton::Right);
    Stroke({{3, 3}, {5, 4}}, {}, TMouseButton::Middle);
    Stroke({{3, 3}, {5, 4}}, {false, false, true});
    model.SetTool(ToolZoom);
    Stroke({{3, 3}});
    EXPECT_EQ(host.pushes.size(), 11u);
}

TEST_F(DrawingTools, PickingTakesTheColourUnderThePointer) {
    model.Image.Row(4)[6] = 12;
    model.SetTool(ToolRectangle);
    const std::size_t pushes = host.pushes.size();
    const Point p = ClientOf({6, 4});
    model.MouseMove(p.X, p.Y, {});
    // The right button picks immediately on press, asking for capture, showing the pipette pointer
    // and requesting an immediate update.
    const TMouseResponse r = model.MouseDown(TMouseButton::Right, p.X, p.Y, {});
    EXPECT_EQ(r.Capture, TCaptureChange::Take);
    EXPECT_EQ(r.ScreenPointer, PointerPipette);
    EXPECT_TRUE(r.UpdateNow);
    EXPECT_EQ(host.colors.DrawColor, 12);
    // The host is told of one pick, carrying Ink, the draw colour that was in force before it.
    EXPECT_EQ(host.picked, std::vector<ColorIndex>{Ink});
    // Dragging on keeps picking.
    model.Image.Row(5)[6] = 33;
    const Point q = ClientOf({6, 5});
    model.MouseMove(q.X, q.Y, {});
    EXPECT_EQ(host.colors.DrawColor, 33);
    EXPECT_EQ(model.MouseUp(TMouseButton::Right, q.X, q.Y, {}).ScreenPointer, PointerNormal);
    EXPECT_EQ(host.pushes.size(), pushes);

    // Ctrl with the left button picks too; so does a floating selection's pixel over the image.
    model.Image.Row(2)[3] = 40;
    IndexedBitmap floating(2, 2);
    FillBitmap(floating, 41);
    // The 2 x 2 floating selection of colour 41 covers image pixel (3, 2), which holds 40; picking
    // takes the floating pixel.
    host.session.PlaceSelection({3, 2}, floating);
    Stroke({{3, 2}}, {false, true, false});
    EXPECT_EQ(host.colors.DrawColor, 41);
    EXPECT_TRUE(model.HasSelection()); // picking leaves the selection alone
    // Outside the image nothing is picked.
    Stroke({{-2, 3}}, {}, TMouseButton::Right);
    EXPECT_EQ(host.colors.DrawColor, 41);
}

TEST_F(DrawingTools, SelectionToolLiftsMovesAndRecordsTheMove) {
    model.SetTool(ToolSelect);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            model.Image.Row(y)[x] = static_cast<std::uint8_t>(1 + x + 16 * y);
    const IndexedBitmap original = model.Image;
    host.colors.BackColor = 0;
    // Corners, not cells: (2, 2) to (5, 4).
    model.MouseMove(2 * Cell, 2 * Cell, {});
    model.MouseDown(TMouseButton::Left, 2 * Cell, 2 * Cell, {});
    model.MouseMove(5 * Cell, 4 * Cell, {});
    EXPECT_EQ(host.status, " (2, 2) -> (5, 4) = (3 x 2)");
    model.MouseUp(TMouseButton::Left, 5 * Cell, 4 * Cell, {});
    EXPECT_EQ(model.Selection(), (Rect{2, 2, 5, 4}));
    // The area is lifted at once: the selection image holds the original pixels, and the image
    // under it is already BackColor 0. The undo record waits for the first move.
    EXPECT_TRUE(model.LiftPending());
    EXPECT_EQ(model.SelectionImage().Row(0)[0], original.Row(2)[2]);
    EXPECT_EQ(model.Image.Row(2)[2], 0);
    EXPECT_TRUE(host.pushes.empty());

    // The first move records the image with the selection in its old place.
    Stroke({{3, 3}, {6, 8}});
    ASSERT_EQ(host.pushes.size(), 1u);
    EXPECT_TRUE(SamePixels(host.pushes[0].area, original));
    EXPECT_EQ(model.Selection(), (Rect{5, 7, 8, 9}));
    EXPECT_FALSE(model.LiftPending());
    // Composing shows it at its new place.
    const IndexedBitmap composed = model.ComposeImage();
    EXPECT_EQ(composed.Row(7)[5], original.Row(2)[2]);
    EXPECT_EQ(composed.Row(2)[2], 0);
    // A second move is no new undo step; cancelling a later move just drops the selection.
    Stroke({{6, 8}, {7, 8}});
    EXPECT_EQ(host.pushes.size(), 1u);
    const Point p = ClientOf({7, 8});
    model.MouseDown(TMouseButton::Left, p.X, p.Y, {});
    model.MouseDown(TMouseButton::Right, p.X, p.Y, {});
    EXPECT_FALSE(model.HasSelection());
}

TEST_F(DrawingTools, CancellingTheFirstMoveAfterALiftUndoesTheLift) {
    model.SetTool(ToolSelect);
    FillImage(5);
    model.MouseMove(Cell, Cell, {});
    model.MouseDown(TMouseButton::Left, Cell, Cell, {});
    model.MouseMove(4 * Cell, 4 * Cell, {});
    model.MouseUp(TMouseButton::Left, 4 * Cell, 4 * Cell, {});
    // The lifted area at (1, 1) was cleared to 0 by the lift.
    EXPECT_EQ(model.Image.Row(1)[1], 0);
    const Point p = ClientOf({2, 2});
    model.MouseDown(TMouseButton::Left, p.X, p.Y, {});
    model.MouseMove(p.X + 3 * Cell, p.Y, {});
    // Cancelling the first move after a lift puts the lifted pixels back, so all 256 cells are 5
    // again, and no selection is left.
    model.MouseDown(TMouseButton::Right, p.X, p.Y, {});
    EXPECT_EQ(PixelsOf(model.Image, 5).size(), 256u);
    EXPECT_FALSE(model.HasSelection());
}

TEST_F(DrawingTools, ZoomToolStepsThroughTheLevelsAndStopsAtTheEnds) {
    model.SetTool(ToolZoom);
    struct Case {
        int from;
        TMouseButton button;
        int to;
    };
    // Zoom-in from 12 and zoom-out from 1 stay put, while 8 goes to 12, 6 to 4 and 1 to 2.
    for (const Case c : {Case{8, TMouseButton::Left, 12}, Case{12, TMouseButton::Left, 12},
                         Case{1, TMouseButton::Right, 1}, Case{6, TMouseButton::Right, 4},
                         Case{1, TMouseButton::Left, 2}}) {
        model.SetZoom(c.from);
        const Point p = ClientOf({5, 5});
        model.MouseMove(p.X, p.Y, {});
        const TMouseResponse r = model.MouseDown(c.button, p.X, p.Y, {});
        EXPECT_EQ(model.ZoomSize(), c.to) << c.from;
        // A zoom click takes no capture and starts no drag.
        EXPECT_EQ(r.Capture, TCaptureChange::None);
        EXPECT_FALSE(model.Dragging);
        EXPECT_EQ(host.zoomChecks.back(), c.to);
    }
}

TEST_F(DrawingTools, ZoomToolKeepsTheClickedCellUnderThePointer) {
    // 64 x 64 at zoom 4 is a 256 x 256 paint box at (72, 22) of the 400 x 300 client area.
    model.Session().SetCharaSize(64, 64);
    model.Reset();
    model.SetZoom(4);
    // (400 - 256) / 2 = 72 and (300 - 256) / 2 = 22.
    ASSERT_EQ(model.PaintBoxRect(), (Rect{72, 22, 328, 278}));
    model.SetTool(ToolZoom);
    // ClientOf gives the centre of a cell: 72 + 20 * 4 + 2 = 154 and 22 + 30 * 4 + 2 = 144.
    const Point p = ClientOf({20, 30});
    model.MouseMove(p.X, p.Y, {});
    model.MouseDown(TMouseButton::Left, p.X, p.Y, {});
    EXPECT_EQ(model.ZoomSize(), 6);
    // Client point (154, 144) at pixel size 6: (20 - 25, 30 - 24), the first clamped to 0.
    EXPECT_EQ(model.GetScrollPos(), (Point{0, 6}));

    model.Session().SetCharaSize(192, 192);
    model.Reset();
    model.SetZoom(8);
    model.SetTool(ToolZoom);
    model.ScrollTo({40, 30});
    const Point q = ClientOf({70, 50});
    model.MouseMove(q.X, q.Y, {});
    model.MouseDown(TMouseButton::Left, q.X, q.Y, {});
    // At pixel size 12, the box is 396 wide and starts at client x 2, and it fills all 300 rows.
    // So (244 - 2) / 12 = 20 and 50 + 20 = 70, while 166 / 12 = 13 and 37 + 13 = 50.
    EXPECT_EQ(model.GetScrollPos(), (Point{50, 37}));
    // The pointer (client (244, 166)) is over cell (70, 50) again after the zoom.
    const Rect box = model.PaintBoxRect();
    // At the old size 8 the box top was at 2, since 300 / 8 rounds down to 37 cells or 296 rows;
    // so 166 = 2 + (50 - 30) * 8 + 4.
    EXPECT_EQ(model.HorzPos() + model.ClientToCell(244 - box.Left), 70);
    EXPECT_EQ(model.VertPos() + model.ClientToCell(166 - box.Top), 50);
}

TEST_F(DrawingTools, WheelZoomStepsTheLevelsAndKeepsThePointedPixel) {
    struct Case {
        int from;
        int steps;
        int to;
    };
    // (244, 166) of the 400 x 300 client; the paint box is centred, so at sizes that do not
    // divide the client it starts a few pixels in and the pixel must still come out right.
    const Point client{244, 166};
    for (const Case c : {Case{8, 1, 12}, Case{12, 1, 12}, Case{6, -1, 4}, Case{4, 2, 8},
                         Case{12, -2, 6}, Case{2, -3, 1}, Case{3, 1, 4}, Case{3, -1, 2}}) {
        model.Session().SetCharaSize(192, 192);
        model.Reset();
        // The zoom size is set both in the session and in the model so that the wheel starts from
        // c.from.
        model.Session().SetZoomSize(c.from);
        model.SetZoom(c.from);
        model.ScrollTo({60, 50});
        const auto pointed = [&] {
            const Rect box = model.PaintBoxRect();
            return Point{model.HorzPos() + model.ClientToCell(client.X - box.Left),
                         model.VertPos() + model.ClientToCell(client.Y - box.Top)};
        };
        const Point before = pointed();
        model.ZoomByWheel(c.steps, client);
        EXPECT_EQ(model.ZoomSize(), c.to) << c.from << " " << c.steps;
        if (c.to >= 4 && c.to != c.from) { // the 192 pixels overfill the client: free to scroll
            EXPECT_EQ(pointed(), before) << c.from << " " << c.steps;
        }
        if (c.to != c.from) {
            EXPECT_EQ(host.zoomChecks.back(), c.to);
        }
    }
    // A client whose size no pixel size divides: the box sits one or two pixels in.
    model.SetClientSize(258, 262);
    model.SetZoom(6);
    model.ScrollTo({54, 50});
    model.ZoomByWheel(-1, {132, 93});
    // At size 6, the pointer is on cell (54 + 132 / 6, 50 + (93 - 2) / 6) = (76, 65). At size 4,
    // the box starts at (1, 1), so the scroll becomes (76 - 131 / 4, 65 - 92 / 4) = (44, 42).
    EXPECT_EQ(model.GetScrollPos(), (Point{44, 42}));
}

TEST_F(DrawingTools, HandScrollingDragsTheImageWithThePointer) {
    model.Session().SetCharaSize(192, 192);
    model.Reset();
    model.SetZoom(8);
    model.ScrollTo({50, 50});
    model.SetTool(ToolPen);
    const IndexedBitmap before = model.Image;
    const Point a = ClientOf({60, 60});
    model.MouseMove(a.X, a.Y, {});
    const TMouseResponse r = model.MouseDown(TMouseButton::Middle, a.X, a.Y, {});
    EXPECT_EQ(r.ScreenPointer, PointerHand);
    // Moving the pointer 3 cells left and 2 down at size 8 drags the image with it, so the scroll
    // goes from (50, 50) to (53, 48).
    model.MouseMove(a.X - 3 * 8, a.Y + 2 * 8, {});
    EXPECT_EQ(model.GetScrollPos(), (Point{53, 48}));
    EXPECT_EQ(model.CursorCell, (Point{60, 60})); // the same cell is under the pointer again
    // Hand scrolling writes no position to the status.
    EXPECT_EQ(host.status, "");
    model.MouseUp(TMouseButton::Middle, 0, 0, {});
    EXPECT_TRUE(SamePixels(model.Image, before));
    EXPECT_TRUE(host.pushes.empty());
}

TEST_F(DrawingTools, AutoScrollRunsForShapesButNotForPens) {
    model.Session().SetCharaSize(192, 192);
    model.Reset();
    model.SetZoom(8);
    model.ScrollTo({50, 50});
    for (int tool : {ToolPen, ToolRectangle}) {
        model.SetTool(tool);
        const Point a = ClientOf({60, 60});
        model.MouseMove(a.X, a.Y, {});
        model.MouseDown(TMouseButton::Left, a.X, a.Y, {});
        const Point before = model.GetScrollPos();
        // Far beyond the left edge and just inside the bottom edge.
        const bool moved = model.AutoScroll(-100, model.ClientHeight() - 8);
        if (tool == ToolPen) {
            EXPECT_FALSE(moved);
        } else {
            EXPECT_TRUE(moved);
            EXPECT_EQ(model.GetScrollPos(), (Point{before.X - 5, before.Y}));
        }
        model.MouseUp(TMouseButton::Left, a.X, a.Y, {});
    }
    // With no drag in progress, AutoScroll does nothing, even far outside the client.
    EXPECT_FALSE(model.AutoScroll(-100, -100)); // no drag
}

TEST_F(DrawingTools, PointersFollowTheTool) {
    struct Case {
        int tool;
        // The first pointer is for over the paint box and the second is for the background around
        // it.
        int paintBox, background;
    };
    for (const Case c :
         {Case{ToolSelect, PointerCross, PointerCross}, Case{ToolZoom, PointerZoom, PointerNormal},
          Case{ToolFill, PointerBucket, PointerNormal}, Case{ToolPen, PointerPencil, PointerPencil},
          Case{ToolThickPen, PointerPencil, PointerPencil},
          Case{ToolEllipse, PointerCross, PointerCross}}) {
        model.SetTool(c.tool);
        const TMouseResponse r = model.MouseMove(20, 20, {});
        EXPECT_EQ(r.PaintBoxPointer, c.paintBox) << c.tool;
        EXPECT_EQ(r.BackgroundPointer, c.background) << c.tool;
    }
    // The third modifier flag shows the hand pointer whatever the tool.
    EXPECT_EQ(model.MouseMove(20, 20, {false, false, true}).PaintBoxPointer, PointerHand);
    // CursorNormal forces the plain pointer over the paint box.
    model.CursorNormal = true;
    EXPECT_EQ(model.MouseMove(20, 20, {}).PaintBoxPointer, PointerNormal);
    model.CursorNormal = false;
    model.SetTool(ToolSelect);
    host.session.PlaceSelection({1, 1}, IndexedBitmap(2, 2));
    // The selection covers cells (1, 1) and (2, 2), so grid corner (2, 2) is inside it and shows
    // the move pointer. Corner (5, 2) is outside it and shows the cross.
    EXPECT_EQ(model.MouseMove(2 * Cell, 2 * Cell, {}).PaintBoxPointer, PointerMove);
    EXPECT_EQ(model.MouseMove(5 * Cell, 2 * Cell, {}).PaintBoxPointer, PointerCross);
}

TEST_F(DrawingTools, StatusShowsTheShapeBeingDragged) {
    model.SetTool(ToolRectangle);
    const Point a = ClientOf({2, 3}), b = ClientOf({7, 1});
    model.MouseMove(a.X, a.Y, {});
    EXPECT_EQ(host.status, " (2, 3)");
    model.MouseDown(TMouseButton::Left, a.X, a.Y, {});
    model.MouseMove(b.X, b.Y, {});
    // Shape status counts cells inclusively: (2, 3) to (7, 1) spans 6 x 3. The selection status
    // counts between corners, so (2, 2) to (5, 4) gives 3 x 2.
    EXPECT_EQ(host.status, " (2, 3) -> (7, 1) = (6 x 3)");
    model.MouseUp(TMouseButton::Left, b.X, b.Y, {});
}

} // namespace
} // namespace gf
