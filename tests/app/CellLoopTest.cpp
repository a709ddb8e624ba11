// The cell loop on the real windows: take a range of cells from a canvas into the drawing area,
// draw in it, stamp it back elsewhere, undo and redo; pan with the space bar; the first click on
// an inactive document only activates it.
#include "app/EditorFixture.h"
#include "app/FormHelpers.h"
#include "app/MainUnit.h"
#include "documents/ui/ChildWin.h"
#include "drawing/ui/UDrawArea.h"
#include "formats/DvDIB.h"
#include "platform/KeyState.h"
#include "support/TestSupport.h"
#include "widgets/MdiArea.h"
#include "widgets/OpaquePaintBox.h"
#include "widgets/ScrollFrame.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStatusBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace gf;
using namespace gf::test;

namespace {

IndexedBitmap Canvas(int w, int h) {
    IndexedBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>(1 + (x / 4 + 7 * (y / 4)) % 200);
    for (int i = 0; i < 256; ++i)
        b.ColorTable()[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                             static_cast<std::uint8_t>(i / 3), 0};
    return b;
}

IndexedBitmap Crop(const IndexedBitmap& b, Rect r) {
    IndexedBitmap out(r.Width(), r.Height());
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x)
            out.Row(y)[x] = b.Row(r.Top + y)[r.Left + x];
    return out;
}

class CellLoopTest : public EditorTest {
protected:
    // Points the canvas cursor at p and lets the window paint it.
    void Hover(TChildForm* doc, QPoint p) {
        QTest::mouseMove(doc->PaintBox(), p);
        QApplication::processEvents();
        doc->PaintBox()->repaint();
    }
    // The centre of image pixel (x, y) in the drawing area's paint box.
    QPoint AreaPoint(int x, int y) {
        const TDrawAreaModel& m = form->DrawArea()->Model;
        const int s = m.PixelSize();
        return QPoint((x - m.HorzPos()) * s + s / 2, (y - m.VertPos()) * s + s / 2);
    }
};

} // namespace

TEST_F(CellLoopTest, TakeDrawStampUndoRedo) {
    const IndexedBitmap original = Canvas(320, 240);
    TChildForm* doc = OpenCanvas(original, "c.bmp");
    TDrawAreaModel& area = form->DrawArea()->Model;
    QWidget* canvasBox = doc->PaintBox();

    // Right-drag from the cell at (32, 32) to the cell at (96, 64): a 3 x 2 cell range.
    Hover(doc, QPoint(40, 40));
    ASSERT_TRUE(doc->CursorShown());
    QTest::mousePress(canvasBox, Qt::RightButton, {}, QPoint(40, 40));
    ASSERT_TRUE(doc->DragActive());
    // The pointer counts again once the pause after the press is over: the range grows then.
    QTest::mouseMove(canvasBox, QPoint(100, 70));
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc->CursorRect() == Rect{32, 32, 128, 96}; },
                                WaitLimitMs));
    QTest::mouseRelease(canvasBox, Qt::RightButton, {}, QPoint(100, 70));
    EXPECT_FALSE(doc->DragActive());
    ASSERT_EQ(area.Image.Width(), 96);
    ASSERT_EQ(area.Image.Height(), 64);
    EXPECT_EQ(BitmapRows(area.Image), BitmapRows(Crop(original, Rect{32, 32, 128, 96})));
    EXPECT_FALSE(area.ImageModified());
    EXPECT_EQ(form->TakenFrom(), doc);

    // A line with Shift held in the drawing area stays horizontal.
    area.SetTool(6);
    QWidget* areaBox = form->DrawArea()->PaintBox();
    const QPoint from = AreaPoint(2, 5), to = AreaPoint(20, 7);
    QTest::mousePress(areaBox, Qt::LeftButton, Qt::ShiftModifier, from);
    QTest::mouseEvent(QTest::MouseMove, areaBox, Qt::NoButton, Qt::ShiftModifier, to);
    QTest::mouseRelease(areaBox, Qt::LeftButton, Qt::ShiftModifier, to);
    IndexedBitmap drawn = Crop(original, Rect{32, 32, 128, 96});
    for (int x = 2; x <= 20; ++x)
        drawn.Row(5)[x] = area.DrawColor();
    EXPECT_EQ(BitmapRows(area.Image), BitmapRows(drawn));
    EXPECT_TRUE(area.ImageModified());

    // Stamp it on the canvas elsewhere: the 96 x 64 cursor keeps the pointer in the starting
    // cell's place, so pointing at (200, 170) writes at (128, 128).
    Hover(doc, QPoint(200, 170));
    EXPECT_EQ(doc->CursorRect(), (Rect{128, 128, 224, 192}));
    QTest::mouseClick(canvasBox, Qt::LeftButton, {}, QPoint(200, 170));
    IndexedBitmap stamped = original;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            stamped.Row(128 + y)[128 + x] = drawn.Row(y)[x];
    EXPECT_EQ(BitmapRows(doc->Doc.Image), BitmapRows(stamped));
    EXPECT_TRUE(doc->Doc.Modified);

    // Undo the stamp, then the line; redo the line.
    form->UpdateActions();
    form->Action(Command::EditUndo)->trigger();
    EXPECT_EQ(BitmapRows(doc->Doc.Image), BitmapRows(original));
    form->UpdateActions();
    form->Action(Command::EditUndo)->trigger();
    EXPECT_EQ(BitmapRows(area.Image), BitmapRows(Crop(original, Rect{32, 32, 128, 96})));
    form->UpdateActions();
    form->Action(Command::EditRedo)->trigger();
    EXPECT_EQ(BitmapRows(area.Image), BitmapRows(drawn));
    EXPECT_EQ(BitmapRows(doc->Doc.Image), BitmapRows(original));
}

// The cursor shown on a canvas always has the size (and offset) a click would write with: when
// the shared size changes, from wherever, it is shown at once without the pointer moving.
TEST_F(CellLoopTest, TheShownCursorFollowsEveryCursorSizeChange) {
    TChildForm* doc = OpenCanvas(Canvas(320, 240), "c.bmp");
    Hover(doc, QPoint(40, 40));
    ASSERT_TRUE(doc->CursorShown());
    ASSERT_EQ(doc->CursorRect(), (Rect{32, 32, 64, 64}));
    struct Case {
        TCanvasCursorSize size;
        Rect shown;
    };
    const Case cases[] = {
        {{32, 32, 16, 0}, {0, 32, 32, 64}},   // the offset alone
        {{64, 48, 0, 0}, {32, 32, 96, 80}},   // the size, the offset back to 0
        {{64, 48, 0, 16}, {32, 0, 96, 48}},   // the other offset alone
        {{32, 32, 0, 0}, {32, 32, 64, 64}},
    };
    for (const Case& c : cases) {
        form->Session().SetCellExtent(c.size);
        EXPECT_EQ(doc->CursorRect(), c.shown) << RangeStatusText(c.shown);
        EXPECT_EQ(form->statusBar()->currentMessage().toStdString(), RangeStatusText(c.shown));
    }
}

TEST_F(CellLoopTest, SpaceBarPansTheCanvas) {
    TChildForm* doc = OpenCanvas(Canvas(1600, 1200), "big.bmp");
    ASSERT_TRUE(doc->ScrollFrame()->HorzVisible());
    const int h0 = doc->ScrollFrame()->HorzPosition(), v0 = doc->ScrollFrame()->VertPosition();
    KeyState::SetSpaceHeld(true);
    QWidget* box = doc->PaintBox();
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_TRUE(doc->Panning());
    QTest::mouseMove(box, QPoint(270, 280));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(270, 280));
    EXPECT_FALSE(doc->Panning());
    EXPECT_EQ(doc->ScrollFrame()->HorzPosition(), h0 + 30);
    EXPECT_EQ(doc->ScrollFrame()->VertPosition(), v0 + 20);
    EXPECT_EQ(BitmapRows(doc->Doc.Image), BitmapRows(Canvas(1600, 1200))); // nothing written
}

TEST_F(CellLoopTest, FirstClickOnAnInactiveDocumentOnlyActivatesIt) {
    TChildForm* a = OpenCanvas(Canvas(64, 64), "a.bmp");
    TChildForm* b = OpenCanvas(Canvas(64, 64), "b.bmp");
    form->MdiArea()->setActiveSubWindow(a->SubWindow());
    QApplication::processEvents();
    b->PaintBox()->repaint(); // painted while inactive: no cursor drawn
    ASSERT_TRUE(b->SkipClick());
    const auto before = BitmapRows(b->Doc.Image);
    QTest::mouseClick(b->PaintBox(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(form->ActiveDocument(), b);
    EXPECT_EQ(BitmapRows(b->Doc.Image), before);
    EXPECT_FALSE(b->Doc.Modified);
    // The next click writes the drawing area's cell (all background colour 0).
    Hover(b, QPoint(10, 10));
    QTest::mouseClick(b->PaintBox(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(b->Doc.Modified);
    EXPECT_EQ(b->Doc.Image.Row(5)[5], 0);
}
