#pragma once
// A flat toolbar button. Bound to a command (a QAction) it shows the command's picture, tooltip
// and caption, is enabled with it, shows its checked state as pressed and triggers it when
// clicked. It lights up while the pointer is over it and may carry a drop-down menu.
#include <QToolButton>

class QAction;
class QMenu;

namespace gf {

class TImageList;

class TMenuButton : public QToolButton {
    Q_OBJECT
public:
    explicit TMenuButton(QWidget* parent = nullptr);
    explicit TMenuButton(QAction* action, QWidget* parent = nullptr);

    // Binds the button to a command; nullptr unbinds it.
    void SetAction(QAction* action);
    QAction* Action() const { return defaultAction(); }

    // For a button without a command: its picture from image lists (disabled may be nullptr).
    void SetGlyph(const TImageList& normal, const TImageList* disabled, int index);

    // A menu dropped down from an arrow beside the button, or from the whole button when
    // instant is true; nullptr removes it.
    void SetDropDownMenu(QMenu* menu, bool instant = false);
    QMenu* DropDownMenu() const { return menu(); }

    // Whether the button is lit (the pointer is over it).
    bool Lit() const { return lit_; }
    // Drops the lit look, e.g. when a dialog opened from the button took the pointer away
    // before the button saw it leave.
    void ClearLit();

signals:
    void LitChanged(bool lit);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetLit(bool lit);

    bool lit_ = false;
};

} // namespace gf
