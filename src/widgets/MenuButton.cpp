#include "widgets/MenuButton.h"

#include "widgets/ImageList.h"

#include <QAction>
#include <QEnterEvent>
#include <QMenu>

namespace gf {

TMenuButton::TMenuButton(QWidget* parent) : QToolButton(parent) {
    // Flat until the pointer comes over it; the style draws the lit frame then.
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(16, 16));
    // Toolbar buttons never take the keyboard away from the document.
    setFocusPolicy(Qt::NoFocus);
}

TMenuButton::TMenuButton(QAction* action, QWidget* parent) : TMenuButton(parent) {
    SetAction(action);
}

void TMenuButton::SetAction(QAction* action) {
    // QToolButton follows its default action: text, icon, tooltip, checkable, checked and
    // enabled state are copied now and on every change of the action.
    if (QAction* old = defaultAction(); old && old != action)
        removeAction(old);
    if (action) {
        setDefaultAction(action);
    } else {
        setDefaultAction(nullptr);
        setCheckable(false);
        setEnabled(true);
    }
}

void TMenuButton::SetGlyph(const TImageList& normal, const TImageList* disabled, int index) {
    setIcon(disabled ? MakeIcon(normal, *disabled, index) : MakeIcon(normal, index));
}

void TMenuButton::SetDropDownMenu(QMenu* menu, bool instant) {
    setMenu(menu);
    setPopupMode(menu && instant ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
}

void TMenuButton::ClearLit() {
    setAttribute(Qt::WA_UnderMouse, false);
    SetLit(false);
    update();
}

void TMenuButton::SetLit(bool lit) {
    if (lit_ == lit)
        return;
    lit_ = lit;
    emit LitChanged(lit);
}

void TMenuButton::enterEvent(QEnterEvent* event) {
    QToolButton::enterEvent(event);
    SetLit(isEnabled());
}

void TMenuButton::leaveEvent(QEvent* event) {
    QToolButton::leaveEvent(event);
    SetLit(false);
}

} // namespace gf
