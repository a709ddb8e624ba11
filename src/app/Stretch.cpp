#include "app/Stretch.h"

#include "widgets/DialEdit.h"

#include <tuple>

namespace gf {

TFormStretch::TFormStretch(QWidget* owner)
    : TSizeDialog(owner, QStringLiteral("Stretch"), QSize(265, 121)) {
    std::tie(width_, height_) = AddWidthHeight(0, 1, 8192);
}

void TFormStretch::showEvent(QShowEvent* event) {
    width_->SetValue(StretchWidth);
    height_->SetValue(StretchHeight);
    TSizeDialog::showEvent(event);
}

bool TFormStretch::ButtonOkClick() {
    StretchWidth = width_->Value();
    StretchHeight = height_->Value();
    return true;
}

} // namespace gf
