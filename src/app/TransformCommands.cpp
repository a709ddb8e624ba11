// The tool panel's transform buttons: shifts, flips, mirror copies, quarter turns, and the free
// rotation and stretch dialogs. Each works on the floating selection, or else the whole cell.
#include "app/CommandHandlers.h"
#include "app/FormHelpers.h"
#include "app/MainUnit.h"
#include "app/Rotate.h"
#include "app/Stretch.h"

namespace gf {

// n is the tool panel's button number, 1 to 12; any other value does nothing.
void TransformCommand(TCommandContext& c, int n) {
    TDrawAreaModel& m = c.DrawArea.Model;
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
        // Buttons 11 and 12 open dialogs, and those return at once when no document is active.
        RotateDialog(c);
        break;
    case 12:
        StretchDialog(c);
        break;
    default:
        break;
    }
}

void RotateDialog(TCommandContext& c) {
    if (!c.Session.ActiveDocument())
        return;
    TFormRotate dialog(&c.Main);
    CenterOnOwner(dialog);
    // Only OK rotates, by the angle the dialog left in Angle.
    if (dialog.exec() == QDialog::Accepted)
        c.DrawArea.Model.RotateByAngle(dialog.Angle);
}

void StretchDialog(TCommandContext& c) {
    if (!c.Session.ActiveDocument())
        return;
    TFormStretch dialog(&c.Main);
    // The fields start at the current transform extent; the dialog shows these values when it
    // opens and overwrites them only on OK.
    const TExtent size = c.DrawArea.Model.TransformExtent();
    dialog.StretchWidth = size.Width;
    dialog.StretchHeight = size.Height;
    CenterOnOwner(dialog);
    // Cancel leaves the model as it was.
    if (dialog.exec() == QDialog::Accepted)
        c.DrawArea.Model.StretchTo(dialog.StretchWidth, dialog.StretchHeight);
}

} // namespace gf
