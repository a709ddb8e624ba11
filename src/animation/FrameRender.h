#pragma once
// Turning frames into pictures: the sheet divided into cells, one frame magnified, and the
// geometry of the zoomed playback view.
#include "bitmap/IndexedBitmap.h"
#include "bitmap/Types.h"

namespace gf {

// The sheet and how it is cut: cells of CharaWidth x CharaHeight pixels, shown at CharaZoom.
struct TFrameSheet {
    const IndexedBitmap* Image = nullptr;
    int CharaWidth = 32;
    int CharaHeight = 32;
    int CharaZoom = 1;

    // Index of the last whole column and row (-1 when the sheet holds none).
    int MaxCol() const;
    int MaxRow() const;
    bool HoldsCell(Point cell) const;
};

// out becomes CharaWidth x CharaZoom x zoom by CharaHeight x CharaZoom x zoom pixels showing cell
// magnified, or all colour 0 when the cell lies beyond the sheet's whole cells.
void RenderFrame(const TFrameSheet& sheet, Point cell, int zoom, IndexedBitmap& out);

// Placement of the playback view inside its frame after a zoom change.
struct TPlaybackPlacement {
    int Zoom = 1;
    Point Scroll;  // frame pixel at the view's left and top edge
    Rect PaintBox; // where the magnified frame goes, in the frame's client coordinates
};

// Zooms to zoom keeping frame pixel (px, py) under the pointer at (qx, qy) of a client area of
// clientWidth x clientHeight, as far as the view allows; a frame smaller than the client area is
// centred.
TPlaybackPlacement SetPlaybackZoom(const TFrameSheet& sheet, int zoom, int px, int py, int qx,
                                   int qy, int clientWidth, int clientHeight);

// Centred placement without zooming (the view as the window opens or resizes).
Rect CenteredPlaybackRect(const TFrameSheet& sheet, int zoom, int clientWidth, int clientHeight);

} // namespace gf
