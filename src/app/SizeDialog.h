#pragma once
// The shared look of the small size dialogs: a fixed border at the described client size or
// larger when the fonts need it, the fields in a framed panel, "&Ok" (default) and "Cancel"
// buttons of at least 89 x 25 at the bottom right.
#include <QDialog>

class QFrame;
class QGridLayout;
class QPushButton;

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

// A size dialog whose first row of fields is a "Width" and a "Heigth" of 1..8192 with " X "
// between them, named DialEdit1 and DialEdit2.
class TWidthHeightDialog : public TSizeDialog {
    Q_OBJECT
public:
    TWidthHeightDialog(QWidget* owner, const QString& caption, QSize clientSize);

    TDialEdit* DialEdit1() const { return width_; }
    TDialEdit* DialEdit2() const { return height_; }

protected:
    // Puts a size into the fields (on showing) and reads it back (on OK).
    void ShowSize(int width, int height);
    int ChosenWidth() const;
    int ChosenHeight() const;

private:
    TDialEdit* width_;
    TDialEdit* height_;
};

} // namespace gf
