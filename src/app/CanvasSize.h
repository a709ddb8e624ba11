#pragma once
// The canvas size dialog: new width and height, and whether the picture is stretched to them.
#include "app/SizeDialog.h"

class QCheckBox;

namespace gf {

class TFormCanvasSize : public TWidthHeightDialog {
    Q_OBJECT
public:
    explicit TFormCanvasSize(QWidget* owner);

    int CanvasWidth = 0;
    int CanvasHeight = 0;
    bool StretchImage = false;

    QCheckBox* CheckBox1() const { return stretch_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool ButtonOkClick() override;

private:
    QCheckBox* stretch_;
};

} // namespace gf
