#pragma once
// The new image dialog: size, 256 or 16 colours, and whether the active document's palette is
// copied. The last confirmed answers are kept in the settings ("New Image").
#include "app/SizeDialog.h"

class QCheckBox;
class QRadioButton;

namespace gf {

class TDialEdit;

class TFormFileNew : public TSizeDialog {
    Q_OBJECT
public:
    // documentOpen: whether "Copy current palette" can be used.
    TFormFileNew(QWidget* owner, bool documentOpen);

    int ImageWidth = 256;
    int ImageHeight = 256;
    bool Use16Colors = false;
    bool CopyPalette = false;

    TDialEdit* DialEdit1() const { return width_; }
    TDialEdit* DialEdit2() const { return height_; }
    QRadioButton* RadioButton1() const { return color256_; }
    QRadioButton* RadioButton2() const { return color16_; }
    QCheckBox* CheckBox1() const { return copy_; }

    void LoadNewImageSettings();
    void SaveNewImageSettings() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool ButtonOkClick() override;

private:
    TDialEdit* width_;
    TDialEdit* height_;
    QRadioButton* color256_;
    QRadioButton* color16_;
    QCheckBox* copy_;
    bool documentOpen_;
};

} // namespace gf
