// The Canvas menu's commands.
#include "app/CanvasSize.h"
#include "app/FormHelpers.h"
#include "app/MainUnit.h"

namespace gf {

void TGlyphforgeMainForm::CanvasResizeDialog() {
    TChildForm* form = ActiveDocument();
    // With no active document nothing is resized.
    if (!form)
        return;
    TFormCanvasSize dialog(this);
    dialog.CanvasWidth = form->Doc.Image.Width();
    dialog.CanvasHeight = form->Doc.Image.Height();
    // The dialog starts from the document's present size, with stretching always off.
    dialog.StretchImage = false;
    CenterOnOwner(dialog);
    // Only an accepted dialog reaches the session, which resizes the document by its ID with the
    // chosen size and stretch choice.
    if (dialog.exec() == QDialog::Accepted)
        session_.ResizeCanvas(form->DocumentID(), dialog.CanvasWidth, dialog.CanvasHeight,
                              dialog.StretchImage);
}

void TGlyphforgeMainForm::CanvasClearAll() {
    if (TChildForm* form = ActiveDocument())
        session_.ClearCanvas(form->DocumentID());
}

void TGlyphforgeMainForm::CanvasTransferAll() {
    if (TChildForm* form = ActiveDocument())
        form->TransferAll();
}

} // namespace gf
