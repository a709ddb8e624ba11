// The Canvas menu's commands.
#include "app/CanvasSize.h"
#include "app/CommandHandlers.h"
#include "app/FormHelpers.h"
#include "app/MainUnit.h"

namespace gf {

void CanvasResizeDialog(TCommandContext& c) {
    TChildForm* form = c.ActiveDocument();
    if (!form)
        return;
    TFormCanvasSize dialog(&c.Main);
    dialog.CanvasWidth = form->Doc.Image.Width();
    dialog.CanvasHeight = form->Doc.Image.Height();
    dialog.StretchImage = false;
    CenterOnOwner(dialog);
    if (dialog.exec() == QDialog::Accepted)
        c.Session.ResizeCanvas(form->DocumentID(), dialog.CanvasWidth, dialog.CanvasHeight,
                               dialog.StretchImage);
}

void CanvasClearAll(TCommandContext& c) {
    if (TChildForm* form = c.ActiveDocument())
        c.Session.ClearCanvas(form->DocumentID());
}

void CanvasTransferAll(TCommandContext& c) {
    if (TChildForm* form = c.ActiveDocument())
        form->TransferAll();
}

} // namespace gf
