// The Palette menu's commands.
#include "app/MainUnit.h"
#include "palette/ui/UPaletteArea.h"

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

} // namespace gf
