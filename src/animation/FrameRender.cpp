/*
 * Cuts the sheet into whole cells, renders one cell at CharaZoom x zoom, and places the zoomed
 * playback view in its client area. RenderFrame draws only cells that HoldsCell accepts.
 */
#include "animation/FrameRender.h"

#include "bitmap/PixelOps.h"

#include <algorithm>

namespace gf {

int TFrameSheet::MaxCol() const {
    // Partial cells are dropped: a 100-pixel-wide image with 32-pixel cells gives 100 / 32 - 1 =
    // 2. A missing image or zero width gives -1, so no cell is held.
    return Image && CharaWidth > 0 ? Image->Width() / CharaWidth - 1 : -1;
}

int TFrameSheet::MaxRow() const {
    return Image && CharaHeight > 0 ? Image->Height() / CharaHeight - 1 : -1;
}

bool TFrameSheet::HoldsCell(Point cell) const {
    return cell.X >= 0 && cell.X <= MaxCol() && cell.Y >= 0 && cell.Y <= MaxRow();
}

void RenderFrame(const TFrameSheet& sheet, Point cell, int zoom, IndexedBitmap& out) {
    const int s = sheet.CharaZoom * zoom;
    // The bitmap is sized before the check, so an unheld cell still yields a full-size frame of
    // index 0.
    out.SetSize(sheet.CharaWidth * s, sheet.CharaHeight * s);
    if (!sheet.HoldsCell(cell)) {
        FillBitmap(out, 0);
        return;
    }
    const Rect source{cell.X * sheet.CharaWidth, cell.Y * sheet.CharaHeight,
                      (cell.X + 1) * sheet.CharaWidth, (cell.Y + 1) * sheet.CharaHeight};
    if (s == 1) {
        CopyIndexRect(out, 0, 0, nullptr, NoTransparentIndex, source, *sheet.Image);
        return;
    }
    StretchIndexRect(out, Rect{0, 0, out.Width(), out.Height()}, *sheet.Image, nullptr,
                     NoTransparentIndex, source);
}

TPlaybackPlacement SetPlaybackZoom(const TFrameSheet& sheet, int zoom, int px, int py, int qx,
                                   int qy, int clientWidth, int clientHeight) {
    TPlaybackPlacement p;
    p.Zoom = zoom;
    const int s = sheet.CharaZoom * zoom;
    const int w = sheet.CharaWidth * s, h = sheet.CharaHeight * s;
    const int offX = w < clientWidth ? (clientWidth - w) / 2 : 0;
    const int offY = h < clientHeight ? (clientHeight - h) / 2 : 0;
    // CharaWidth 32, CharaZoom 2 and zoom 4 give s 8 and w 256. In a 200-wide client with px 20
    // under qx 80, 20 - 80 / 8 = 10 is clamped to (256 - 200) / 8 = 7, so PaintBox starts at -56.
    p.Scroll.X = std::max(0, std::min(px - qx / s, std::max(0, (w - clientWidth) / s)));
    p.Scroll.Y = std::max(0, std::min(py - qy / s, std::max(0, (h - clientHeight) / s)));
    p.PaintBox = Rect{offX - s * p.Scroll.X, offY - s * p.Scroll.Y, offX - s * p.Scroll.X + w,
                      offY - s * p.Scroll.Y + h};
    return p;
}

Rect CenteredPlaybackRect(const TFrameSheet& sheet, int zoom, int clientWidth, int clientHeight) {
    const int s = sheet.CharaZoom * zoom;
    const int w = sheet.CharaWidth * s, h = sheet.CharaHeight * s;
    const int x = (clientWidth - w) / 2, y = (clientHeight - h) / 2;
    return Rect{x, y, x + w, y + h};
}

} // namespace gf
