#pragma once
// TCellView: how the cell being edited is shown and drawn on, held once by the editor session
// and published as TCellViewChanged. The drawing area, the actual-size view, the tool panel, the
// main window's menu checks and the document windows' canvas cursor follow it; nobody keeps a
// copy. The canvas cursor's size is derived from it (CursorSizeOf).
#include "documents/CanvasCursor.h"

#include <optional>

namespace gf {

struct TCellView {
    // The character cell (4..192 each) and the canvas magnification (1 or 2).
    int CharaWidth = 32;
    int CharaHeight = 32;
    int CharaZoom = 1;
    // The drawing area's zoom level (one of ZoomLevels as the commands set it).
    int ZoomSize = 8;
    // The pixel grid and the sub grid every GridWidth x GridHeight image pixels.
    bool MainGrid = false;
    bool SubGrid = false;
    int GridWidth = 16;
    int GridHeight = 16;
    // The canvas cursor moves in half characters.
    bool UseHalfCursor = false;
    // The drawing tool (1..12, the pen is 4), the tone (1..8) and whether it is shifted.
    int Tool = 4;
    int Tone = 1;
    bool ToneShift = false;
    // The background colour's pixels of the cell are transparent when it is composed,
    // committed or put into a canvas.
    bool TransparentEffect = false;
    // The document the cell was last taken from (0: none, or it was closed), and whether the
    // cell holds changes not yet put into a canvas.
    int SourceDocumentID = 0;
    bool Modified = false;
    // What the cell holds when it is not just one character, as a click on a canvas writes it:
    // a range taken from a canvas (with how far its right and bottom edges lie beyond the
    // starting cell's), a whole canvas, or an image turned, stretched or brought back by undo.
    // None: one character.
    std::optional<TCanvasCursorSize> Extent;
    // The document whose canvas has a take or a pan in progress (0: none). While that is the
    // active document the drawing area shows the dragged range instead of the cell.
    int DragDocumentID = 0;

    friend bool operator==(const TCellView&, const TCellView&) = default;
};

// The cell view changed; both states are given.
struct TCellViewChanged {
    TCellView Previous;
    TCellView Now;
};

// What a click on a canvas writes: the cell's extent, or one character.
inline TCanvasCursorSize CursorSizeOf(const TCellView& view) {
    return view.Extent.value_or(TCanvasCursorSize{view.CharaWidth, view.CharaHeight, 0, 0});
}

// What the canvas cursor needs of the view.
inline TCellGeometry CellGeometryOf(const TCellView& view) {
    return {view.CharaWidth, view.CharaHeight, view.CharaZoom, view.UseHalfCursor};
}

} // namespace gf
