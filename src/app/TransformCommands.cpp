// The tool panel's transform buttons: shifts, flips, mirror copies, quarter turns, and the free
// rotation and stretch dialogs. Each works on the floating selection, or else the whole cell.
#include "app/FormHelpers.h"
#include "app/MainUnit.h"
#include "app/Rotate.h"
#include "app/Stretch.h"

namespace gf {

void TGlyphforgeMainForm::TransformCommand(int n) {
    TDrawAreaModel& m = drawArea_->Model;
    switch (n) {
    case 1:
        m.ShiftPixels(ShiftDirection::Up);
        break;
    case 2:
        m.ShiftPixels(ShiftDirection::Right);
        break;
    case 3:
        m.ShiftPixels(ShiftDirection::Down);
        break;
    case 4:
        m.ShiftPixels(ShiftDirection::Left);
        break;
    case 5:
        m.FlipUpDown();
        break;
    case 6:
        m.FlipLeftRight();
        break;
    case 7:
        m.SymmetrizeUpDown();
        break;
    case 8:
        m.SymmetrizeLeftRight();
        break;
    case 9:
        m.RotateRight();
        break;
    case 10:
        m.RotateLeft();
        break;
    case 11:
        RotateDialog();
        break;
    case 12:
        StretchDialog();
        break;
    default:
        break;
    }
}

void TGlyphforgeMainForm::RotateDialog() {
    if (!session_.ActiveDocument())
        return;
    TFormRotate dialog(this);
    CenterOnOwner(dialog);
    if (dialog.exec() == QDialog::Accepted)
        drawArea_->Model.RotateByAngle(dialog.Angle);
}

void TGlyphforgeMainForm::StretchDialog() {
    if (!session_.ActiveDocument())
        return;
    TFormStretch dialog(this);
    const TExtent size = drawArea_->Model.TransformExtent();
    dialog.StretchWidth = size.Width;
    dialog.StretchHeight = size.Height;
    CenterOnOwner(dialog);
    if (dialog.exec() == QDialog::Accepted)
        drawArea_->Model.StretchTo(dialog.StretchWidth, dialog.StretchHeight);
}

} // namespace gf
