// Text Input: lettering typed in the dialog becomes a floating selection in the drawing area.
#include "app/FormHelpers.h"
#include "app/MainUnit.h"
#include "drawing/ui/InputText.h"
#include "drawing/ui/TextRaster.h"

namespace gf {

void TGlyphforgeMainForm::ToolDrawText() {
    TFormInputText dialog(this);
    dialog.SetLines(LastText);
    CenterOnOwner(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    drawArea_->Model.DrawText(RasterTextMask(dialog.MemoFont(), dialog.Lines()));
    LastText = dialog.Lines();
}

} // namespace gf
