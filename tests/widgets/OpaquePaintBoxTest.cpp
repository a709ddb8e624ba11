// The opaque paint box on the offscreen platform: painting only through OnPaint, erasing only
// when asked, and the mouse signals including the right-button double click.
#include "widgets/OpaquePaintBox.h"
#include "widgets/Guard.h"
#include "session/ChangeBoundary.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

namespace gf {
namespace {

constexpr QRgb kWindowColor = 0xFF00C000; // the box's palette window colour
constexpr QRgb kUnderneath = 0xFF0000FF;  // what lies on the device before the box paints
constexpr QRgb kPainted = 0xFFFF0000;     // what OnPaint paints (the left half only)

struct PaintBoxFixture {
    TOpaquePaintBox box;
    std::vector<QRect> clips;

    PaintBoxFixture() {
        QPalette palette = box.palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(kWindowColor));
        box.setPalette(palette);
        box.resize(40, 30);
        box.OnPaint = [this](QPainter& painter, const QRect& clip) {
            clips.push_back(clip);
            painter.fillRect(0, 0, box.width() / 2, box.height(), QColor::fromRgb(kPainted));
        };
    }

    // Renders the box onto a device already filled with kUnderneath.
    QImage Render(QWidget::RenderFlags flags = QWidget::DrawWindowBackground) {
        QImage image(box.size(), QImage::Format_ARGB32);
        image.fill(kUnderneath);
        box.render(&image, QPoint(), QRegion(), flags);
        return image;
    }
};

TEST(OpaquePaintBox, PaintsOnlyThroughOnPaintWithoutErasing) {
    PaintBoxFixture f;
    EXPECT_TRUE(f.box.testAttribute(Qt::WA_OpaquePaintEvent));
    const QImage image = f.Render();
    ASSERT_EQ(f.clips.size(), 1u);
    EXPECT_EQ(f.clips[0], f.box.rect());
    EXPECT_EQ(image.pixel(5, 5), kPainted);
    // Nothing cleared the half OnPaint left alone.
    EXPECT_EQ(image.pixel(35, 5), kUnderneath);
}

TEST(OpaquePaintBox, ErasesWithTheWindowColourWhenSwitchedOn) {
    PaintBoxFixture f;
    f.box.SetEraseBackground(true);
    EXPECT_TRUE(f.box.EraseBackground());
    EXPECT_FALSE(f.box.testAttribute(Qt::WA_OpaquePaintEvent));
    // Without Qt's own background painting: the box erases by itself.
    const QImage image = f.Render({});
    EXPECT_EQ(image.pixel(5, 5), kPainted); // OnPaint still paints over the erased area
    EXPECT_EQ(image.pixel(35, 5), kWindowColor);

    f.box.SetEraseBackground(false);
    EXPECT_EQ(f.Render().pixel(35, 5), kUnderneath);
}

TEST(OpaquePaintBox, OnPaintReceivesTheRepaintedRectangle) {
    PaintBoxFixture f;
    f.box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.box));
    f.clips.clear();
    f.box.repaint(QRect(5, 6, 10, 7));
    ASSERT_FALSE(f.clips.empty());
    EXPECT_EQ(f.clips.back(), QRect(5, 6, 10, 7));
}

TEST(OpaquePaintBox, WithoutHandlerPaintingDoesNothing) {
    TOpaquePaintBox box;
    box.resize(10, 10);
    QImage image(box.size(), QImage::Format_ARGB32);
    image.fill(kUnderneath);
    box.render(&image);
    EXPECT_EQ(image.pixel(5, 5), kUnderneath);
}

TEST(OpaquePaintBox, DoubleClickSignalsFollowTheButton) {
    struct Case {
        Qt::MouseButton button;
        int left, right;
    };
    for (const Case c :
         {Case{Qt::LeftButton, 1, 0}, Case{Qt::RightButton, 0, 1}, Case{Qt::MiddleButton, 0, 0}}) {
        TOpaquePaintBox box;
        box.resize(40, 30);
        QSignalSpy left(&box, &TOpaquePaintBox::DoubleClick);
        QSignalSpy right(&box, &TOpaquePaintBox::RightDoubleClick);
        QSignalSpy down(&box, &TOpaquePaintBox::MouseDown);
        QSignalSpy up(&box, &TOpaquePaintBox::MouseUp);
        QTest::mouseDClick(&box, c.button, {}, QPoint(7, 8));
        EXPECT_EQ(left.count(), c.left) << c.button;
        EXPECT_EQ(right.count(), c.right) << c.button;
        // Every release is matched by a press, also for the press Qt turns into a double click.
        EXPECT_GE(down.count(), up.count()) << c.button;
        EXPECT_GE(down.count(), 1) << c.button;
    }
}

TEST(OpaquePaintBox, ReportsPressMoveAndReleaseWithPositions) {
    TOpaquePaintBox box;
    box.resize(40, 30);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    std::vector<std::pair<QEvent::Type, QPoint>> seen;
    const auto record = [&seen](QMouseEvent* e) {
        seen.emplace_back(e->type(), e->position().toPoint());
    };
    QObject::connect(&box, &TOpaquePaintBox::MouseDown, record);
    QObject::connect(&box, &TOpaquePaintBox::MouseMove, record);
    QObject::connect(&box, &TOpaquePaintBox::MouseUp, record);

    QTest::mouseMove(&box, QPoint(3, 4)); // no button held: reported as well
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(5, 6));
    QTest::mouseMove(&box, QPoint(9, 10));
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(9, 10));

    const std::vector<std::pair<QEvent::Type, QPoint>> expected = {
        {QEvent::MouseMove, QPoint(3, 4)},
        {QEvent::MouseButtonPress, QPoint(5, 6)},
        {QEvent::MouseMove, QPoint(9, 10)},
        {QEvent::MouseButtonRelease, QPoint(9, 10)},
    };
    EXPECT_EQ(seen, expected);
}

} // namespace
} // namespace gf

// A mouse handler that throws ends at the paint box: the error is reported, the program goes on,
// and the next event is handled as usual.
TEST(GuardTest, MouseHandlerExceptionsBecomeErrorMessages) {
    std::vector<QString> reported;
    gf::SetErrorReporter([&](const QString& text) { reported.push_back(text); });
    gf::TOpaquePaintBox box;
    box.resize(20, 20);
    int presses = 0;
    QObject::connect(&box, &gf::TOpaquePaintBox::MouseDown, [&](QMouseEvent*) {
        if (++presses == 1)
            throw std::bad_alloc();
        if (presses == 2)
            throw std::runtime_error("no room on the canvas");
    });
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(presses, 3);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0], QStringLiteral("Not enough memory to finish the operation."));
    EXPECT_EQ(reported[1], QStringLiteral("no room on the canvas"));
    EXPECT_TRUE(gf::RunGuarded([] {}));
    EXPECT_FALSE(gf::RunGuarded([] { throw 42; }));
    EXPECT_EQ(reported.back(), QStringLiteral("The operation failed."));
    gf::SetErrorReporter({});
}

// RunGuarded runs the change boundary's hooks and says when taking the work back failed too;
// RunReported (work that changes no data) runs none of them.
TEST(GuardTest, GuardedWorkRunsTheHooksAndReportsAFailedRestore) {
    std::vector<QString> reported;
    gf::SetErrorReporter([&](const QString& text) { reported.push_back(text); });
    QString ran;
    gf::SetGuardHooks({[&] { ran += 'B'; }, [&] { ran += 'E'; },
                       [&] {
                           ran += 'R';
                           throw std::bad_alloc();
                       }});
    EXPECT_FALSE(gf::RunGuarded([] { throw std::runtime_error("no room on the canvas"); }));
    EXPECT_EQ(ran, QStringLiteral("BR"));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0],
              QStringLiteral("no room on the canvas\nThe data could not be restored completely."));
    ran.clear();
    EXPECT_FALSE(gf::RunReported([] { throw std::runtime_error("hover failed"); }));
    EXPECT_EQ(ran, QString());
    EXPECT_EQ(reported.back(), QStringLiteral("hover failed"));
    gf::SetGuardHooks({});
    gf::SetErrorReporter({});
}
