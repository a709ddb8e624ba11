#pragma once
// The free rotation dialog: an angle of -360..360 degrees, handed on as 0..359.
#include "app/SizeDialog.h"

namespace gf {

class TDialEdit;

class TFormRotate : public TSizeDialog {
    Q_OBJECT
public:
    explicit TFormRotate(QWidget* owner);

    // Shown when the dialog opens; after OK the entered angle as (angle + 360) mod 360, so -90
    // becomes 270 and 360 becomes 0.
    int Angle = 0;

    TDialEdit* DialEdit1() const { return angle_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool ButtonOkClick() override;

private:
    TDialEdit* angle_;
};

} // namespace gf
