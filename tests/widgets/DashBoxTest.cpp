// The dash box: one line of text that acts as a button.
#include "widgets/DashBox.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace gf {
namespace {

TEST(DashBox, ClickEmitsClicked) {
    TDashBox box("palette.act");
    box.resize(120, 24);
    QSignalSpy clicked(&box, &TDashBox::Clicked);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(60, 12));
    EXPECT_EQ(clicked.count(), 1);
    // The right button, a press released outside, and a disabled box do not click.
    QTest::mouseClick(&box, Qt::RightButton, {}, QPoint(60, 12));
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(60, 12));
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(300, 12));
    box.setEnabled(false);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(60, 12));
    EXPECT_EQ(clicked.count(), 1);
}

TEST(DashBox, SpaceClicksWhenFocused) {
    TDashBox box("x");
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QSignalSpy clicked(&box, &TDashBox::Clicked);
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(DashBox, ShowsTextAsItStands) {
    TDashBox box;
    box.SetText("a&b.act"); // no accelerator made from the ampersand
    EXPECT_EQ(box.Text(), "a&b.act");
    EXPECT_TRUE(box.shortcut().isEmpty());
    EXPECT_GT(box.sizeHint().width(), box.fontMetrics().horizontalAdvance("a&b.act"));

    box.resize(box.sizeHint());
    QImage image(box.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    box.render(&image);
    // The dashed border: both ink and gaps along the top edge.
    const QColor ink = box.palette().color(QPalette::WindowText);
    int inked = 0;
    for (int x = 0; x < image.width(); ++x)
        inked += image.pixelColor(x, 0) == ink;
    EXPECT_GT(inked, 0);
    EXPECT_LT(inked, image.width());
}

} // namespace
} // namespace gf
