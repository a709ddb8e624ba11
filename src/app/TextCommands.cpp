// Text Input: lettering typed in the dialog becomes a floating selection in the drawing area.
#include "app/CommandHandlers.h"
#include "app/FormHelpers.h"
#include "app/MainUnit.h"
#include "drawing/ui/InputText.h"
#include "drawing/ui/TextRaster.h"
#include "drawing/ui/UDrawArea.h"

namespace gf {

void ToolDrawText(TCommandContext& c) {
    TFormInputText dialog(&c.Main);
    dialog.SetLines(c.LastText);
    CenterOnOwner(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    c.DrawArea.Model.DrawText(RasterTextMask(dialog.MemoFont(), dialog.Lines()));
    c.LastText = dialog.Lines();
}

} // namespace gf
