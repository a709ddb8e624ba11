/*
 * Adds a stretch option below the shared width and height fields. showEvent copies CanvasWidth,
 * CanvasHeight and StretchImage into the controls. ButtonOkClick reads them back without checks of
 * its own and returns true.
 */
#include "app/CanvasSize.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>

namespace gf {

TFormCanvasSize::TFormCanvasSize(QWidget* owner)
    : TWidthHeightDialog(owner, QStringLiteral("The size of the canvas"), QSize(249, 153)) {
    auto* option = new QGroupBox(QStringLiteral("Option"), this);
    stretch_ =
        new QCheckBox(QStringLiteral("In accordance with the canvas, expansion reduction"), option);
    stretch_->setObjectName(QStringLiteral("CheckBox1"));
    (new QHBoxLayout(option))->addWidget(stretch_);
    Fields()->addWidget(option, 1, 0, 1, 3);
}

void TFormCanvasSize::showEvent(QShowEvent* event) {
    ShowSize(CanvasWidth, CanvasHeight);
    stretch_->setChecked(StretchImage);
    TWidthHeightDialog::showEvent(event);
}

bool TFormCanvasSize::ButtonOkClick() {
    CanvasWidth = ChosenWidth();
    CanvasHeight = ChosenHeight();
    StretchImage = stretch_->isChecked();
    return true;
}

} // namespace gf
