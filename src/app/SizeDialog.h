#pragma once
// The shared look of the small size dialogs: a fixed border at the described client size or
// larger when the fonts need it, the fields in a framed panel, "&Ok" (default) and "Cancel"
// buttons of at least 89 x 25 at the bottom right.
#include <QDialog>

class QFrame;
class QGridLayout;
class QPushButton;

#include <utility>

namespace gf {

class TDialEdit;

class TSizeDialog : public QDialog {
    Q_OBJECT
public:
    TSizeDialog(QWidget* owner, const QString& caption, QSize clientSize);

    QPushButton* ButtonOk() const { return ok_; }
    QPushButton* ButtonCancel() const { return cancel_; }

protected:
    // The panel the fields go into.
    QGridLayout* Fields() const { return fields_; }
    // A "Width" and a "Heigth" dial edit with " X " between them, in row `row` of the fields;
    // named DialEdit1 and DialEdit2.
    std::pair<TDialEdit*, TDialEdit*> AddWidthHeight(int row, int minValue, int maxValue);
    // Runs when OK is pressed; closes the dialog with OK only when it returns true.
    virtual bool ButtonOkClick() { return true; }
    void showEvent(QShowEvent* event) override;
    // Sizes the dialog for its fields; subclasses that add fields after construction get it
    // again when the dialog is shown.
    void FixSize();

private:
    QSize clientSize_;
    QSize captionSize_; // the width the caption needs
    QGridLayout* fields_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace gf
