// The Palette menu's commands.
#include "app/CommandHandlers.h"
#include "app/FormHelpers.h"
#include "app/MainUnit.h"
#include "app/RemapProgress.h"
#include "editing/ApplyPalette.h"
#include "palette/PaletteFormats.h"
#include "palette/ui/EditPal.h"
#include "palette/ui/LoadPal.h"
#include "palette/ui/UPaletteArea.h"
#include "platform/FileNames.h"

#include <QStatusBar>

namespace gf {

namespace {

// Installs a whole palette into the active document, the pixels following by mode; the floating
// selection is committed first. One undo step.
void InstallPalette(TCommandContext& c, const std::array<PaletteEntry, 256>& entries,
                    TRemapMode mode, bool excludeSystem, bool keepZero) {
    TChildForm* form = c.ActiveDocument();
    if (!form)
        return;
    c.Main.repaint();
    OverrideCursor busy;
    // No pixels may float while the picture moves onto the new colours.
    TDrawAreaModel& area = c.DrawArea.Model;
    area.CommitSelection();
    const IndexedBitmap& cell = area.Image;
    const long long pixels =
        std::max(static_cast<long long>(form->Doc.Image.Width()) * form->Doc.Image.Height(),
                 static_cast<long long>(cell.Width()) * cell.Height());
    TRemapProgress progress(c.Main.statusBar(), pixels);
    // The sliders and every view follow from the session's palette and pixel events.
    ApplyPalette(c.Session, area, entries, mode, excludeSystem, keepZero, &progress);
}

} // namespace

// The checkable item says whether the transparent colour effect is on; the cell view takes it.
void TransparentEffectChosen(TCommandContext& c) {
    c.Session.SetTransparentEffect(c.Main.Action(Command::PaletteTransparent)->isChecked());
}

void PaletteClearMask(TCommandContext& c) {
    c.PaletteArea.Model.ClearMask();
}

void PaletteInvertMask(TCommandContext& c) {
    c.PaletteArea.Model.InvertMask();
}

void PaletteAutoMask(TCommandContext& c) {
    c.PaletteArea.Model.AutoMask();
}

void SavePaletteCommand(TCommandContext& c) {
    TChildForm* form = c.ActiveDocument();
    if (!form)
        return;
    c.Main.repaint();
    const QString name = c.Main.FileDialogs->GetPaletteSaveFileName(&c.Main, c.LastPaletteFile);
    if (name.isEmpty())
        return;
    c.LastPaletteFile = name;
    c.Main.repaint();
    try {
        const std::string path = FileNameBytes(name);
        WritePaletteFile(form->Doc.LogPalette.Entries, path, PaletteFormatForName(path, true));
    } catch (const std::exception& e) {
        // Nothing else changes: the document and its palette stay as they are.
        ShowError(&c.Main, QString::fromUtf8(e.what()));
    }
}

void LoadPaletteCommand(TCommandContext& c) {
    TChildForm* form = c.ActiveDocument();
    if (!form)
        return;
    c.Main.repaint();
    TFormLoadPalette dialog(&c.Main, form->Doc);
    dialog.Importers = c.Main.Importers();
    CenterOnOwner(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    InstallPalette(c, dialog.ResultPalette(), dialog.Mode(), dialog.ExcludeSystemColors(),
                   dialog.KeepIndexZero());
}

void EditPaletteCommand(TCommandContext& c) {
    TChildForm* form = c.ActiveDocument();
    if (!form)
        return;
    c.Main.repaint();
    TFormEditPalette dialog(&c.Main, form->Doc);
    CenterOnOwner(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    InstallPalette(c, dialog.EditPalette(), TRemapMode::Nearest, false, false);
}

} // namespace gf
