/*
 * Works out the canvas cursor in image pixels from a pointer position, grows a dragged range over
 * whole cells, scales a cursor back to screen pixels and formats its status text.
 * CellRectAtPointer and RangeRect work in image pixels, and CursorScreenRect turns their
 * rectangles into paint-box pixels.
 */
#include "documents/CanvasCursor.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace gf {

Rect CellRectAtPointer(int px, int py, const TCellGeometry& cell, const TCanvasCursorSize& size) {
    const int zoom = std::max(1, cell.CharaZoom);
    const int cw = std::max(1, cell.CharaWidth), ch = std::max(1, cell.CharaHeight);
    const int x = px / zoom - size.CursorOffsetX;
    const int y = py / zoom - size.CursorOffsetY;
    int left = cw * (x / cw);
    int top = ch * (y / ch);
    if (cell.UseHalfCursor) {
        // Half cursor: with cw 32 and x 50, 2*50/32 is 3, which is odd, so left moves from 32 to
        // 48.
        if ((2 * x / cw) % 2 == 1)
            left += cw / 2;
        if ((2 * y / ch) % 2 == 1)
            top += ch / 2;
    }
    return {left, top, left + size.CursorWidth, top + size.CursorHeight};
}

Rect RangeRect(const Rect& pointerCell, const Rect& anchor, int imageWidth, int imageHeight,
               const TCellGeometry& cell) {
    const int cw = std::max(1, cell.CharaWidth), ch = std::max(1, cell.CharaHeight);
    Rect u{std::min(pointerCell.Left, anchor.Left), std::min(pointerCell.Top, anchor.Top),
           std::max(pointerCell.Right, anchor.Right), std::max(pointerCell.Bottom, anchor.Bottom)};
    // Rounded up to whole cells: a 100-pixel-wide image with 32-pixel cells allows ranges out to
    // 128.
    const int limitW = (imageWidth + cw - 1) / cw * cw;
    const int limitH = (imageHeight + ch - 1) / ch * ch;
    return {std::max(u.Left, 0), std::max(u.Top, 0), std::min(u.Right, limitW),
            std::min(u.Bottom, limitH)};
}

Rect CursorScreenRect(const Rect& cursor, int charaZoom) {
    return {cursor.Left * charaZoom, cursor.Top * charaZoom, cursor.Right * charaZoom,
            cursor.Bottom * charaZoom};
}

std::string RangeStatusText(const Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, " (%d, %d) -> (%d, %d) = (%d x %d)", r.Left, r.Top, r.Right,
                  r.Bottom, r.Width(), r.Height());
    return text;
}

} // namespace gf
