#include "app/SizeDialog.h"

#include "app/FormHelpers.h"
#include "widgets/DialEdit.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace gf {

TSizeDialog::TSizeDialog(QWidget* owner, const QString& caption, QSize clientSize)
    : QDialog(owner), clientSize_(clientSize) {
    setWindowTitle(caption);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    setFont(f);
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    fields_ = new QGridLayout(panel);
    layout->addWidget(panel, 1);
    std::tie(ok_, cancel_) = AddOkCancelRow(*this, *layout);
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (CheckNumberBoxes(*this) && ButtonOkClick())
            accept();
    });
    UseFixedDialogFrame(*this);
    captionSize_ = QSize(minimumWidth(), 0);
    FixSize();
}

// A fixed border: the described client size, grown to whatever the fields need with the fonts at
// hand. Runs again when shown, after the subclass has added its fields.
void TSizeDialog::FixSize() {
    setFixedSize(clientSize_.expandedTo(layout()->totalSizeHint()).expandedTo(captionSize_));
}

void TSizeDialog::showEvent(QShowEvent* event) {
    FixSize();
    QDialog::showEvent(event);
    // The first field starts with the focus and its text selected, so typing replaces it (the
    // buttons were made before the fields and would come first otherwise).
    QWidget* panel = fields_->parentWidget();
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !qobject_cast<QGroupBox*>(w)) {
            w->setFocus(Qt::TabFocusReason);
            break;
        }
    }
}

TWidthHeightDialog::TWidthHeightDialog(QWidget* owner, const QString& caption, QSize clientSize)
    : TSizeDialog(owner, caption, clientSize) {
    auto add = [&](const QString& title, const char* name, int column) {
        auto* group = new QGroupBox(title, this);
        auto* edit = new TDialEdit(group);
        edit->setObjectName(QString::fromUtf8(name));
        edit->SetRange(1, 8192);
        (new QHBoxLayout(group))->addWidget(edit);
        Fields()->addWidget(group, 0, column);
        return edit;
    };
    width_ = add(QStringLiteral("Width"), "DialEdit1", 0);
    Fields()->addWidget(new QLabel(QStringLiteral(" X "), this), 0, 1);
    height_ = add(QStringLiteral("Heigth"), "DialEdit2", 2);
}

void TWidthHeightDialog::ShowSize(int width, int height) {
    width_->SetValue(width);
    height_->SetValue(height);
}

int TWidthHeightDialog::ChosenWidth() const {
    return width_->Value();
}

int TWidthHeightDialog::ChosenHeight() const {
    return height_->Value();
}

} // namespace gf
