#pragma once
// The stretch dialog: the new width and height (1..8192) of the selection or the cell.
#include "app/SizeDialog.h"

namespace gf {

class TFormStretch : public TWidthHeightDialog {
    Q_OBJECT
public:
    explicit TFormStretch(QWidget* owner);

    // Shown when the dialog opens (the caller presets the current size); read back on OK.
    int StretchWidth = 1;
    int StretchHeight = 1;

protected:
    void showEvent(QShowEvent* event) override;
    bool ButtonOkClick() override;
};

} // namespace gf
