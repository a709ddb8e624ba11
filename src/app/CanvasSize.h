#pragma once
// The canvas size dialog: new width and height, and whether the picture is stretched to them.
#include "app/SizeDialog.h"

class QCheckBox;

namespace gf {

class TDialEdit;

class TFormCanvasSize : public TSizeDialog {
    Q_OBJECT
public:
    explicit TFormCanvasSize(QWidget* owner);

    int CanvasWidth = 0;
    int CanvasHeight = 0;
    bool StretchImage = false;

    TDialEdit* DialEdit1() const { return width_; }
    TDialEdit* DialEdit2() const { return height_; }
    QCheckBox* CheckBox1() const { return stretch_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool ButtonOkClick() override;

private:
    TDialEdit* width_;
    TDialEdit* height_;
    QCheckBox* stretch_;
};

} // namespace gf
