// The drawing area's transforms on the floating selection and on the whole cell, and the
// placement of lettering.
#include "drawing/DrawAreaFixture.h"

#include "bitmap/Transforms.h"

#include <cstring>
#include <functional>
#include <set>

namespace gf::test {
namespace {

// Every pixel a different value, so any rearrangement shows.
IndexedBitmap Numbered(int w, int h, int start = 1) {
    IndexedBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>(start + y * w + x);
    return b;
}

class DrawAreaTransforms : public DrawAreaTest {
protected:
    void SetUp() override {
        DrawAreaTest::SetUp();
        host.session.SetCellExtent({16, 16, 0, 0});
        host.colors.DrawColor = 7;
        host.colors.BackColor = 200;
    }

    // Between the cases of a table: nothing floats, nothing recorded.
    void Fresh() {
        model.ClearSelection();
        host.session.SetLiftPending(false);
        host.pushes.clear();
        host.cursorSizes.clear();
    }

    // A w x h selection of numbered pixels floating at (x, y).
    void Float(int x, int y, int w, int h) {
        host.session.PlaceSelection({x, y}, Numbered(w, h, 50));
    }
};

struct TransformCase {
    const char* Name;
    std::function<void(TDrawAreaModel&)> Run;
    std::function<void(IndexedBitmap&)> Expected;
};

const std::vector<TransformCase>& Cases() {
    static const std::vector<TransformCase> cases = {
        {"ShiftUp", [](TDrawAreaModel& m) { m.ShiftPixels(ShiftDirection::Up); },
         [](IndexedBitmap& b) { ShiftWrap(b, ShiftDirection::Up, 1); }},
        {"ShiftRight", [](TDrawAreaModel& m) { m.ShiftPixels(ShiftDirection::Right); },
         [](IndexedBitmap& b) { ShiftWrap(b, ShiftDirection::Right, 1); }},
        {"ShiftDown", [](TDrawAreaModel& m) { m.ShiftPixels(ShiftDirection::Down); },
         [](IndexedBitmap& b) { ShiftWrap(b, ShiftDirection::Down, 1); }},
        {"ShiftLeft", [](TDrawAreaModel& m) { m.ShiftPixels(ShiftDirection::Left); },
         [](IndexedBitmap& b) { ShiftWrap(b, ShiftDirection::Left, 1); }},
        {"FlipUpDown", [](TDrawAreaModel& m) { m.FlipUpDown(); }, FlipVertical},
        {"FlipLeftRight", [](TDrawAreaModel& m) { m.FlipLeftRight(); }, FlipHorizontal},
        {"SymmetrizeUpDown", [](TDrawAreaModel& m) { m.SymmetrizeUpDown(); }, MirrorTopToBottom},
        {"SymmetrizeLeftRight", [](TDrawAreaModel& m) { m.SymmetrizeLeftRight(); },
         MirrorLeftToRight},
        {"RotateRight", [](TDrawAreaModel& m) { m.RotateRight(); }, RotateRight90},
        {"RotateLeft", [](TDrawAreaModel& m) { m.RotateLeft(); }, RotateLeft90},
        {"RotateByAngle", [](TDrawAreaModel& m) { m.RotateByAngle(30); },
         [](IndexedBitmap& b) { RotateFree(b, 30, 200); }},
        {"StretchTo", [](TDrawAreaModel& m) { m.StretchTo(5, 9); },
         [](IndexedBitmap& b) { StretchBitmap(b, 5, 9); }},
    };
    return cases;
}

// Each transform changes the floating pixels only (the cell below stays), records the picture
// as it was in one undo step, and leaves LiftPending alone; without a selection it works on the
// whole cell.
TEST_F(DrawAreaTransforms, EachTransformIsOneUndoStepOnTheSelectionOrElseTheCell) {
    for (const TransformCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        for (bool floating : {true, false}) {
            SCOPED_TRACE(floating ? "selection" : "cell");
            Fresh();
            model.Image = Numbered(16, 16);
            if (floating) {
                Float(3, 4, 6, 3);
                host.session.SetLiftPending(true);
            }
            const IndexedBitmap cellBefore = model.Image;
            const IndexedBitmap composedBefore = model.ComposeImage();
            IndexedBitmap expected = floating ? model.SelectionImage() : model.Image;
            c.Expected(expected);

            c.Run(model);

            ASSERT_EQ(host.pushes.size(), 1u);
            EXPECT_TRUE(SamePixels(host.pushes[0].area, composedBefore));
            EXPECT_FALSE(host.pushes[0].withCanvas);
            EXPECT_TRUE(model.ImageModified());
            if (floating) {
                EXPECT_TRUE(SamePixels(model.SelectionImage(), expected));
                EXPECT_TRUE(SamePixels(model.Image, cellBefore));
                EXPECT_EQ(model.Selection().Width(), expected.Width());
                EXPECT_EQ(model.Selection().Height(), expected.Height());
                EXPECT_TRUE(model.LiftPending());
            } else {
                EXPECT_TRUE(SamePixels(model.Image, expected));
                EXPECT_FALSE(model.HasSelection());
            }
        }
    }
}

TEST_F(DrawAreaTransforms, QuarterTurnsKeepTheSelectionCentredAndStretchKeepsItsCorner) {
    struct Case {
        const char* Name;
        Rect Before; // left, top, right, bottom
        std::function<void(TDrawAreaModel&)> Run;
        Rect After;
    };
    const Case cases[] = {
        {"4 x 2 turned right",
         {10, 10, 14, 12},
         [](TDrawAreaModel& m) { m.RotateRight(); },
         {11, 9, 13, 13}},
        {"4 x 2 turned left",
         {10, 10, 14, 12},
         [](TDrawAreaModel& m) { m.RotateLeft(); },
         {11, 9, 13, 13}},
        // Odd differences divide toward zero: (5 - 2) div 2 = 1, (2 - 5) div 2 = -1.
        {"5 x 2 turned right",
         {0, 0, 5, 2},
         [](TDrawAreaModel& m) { m.RotateRight(); },
         {1, -1, 3, 4}},
        {"3 x 3 turned right",
         {-2, 20, 1, 23},
         [](TDrawAreaModel& m) { m.RotateRight(); },
         {-2, 20, 1, 23}},
        {"4 x 2 stretched",
         {10, 10, 14, 12},
         [](TDrawAreaModel& m) { m.StretchTo(1, 7); },
         {10, 10, 11, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Fresh();
        Float(c.Before.Left, c.Before.Top, c.Before.Width(), c.Before.Height());
        c.Run(model);
        EXPECT_EQ(model.Selection(), c.After);
        EXPECT_EQ(model.SelectionImage().Width(), c.After.Width());
        EXPECT_EQ(model.SelectionImage().Height(), c.After.Height());
        // The cell's size and the canvas cursor stay.
        EXPECT_EQ(model.Image.Width(), 16);
        EXPECT_TRUE(host.cursorSizes.empty());
    }
}

// A turned or stretched cell: the view goes to the top-left corner, the paint box is laid out
// again and the canvas cursor takes the new size.
TEST_F(DrawAreaTransforms, ResizingTheWholeCellMovesTheViewAndTheCanvasCursor) {
    IndexedBitmap canvas = Numbered(64, 64);
    model.LoadFromCanvas(canvas, {0, 0, 64, 32}, true, 0, 0);
    host.session.SetCellExtent({64, 32, 0, 0});
    host.cursorSizes.clear();
    model.SetZoom(12); // the client shows 33 x 25 of the 64 x 32 image
    model.ScrollTo({20, 5});
    ASSERT_EQ(model.GetScrollPos(), (Point{20, 5}));
    const int layoutsBefore = host.layoutCount;

    model.RotateRight();
    EXPECT_EQ(model.Image.Width(), 32);
    EXPECT_EQ(model.Image.Height(), 64);
    EXPECT_EQ(model.HorzRange(), 32);
    EXPECT_EQ(model.VertRange(), 64);
    EXPECT_EQ(model.GetScrollPos(), (Point{0, 0}));
    EXPECT_GT(host.layoutCount, layoutsBefore);
    ASSERT_EQ(host.cursorSizes.size(), 1u);
    EXPECT_EQ(host.cursorSizes[0], (std::pair{32, 64}));

    // A turn that keeps the extent the cursor already has leaves the cursor alone; a stretch
    // always hands the size on, even an unchanged one (a taken range's offsets go).
    host.session.SetCellExtent({32, 64, 3, 5});
    host.cursorSizes.pop_back();
    model.FlipUpDown();
    model.StretchTo(32, 64);
    ASSERT_EQ(host.cursorSizes.size(), 2u);
    EXPECT_EQ(host.cursorSizes[1], (std::pair{32, 64}));
    model.StretchTo(40, 30);
    EXPECT_EQ(model.HorzRange(), 40);
    EXPECT_EQ(host.cursorSizes.back(), (std::pair{40, 30}));
}

TEST_F(DrawAreaTransforms, FreeRotationFillsWithTheBackgroundColour) {
    model.Image = Numbered(16, 16);
    model.RotateByAngle(45);
    // The corners of a square turned by 45 degrees come from outside the picture.
    EXPECT_EQ(model.Image.Row(0)[0], 200);
    EXPECT_EQ(model.Image.Row(15)[15], 200);
    EXPECT_NE(model.Image.Row(8)[8], 200);
}

TEST_F(DrawAreaTransforms, StretchSizesAreKeptWithinOneTo8192) {
    Float(0, 0, 4, 4);
    model.StretchTo(0, -5);
    EXPECT_EQ(model.Selection(), (Rect{0, 0, 1, 1}));
    EXPECT_EQ(model.TransformExtent(), (TExtent{1, 1}));
}

TEST_F(DrawAreaTransforms, TransformsWithoutADocumentDoNothing) {
    model.Image = Numbered(16, 16);
    const IndexedBitmap before = model.Image;
    host.documentActive = false;
    for (const TransformCase& c : Cases())
        c.Run(model);
    model.DrawText(IndexedBitmap(3, 3));
    EXPECT_TRUE(host.pushes.empty());
    EXPECT_TRUE(SamePixels(model.Image, before));
    EXPECT_FALSE(model.HasSelection());
}

TEST_F(DrawAreaTransforms, TransformExtentIsTheSelectionOrTheCell) {
    EXPECT_EQ(model.TransformExtent(), (TExtent{16, 16}));
    Float(2, 2, 5, 3);
    EXPECT_EQ(model.TransformExtent(), (TExtent{5, 3}));
}

// ---------------------------------------------------------------- text placement

IndexedBitmap Mask(std::initializer_list<const char*> rows) {
    const int w = static_cast<int>(std::strlen(*rows.begin()));
    IndexedBitmap m(w, static_cast<int>(rows.size()));
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; x < w; ++x)
            m.Row(y)[x] = row[x] == '#' ? 1 : 0;
        ++y;
    }
    return m;
}

TEST_F(DrawAreaTransforms, TextFloatsInTheDrawingColourOnTheBackgroundColour) {
    model.SetTool(ToolPen);
    model.DrawText(Mask({"#.#", ".#."}));
    EXPECT_EQ(model.Tool(), ToolSelect);
    EXPECT_EQ(host.pushes.size(), 1u);
    ASSERT_TRUE(model.Cell().IsFloating());
    EXPECT_FALSE(model.LiftPending());
    EXPECT_EQ(model.Selection(), (Rect{0, 0, 3, 2}));
    EXPECT_EQ(PixelsOf(model.SelectionImage(), 7),
              (std::set<std::pair<int, int>>{{0, 0}, {2, 0}, {1, 1}}));
    EXPECT_EQ(PixelsOf(model.SelectionImage(), 200).size(), 3u);
}

TEST_F(DrawAreaTransforms, TextGoesToTheSelectionOrToTheViewInsideTheImage) {
    // A 32 x 32 cell seen from (0, 28) four rows high: a 10 x 10 text would stick out at the
    // bottom and goes up to y 22.
    IndexedBitmap canvas(32, 32);
    model.LoadFromCanvas(canvas, {0, 0, 32, 32}, true, 0, 0);
    model.SetZoom(12);
    model.SetClientSize(400, 48);
    model.ScrollTo({0, 28});
    ASSERT_EQ(model.GetScrollPos(), (Point{0, 28}));
    model.DrawText(IndexedBitmap(10, 10));
    EXPECT_EQ(model.Selection(), (Rect{0, 22, 10, 32}));

    // Wider than the image: x = 32 - 300 is negative and becomes 0. The text before was
    // committed, and this one does not go to its place.
    model.ClearSelection();
    model.DrawText(IndexedBitmap(300, 10));
    EXPECT_EQ(model.Selection(), (Rect{0, 22, 300, 32}));

    // With a selection the text takes its place as it is, even outside the image; the old
    // selection was committed first.
    host.session.PlaceSelection({-4, 40}, Numbered(2, 2, 90));
    model.DrawText(IndexedBitmap(5, 5));
    EXPECT_EQ(model.Selection(), (Rect{-4, 40, 1, 45}));
}

} // namespace
} // namespace gf::test
