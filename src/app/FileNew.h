#pragma once
// The new image dialog: size, 256 or 16 colours, and whether the active document's palette is
// copied. The last confirmed answers are kept in the settings ("New Image").
#include "app/SizeDialog.h"

class QCheckBox;
class QRadioButton;

namespace gf {

class TFormFileNew : public TWidthHeightDialog {
    Q_OBJECT
public:
    // documentOpen: whether "Copy current palette" can be used.
    TFormFileNew(QWidget* owner, bool documentOpen);

    int ImageWidth = 256;
    int ImageHeight = 256;
    bool Use16Colors = false;
    bool CopyPalette = false;

    QRadioButton* RadioButton1() const { return color256_; }
    QRadioButton* RadioButton2() const { return color16_; }
    QCheckBox* CheckBox1() const { return copy_; }

    void LoadNewImageSettings();
    void SaveNewImageSettings() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool ButtonOkClick() override;

private:
    QRadioButton* color256_;
    QRadioButton* color16_;
    QCheckBox* copy_;
    bool documentOpen_;
};

} // namespace gf
