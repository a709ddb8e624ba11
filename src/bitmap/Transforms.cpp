#include "bitmap/Transforms.h"

#include "bitmap/BitmapChecks.h"
#include "bitmap/PixelOps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <utility>
#include <vector>

namespace gf {

namespace {

std::size_t Bytes(int n) {
    return static_cast<std::size_t>(n);
}

} // namespace

// The flips and mirrors work in place: each output pixel depends on one input pixel that is
// read before it is overwritten (or lies in the other half), so no copy is needed.

void FlipHorizontal(IndexedBitmap& bitmap) {
    detail::RequireEightBit(bitmap, "FlipHorizontal");
    const int w = bitmap.Width();
    for (int y = 0; y < bitmap.Height(); ++y)
        std::reverse(bitmap.Row(y), bitmap.Row(y) + w);
}

void FlipVertical(IndexedBitmap& bitmap) {
    detail::RequireEightBit(bitmap, "FlipVertical");
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(bitmap.Row(y), bitmap.Row(y) + w, bitmap.Row(h - 1 - y));
}

void MirrorLeftToRight(IndexedBitmap& bitmap) {
    detail::RequireEightBit(bitmap, "MirrorLeftToRight");
    const int w = bitmap.Width();
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* row = bitmap.Row(y);
        for (int x = 0; x < w / 2; ++x)
            row[w - 1 - x] = row[x];
    }
}

void MirrorTopToBottom(IndexedBitmap& bitmap) {
    detail::RequireEightBit(bitmap, "MirrorTopToBottom");
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    for (int y = 0; y < h / 2; ++y)
        std::memcpy(bitmap.Row(h - 1 - y), bitmap.Row(y), Bytes(w));
}

namespace {

// Quarter turns walk the source in small square tiles, so the rows read and the rows written stay
// in the cache while a tile is done (a column walk of a large picture misses on every pixel). The
// tile is only 8 rows high: rows of a power-of-two stride all fall into the same cache set, and a
// taller tile would evict its own rows.
constexpr int QuarterTurnTile = 8;
// Free rotation writes tiles of this many rows by columns.
constexpr std::int64_t FreeTurnTileHeight = 64;
constexpr std::int64_t FreeTurnTileWidth = 64;

// The old picture moves aside (no copy) and the bitmap becomes height x width with the same
// colour table.
IndexedBitmap TurnedAside(IndexedBitmap& bitmap) {
    IndexedBitmap old = std::move(bitmap);
    bitmap = IndexedBitmap(old.Height(), old.Width());
    bitmap.ColorTable() = old.ColorTable();
    return old;
}

// New pixel (nx, ny) := old pixel (sx, sy) with sx = ny (clockwise: sy = h - 1 - nx) or
// sx = w - 1 - ny, sy = nx (counter-clockwise), tile by tile.
void QuarterTurn(IndexedBitmap& bitmap, bool clockwise) {
    const IndexedBitmap old = TurnedAside(bitmap);
    const int w = old.Width();
    const int h = old.Height();
    if (old.Empty())
        return;
    for (int ty = 0; ty < w; ty += QuarterTurnTile) {
        const int nyEnd = std::min(w, ty + QuarterTurnTile);
        for (int tx = 0; tx < h; tx += QuarterTurnTile) {
            const int nxEnd = std::min(h, tx + QuarterTurnTile);
            for (int nx = tx; nx < nxEnd; ++nx) {
                // One old row feeds one new column.
                const std::uint8_t* src = old.Row(clockwise ? h - 1 - nx : nx);
                if (clockwise) {
                    for (int ny = ty; ny < nyEnd; ++ny)
                        bitmap.Row(ny)[nx] = src[ny];
                } else {
                    for (int ny = ty; ny < nyEnd; ++ny)
                        bitmap.Row(ny)[nx] = src[w - 1 - ny];
                }
            }
        }
    }
}

} // namespace

void RotateRight90(IndexedBitmap& bitmap) {
    detail::RequireEightBit(bitmap, "RotateRight90");
    QuarterTurn(bitmap, true);
}

void RotateLeft90(IndexedBitmap& bitmap) {
    detail::RequireEightBit(bitmap, "RotateLeft90");
    QuarterTurn(bitmap, false);
}

void RotateFree(IndexedBitmap& bitmap, int angle, ColorIndex fill) {
    detail::RequireEightBit(bitmap, "RotateFree");
    if (bitmap.Empty())
        return;
    using Real = long double; // extended precision where the platform has it
    IndexedBitmap old = std::move(bitmap);
    bitmap = IndexedBitmap(old.Width(), old.Height());
    bitmap.ColorTable() = old.ColorTable();

    const std::int64_t w = old.Width();
    const std::int64_t h = old.Height();
    const std::int64_t cx = w / 2;
    const std::int64_t cy = h / 2;
    const Real radians = static_cast<Real>(angle) * std::numbers::pi_v<Real> / 180;
    const Real s = std::sin(radians);
    const Real c = std::cos(radians);
    auto trunc = [](Real v) { return static_cast<std::int64_t>(std::trunc(v)); };

    // Bounding box of the turned picture, from the images of its four corners.
    const std::int64_t x0 = trunc(cx - (cx * c - cy * s));
    const std::int64_t y0 = trunc(cy - (cx * s + cy * c));
    const std::int64_t xA = trunc(w * c + x0);
    const std::int64_t yA = trunc(w * s + y0);
    const std::int64_t xB = trunc(x0 - h * s);
    const std::int64_t yB = trunc(h * c + y0);
    const std::int64_t xC = trunc(w * c + xB);
    const std::int64_t yC = trunc(w * s + yB);
    const std::int64_t xmin = std::clamp(std::min({x0, xA, xB, xC}), std::int64_t{0}, w);
    const std::int64_t ymin = std::clamp(std::min({y0, yA, yB, yC}), std::int64_t{0}, h);
    const std::int64_t xmax = std::clamp(std::max({x0, xA, xB, xC}), xmin, w);
    const std::int64_t ymax = std::clamp(std::max({y0, yA, yB, yC}), ymin, h);

    // 16.16 fixed point kept in unsigned 32-bit arithmetic: the wrap-around of negative
    // positions is well defined and puts them in the upper half, i.e. outside the picture.
    const auto du = static_cast<std::uint32_t>(trunc(c * 65536));
    const auto dv = static_cast<std::uint32_t>(trunc(-s * 65536));
    const auto uw = static_cast<std::uint32_t>(w);
    const auto uh = static_cast<std::uint32_t>(h);
    const std::uint8_t* const source = old.Row(0);
    const std::size_t stride = old.Stride();
    // Each row starts from one floating-point evaluation at xmin; its steps are then exact
    // integer additions, so a row may be taken up at any x with start + (x - xmin) x step.
    std::vector<std::uint32_t> rowU(static_cast<std::size_t>(h)), rowV(rowU.size());
    for (std::int64_t y = 0; y < h; ++y) {
        std::uint8_t* dst = bitmap.Row(static_cast<int>(y));
        if (y < ymin || y >= ymax) {
            std::memset(dst, fill, Bytes(static_cast<int>(w)));
            continue;
        }
        std::memset(dst, fill, Bytes(static_cast<int>(xmin)));
        std::memset(dst + xmax, fill, Bytes(static_cast<int>(w - xmax)));
        rowU[static_cast<std::size_t>(y)] =
            static_cast<std::uint32_t>(trunc(((xmin - cx) * c + (y - cy) * s + cx) * 65536));
        rowV[static_cast<std::size_t>(y)] =
            static_cast<std::uint32_t>(trunc((-(xmin - cx) * s + (y - cy) * c + cy) * 65536));
    }
    // Tile by tile: the source pixels a tile reads lie close together and stay in the cache
    // (a whole row of a large picture crosses thousands of source rows).
    for (std::int64_t ty = ymin; ty < ymax; ty += FreeTurnTileHeight) {
        const std::int64_t tyEnd = std::min(ymax, ty + FreeTurnTileHeight);
        for (std::int64_t tx = xmin; tx < xmax; tx += FreeTurnTileWidth) {
            const std::int64_t txEnd = std::min(xmax, tx + FreeTurnTileWidth);
            const auto skip = static_cast<std::uint32_t>(tx - xmin);
            for (std::int64_t y = ty; y < tyEnd; ++y) {
                std::uint8_t* dst = bitmap.Row(static_cast<int>(y));
                std::uint32_t u = rowU[static_cast<std::size_t>(y)] + skip * du;
                std::uint32_t v = rowV[static_cast<std::size_t>(y)] + skip * dv;
                for (std::int64_t x = tx; x < txEnd; ++x) {
                    const std::uint32_t column = u >> 16;
                    const std::uint32_t row = v >> 16;
                    dst[x] = column < uw && row < uh ? source[row * stride + column] : fill;
                    u += du;
                    v += dv;
                }
            }
        }
    }
}

void ShiftWrap(IndexedBitmap& bitmap, ShiftDirection direction, int amount) {
    detail::RequireEightBit(bitmap, "ShiftWrap");
    const std::int64_t w = bitmap.Width();
    const std::int64_t h = bitmap.Height();
    if (w == 0 || h == 0)
        return;
    std::int64_t dx = 0, dy = 0;
    switch (direction) {
    case ShiftDirection::Up:
        dy = -std::int64_t{amount};
        break;
    case ShiftDirection::Left:
        dx = -std::int64_t{amount};
        break;
    case ShiftDirection::Right:
        dx = amount;
        break;
    case ShiftDirection::Down:
        dy = amount;
        break;
    default:
        return;
    }
    // Offsets into [0, size): the same as adding the size while negative, for any amount.
    dx = ((dx % w) + w) % w;
    dy = ((dy % h) + h) % h;
    if (dx == 0 && dy == 0)
        return;

    const IndexedBitmap old = bitmap;
    const auto right = static_cast<std::size_t>(dx);
    const auto left = static_cast<std::size_t>(w - dx);
    for (std::int64_t y = 0; y < h; ++y) {
        const std::uint8_t* src = old.Row(static_cast<int>(y));
        std::uint8_t* dst = bitmap.Row(static_cast<int>((y + dy) % h));
        std::memcpy(dst + right, src, left);
        std::memcpy(dst, src + left, right);
    }
}

void StretchBitmap(IndexedBitmap& bitmap, int newWidth, int newHeight) {
    detail::RequireEightBit(bitmap, "StretchBitmap");
    if (newWidth < 0 || newHeight < 0)
        throw std::invalid_argument("StretchBitmap: negative size");
    // The old picture moves aside; the new one is allocated cleared.
    const IndexedBitmap old = std::move(bitmap);
    bitmap = IndexedBitmap(newWidth, newHeight);
    bitmap.ColorTable() = old.ColorTable();
    if (old.Empty()) {
        // Nothing to scale: the new pixels still get a defined value.
        FillBitmap(bitmap, 0);
        return;
    }
    StretchIndexRect(bitmap, Rect{0, 0, newWidth, newHeight}, old, nullptr, NoTransparentIndex,
                     Rect{0, 0, old.Width(), old.Height()});
}

} // namespace gf
