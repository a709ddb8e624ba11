#include "app/SizeDialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace gf {

TSizeDialog::TSizeDialog(QWidget* owner, const QString& caption, QSize clientSize)
    : QDialog(owner) {
    setWindowTitle(caption);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    setFont(f);
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    fields_ = new QGridLayout(panel);
    layout->addWidget(panel, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton(QStringLiteral("&Ok"), this);
    ok_->setObjectName(QStringLiteral("ButtonOk"));
    ok_->setFixedSize(89, 25);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("ButtonCancel"));
    cancel_->setFixedSize(89, 25);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (ButtonOkClick())
            accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // A fixed border: the dialog keeps its size, grown only when the fields need more room.
    resize(clientSize.expandedTo(sizeHint()));
    setFixedSize(size());
}

} // namespace gf
