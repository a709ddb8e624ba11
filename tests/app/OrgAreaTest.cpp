// The actual-size view in the real main window: it follows the drawing area's scroll bars, pans
// within the picture, ends a pan on Cancel and hides while a range is dragged on the canvas.
#include "app/EditorFixture.h"
#include "app/FormHelpers.h"
#include "app/MainUnit.h"
#include "documents/ui/ChildWin.h"
#include "drawing/ui/UDrawArea.h"
#include "drawing/ui/UOrgArea.h"
#include "formats/DvDIB.h"
#include "platform/MouseCapture.h"
#include "support/TestSupport.h"
#include "widgets/Cursors.h"
#include "widgets/MdiArea.h"
#include "widgets/OpaquePaintBox.h"
#include "widgets/ScrollFrame.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace gf;
using namespace gf::test;

namespace {

IndexedBitmap Canvas(int w, int h) {
    IndexedBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>(1 + (x + 7 * y) % 250);
    for (int i = 0; i < 256; ++i)
        b.ColorTable()[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                             static_cast<std::uint8_t>((i * 5) % 256), 0};
    return b;
}

class OrgAreaTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        org = form->OrgArea();
        ASSERT_NE(org, nullptr);
    }
    void TakeWholeCanvas() {
        form->UpdateActions();
        form->Action(Command::CanvasGetAll)->trigger();
        QApplication::processEvents();
    }
    QSize Client() const { return org->ScrollFrame1()->Client()->size(); }
    // Moves the drawing area's scroll bars as the user would.
    void ScrollDrawArea(int h, int v) {
        form->DrawArea()->ScrollFrame()->HorzScrollBar()->setValue(h);
        form->DrawArea()->ScrollFrame()->VertScrollBar()->setValue(v);
        QApplication::processEvents();
    }
    // What the screen shows: every pixel of the view is the document colour of the image pixel
    // at the view's origin plus its offset (CharaZoom 1).
    void ExpectScreenShowsOrigin(const TChildForm* doc) {
        const QImage shot = org->PaintBox()->grab().toImage();
        const Point o = org->Model.SourceOrigin();
        ASSERT_EQ(shot.size(), org->PaintBox()->size());
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const RGBQuad c = doc->Doc.ColorTable()[Area().Image.Row(o.Y + y)[o.X + x]];
                ASSERT_EQ(shot.pixel(x, y), qRgb(c.Red, c.Green, c.Blue))
                    << "at (" << x << ", " << y << ")";
            }
    }
    // Paints the view and returns the image pixel at its top-left.
    Point Shown() {
        org->PaintBox()->repaint();
        return org->Model.SourceOrigin();
    }
    void Drag(QWidget* box, Qt::MouseButton button, QPoint from, QPoint to) {
        QTest::mousePress(box, button, {}, from);
        QTest::mouseMove(box, to);
        QTest::mouseRelease(box, button, {}, to);
    }

    TOrgArea* org = nullptr;
};

} // namespace

TEST_F(OrgAreaTest, FollowsTheDrawingAreasScrollAndShowsTheImage) {
    // No document: nothing shown.
    EXPECT_FALSE(org->PaintBox()->isVisible());
    EXPECT_EQ(org->PaintBox()->geometry(), QRect(0, 0, 0, 0));

    TChildForm* doc = OpenCanvas(Canvas(320, 240), "c.bmp");
    const QSize client = Client();
    ASSERT_GT(client.width(), 32);
    ASSERT_GT(client.height(), 32);
    ASSERT_LT(client.width(), 240);
    ASSERT_LT(client.height(), 240);

    // The fresh 32 x 32 cell fits: centred, the normal pointer.
    EXPECT_TRUE(org->PaintBox()->isVisible());
    EXPECT_EQ(org->PaintBox()->geometry(),
              QRect((client.width() - 32) / 2, (client.height() - 32) / 2, 32, 32));
    EXPECT_EQ(org->PaintBox()->cursor().shape(), Qt::ArrowCursor);

    // The whole canvas: the view fills the client and pans.
    TakeWholeCanvas();
    ASSERT_EQ(Area().Image.Width(), 320);
    EXPECT_EQ(org->PaintBox()->geometry(), QRect(QPoint(0, 0), client));
    EXPECT_EQ(org->PaintBox()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(org->PaintBox()->cursor().pixmap().toImage(),
              ProgramCursor(kCursorHand).pixmap().toImage());

    const int hSpan = Area().HorzRange() - Area().HorzPage();
    const int vSpan = Area().VertRange() - Area().VertPage();
    ASSERT_GT(hSpan, 0);
    ASSERT_GT(vSpan, 0);
    const int maxLeft = 320 - client.width();
    const int maxTop = 240 - client.height();

    ScrollDrawArea(0, 0);
    EXPECT_EQ(Shown(), (Point{0, 0}));
    ScrollDrawArea(hSpan, vSpan);
    EXPECT_EQ(Shown(), (Point{maxLeft, maxTop}));
    ExpectScreenShowsOrigin(doc);
    ScrollDrawArea(hSpan / 2, vSpan / 3);
    EXPECT_EQ(Shown(), (Point{maxLeft * (hSpan / 2) / hSpan, maxTop * (vSpan / 3) / vSpan}));
    ExpectScreenShowsOrigin(doc);

    // A scroll repaints the view by itself.
    org->PaintBox()->repaint();
    ScrollDrawArea(hSpan, 0);
    QApplication::processEvents();
    EXPECT_EQ(org->Model.SourceOrigin(), (Point{maxLeft, 0}));
}

// The view is centred and nothing of the picture is cut: a 32 x 32 cell at CharaZoom 2 fills
// 64 x 64 screen pixels, a 64 x 64 range at CharaZoom 1 shows every column, each read back from
// the painted screen.
TEST_F(OrgAreaTest, CentredAndUnclippedAtBothMagnifications) {
    TChildForm* doc = OpenCanvas(Canvas(64, 64), "c.bmp");
    org->resize(68 + org->width() - Client().width(), 68 + org->height() - Client().height());
    QApplication::processEvents();
    ASSERT_EQ(Client(), QSize(68, 68));
    struct Case {
        int zoom;
        bool wholeCanvas;
    };
    for (const Case c : {Case{2, false}, Case{1, true}}) {
        form->ApplyCharaSettings(32, 32, 16, 16, c.zoom, false, false);
        if (c.wholeCanvas)
            TakeWholeCanvas();
        QApplication::processEvents();
        ASSERT_EQ(Client(), QSize(68, 68));
        const int extent = Area().Image.Width() * c.zoom;
        ASSERT_EQ(extent, 64);
        EXPECT_EQ(org->PaintBox()->geometry(), QRect(2, 2, 64, 64)) << "zoom " << c.zoom;
        const QImage shot = org->PaintBox()->grab().toImage();
        ASSERT_EQ(shot.size(), QSize(64, 64));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const RGBQuad q = doc->Doc.ColorTable()[Area().Image.Row(y / c.zoom)[x / c.zoom]];
                ASSERT_EQ(shot.pixel(x, y), qRgb(q.Red, q.Green, q.Blue))
                    << "zoom " << c.zoom << " at (" << x << ", " << y << ")";
            }
    }
}

// The part of w's rectangle that its ancestors leave visible, in w's coordinates.
QRect VisiblePart(const QWidget* w) {
    QRect r = w->rect();
    QPoint offset(0, 0); // w's origin in the ancestor's coordinates
    for (const QWidget* p = w; p->parentWidget() && !p->isWindow(); p = p->parentWidget()) {
        offset += p->pos();
        r &= p->parentWidget()->rect().translated(-offset);
    }
    return r;
}

// In the editor's own layout, whatever sizes the window went through, the picture sits in the
// middle of the part of the view that can be seen: as much hatch on its left as on its right.
TEST_F(OrgAreaTest, CentredInTheVisiblePartOfTheView) {
    for (const int size : {32, 16}) {
        SCOPED_TRACE("cell " + std::to_string(size));
        OpenCanvas(Canvas(64, 64), "c" + std::to_string(size) + ".bmp");
        form->ApplyCharaSettings(size, size, 16, 16, 1, false, false);
        for (const QSize window : {QSize(1400, 1000), QSize(900, 700), QSize(1100, 800)}) {
            form->resize(window);
            QApplication::processEvents();
            const QRect seen = VisiblePart(org->ScrollFrame1()->Client());
            ASSERT_FALSE(seen.isEmpty());
            EXPECT_EQ(seen, org->ScrollFrame1()->Client()->rect())
                << "the view's client reaches beyond what can be seen";
            const QRect box = org->PaintBox()->geometry();
            ASSERT_EQ(box.size(), QSize(size, size));
            const int leftHatch = box.left() - seen.left();
            const int rightHatch = seen.right() - box.right();
            EXPECT_LE(std::abs(leftHatch - rightHatch), 1)
                << "hatch left " << leftHatch << ", right " << rightHatch << " at "
                << window.width() << " x " << window.height();
        }
    }
}

TEST_F(OrgAreaTest, PanIsClampedToThePictureAndCancelEndsIt) {
    OpenCanvas(Canvas(320, 240), "c.bmp");
    TakeWholeCanvas();
    const int hSpan = Area().HorzRange() - Area().HorzPage();
    const int maxLeft = 320 - Client().width();
    ScrollDrawArea(hSpan / 2, 0);
    const Point start = Shown();
    ASSERT_GT(start.X, 10);

    // Dragging right by 10 shows columns 10 further left; up by 4 shows rows 4 further down.
    QWidget* box = org->PaintBox();
    Drag(box, Qt::LeftButton, QPoint(20, 20), QPoint(30, 16));
    EXPECT_FALSE(MouseCapture::Active());
    EXPECT_EQ(Shown(), (Point{start.X - 10, start.Y + 4}));

    // Far beyond the left edge: column 0, and the pan keeps only what it could use.
    Drag(box, Qt::LeftButton, QPoint(5, 5), QPoint(1000, 5));
    EXPECT_EQ(Shown().X, 0);
    EXPECT_EQ(org->Model.PanX, -start.X);
    // So a drag back moves the picture at once.
    Drag(box, Qt::LeftButton, QPoint(30, 5), QPoint(27, 5));
    EXPECT_EQ(Shown().X, 3);
    // And never beyond the right edge either.
    Drag(box, Qt::MiddleButton, QPoint(60, 5), QPoint(-1000, 5));
    EXPECT_EQ(Shown().X, maxLeft);

    // The pan stays while the drawing area scrolls.
    ScrollDrawArea(0, 0);
    EXPECT_EQ(Shown().X, org->Model.PanX);

    // The right button does not pan.
    const int pan = org->Model.PanX;
    Drag(box, Qt::RightButton, QPoint(20, 20), QPoint(40, 20));
    EXPECT_EQ(org->Model.PanX, pan);

    // Cancel during a pan releases the capture; later moves do nothing.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(MouseCapture::Owner(), org->DummyPaintBox());
    form->UpdateActions();
    form->Action(Command::Cancel)->trigger();
    EXPECT_FALSE(MouseCapture::Active());
    EXPECT_FALSE(org->Model.Panning());
    QTest::mouseMove(box, QPoint(40, 20));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_EQ(org->Model.PanX, pan);
}

TEST_F(OrgAreaTest, HiddenWhileARangeIsDraggedOnTheCanvas) {
    TChildForm* doc = OpenCanvas(Canvas(320, 240), "c.bmp");
    ASSERT_TRUE(org->PaintBox()->isVisible());
    QWidget* canvasBox = doc->PaintBox();

    QTest::mouseMove(canvasBox, QPoint(40, 40));
    QApplication::processEvents();
    canvasBox->repaint(); // shows the canvas cursor, so the press takes
    ASSERT_TRUE(doc->CursorShown());
    QTest::mousePress(canvasBox, Qt::RightButton, {}, QPoint(40, 40));
    ASSERT_TRUE(doc->DragActive());
    QApplication::processEvents();
    EXPECT_FALSE(org->PaintBox()->isVisible());
    EXPECT_EQ(org->PaintBox()->geometry(), QRect(0, 0, 0, 0));
    // The pointer counts again once the pause after the press is over: the range grows then.
    QTest::mouseMove(canvasBox, QPoint(150, 120));
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc->CursorRect() == Rect{32, 32, 160, 128}; },
                                WaitLimitMs));
    EXPECT_FALSE(org->PaintBox()->isVisible());

    QTest::mouseRelease(canvasBox, Qt::RightButton, {}, QPoint(150, 120));
    QApplication::processEvents();
    ASSERT_FALSE(doc->DragActive());
    // Back with the final range: 4 x 3 cells of 32.
    ASSERT_EQ(Area().Image.Width(), 128);
    ASSERT_EQ(Area().Image.Height(), 96);
    EXPECT_TRUE(org->PaintBox()->isVisible());
    const QSize client = Client();
    EXPECT_EQ(org->PaintBox()->size(),
              QSize(std::min(128, client.width()), std::min(96, client.height())));
    org->PaintBox()->repaint();
    ExpectScreenShowsOrigin(doc);
}

// A pan on the canvas only starts a drag (nothing is taken): the drawing area hears it from the
// session and lays itself out for the drag, which hides the actual-size view until it ends.
TEST_F(OrgAreaTest, HiddenWhileTheCanvasIsPanned) {
    TChildForm* doc = OpenCanvas(Canvas(320, 240), "c.bmp");
    QApplication::processEvents();
    ASSERT_TRUE(org->PaintBox()->isVisible());
    const QRect shown = org->PaintBox()->geometry();
    QWidget* canvasBox = doc->PaintBox();

    QTest::mousePress(canvasBox, Qt::MiddleButton, {}, QPoint(40, 40));
    ASSERT_TRUE(doc->Panning());
    QApplication::processEvents();
    EXPECT_FALSE(org->PaintBox()->isVisible());
    EXPECT_EQ(org->PaintBox()->geometry(), QRect(0, 0, 0, 0));

    QTest::mouseRelease(canvasBox, Qt::MiddleButton, {}, QPoint(40, 40));
    QApplication::processEvents();
    ASSERT_FALSE(doc->DragActive());
    EXPECT_TRUE(org->PaintBox()->isVisible());
    EXPECT_EQ(org->PaintBox()->geometry(), shown);
}
