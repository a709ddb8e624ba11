// The menu button follows its command; the toolbar divider keeps its width.
#include "widgets/MenuButton.h"
#include "widgets/ToolbarDivider.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace gf {
namespace {

// A single-colour 16 x 16 pixmap, enough to give an action an icon that is not null.
QPixmap Swatch(const QColor& color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return pixmap;
}

// The button takes its tool tip and icon from the action it is built with, then follows later
// changes to the action's checked and enabled state and its tool tip.
TEST(MenuButton, FollowsItsActionsState) {
    QAction action("&Main Grid");
    action.setToolTip("Main Grid");
    action.setIcon(QIcon(Swatch(Qt::red)));
    action.setCheckable(true);
    TMenuButton button(&action);
    EXPECT_EQ(button.Action(), &action);
    EXPECT_TRUE(button.autoRaise());
    EXPECT_EQ(button.toolTip(), "Main Grid");
    EXPECT_FALSE(button.icon().isNull());

    action.setChecked(true);
    EXPECT_TRUE(button.isChecked()); // shown pressed
    action.setChecked(false);
    EXPECT_FALSE(button.isChecked());
    action.setEnabled(false);
    EXPECT_FALSE(button.isEnabled());
    action.setEnabled(true);
    EXPECT_TRUE(button.isEnabled());
    action.setToolTip("Grid");
    EXPECT_EQ(button.toolTip(), "Grid");
}

TEST(MenuButton, ClickTriggersTheAction) {
    QAction action("Zoom");
    action.setCheckable(true);
    TMenuButton button(&action);
    // The click at 10,10 has to land inside the button, so it is given a size first.
    button.resize(23, 22);
    QSignalSpy triggered(&action, &QAction::triggered);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_TRUE(action.isChecked());
    // Once the action is disabled, the second click must not trigger it, so the count stays at
    // one.
    action.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(triggered.count(), 1);
}

TEST(MenuButton, RebindingLeavesTheOldActionAlone) {
    QAction first("First");
    first.setCheckable(true);
    QAction second("Second");
    TMenuButton button(&first);
    // Rebinding takes over the second action's state, here not checkable, and stops following the
    // first, whose disabling no longer reaches the button.
    button.SetAction(&second);
    EXPECT_EQ(button.Action(), &second);
    EXPECT_FALSE(button.isCheckable());
    first.setEnabled(false); // no longer followed
    EXPECT_TRUE(button.isEnabled());
    button.SetAction(nullptr);
    EXPECT_EQ(button.Action(), nullptr);
}

TEST(MenuButton, LitWhileThePointerIsOver) {
    TMenuButton button;
    QSignalSpy lit(&button, &TMenuButton::LitChanged);
    // Enter, Leave, Enter again and ClearLit each flip Lit, which gives the four LitChanged
    // signals counted below; ClearLit also drops the under-mouse attribute.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.Lit());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.Lit());
    QApplication::sendEvent(&button, &enter);
    button.ClearLit();
    EXPECT_FALSE(button.Lit());
    EXPECT_FALSE(button.testAttribute(Qt::WA_UnderMouse));
    EXPECT_EQ(lit.count(), 4);

    button.setEnabled(false); // a disabled button does not light up
    QApplication::sendEvent(&button, &enter);
    EXPECT_FALSE(button.Lit());
}

TEST(MenuButton, DropDownMenu) {
    QMenu menu;
    TMenuButton button;
    button.SetDropDownMenu(&menu);
    EXPECT_EQ(button.DropDownMenu(), &menu);
    // Without the second argument the menu opens from a separate arrow; passing true makes any
    // press open it.
    EXPECT_EQ(button.popupMode(), QToolButton::MenuButtonPopup);
    button.SetDropDownMenu(&menu, true);
    EXPECT_EQ(button.popupMode(), QToolButton::InstantPopup);
    button.SetDropDownMenu(nullptr);
    EXPECT_EQ(button.DropDownMenu(), nullptr);
}

TEST(ToolbarDivider, IsEightPixelsWide) {
    TToolbarDivider divider;
    // The resize asks for 50 pixels, yet the width stays 8 because the minimum and maximum widths
    // are both 8.
    divider.resize(50, 22);
    EXPECT_EQ(divider.width(), 8);
    EXPECT_EQ(divider.sizeHint().width(), 8);
    EXPECT_EQ(divider.minimumWidth(), 8);
    EXPECT_EQ(divider.maximumWidth(), 8);
}

} // namespace
} // namespace gf
