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

void RotateRight90(IndexedBitmap& bitmap) {
    detail::RequireEightBit(bitmap, "RotateRight90");
    const IndexedBitmap old = bitmap;
    const int w = old.Width();
    const int h = old.Height();
    bitmap.SetSize(h, w);
    if (old.Empty())
        return;
    const auto stride = static_cast<std::ptrdiff_t>(old.Stride());
    // New pixel (nx, ny) is old pixel (ny, h - 1 - nx): walk old column ny upwards.
    for (int ny = 0; ny < w; ++ny) {
        std::uint8_t* dst = bitmap.Row(ny);
        const std::uint8_t* src = old.Row(h - 1) + ny;
        for (int nx = 0; nx < h; ++nx, src -= stride)
            dst[nx] = *src;
    }
}

void RotateLeft90(IndexedBitmap& bitmap) {
    detail::RequireEightBit(bitmap, "RotateLeft90");
    const IndexedBitmap old = bitmap;
    const int w = old.Width();
    const int h = old.Height();
    bitmap.SetSize(h, w);
    if (old.Empty())
        return;
    const auto stride = static_cast<std::ptrdiff_t>(old.Stride());
    // New pixel (nx, ny) is old pixel (w - 1 - ny, nx): walk old column w - 1 - ny downwards.
    for (int ny = 0; ny < w; ++ny) {
        std::uint8_t* dst = bitmap.Row(ny);
        const std::uint8_t* src = old.Row(0) + (w - 1 - ny);
        for (int nx = 0; nx < h; ++nx, src += stride)
            dst[nx] = *src;
    }
}

void RotateFree(IndexedBitmap& bitmap, int angle, ColorIndex fill) {
    detail::RequireEightBit(bitmap, "RotateFree");
    if (bitmap.Empty())
        return;
    using Real = long double; // extended precision where the platform has it
    const IndexedBitmap old = bitmap;
    FillBitmap(bitmap, fill);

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
    const std::int64_t xmin = std::max(std::min({x0, xA, xB, xC}), std::int64_t{0});
    const std::int64_t ymin = std::max(std::min({y0, yA, yB, yC}), std::int64_t{0});
    const std::int64_t xmax = std::min(std::max({x0, xA, xB, xC}), w);
    const std::int64_t ymax = std::min(std::max({y0, yA, yB, yC}), h);

    // 16.16 fixed point kept in unsigned 32-bit arithmetic: the wrap-around of negative
    // positions is well defined and puts them in the upper half, i.e. outside the picture.
    const auto du = static_cast<std::uint32_t>(trunc(c * 65536));
    const auto dv = static_cast<std::uint32_t>(trunc(-s * 65536));
    const auto uw = static_cast<std::uint32_t>(w);
    const auto uh = static_cast<std::uint32_t>(h);
    for (std::int64_t y = ymin; y < ymax; ++y) {
        auto u = static_cast<std::uint32_t>(trunc(((xmin - cx) * c + (y - cy) * s + cx) * 65536));
        auto v = static_cast<std::uint32_t>(trunc((-(xmin - cx) * s + (y - cy) * c + cy) * 65536));
        std::uint8_t* dst = bitmap.Row(static_cast<int>(y));
        for (std::int64_t x = xmin; x < xmax; ++x) {
            const std::uint32_t column = u >> 16;
            const std::uint32_t row = v >> 16;
            if (column < uw && row < uh)
                dst[x] = old.Row(static_cast<int>(row))[column];
            u += du;
            v += dv;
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
    const IndexedBitmap old = bitmap;
    bitmap.SetSize(newWidth, newHeight);
    if (old.Empty()) {
        // Nothing to scale: the new pixels still get a defined value.
        FillBitmap(bitmap, 0);
        return;
    }
    StretchIndexRect(bitmap, Rect{0, 0, newWidth, newHeight}, old, nullptr, NoTransparentIndex,
                     Rect{0, 0, old.Width(), old.Height()});
}

} // namespace gf
