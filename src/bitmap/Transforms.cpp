#include "bitmap/Transforms.h"

#include "bitmap/BitmapChecks.h"
#include "bitmap/PixelOps.h"

#include <emmintrin.h>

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

// The 16 bytes of v in the opposite order (SSE2 has no byte shuffle: swap the words' halves,
// then reverse the words).
__m128i ReverseBytes(__m128i v) {
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
}

// dst[i] = src[n - 1 - i]; src and dst do not overlap.
void ReverseCopy(const std::uint8_t* src, std::uint8_t* dst, int n) {
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n - 16 - i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), ReverseBytes(v));
    }
    for (; i < n; ++i)
        dst[i] = src[n - 1 - i];
}

// Reverses row[0..n) in place: 16 bytes from each end at a time.
void ReverseInPlace(std::uint8_t* row, int n) {
    int lo = 0;
    int hi = n;
    for (; hi - lo >= 32; lo += 16, hi -= 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + lo));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + hi - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + lo), ReverseBytes(b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + hi - 16), ReverseBytes(a));
    }
    std::reverse(row + lo, row + hi);
}

} // namespace

// The flips and mirrors work in place: each output pixel depends on one input pixel that is
// read before it is overwritten (or lies in the other half), so no copy is needed.

// Pixels shared with a copy (an undo record holds them) are not copied only to be rearranged:
// the flipped picture is written into fresh pixels instead.
void FlipHorizontal(IndexedBitmap& bitmap) {
    detail::RequireEightBit(bitmap, "FlipHorizontal");
    const int w = bitmap.Width();
    if (bitmap.SharesPixels()) {
        const IndexedBitmap old = std::move(bitmap);
        bitmap = IndexedBitmap(old.Width(), old.Height());
        bitmap.ColorTable() = old.ColorTable();
        for (int y = 0; y < old.Height(); ++y)
            ReverseCopy(old.Row(y), bitmap.Row(y), w);
        return;
    }
    for (int y = 0; y < bitmap.Height(); ++y)
        ReverseInPlace(bitmap.Row(y), w);
}

void FlipVertical(IndexedBitmap& bitmap) {
    detail::RequireEightBit(bitmap, "FlipVertical");
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    if (bitmap.SharesPixels()) {
        const IndexedBitmap old = std::move(bitmap);
        bitmap = IndexedBitmap(w, h);
        bitmap.ColorTable() = old.ColorTable();
        for (int y = 0; y < h; ++y)
            std::memcpy(bitmap.Row(y), old.Row(h - 1 - y), Bytes(w));
        return;
    }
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

// Quarter turns move 16 x 16 blocks, each transposed in SSE2 registers: sixteen 16-byte loads,
// 64 unpacks and sixteen 16-byte stores instead of 256 single-byte moves. A column of blocks 64
// rows high is done at a time, so each source line loaded feeds four blocks while it is cached.
constexpr int QuarterTurnBlock = 16;
constexpr int QuarterTurnStrip = 64;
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

// out[i] (16 bytes) := byte i of in[0..15], i.e. the 16 x 16 block at in transposed to out.
void Transpose16(const std::uint8_t* const in[16], std::uint8_t* const out[16]) {
    __m128i a[16], b[16];
    for (int i = 0; i < 16; ++i)
        a[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in[i]));
    // Rows 2k, 2k + 1 interleaved by byte: b[2k] columns 0..7, b[2k + 1] columns 8..15.
    for (int k = 0; k < 8; ++k) {
        b[2 * k] = _mm_unpacklo_epi8(a[2 * k], a[2 * k + 1]);
        b[2 * k + 1] = _mm_unpackhi_epi8(a[2 * k], a[2 * k + 1]);
    }
    // Rows 4m..4m + 3: a[4m + q] holds columns 4q..4q + 3.
    for (int m = 0; m < 4; ++m)
        for (int half = 0; half < 2; ++half) {
            const __m128i lo = b[4 * m + half], hi = b[4 * m + 2 + half];
            a[4 * m + 2 * half] = _mm_unpacklo_epi16(lo, hi);
            a[4 * m + 2 * half + 1] = _mm_unpackhi_epi16(lo, hi);
        }
    // Rows 8n..8n + 7: b[8n + e] holds columns 2e, 2e + 1.
    for (int n = 0; n < 2; ++n)
        for (int q = 0; q < 4; ++q) {
            const __m128i lo = a[8 * n + q], hi = a[8 * n + 4 + q];
            b[8 * n + 2 * q] = _mm_unpacklo_epi32(lo, hi);
            b[8 * n + 2 * q + 1] = _mm_unpackhi_epi32(lo, hi);
        }
    for (int e = 0; e < 8; ++e) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[2 * e]),
                         _mm_unpacklo_epi64(b[e], b[8 + e]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[2 * e + 1]),
                         _mm_unpackhi_epi64(b[e], b[8 + e]));
    }
}

// New pixel (nx, ny) := old pixel (sx, sy) with sx = ny, sy = h - 1 - nx (clockwise) or
// sx = w - 1 - ny, sy = nx (counter-clockwise).
void QuarterTurn(IndexedBitmap& bitmap, bool clockwise) {
    const IndexedBitmap old = TurnedAside(bitmap);
    const int w = old.Width();
    const int h = old.Height();
    if (old.Empty())
        return;
    const auto source = [&](int nx, int ny) {
        return clockwise ? old.Row(h - 1 - nx)[ny] : old.Row(nx)[w - 1 - ny];
    };
    constexpr int B = QuarterTurnBlock;
    const int fullW = w - w % B; // new rows covered by whole blocks
    const int fullH = h - h % B; // new columns covered by whole blocks
    const std::uint8_t* in[B];
    std::uint8_t* out[B];
    for (int strip = 0; strip < fullW; strip += QuarterTurnStrip) {
        const int stripEnd = std::min(fullW, strip + QuarterTurnStrip);
        for (int nx = 0; nx < fullH; nx += B) {
            for (int ny = strip; ny < stripEnd; ny += B) {
                // Clockwise the block's rows come from old rows h - 1 - nx downward and its
                // columns from old columns ny on; counter-clockwise from old rows nx on and
                // columns w - 16 - ny on, the new rows taking them in reverse.
                for (int i = 0; i < B; ++i) {
                    if (clockwise) {
                        in[i] = old.Row(h - 1 - nx - i) + ny;
                        out[i] = bitmap.Row(ny + i) + nx;
                    } else {
                        in[i] = old.Row(nx + i) + (w - B - ny);
                        out[i] = bitmap.Row(ny + B - 1 - i) + nx;
                    }
                }
                Transpose16(in, out);
            }
        }
    }
    // The edges no whole block covers.
    for (int ny = 0; ny < w; ++ny) {
        std::uint8_t* dst = bitmap.Row(ny);
        for (int nx = ny < fullW ? fullH : 0; nx < h; ++nx)
            dst[nx] = source(nx, ny);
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

namespace {

// A turn by a multiple of 90 degrees is done exactly: the general path's rounding would move the
// picture by a pixel. A quarter turn of a picture that is not square is placed as the quarter-turn
// buttons place a turned selection (centre kept, integer division toward zero), cropped to the
// unchanged size, with fill where the turned picture does not reach.
void ExactFreeTurn(IndexedBitmap& bitmap, int quarters, ColorIndex fill) {
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    if (quarters == 0)
        return;
    if (quarters == 2) {
        FlipVertical(bitmap);
        FlipHorizontal(bitmap);
        return;
    }
    IndexedBitmap turned = bitmap;
    QuarterTurn(turned, quarters == 1);
    if (w == h) {
        bitmap = std::move(turned);
        return;
    }
    const int left = (w - h) / 2; // where the turned picture (h x w) starts
    const int top = (h - w) / 2;
    const int x0 = std::max(0, left);
    const int x1 = std::min(w, left + h);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* dst = bitmap.Row(y);
        const int ty = y - top;
        if (ty < 0 || ty >= w) {
            std::memset(dst, fill, Bytes(w));
            continue;
        }
        std::memset(dst, fill, Bytes(x0));
        std::memcpy(dst + x0, turned.Row(ty) + (x0 - left), Bytes(x1 - x0));
        std::memset(dst + x1, fill, Bytes(w - x1));
    }
}

} // namespace

void RotateFree(IndexedBitmap& bitmap, int angle, ColorIndex fill) {
    detail::RequireEightBit(bitmap, "RotateFree");
    if (bitmap.Empty())
        return;
    if (angle % 90 == 0) {
        ExactFreeTurn(bitmap, ((angle / 90) % 4 + 4) % 4, fill);
        return;
    }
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

    // Written into fresh pixels: copying the old ones first would only be overwritten.
    const IndexedBitmap old = std::move(bitmap);
    bitmap = IndexedBitmap(old.Width(), old.Height());
    bitmap.ColorTable() = old.ColorTable();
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
