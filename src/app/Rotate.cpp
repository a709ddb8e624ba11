/*
 * A dialog with a dial editor for the rotation angle. showEvent loads Angle into the dial each
 * time the dialog opens, and OK writes the dial's value back.
 */
#include "app/Rotate.h"

#include "widgets/DialEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>

namespace gf {

TFormRotate::TFormRotate(QWidget* owner)
    : TSizeDialog(owner, QStringLiteral("Freedom rotation"), QSize(201, 121)) {
    auto* group = new QGroupBox(QStringLiteral("Rotation angle"), this);
    angle_ = new TDialEdit(group);
    angle_->setObjectName(QStringLiteral("DialEdit1"));
    angle_->SetRange(-360, 360);
    (new QHBoxLayout(group))->addWidget(angle_);
    Fields()->addWidget(group, 0, 0);
}

void TFormRotate::showEvent(QShowEvent* event) {
    angle_->SetValue(Angle);
    TSizeDialog::showEvent(event);
}

bool TFormRotate::ButtonOkClick() {
    // Adding 360 keeps the remainder from being negative: -1 gives 359 and 359 stays 359.
    Angle = (angle_->Value() + 360) % 360;
    return true;
}

} // namespace gf
