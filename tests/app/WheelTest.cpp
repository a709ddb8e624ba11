// The mouse wheel over the drawing area, a document window and the Animate Cartoon sheet view:
// plain turns scroll, Shift turns scroll sideways, Ctrl turns zoom about the pointer.
#include "EditorFixture.h"

#include "animation/ui/Animation.h"
#include "widgets/ScrollFrame.h"

#include <QScrollBar>
#include <QtTest/qtestspontaneevent.h>
#include <QWheelEvent>

using namespace gf;
using namespace gf::test;

namespace {

// One wheel turn of `notches` (positive = away from the user) at p of widget w. Marked as coming
// from the window system, as Qt Test marks its mouse events: only such wheel events travel on to
// the parents when a widget ignores them.
void Wheel(QWidget* w, QPoint p, int notches, Qt::KeyboardModifiers keys = {}) {
    QWheelEvent event(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, keys, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(w, &event); // sendEvent would clear the mark

    QApplication::processEvents();
}

IndexedBitmap Numbered(int w, int h) {
    IndexedBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>(x ^ y);
    return b;
}

class WheelTest : public EditorTest {
protected:
    // The image pixel of the drawing area under paint-box point p.
    Point AreaPixelAt(QPoint p) {
        const int s = Area().PixelSize();
        return {Area().HorzPos() + p.x() / s, Area().VertPos() + p.y() / s};
    }
};

TEST_F(WheelTest, DrawingAreaScrollsAndZoomsAboutThePointer) {
    OpenCanvas(Numbered(256, 256), "wheel.bmp");
    Area().SetCharaSize(192, 192);
    Area().SetZoom(8);
    Area().ScrollTo({60, 60});
    QApplication::processEvents();
    QWidget* box = form->DrawArea()->PaintBox();
    const QPoint p(box->width() / 2 + 3, box->height() / 3 + 5);
    struct Case {
        int notches;
        Qt::KeyboardModifiers keys;
        Point moved; // scroll position change, image pixels (48 screen pixels a notch at 8)
    };
    for (const Case c : {Case{-1, {}, {0, 6}}, Case{2, {}, {0, -12}},
                         Case{-1, Qt::ShiftModifier, {6, 0}}, Case{1, Qt::ShiftModifier, {-6, 0}}}) {
        const Point before = Area().GetScrollPos();
        Wheel(box, p, c.notches, c.keys);
        EXPECT_EQ(Area().GetScrollPos(), (Point{before.X + c.moved.X, before.Y + c.moved.Y}))
            << c.notches << " " << c.keys.toInt();
        EXPECT_EQ(Area().ZoomSize(), 8);
    }
    // The scroll bars follow.
    EXPECT_EQ(form->DrawArea()->ScrollFrame()->VertPosition(), Area().VertPos());

    // Ctrl steps through the zoom levels; the pixel under the pointer stays there.
    const Point pointed = AreaPixelAt(p);
    const QPoint clientPoint = box->mapTo(form->DrawArea()->ScrollFrame()->Client(), p);
    for (const auto& [notches, level] : {std::pair{1, 12}, std::pair{1, 12}, std::pair{-2, 6},
                                        std::pair{-1, 4}, std::pair{1, 6}}) {
        // The pointer stays where it is on screen; the box moves beneath it.
        const QPoint at = box->mapFrom(form->DrawArea()->ScrollFrame()->Client(), clientPoint);
        Wheel(box, at, notches, Qt::ControlModifier);
        EXPECT_EQ(Area().ZoomSize(), level);
        const QPoint now = box->mapFrom(form->DrawArea()->ScrollFrame()->Client(), clientPoint);
        EXPECT_EQ(AreaPixelAt(now), pointed) << level;
    }
    EXPECT_TRUE(form->Action(Command::ViewZoom6)->isChecked());
}

TEST_F(WheelTest, DocumentWindowScrollsAndSwitchesTheMagnification) {
    TChildForm* doc = OpenCanvas(Numbered(1200, 1000), "big.bmp");
    TScrollFrame* frame = doc->ScrollFrame();
    ASSERT_TRUE(frame->VertVisible() && frame->HorzVisible());
    const QPoint p(40, 30);
    Wheel(doc->PaintBox(), p, -2);
    EXPECT_EQ(frame->VertPosition(), 96);
    EXPECT_EQ(frame->HorzPosition(), 0);
    Wheel(doc->PaintBox(), p, -1, Qt::ShiftModifier);
    EXPECT_EQ(frame->HorzPosition(), 48);
    Wheel(doc->PaintBox(), p, 5); // stops at the top
    EXPECT_EQ(frame->VertPosition(), 0);
    Wheel(doc->PaintBox(), p, -1);

    // Ctrl: the canvas magnification; the canvas pixel under the pointer stays under it.
    const QPoint client = doc->PaintBox()->mapTo(frame->Client(), p);
    const auto pixelUnder = [&] {
        const QPoint q = doc->PaintBox()->mapFrom(frame->Client(), client);
        return q / form->Session().CellView().CharaZoom;
    };
    const QPoint pointed = pixelUnder();
    Wheel(doc->PaintBox(), p, 1, Qt::ControlModifier);
    ASSERT_EQ(form->Session().CellView().CharaZoom, 2);
    EXPECT_EQ(doc->PaintBox()->width(), 2400);
    EXPECT_EQ(pixelUnder(), pointed);
    Wheel(frame->Client(), client, -1, Qt::ControlModifier);
    EXPECT_EQ(form->Session().CellView().CharaZoom, 1);
    EXPECT_EQ(pixelUnder(), pointed);
}

TEST_F(WheelTest, SheetViewZoomsAboutThePointer) {
    IndexedBitmap sheet = Numbered(256, 256);
    TFormAnimation window(nullptr, TAnimationSource{{&sheet, 16, 16, 1},
                                                     [&sheet] { return &sheet.ColorTable(); },
                                                     QString()});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWidget* box = window.PaintBox1();
    TScrollFrame* frame = window.ScrollFrame1();
    const QPoint client(100, 70);
    const auto pixelUnder = [&] {
        return box->mapFrom(frame->Client(), client) / window.SheetZoom();
    };
    Wheel(frame->Client(), client, -1); // the plain wheel scrolls the sheet
    EXPECT_EQ(frame->VertPosition(), 48);
    const QPoint pointed = pixelUnder();
    for (const auto& [notches, zoom] : {std::pair{1, 2}, std::pair{2, 6}, std::pair{-1, 4}}) {
        Wheel(frame->Client(), client, notches, Qt::ControlModifier);
        ASSERT_EQ(window.SheetZoom(), zoom);
        EXPECT_EQ(box->width(), 256 * zoom);
        EXPECT_EQ(pixelUnder(), pointed) << zoom;
    }
    // A click picks the cell under the pointer at the new size: 16 x 16 cells are now 64 wide.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(64 * 3 + 10, 64 * 2 + 10));
    ASSERT_EQ(window.Frames().Count(), 1);
    EXPECT_EQ(window.Frames().FrameCell(0), (Point{3, 2}));
    window.close();
}

} // namespace
