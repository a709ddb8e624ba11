/*
 * Shows StretchWidth and StretchHeight in the fields on opening and stores the fields back on OK.
 */
#include "app/Stretch.h"

namespace gf {

TFormStretch::TFormStretch(QWidget* owner)
    : TWidthHeightDialog(owner, QStringLiteral("Stretch"), QSize(265, 121)) {}

void TFormStretch::showEvent(QShowEvent* event) {
    // Filled before the base showEvent focuses the first field.
    ShowSize(StretchWidth, StretchHeight);
    TWidthHeightDialog::showEvent(event);
}

bool TFormStretch::ButtonOkClick() {
    StretchWidth = ChosenWidth();
    StretchHeight = ChosenHeight();
    return true;
}

} // namespace gf
