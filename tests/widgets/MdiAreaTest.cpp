// The document area: no scroll bars of its own, background painted with its brush.
#include "widgets/MdiArea.h"

#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace gf {
namespace {

// A sub-window moved far past the area's edge must still bring up no scroll bar, and the viewport
// then fills the whole contents rectangle because no room is held back for bars.
TEST(MdiArea, NeverShowsScrollBars) {
    TMdiArea area;
    EXPECT_EQ(area.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    area.resize(200, 150);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QMdiSubWindow* sub = area.addSubWindow(new QWidget);
    sub->resize(100, 80);
    sub->show();
    sub->move(400, 300); // well outside the visible area
    // Pending events are handled first, so any layout the move causes has happened before the bars
    // are looked at.
    QCoreApplication::processEvents();
    EXPECT_FALSE(area.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area.verticalScrollBar()->isVisible());
    EXPECT_EQ(area.viewport()->size(), area.contentsRect().size());
}

TEST(MdiArea, PaintsTheBackgroundWithItsBrush) {
    TMdiArea area;
    area.setBackground(QColor(0, 128, 128));
    area.resize(120, 90);
    QImage image(area.size(), QImage::Format_ARGB32);
    // The white fill shows through if the area left its viewport unpainted, so finding teal at the
    // viewport's centre shows the brush was used.
    image.fill(Qt::white);
    area.render(&image);
    const QPoint inside = area.viewport()->geometry().center();
    EXPECT_EQ(image.pixelColor(inside), QColor(0, 128, 128));
}

} // namespace
} // namespace gf
