/*
 * Edits the cell size and sub-grid steps through four editable combo boxes, plus three options.
 * showEvent copies the public fields into the controls. ButtonOkClick parses and range-checks all
 * four numbers and writes the fields back only if every check passes. On the first failure it
 * shows a message and returns false with every field unchanged.
 */
#include "app/CharaSize.h"

#include "app/FormHelpers.h"
#include "bitmap/Types.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <optional>

namespace gf {

namespace {

// The group box goes back through the out parameter, so the caller can place it in its own grid.
QComboBox* SizeCombo(const QStringList& items, const QString& title, QWidget* parent,
                     QGroupBox*& group) {
    group = new QGroupBox(title, parent);
    auto* combo = new QComboBox(group);
    combo->setEditable(true);
    combo->addItems(items);
    // What is typed is what is read: no completion from the list turns 12 into 128.
    combo->setCompleter(nullptr);
    // Pressing Enter does not add the typed value to the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    (new QHBoxLayout(group))->addWidget(combo);
    return combo;
}

// A whole number in the text, or nothing.
std::optional<int> WholeNumber(const QString& text) {
    bool ok = false;
    // toInt accepts only whole numbers: " 12 " gives 12, while "12.5" or "" give nothing.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

TFormCharaSize::TFormCharaSize(QWidget* owner)
    : TSizeDialog(owner, QStringLiteral("The size of the character"), QSize(233, 289)) {
    const QStringList sizes = {"16", "20", "24", "32", "64", "128", "192"};
    const QStringList steps = {"8", "10", "12", "16", "32", "64", "96"};
    // Each pair fills combos_[first] and combos_[first + 1]: slots 0 and 1 hold the cell width and
    // height, slots 2 and 3 the grid steps.
    auto pair = [this](const QString& title, const QStringList& items, int first) {
        auto* box = new QGroupBox(title, this);
        auto* layout = new QGridLayout(box);
        QGroupBox *w, *h;
        combos_[first] = SizeCombo(items, QStringLiteral("Width"), box, w);
        combos_[first + 1] = SizeCombo(items, QStringLiteral("Heigth"), box, h);
        layout->addWidget(w, 0, 0);
        layout->addWidget(new QLabel(QStringLiteral(" X "), box), 0, 1);
        layout->addWidget(h, 0, 2);
        return box;
    };
    Fields()->addWidget(pair(QStringLiteral("Character basic size"), sizes, 0), 0, 0);
    Fields()->addWidget(pair(QStringLiteral("The number of steps of サブグリッド"), steps, 2), 1,
                        0);
    for (int i = 0; i < 4; ++i)
        combos_[i]->setObjectName(QStringLiteral("ComboBox%1").arg(i + 1));
    auto* option = new QGroupBox(QStringLiteral("Option"), this);
    auto* optionLayout = new QVBoxLayout(option);
    const char* captions[] = {"Based on the usual 2 double size.",
                              "In the half-Chara unit, cursor movement",
                              "A mouse cursor form isnt changed."};
    for (int i = 0; i < 3; ++i) {
        checks_[i] = new QCheckBox(QString::fromUtf8(captions[i]), option);
        checks_[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        optionLayout->addWidget(checks_[i]);
    }
    Fields()->addWidget(option, 2, 0);
}

void TFormCharaSize::showEvent(QShowEvent* event) {
    const int values[] = {CharaWidth, CharaHeight, GridWidth, GridHeight};
    for (int i = 0; i < 4; ++i)
        combos_[i]->setEditText(QString::number(values[i]));
    // The box is checked only when CharaZoom is 2; any other value shows unchecked, and OK then
    // stores 1.
    checks_[0]->setChecked(CharaZoom == 2);
    checks_[1]->setChecked(UseHalfCursor);
    checks_[2]->setChecked(CursorNormal);
    TSizeDialog::showEvent(event);
}

bool TFormCharaSize::ButtonOkClick() {
    // Width and height are checked before the grid steps, and the first failure stops the rest.
    const auto w = WholeNumber(combos_[0]->currentText());
    const auto h = WholeNumber(combos_[1]->currentText());
    if (!w || !h) {
        ShowError(this, QStringLiteral("入力された値は数値ではありません。"));
        return false;
    }
    if (*w < MinCharaSide || *w > MaxCharaSide || *h < MinCharaSide || *h > MaxCharaSide) {
        ShowError(this, QStringLiteral("キャラクタ基本サイズは4～192の範囲で入力してください。"));
        return false;
    }
    const auto gw = WholeNumber(combos_[2]->currentText());
    const auto gh = WholeNumber(combos_[3]->currentText());
    if (!gw || !gh) {
        ShowError(this, QStringLiteral("入力された値は数値ではありません。"));
        return false;
    }
    // Grid steps must lie in 4..192 inclusive, so 3 or 200 is refused.
    if (*gw < 4 || *gw > 192 || *gh < 4 || *gh > 192) {
        ShowError(this,
                  QStringLiteral("サブグリッドのステップ数は4～192の範囲で入力してください。"));
        return false;
    }
    // Reached only after all four values passed, so a refused entry never changes a field partway.
    CharaWidth = *w;
    CharaHeight = *h;
    GridWidth = *gw;
    GridHeight = *gh;
    CharaZoom = checks_[0]->isChecked() ? 2 : 1;
    UseHalfCursor = checks_[1]->isChecked();
    CursorNormal = checks_[2]->isChecked();
    return true;
}

} // namespace gf
