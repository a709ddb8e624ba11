// The Palette menu's commands.
#include "app/FormHelpers.h"
#include "app/MainUnit.h"
#include "app/RemapProgress.h"
#include "palette/PaletteFormats.h"
#include "palette/ui/EditPal.h"
#include "palette/ui/LoadPal.h"
#include "palette/ui/UPaletteArea.h"
#include "platform/FileNames.h"
#include "editing/ApplyPalette.h"

#include <QStatusBar>

namespace gf {

// The checkable item says whether the transparent colour effect is on; the cell view takes it.
void TGlyphforgeMainForm::TransparentEffectChosen() {
    session_.SetTransparentEffect(Action(Command::PaletteTransparent)->isChecked());
}

void TGlyphforgeMainForm::PaletteClearMask() {
    paletteArea_->Model.ClearMask();
}

void TGlyphforgeMainForm::PaletteInvertMask() {
    paletteArea_->Model.InvertMask();
}

void TGlyphforgeMainForm::PaletteAutoMask() {
    paletteArea_->Model.AutoMask();
}

void TGlyphforgeMainForm::SavePaletteCommand() {
    TChildForm* form = ActiveDocument();
    if (!form)
        return;
    repaint();
    const QString name = FileDialogs->GetPaletteSaveFileName(this, lastPaletteFile_);
    if (name.isEmpty())
        return;
    lastPaletteFile_ = name;
    repaint();
    try {
        const std::string path = FileNameBytes(name);
        WritePaletteFile(form->Doc.LogPalette.Entries, path, PaletteFormatForName(path, true));
    } catch (const std::exception& e) {
        // Nothing else changes: the document and its palette stay as they are.
        ShowError(this, QString::fromUtf8(e.what()));
    }
}

void TGlyphforgeMainForm::InstallPalette(const std::array<PaletteEntry, 256>& entries,
                                         TRemapMode mode, bool excludeSystem, bool keepZero) {
    TChildForm* form = ActiveDocument();
    if (!form)
        return;
    repaint();
    OverrideCursor busy;
    // No pixels may float while the picture moves onto the new colours.
    drawArea_->Model.CommitSelection();
    const IndexedBitmap& cell = drawArea_->Model.Image;
    const long long pixels =
        std::max(static_cast<long long>(form->Doc.Image.Width()) * form->Doc.Image.Height(),
                 static_cast<long long>(cell.Width()) * cell.Height());
    TRemapProgress progress(statusBar(), pixels);
    // The sliders and every view follow from the session's palette and pixel events.
    ApplyPalette(session_, drawArea_->Model, entries, mode, excludeSystem, keepZero, &progress);
}

void TGlyphforgeMainForm::LoadPaletteCommand() {
    TChildForm* form = ActiveDocument();
    if (!form)
        return;
    repaint();
    TFormLoadPalette dialog(this, form->Doc);
    dialog.Importers = Importers();
    CenterOnOwner(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    InstallPalette(dialog.ResultPalette(), dialog.Mode(), dialog.ExcludeSystemColors(),
                   dialog.KeepIndexZero());
}

void TGlyphforgeMainForm::EditPaletteCommand() {
    TChildForm* form = ActiveDocument();
    if (!form)
        return;
    repaint();
    TFormEditPalette dialog(this, form->Doc);
    CenterOnOwner(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    InstallPalette(dialog.EditPalette(), TRemapMode::Nearest, false, false);
}

} // namespace gf
