// The commands that only keys reach: Esc, the mask and gradation keys, the colour keys 1-4 and
// the arrow keys.
#include "app/CommandHandlers.h"
#include "drawing/ui/UDrawArea.h"
#include "drawing/ui/UOrgArea.h"
#include "palette/ui/UPaletteArea.h"
#include "toolpanel/ui/UIntegrator.h"

#include <QToolButton>

namespace gf {

// Esc ends whatever drag is going on and sets the floating selection down.
void CancelKey(TCommandContext& c) {
    c.DrawArea.CancelDrag();
    c.DrawArea.Model.CommitSelection();
    c.OrgArea.ReleaseDrag();
    c.PaletteArea.CancelCapture();
}

void GradationKey(TCommandContext& c) {
    if (c.ToolPanel.GradationButton()->isEnabled())
        c.ToolPanel.GradationButton()->click();
}

void MaskKey(TCommandContext& c) {
    if (c.ToolPanel.MaskButton()->isEnabled())
        c.ToolPanel.MaskButton()->toggle();
}

// 1 and 2 step the drawing colour down and up, 3 and 4 darken and brighten the pixels.
void ColorKey(TCommandContext& c, int key) {
    if (!c.ActiveDocument())
        return;
    if (key <= 2)
        c.PaletteArea.Model.StepDrawColor(key == 2);
    else
        c.PaletteArea.Model.StepPixelsBrightness(key == 4);
}

void ScrollKey(TCommandContext& c, int dx, int dy) {
    c.DrawArea.ScrollByKey(dx, dy);
}

} // namespace gf
