#pragma once
// The character size dialog: the cell size, the sub-grid steps, the base magnification and the
// cursor options of the drawing area.
#include "app/SizeDialog.h"

class QCheckBox;
class QComboBox;

namespace gf {

class TFormCharaSize : public TSizeDialog {
    Q_OBJECT
public:
    explicit TFormCharaSize(QWidget* owner);

    int CharaWidth = 32;
    int CharaHeight = 32;
    int GridWidth = 16;
    int GridHeight = 16;
    int CharaZoom = 1;
    bool UseHalfCursor = false;
    bool CursorNormal = false;

    QComboBox* ComboBox1() const { return combos_[0]; }
    QComboBox* ComboBox2() const { return combos_[1]; }
    QComboBox* ComboBox3() const { return combos_[2]; }
    QComboBox* ComboBox4() const { return combos_[3]; }
    QCheckBox* CheckBox1() const { return checks_[0]; }
    QCheckBox* CheckBox2() const { return checks_[1]; }
    QCheckBox* CheckBox3() const { return checks_[2]; }

protected:
    void showEvent(QShowEvent* event) override;
    bool ButtonOkClick() override;

private:
    QComboBox* combos_[4];
    QCheckBox* checks_[3];
};

} // namespace gf
