// The commands that only keys reach: Esc, the mask and gradation keys, the colour keys 1-4 and
// the arrow keys.
#include "app/MainUnit.h"
#include "drawing/ui/UOrgArea.h"
#include "palette/ui/UPaletteArea.h"
#include "toolpanel/ui/UIntegrator.h"

#include <QToolButton>

namespace gf {

// Esc ends whatever drag is going on and sets the floating selection down.
void TGlyphforgeMainForm::CancelKey() {
    drawArea_->CancelDrag();
    drawArea_->Model.CommitSelection();
    orgArea_->ReleaseDrag();
    paletteArea_->CancelCapture();
}

void TGlyphforgeMainForm::GradationKey() {
    if (toolPanel_->GradationButton()->isEnabled())
        toolPanel_->GradationButton()->click();
}

void TGlyphforgeMainForm::MaskKey() {
    if (toolPanel_->MaskButton()->isEnabled())
        toolPanel_->MaskButton()->toggle();
}

// 1 and 2 step the drawing colour down and up, 3 and 4 darken and brighten the pixels.
void TGlyphforgeMainForm::ColorKey(int key) {
    if (!ActiveDocument())
        return;
    if (key <= 2)
        paletteArea_->Model.StepDrawColor(key == 2);
    else
        paletteArea_->Model.StepPixelsBrightness(key == 4);
}

void TGlyphforgeMainForm::ScrollKey(int dx, int dy) {
    drawArea_->ScrollByKey(dx, dy);
}

} // namespace gf
