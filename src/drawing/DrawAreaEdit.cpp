// The drawing area's Edit menu operations: clear, select all, the two halves of a paste and
// Prepare Shadow. The clipboard itself belongs to the caller.
#include "drawing/DrawAreaModel.h"

#include "bitmap/PaletteOps.h"

#include <algorithm>
#include <utility>

namespace gf {

void TDrawAreaModel::DeleteSelection() {
    if (Cell().IsFloating()) {
        // One undo step back to the cell as it was just before: a lift not yet recorded by a
        // move comes back exactly as the cell before the lift; otherwise as it was shown.
        IndexedBitmap before;
        if (LiftPending())
            Cell().Unlifted(before);
        else
            ComposeImage(before);
        host_.PushUndoRecord(before, false);
        session_.SetCellModified(true);
        session_.SetLiftPending(false);
    }
    // The session's change notice repaints the rectangle with the actual-size view.
    ClearSelection();
}

void TDrawAreaModel::SelectAll() {
    SetTool(ToolSelect);
    session_.SetSelectionFrame({0, 0, ExtentWidth(), ExtentHeight()});
    LiftSelection();
    // Select All is not a lift by the tool: its first move records nothing.
    session_.SetLiftPending(false);
}

TDrawAreaModel::TPasteStart TDrawAreaModel::BeginPaste() {
    TPasteStart start;
    start.HadSelection = HasSelection();
    start.Position = start.HadSelection ? Point{Selection().Left, Selection().Top} : GetScrollPos();
    SetTool(ToolSelect);
    return start;
}

void TDrawAreaModel::PlacePasted(const TPasteStart& start, IndexedBitmap picture) {
    Point at = start.Position;
    if (!start.HadSelection) {
        // Pulled in so it does not stick out on the right or bottom, but never above or left
        // of the image.
        at.X = std::max(0, std::min(at.X, Image.Width() - picture.Width()));
        at.Y = std::max(0, std::min(at.Y, Image.Height() - picture.Height()));
    }
    session_.PlaceSelection(at, std::move(picture));
}

void TDrawAreaModel::MakeShadow() {
    PushUndo();
    RemapTable table;
    table.fill(DrawColor());
    table[BackColor()] = BackColor();
    RemapCell(table);
}

} // namespace gf
