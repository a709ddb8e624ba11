// The Edit menu's operations on the drawing area: select all, clear, paste placement, Prepare
// Shadow, palette recolouring of a real floating selection, and the one rule by which a
// floating selection is shown, committed, recorded and stamped.
#include "drawing/DrawAreaFixture.h"

#include <gtest/gtest.h>

namespace gf {
namespace {

using test::DrawAreaTest;
using test::PixelsOf;
using test::SamePixels;

class SelectionEdit : public DrawAreaTest {
protected:
    // Every pixel its own colour 1..256 (wrapping), none of them 0.
    void Numbered() {
        for (int y = 0; y < model.Image.Height(); ++y)
            for (int x = 0; x < model.Image.Width(); ++x)
                model.Image.Row(y)[x] = static_cast<std::uint8_t>(1 + (x + 16 * y) % 255);
    }
    // Drags a selection frame between two cell corners and lets go (a lift).
    void DragFrame(Point from, Point to) {
        model.SetTool(ToolSelect);
        model.MouseMove(from.X * Cell, from.Y * Cell, {});
        model.MouseDown(TMouseButton::Left, from.X * Cell, from.Y * Cell, {});
        model.MouseMove(to.X * Cell, to.Y * Cell, {});
        model.MouseUp(TMouseButton::Left, to.X * Cell, to.Y * Cell, {});
    }
    IndexedBitmap Filled(int w, int h, ColorIndex c) {
        IndexedBitmap b(w, h);
        FillBitmap(b, c);
        return b;
    }
};

TEST_F(SelectionEdit, SelectAllLiftsTheWholeImageWithoutAPendingLift) {
    Numbered();
    const IndexedBitmap before = model.Image;
    model.SetTool(ToolPen);
    host.colors.BackColor = 0;
    model.SelectAll();
    EXPECT_EQ(model.Tool(), ToolSelect);
    EXPECT_EQ(model.Selection(), (Rect{0, 0, 16, 16}));
    EXPECT_TRUE(SamePixels(model.SelectionImage(), before));
    EXPECT_EQ(PixelsOf(model.Image, 0).size(), 256u);
    EXPECT_FALSE(model.LiftPending());
    EXPECT_TRUE(SamePixels(model.ComposeImage(), before));
    // Moving it records nothing: it was no lift by the tool.
    Stroke({{3, 3}, {5, 4}});
    EXPECT_EQ(model.Selection(), (Rect{2, 1, 18, 17}));
    EXPECT_TRUE(host.pushes.empty());
}

// Clear is one undo step holding the cell as it was before the lift, exactly, even where the
// background colour left in the hole is masked (drawing the selection in would keep the hole).
TEST_F(SelectionEdit, ClearDropsTheLiftedPixelsAsOneStepBackToBeforeTheLift) {
    Numbered();
    const IndexedBitmap before = model.Image;
    host.colors.BackColor = 0;
    host.mask.Flags[0] = 1;
    DragFrame({1, 1}, {4, 3});
    ASSERT_TRUE(model.Cell().IsFloating());
    ASSERT_TRUE(host.pushes.empty());
    model.DeleteSelection();
    EXPECT_FALSE(model.HasSelection());
    EXPECT_FALSE(model.LiftPending());
    EXPECT_EQ(PixelsOf(model.Image, 0).size(), 6u);
    ASSERT_EQ(host.pushes.size(), 1u);
    EXPECT_TRUE(SamePixels(host.pushes[0].area, before));
    EXPECT_FALSE(host.pushes[0].withCanvas);
    // Without a floating selection there is nothing to clear and nothing to record.
    model.DeleteSelection();
    EXPECT_EQ(host.pushes.size(), 1u);
}

TEST_F(SelectionEdit, PastePlacement) {
    // A 32 x 32 image shown 4 rows at a time, scrolled to (0, 28).
    model.Session().SetCharaSize(32, 32);
    model.Reset();
    model.SetClientSize(400, 4 * Cell);
    model.SetScrollPos({0, 28});
    ASSERT_EQ(model.GetScrollPos(), (Point{0, 28}));

    struct Case {
        const char* name;
        int w, h;
        Rect previous; // selection before the paste (empty: none)
        Point expected;
    };
    const Case cases[] = {
        {"too wide and too tall for the view", 300, 10, {}, {0, 22}},
        {"fits", 4, 2, {}, {0, 28}},
        {"at the previous selection's corner, sticking out", 10, 10, {25, 26, 27, 28}, {25, 26}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.SetTool(ToolPen);
        host.session.DropSelection();
        if (!c.previous.IsEmpty())
            host.session.PlaceSelection({c.previous.Left, c.previous.Top},
                                        Filled(c.previous.Width(), c.previous.Height(), 5));
        const TDrawAreaModel::TPasteStart start = model.BeginPaste();
        EXPECT_EQ(model.Tool(), ToolSelect);
        EXPECT_FALSE(model.HasSelection()) << "the previous selection is drawn in";
        model.PlacePasted(start, Filled(c.w, c.h, 9));
        EXPECT_EQ(model.Selection(),
                  (Rect{c.expected.X, c.expected.Y, c.expected.X + c.w, c.expected.Y + c.h}));
        EXPECT_FALSE(model.LiftPending());
        if (!c.previous.IsEmpty()) {
            EXPECT_EQ(model.Image.Row(c.previous.Top)[c.previous.Left], 5);
        }
    }
}

TEST_F(SelectionEdit, MakeShadowPaintsAllButTheBackgroundInTheDrawingColour) {
    host.colors.DrawColor = 3;
    host.colors.BackColor = 0;
    host.mask.Flags[2] = 1; // the mask is not consulted
    const std::vector<std::vector<int>> rows = {{0, 1, 2, 255}, {255, 2, 1, 0}};
    auto paint = [&](IndexedBitmap& b) {
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                b.Row(y)[x] = static_cast<std::uint8_t>(rows[y][x]);
    };
    const std::vector<std::vector<int>> shadow = {{0, 3, 3, 3}, {3, 3, 3, 0}};
    auto topLeft = [](const IndexedBitmap& b) {
        std::vector<std::vector<int>> out(2, std::vector<int>(4));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                out[y][x] = b.Row(y)[x];
        return out;
    };

    // On the image.
    FillImage(7);
    paint(model.Image);
    model.MakeShadow();
    EXPECT_EQ(topLeft(model.Image), shadow);
    EXPECT_EQ(PixelsOf(model.Image, 3).size(), 256u - 2);
    ASSERT_EQ(host.pushes.size(), 1u);
    EXPECT_EQ(host.pushes[0].area.Row(0)[1], 1) << "recorded before the change";

    // On a floating selection only.
    FillImage(7);
    IndexedBitmap floating(4, 2);
    paint(floating);
    host.session.PlaceSelection({5, 5}, floating);
    model.MakeShadow();
    EXPECT_EQ(topLeft(model.SelectionImage()), shadow);
    EXPECT_EQ(PixelsOf(model.Image, 7).size(), 256u);

    // While a frame is being dragged open there are no floating pixels: the image is changed.
    host.session.DropSelection();
    FillImage(7);
    model.SetTool(ToolSelect);
    const Point p = ClientOf({1, 1});
    model.MouseMove(p.X, p.Y, {});
    model.MouseDown(TMouseButton::Left, p.X, p.Y, {});
    model.MouseMove(p.X + 3 * Cell, p.Y + 2 * Cell, {});
    ASSERT_TRUE(model.Selecting);
    model.MakeShadow();
    EXPECT_EQ(PixelsOf(model.Image, 3).size(), 256u);
    model.MouseUp(TMouseButton::Left, p.X + 3 * Cell, p.Y + 2 * Cell, {});
}

TEST_F(SelectionEdit, PaletteRecolouringActsOnTheFloatingPixels) {
    FillImage(4);
    host.session.PlaceSelection({2, 2}, Filled(3, 3, 4));
    model.ReplaceCellIndex(4, 6);
    EXPECT_EQ(PixelsOf(model.SelectionImage(), 6).size(), 9u);
    EXPECT_EQ(PixelsOf(model.Image, 4).size(), 256u);
    model.SwapCellIndices(6, 4);
    EXPECT_EQ(PixelsOf(model.SelectionImage(), 4).size(), 9u);
    EXPECT_EQ(PixelsOf(model.Image, 6).size(), 256u);

    // A frame without pixels: the cell is recoloured.
    host.session.SetSelectionFrame({1, 1, 3, 3});
    model.ReplaceCellIndex(6, 8);
    EXPECT_EQ(PixelsOf(model.Image, 8).size(), 256u);
}

TEST_F(SelectionEdit, CommitWithTheTransparentEffectKeepsPixelsUnderTheBackground) {
    FillImage(20);
    host.colors.BackColor = 0;
    host.session.SetTransparentEffect(true);
    IndexedBitmap floating = Filled(3, 1, 30);
    floating.Row(0)[1] = 0;
    host.session.PlaceSelection({4, 4}, floating);
    model.CommitSelection();
    EXPECT_EQ(model.Image.Row(4)[4], 30);
    EXPECT_EQ(model.Image.Row(4)[5], 20);
    EXPECT_EQ(model.Image.Row(4)[6], 30);
}

// A selection over masked colours is stamped, recorded and committed as it is shown.
TEST_F(SelectionEdit, WhatIsStampedIsWhatIsShown) {
    FillImage(20);
    model.Image.Row(5)[5] = 7;
    host.mask.Flags[7] = 1;
    host.session.PlaceSelection({4, 4}, Filled(3, 3, 30));
    model.HideCursor();
    model.Render({0, 0, 128, 128});
    auto shown = [&](int x, int y) { return model.DisplayImage.Row(y * Cell + 4)[x * Cell + 4]; };
    ASSERT_EQ(shown(5, 5), 7);

    IndexedBitmap canvas(16, 16);
    model.PutToCanvas(canvas, {0, 0, 16, 16}, false);
    model.PushUndo();
    const IndexedBitmap composed = model.ComposeImage();
    model.CommitSelection();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(canvas.Row(y)[x], shown(x, y)) << x << "," << y;
            ASSERT_EQ(host.pushes.back().area.Row(y)[x], shown(x, y)) << x << "," << y;
            ASSERT_EQ(composed.Row(y)[x], shown(x, y)) << x << "," << y;
            ASSERT_EQ(model.Image.Row(y)[x], shown(x, y)) << x << "," << y;
        }
}

// The background colour masked: the lift leaves masked holes, yet the first move's undo record
// and its cancel give back the image as it was before the lift.
TEST_F(SelectionEdit, LiftWithAMaskedBackgroundIsUndoneCompletely) {
    Numbered();
    const IndexedBitmap before = model.Image;
    host.colors.BackColor = 0;
    host.mask.Flags[0] = 1;
    DragFrame({2, 2}, {5, 4});
    EXPECT_EQ(model.Image.Row(2)[2], 0);

    // Cancel the first move: everything is back, nothing recorded that stays wrong.
    const Point p = ClientOf({3, 3});
    model.MouseDown(TMouseButton::Left, p.X, p.Y, {});
    model.MouseMove(p.X + 2 * Cell, p.Y, {});
    model.MouseDown(TMouseButton::Right, p.X, p.Y, {});
    EXPECT_TRUE(SamePixels(model.Image, before));
    EXPECT_FALSE(model.HasSelection());

    // Lift again and move: the record is the image before the lift.
    host.pushes.clear();
    DragFrame({2, 2}, {5, 4});
    Stroke({{3, 3}, {6, 8}});
    ASSERT_EQ(host.pushes.size(), 1u);
    EXPECT_TRUE(SamePixels(host.pushes[0].area, before));
}

TEST_F(SelectionEdit, APressOutsideCommitsAndStartsANewFrame) {
    Numbered();
    host.colors.BackColor = 0;
    DragFrame({1, 1}, {3, 3});
    Stroke({{1, 1}, {9, 9}}); // moved to (9, 9)
    ASSERT_EQ(model.Selection(), (Rect{9, 9, 11, 11}));
    const IndexedBitmap floating = model.SelectionImage();
    // A press at corner (4, 12), outside the selection: it is drawn in where it floats.
    model.MouseMove(4 * Cell, 12 * Cell, {});
    model.MouseDown(TMouseButton::Left, 4 * Cell, 12 * Cell, {});
    EXPECT_TRUE(model.Selecting);
    EXPECT_FALSE(model.Cell().IsFloating());
    EXPECT_EQ(model.Selection(), (Rect{4, 12, 4, 12}));
    EXPECT_EQ(model.Image.Row(9)[9], floating.Row(0)[0]);
    EXPECT_EQ(model.Image.Row(10)[10], floating.Row(1)[1]);
    EXPECT_EQ(model.Image.Row(1)[1], 0) << "the hole of the lift stays";
    model.MouseUp(TMouseButton::Left, 4 * Cell, 12 * Cell, {});
    EXPECT_FALSE(model.HasSelection()) << "an empty frame lifts nothing";
}

} // namespace
} // namespace gf
