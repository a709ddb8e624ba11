#pragma once
// The shared look of the small size dialogs: fixed size, the fields in a framed panel, "&Ok"
// (default) and "Cancel" buttons of 89 x 25 at the bottom right.
#include <QDialog>

class QFrame;
class QGridLayout;
class QPushButton;

namespace gf {

class TSizeDialog : public QDialog {
    Q_OBJECT
public:
    TSizeDialog(QWidget* owner, const QString& caption, QSize clientSize);

    QPushButton* ButtonOk() const { return ok_; }
    QPushButton* ButtonCancel() const { return cancel_; }

protected:
    // The panel the fields go into.
    QGridLayout* Fields() const { return fields_; }
    // Runs when OK is pressed; closes the dialog with OK only when it returns true.
    virtual bool ButtonOkClick() { return true; }

private:
    QGridLayout* fields_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace gf
