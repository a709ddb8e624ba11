#pragma once
// The canvas cursor's geometry: which cell the pointer is over, how a dragged range grows, and
// the size every document window's cursor shares (it always matches what a left click writes).
#include "bitmap/Types.h"

#include <string>

namespace gf {

// Shared by all document windows; the editor session holds it.
struct TCanvasCursorSize {
    int CursorWidth = 32;
    int CursorHeight = 32;
    int CursorOffsetX = 0; // after a range take: the range's right edge beyond the starting cell's
    int CursorOffsetY = 0;
    friend bool operator==(const TCanvasCursorSize&, const TCanvasCursorSize&) = default;
};

// What the cursor needs to know of the drawing area's settings.
struct TCellGeometry {
    int CharaWidth = 32;
    int CharaHeight = 32;
    int CharaZoom = 1;
    bool UseHalfCursor = false;
};

// The cursor rectangle for a pointer at (px, py) in paint-box pixels.
Rect CellRectAtPointer(int px, int py, const TCellGeometry& cell, const TCanvasCursorSize& size);

// A range being dragged: the union of the cell under the pointer and the starting cell, limited to
// the image rounded up to whole cells.
Rect RangeRect(const Rect& pointerCell, const Rect& anchor, int imageWidth, int imageHeight,
               const TCellGeometry& cell);

// The cursor rectangle in paint-box pixels.
Rect CursorScreenRect(const Rect& cursor, int charaZoom);

// " (l, t) -> (r, b) = (w x h)", the status text of a shown cursor or a range.
std::string RangeStatusText(const Rect& r);

} // namespace gf
