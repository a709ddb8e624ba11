/*
 * Maps tool numbers to their parts and supplies the pixel-level drawing steps. Each pixel goes
 * through PlotToned, guarded by PlotClipped. ApplyMaskPixels applies the same tone and colour-mask
 * rule to whole rows at a time. The Shift constraints adjust the pointer's point of two-point
 * strokes.
 */
#include "drawing/Tools.h"

#include "drawing/Raster.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace gf {

namespace {

using K = TStrokeKind;
using S = TShapeKind;
using C = TShiftConstraint;

int ClampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

} // namespace

// The entry at index 0 repeats the selection tool's parts, so any unknown tool number behaves like
// tool 1.
const std::array<TToolParts, ToolCount + 1> ToolTable = {{
    {K::Select, 0, S::None, false, C::None, PointerCross},          // unknown number
    {K::Select, 0, S::None, false, C::None, PointerCross},          // 1 rectangle selection
    {K::Zoom, 0, S::None, false, C::None, PointerZoom},             // 2 zoom
    {K::Fill, 1, S::None, false, C::None, PointerBucket},           // 3 fill
    {K::Freehand, 1, S::None, false, C::None, PointerPencil},       // 4 thin pen
    {K::Freehand, 3, S::None, false, C::None, PointerPencil},       // 5 thick pen
    {K::TwoPoint, 1, S::Line, false, C::Octant, PointerCross},      // 6 straight line
    {K::TwoPoint, 1, S::Rectangle, false, C::Square, PointerCross}, // 7 rectangle
    {K::TwoPoint, 1, S::RoundRect, false, C::Square, PointerCross}, // 8 rounded rectangle
    {K::TwoPoint, 1, S::Ellipse, false, C::Square, PointerCross},   // 9 ellipse
    {K::TwoPoint, 1, S::Rectangle, true, C::Square, PointerCross},  // 10 filled rectangle
    {K::TwoPoint, 1, S::RoundRect, true, C::Square, PointerCross},  // 11 filled rounded rect.
    {K::TwoPoint, 1, S::Ellipse, true, C::Square, PointerCross},    // 12 filled ellipse
}};

const TToolParts& ToolParts(int tool) {
    // Every number outside 1..12, negative ones included, reads entry 0.
    return ToolTable[tool >= 1 && tool <= ToolCount ? static_cast<std::size_t>(tool) : 0];
}

void PlotClipped(const TInk& ink, int x, int y) {
    if (x >= 0 && y >= 0 && x < ink.Target.Width() && y < ink.Target.Height())
        PlotToned(ink, x, y);
}

void PlotFootprint(const TInk& ink, int footprint, int x, int y) {
    // Any footprint other than 1 or 3 draws nothing.
    if (footprint == 1) {
        PlotClipped(ink, x, y);
    } else if (footprint == 3) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                PlotClipped(ink, ClampToInt(std::int64_t{x} + dx),
                            ClampToInt(std::int64_t{y} + dy));
    }
}

void DrawLinePixels(const TInk& ink, int footprint, Point p, Point q) {
    // The footprint is stamped at every point of the line, so a thick pen's line is three pixels
    // wide.
    RasterLine(p, q, [&](int x, int y) { PlotFootprint(ink, footprint, x, y); });
}

Rect ApplyMaskPixels(const TInk& ink, const IndexedBitmap& mask, int maskRowOffset,
                     const Rect& rect) {
    IndexedBitmap& target = ink.Target;
    // The rectangle is first cut to the target; an empty result returns an empty Rect.
    const int left = std::max(rect.Left, 0);
    const int top = std::max(rect.Top, 0);
    const int right = std::min(rect.Right, target.Width());
    const int bottom = std::min(rect.Bottom, target.Height());
    if (right <= left || bottom <= top)
        return {};
    // Columns beyond the mask's width are never touched, yet the returned rectangle is the one cut
    // to the target.
    const int end = std::min(right, mask.Width());
    if (end <= left)
        return {left, top, right, bottom};

    // PlotToned over whole rows. The tone pattern becomes byte masks (0 or 0xFF) one row long;
    // while no colour is masked the row needs no per-pixel lookup and compiles to vector code.
    const bool anyMasked = ink.Mask.Any();
    const auto& flags = ink.Mask.Flags;
    const auto width = static_cast<std::size_t>(end - left);
    std::array<std::vector<std::uint8_t>, 4> toneRows;
    for (std::size_t j = 0; j < 4; ++j) {
        toneRows[j].resize(width);
        for (std::size_t i = 0; i < width; ++i)
            toneRows[j][i] = ink.Tone.Cells[j][(static_cast<std::size_t>(left) + i) & 3] ? 0xFF : 0;
    }
    const std::uint8_t color = ink.Color;
    for (int y = top; y < bottom; ++y) {
        const std::int64_t my = std::int64_t{y} + maskRowOffset;
        // Mask rows outside the mask count as 0, so those target rows stay unchanged.
        if (my < 0 || my >= mask.Height())
            continue;
        const std::uint8_t* m = mask.Row(static_cast<int>(my)) + left;
        std::uint8_t* row = target.Row(y) + left;
        const std::uint8_t* tone = toneRows[static_cast<std::size_t>(y & 3)].data();
        if (anyMasked) {
            for (std::size_t i = 0; i < width; ++i)
                if (m[i] == 1 && tone[i] != 0 && flags[row[i]] == 0)
                    row[i] = color;
        } else {
            for (std::size_t i = 0; i < width; ++i) {
                // draw is 0xFF only where the mask pixel is 1 and the tone cell draws; the blend
                // then picks color there and keeps the old byte everywhere else.
                const auto draw = static_cast<std::uint8_t>((m[i] == 1 ? 0xFF : 0) & tone[i]);
                row[i] = static_cast<std::uint8_t>((row[i] & ~draw) | (color & draw));
            }
        }
    }
    return {left, top, right, bottom};
}

Point ConstrainOctant(Point anchor, Point cursor) {
    std::int64_t dx = std::int64_t{cursor.X} - anchor.X;
    std::int64_t dy = std::int64_t{cursor.Y} - anchor.Y;
    const std::int64_t adx = std::llabs(dx);
    const std::int64_t ady = std::llabs(dy);
    const std::int64_t half = (adx + ady) / 2;
    // A direction is kept only when it is more than twice the other. From (0, 0), a cursor at (10,
    // 3) snaps to (10, 0).
    if (adx > 2 * ady) {
        dy = 0;
    } else if (ady > 2 * adx) {
        dx = 0;
    } else {
        // Example: a cursor at (5, 4) gives half = 4 and so (4, 4). A zero difference takes the
        // negative sign.
        dx = dx > 0 ? half : -half;
        dy = dy > 0 ? half : -half;
    }
    return {ClampToInt(anchor.X + dx), ClampToInt(anchor.Y + dy)};
}

Point ConstrainSquare(Point anchor, Point cursor) {
    const std::int64_t dx = std::int64_t{cursor.X} - anchor.X;
    const std::int64_t dy = std::int64_t{cursor.Y} - anchor.Y;
    // Example: a cursor at (7, -3) from (0, 0) gives side 3 and so (3, -3).
    const std::int64_t side = std::min(std::llabs(dx), std::llabs(dy));
    return {ClampToInt(anchor.X + (dx > 0 ? side : -side)),
            ClampToInt(anchor.Y + (dy > 0 ? side : -side))};
}

Point ApplyShiftConstraint(TShiftConstraint constraint, Point anchor, Point cursor) {
    switch (constraint) {
    case TShiftConstraint::Octant:
        return ConstrainOctant(anchor, cursor);
    case TShiftConstraint::Square:
        return ConstrainSquare(anchor, cursor);
    case TShiftConstraint::None:
        break;
    }
    // None, and any value outside the enum, returns the cursor unchanged.
    return cursor;
}

} // namespace gf
