#include "app/CanvasSize.h"

#include "widgets/DialEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>

#include <tuple>

namespace gf {

TFormCanvasSize::TFormCanvasSize(QWidget* owner)
    : TSizeDialog(owner, QStringLiteral("The size of the canvas"), QSize(249, 153)) {
    std::tie(width_, height_) = AddWidthHeight(0, 1, 8192);
    auto* option = new QGroupBox(QStringLiteral("Option"), this);
    stretch_ =
        new QCheckBox(QStringLiteral("In accordance with the canvas, expansion reduction"), option);
    stretch_->setObjectName(QStringLiteral("CheckBox1"));
    (new QHBoxLayout(option))->addWidget(stretch_);
    Fields()->addWidget(option, 1, 0, 1, 3);
}

void TFormCanvasSize::showEvent(QShowEvent* event) {
    width_->SetValue(CanvasWidth);
    height_->SetValue(CanvasHeight);
    stretch_->setChecked(StretchImage);
    TSizeDialog::showEvent(event);
}

bool TFormCanvasSize::ButtonOkClick() {
    CanvasWidth = width_->Value();
    CanvasHeight = height_->Value();
    StretchImage = stretch_->isChecked();
    return true;
}

} // namespace gf
