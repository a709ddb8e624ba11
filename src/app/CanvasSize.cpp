#include "app/CanvasSize.h"

#include "widgets/DialEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace gf {

namespace {
TDialEdit* SizeEdit(const QString& title, QGroupBox*& group, QWidget* parent) {
    group = new QGroupBox(title, parent);
    auto* edit = new TDialEdit(group);
    edit->SetRange(1, 8192);
    (new QHBoxLayout(group))->addWidget(edit);
    return edit;
}
} // namespace

TFormCanvasSize::TFormCanvasSize(QWidget* owner)
    : TSizeDialog(owner, QStringLiteral("The size of the canvas"), QSize(249, 153)) {
    QGroupBox *w, *h;
    width_ = SizeEdit(QStringLiteral("Width"), w, this);
    width_->setObjectName(QStringLiteral("DialEdit1"));
    height_ = SizeEdit(QStringLiteral("Heigth"), h, this);
    height_->setObjectName(QStringLiteral("DialEdit2"));
    Fields()->addWidget(w, 0, 0);
    Fields()->addWidget(new QLabel(QStringLiteral(" X "), this), 0, 1);
    Fields()->addWidget(h, 0, 2);
    auto* option = new QGroupBox(QStringLiteral("Option"), this);
    stretch_ = new QCheckBox(QStringLiteral("In accordance with the canvas, expansion reduction"), option);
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
