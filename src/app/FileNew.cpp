/*
 * Keeps the new image dialog's four answers in public fields. LoadNewImageSettings fills them from
 * the "New Image" settings key when the dialog is built. showEvent copies them into the size
 * fields, radio buttons and check box each time the dialog appears. ButtonOkClick reads the
 * controls back and saves them, so the fields change only when OK is pressed.
 */
#include "app/FileNew.h"

#include "platform/Registry.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace gf {

namespace {
const QString SettingsKey = QStringLiteral("New Image");
}

TFormFileNew::TFormFileNew(QWidget* owner, bool documentOpen)
    : TWidthHeightDialog(owner, QStringLiteral("New Page"), QSize(249, 201)),
      documentOpen_(documentOpen) {
    // The colour group fills row 1 and the option group row 2 of the base dialog's field grid,
    // each across three columns. The object names let the controls be found by name.
    auto* colors = new QGroupBox(QStringLiteral("Color No."), this);
    color256_ = new QRadioButton(QStringLiteral("256col(8bit)"), colors);
    color256_->setObjectName(QStringLiteral("RadioButton1"));
    color16_ = new QRadioButton(QStringLiteral("16col(4bit)"), colors);
    color16_->setObjectName(QStringLiteral("RadioButton2"));
    auto* colorLayout = new QHBoxLayout(colors);
    colorLayout->addWidget(color256_);
    colorLayout->addWidget(color16_);
    Fields()->addWidget(colors, 1, 0, 1, 3);
    auto* option = new QGroupBox(QStringLiteral("Option"), this);
    copy_ = new QCheckBox(QStringLiteral("Copy current palette"), option);
    copy_->setObjectName(QStringLiteral("CheckBox1"));
    (new QHBoxLayout(option))->addWidget(copy_);
    Fields()->addWidget(option, 2, 0, 1, 3);
    // Loaded here, so a dialog shown straight after construction already offers the stored
    // answers.
    LoadNewImageSettings();
}

// The defaults are set first because the reads stop at the first one that returns false. Every
// value read after a failed read keeps the default set here.
void TFormFileNew::LoadNewImageSettings() {
    ImageWidth = 256;
    ImageHeight = 256;
    Use16Colors = false;
    CopyPalette = false;
    TKeyReader reader(SettingsKey);
    (void)(reader.Integer(QStringLiteral("Width"), ImageWidth) &&
           reader.Integer(QStringLiteral("Height"), ImageHeight) &&
           reader.Bool(QStringLiteral("Type"), Use16Colors) &&
           reader.Bool(QStringLiteral("CopyPalette"), CopyPalette));
}

// Writes the same names in the same order as the loader reads them, stopping at the first write
// that returns false.
void TFormFileNew::SaveNewImageSettings() const {
    TKeyWriter writer(SettingsKey);
    (void)(writer.Integer(QStringLiteral("Width"), ImageWidth) &&
           writer.Integer(QStringLiteral("Height"), ImageHeight) &&
           writer.Bool(QStringLiteral("Type"), Use16Colors) &&
           writer.Bool(QStringLiteral("CopyPalette"), CopyPalette));
}

void TFormFileNew::showEvent(QShowEvent* event) {
    ShowSize(ImageWidth, ImageHeight);
    color256_->setChecked(!Use16Colors);
    color16_->setChecked(Use16Colors);
    copy_->setChecked(CopyPalette);
    // Without an open document the box is disabled, but it still shows the stored answer.
    copy_->setEnabled(documentOpen_);
    TWidthHeightDialog::showEvent(event);
}

// Runs only on OK, so a cancelled dialog leaves both the fields and the settings as they were.
bool TFormFileNew::ButtonOkClick() {
    ImageWidth = ChosenWidth();
    ImageHeight = ChosenHeight();
    Use16Colors = color16_->isChecked();
    CopyPalette = copy_->isChecked();
    SaveNewImageSettings();
    return true;
}

} // namespace gf
