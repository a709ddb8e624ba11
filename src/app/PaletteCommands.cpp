// The Palette menu's commands.
#include "app/FormHelpers.h"
#include "app/MainUnit.h"
#include "palette/PaletteFormats.h"
#include "palette/ui/UPaletteArea.h"
#include "platform/FileNames.h"

namespace gf {

// The transparent colour effect is read from its checked item when the drawing area paints.
void TGlyphforgeMainForm::TransparentEffectChosen() {
    drawArea_->Model.Invalidate();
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

} // namespace gf
