#include "bitmap/PixelOps.h"

#include "bitmap/BitmapChecks.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include <emmintrin.h>

namespace gf {

namespace {

using std::int64_t;

// Fills the part of [l, r) x [t, b) inside the bitmap. 64-bit bounds so callers may pass
// rectangles grown or shrunk by one without overflow.
void FillClipped(IndexedBitmap& bitmap, int64_t l, int64_t t, int64_t r, int64_t b,
                 ColorIndex index) {
    l = std::max<int64_t>(l, 0);
    t = std::max<int64_t>(t, 0);
    r = std::min<int64_t>(r, bitmap.Width());
    b = std::min<int64_t>(b, bitmap.Height());
    if (r <= l || b <= t)
        return;
    const auto left = static_cast<std::size_t>(l);
    const auto width = static_cast<std::size_t>(r - l);
    for (int y = static_cast<int>(t); y < static_cast<int>(b); ++y)
        std::memset(bitmap.Row(y) + left, index, width);
}

bool HasTransparentIndex(int transparentIndex) {
    return transparentIndex >= 0 && transparentIndex <= 255;
}

// One row of a masked copy: src[i] goes to dst[i] unless it is the transparent index or the
// destination pixel is protected.
void CopyRowMasked(std::uint8_t* dst, const std::uint8_t* src, std::size_t count,
                   const TColorMask* protect, int transparentIndex) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t v = src[i];
        if (v == transparentIndex)
            continue;
        if (protect && protect->Protected(dst[i]))
            continue;
        dst[i] = v;
    }
}

// a * b / c for 0 <= a, b < 2^32 and c > 0; unsigned so the product cannot overflow.
int64_t MulDiv(int64_t a, int64_t b, int64_t c) {
    return static_cast<int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b) /
                                static_cast<std::uint64_t>(c));
}

// One proportional clipping step of StretchIndexRect: cut position p / length l to [0, limit),
// scaling the partner length m and moving the partner position q along. Returns false when
// nothing of the primary axis is left, so a rectangle clipped away entirely stays empty (a later
// step must not revive it by rounding its partner length up to 1).
bool ClipProportional(int64_t& p, int64_t& q, int64_t& l, int64_t& m, int64_t limit) {
    if (p < 0) {
        const int64_t oldL = l;
        l += p;
        if (l <= 0)
            return false;
        m = MulDiv(m, l, oldL);
        // Positions only ever move right or down, so p >= INT_MIN; with m < 2^32 the product
        // stays below 2^63.
        q -= (p * m) / l;
        p = 0;
    }
    if (p + l > limit) {
        const int64_t oldL = l;
        l = limit - p;
        if (l <= 0)
            return false;
        m = MulDiv(m, l, oldL);
        if (m == 0)
            m = 1;
    }
    return true;
}

// dst[i] := src[i / k] for i < n * k: a row magnified by a whole factor, as 16-byte stores.
void MagnifyRow(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::size_t k) {
    std::size_t i = 0;
    if (k == 1) {
        std::memcpy(dst, src, n);
        return;
    }
    if (k == 2 || k == 4) {
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            __m128i* out = reinterpret_cast<__m128i*>(dst + i * k);
            const __m128i lo = _mm_unpacklo_epi8(v, v), hi = _mm_unpackhi_epi8(v, v);
            if (k == 2) {
                _mm_storeu_si128(out, lo);
                _mm_storeu_si128(out + 1, hi);
            } else {
                _mm_storeu_si128(out, _mm_unpacklo_epi8(lo, lo));
                _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(lo, lo));
                _mm_storeu_si128(out + 2, _mm_unpacklo_epi8(hi, hi));
                _mm_storeu_si128(out + 3, _mm_unpackhi_epi8(hi, hi));
            }
        }
    } else if (k < 16) {
        // Each pixel's run written 16 wide; the next run overwrites the excess.
        for (; (i + 1) * k + 16 - k <= n * k && i + 1 < n; ++i)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * k),
                             _mm_set1_epi8(static_cast<char>(src[i])));
    }
    for (; i < n; ++i)
        std::memset(dst + i * k, src[i], k);
}

} // namespace

void FillBitmap(IndexedBitmap& bitmap, ColorIndex index) {
    detail::RequireEightBit(bitmap, "FillBitmap");
    FillClipped(bitmap, 0, 0, bitmap.Width(), bitmap.Height(), index);
}

void FillRectIndex(IndexedBitmap& bitmap, const Rect& rect, ColorIndex index) {
    detail::RequireEightBit(bitmap, "FillRectIndex");
    FillClipped(bitmap, rect.Left, rect.Top, rect.Right, rect.Bottom, index);
}

void FrameRectIndex(IndexedBitmap& bitmap, const Rect& rect, ColorIndex index) {
    detail::RequireEightBit(bitmap, "FrameRectIndex");
    const int64_t l = rect.Left, t = rect.Top, r = rect.Right, b = rect.Bottom;
    FillClipped(bitmap, l, t, r, t + 1, index);
    FillClipped(bitmap, l, t, l + 1, b, index);
    FillClipped(bitmap, l, b - 1, r, b, index);
    FillClipped(bitmap, r - 1, t, r, b, index);
}

ColorIndex GetPixelIndex(const IndexedBitmap& bitmap, int x, int y) {
    assert(bitmap.BitCount() == 8 && x >= 0 && x < bitmap.Width() && y >= 0 && y < bitmap.Height());
    return bitmap.Row(y)[x];
}

void SetPixelIndex(IndexedBitmap& bitmap, int x, int y, ColorIndex index) {
    assert(bitmap.BitCount() == 8 && x >= 0 && x < bitmap.Width() && y >= 0 && y < bitmap.Height());
    bitmap.Row(y)[x] = index;
}

void ReplaceIndex(IndexedBitmap& bitmap, ColorIndex a, ColorIndex b) {
    detail::RequireEightBit(bitmap, "ReplaceIndex");
    const int w = bitmap.Width();
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* row = bitmap.Row(y);
        std::replace(row, row + w, a, b);
    }
}

void SwapIndices(IndexedBitmap& bitmap, ColorIndex a, ColorIndex b) {
    detail::RequireEightBit(bitmap, "SwapIndices");
    const int w = bitmap.Width();
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* row = bitmap.Row(y);
        for (int x = 0; x < w; ++x) {
            if (row[x] == a)
                row[x] = b;
            else if (row[x] == b)
                row[x] = a;
        }
    }
}

void CopyIndexRect(IndexedBitmap& dest, int destX, int destY, const TColorMask* protect,
                   int transparentIndex, const Rect& sourceRect, const IndexedBitmap& source) {
    detail::RequireEightBit(dest, "CopyIndexRect");
    detail::RequireEightBit(source, "CopyIndexRect");

    // 64-bit throughout: rectangle sides and the moved positions may exceed the int range.
    int64_t sx = sourceRect.Left, sy = sourceRect.Top;
    int64_t w = int64_t{sourceRect.Right} - sourceRect.Left;
    int64_t h = int64_t{sourceRect.Bottom} - sourceRect.Top;
    int64_t dx = destX, dy = destY;

    // Each step clips one position against one bitmap and moves its partner position along.
    auto clip = [](int64_t& p, int64_t& q, int64_t& len, int64_t limit) {
        if (p < 0) {
            len += p;
            q -= p;
            p = 0;
        }
        if (p + len > limit)
            len = limit - p;
    };
    clip(sx, dx, w, source.Width());
    clip(sy, dy, h, source.Height());
    clip(dx, sx, w, dest.Width());
    clip(dy, sy, h, dest.Height());
    if (w < 1 || h < 1)
        return;

    const auto count = static_cast<std::size_t>(w);
    if (protect && !protect->Any())
        protect = nullptr; // nothing to protect: the plain copy
    const bool plain = !protect && !HasTransparentIndex(transparentIndex);

    // Copying a bitmap onto itself reads the source as it was before the call.
    const IndexedBitmap* from = &source;
    IndexedBitmap aside;
    if (&dest == &source) {
        aside.SetSize(static_cast<int>(w), static_cast<int>(h));
        for (int64_t j = 0; j < h; ++j)
            std::memcpy(aside.Row(static_cast<int>(j)), source.Row(static_cast<int>(sy + j)) + sx,
                        count);
        from = &aside;
        sx = 0;
        sy = 0;
    }

    for (int64_t j = 0; j < h; ++j) {
        const std::uint8_t* src = from->Row(static_cast<int>(sy + j)) + sx;
        std::uint8_t* dst = dest.Row(static_cast<int>(dy + j)) + dx;
        if (plain)
            std::memcpy(dst, src, count);
        else
            CopyRowMasked(dst, src, count, protect, transparentIndex);
    }
}

void StretchIndexRect(IndexedBitmap& dest, const Rect& destRect, const IndexedBitmap& source,
                      const TColorMask* protect, int transparentIndex, const Rect& sourceRect) {
    detail::RequireEightBit(dest, "StretchIndexRect");
    detail::RequireEightBit(source, "StretchIndexRect");

    int64_t sl = sourceRect.Left, st = sourceRect.Top;
    int64_t sw = int64_t{sourceRect.Right} - sourceRect.Left;
    int64_t sh = int64_t{sourceRect.Bottom} - sourceRect.Top;
    int64_t dl = destRect.Left, dt = destRect.Top;
    int64_t dw = int64_t{destRect.Right} - destRect.Left;
    int64_t dh = int64_t{destRect.Bottom} - destRect.Top;

    // An empty rectangle on either side draws nothing; clipping must not turn it into a pixel.
    if (sw < 1 || sh < 1 || dw < 1 || dh < 1)
        return;
    if (!ClipProportional(sl, dl, sw, dw, source.Width()) ||
        !ClipProportional(st, dt, sh, dh, source.Height()) ||
        !ClipProportional(dl, sl, dw, sw, dest.Width()) ||
        !ClipProportional(dt, st, dh, sh, dest.Height()))
        return;
    if (sw < 1 || sh < 1 || dw < 1 || dh < 1)
        return;
    // The destination is inside by construction; rounding while carrying the source along
    // leaves it inside too, but keep every read provably within the source bitmap.
    if (sl < 0 || st < 0 || sl >= source.Width() || st >= source.Height())
        return;
    sw = std::min<int64_t>(sw, source.Width() - sl);
    sh = std::min<int64_t>(sh, source.Height() - st);

    const IndexedBitmap* from = &source;
    IndexedBitmap aside;
    if (&dest == &source) {
        aside = source;
        from = &aside;
    }

    const auto count = static_cast<std::size_t>(dw);
    if (protect && !protect->Any())
        protect = nullptr; // nothing to protect: the plain copy
    const bool plain = !protect && !HasTransparentIndex(transparentIndex);
    // Source column of every destination column, as offsets from sl.
    std::vector<std::uint32_t> columns;
    if (!plain || dw % sw != 0) {
        columns.resize(count);
        for (int64_t i = 0; i < dw; ++i)
            columns[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>((i * sw) / dw);
    }
    int64_t previousSourceRow = -1;
    const std::uint8_t* previousDest = nullptr;

    for (int64_t j = 0; j < dh; ++j) {
        const int64_t sourceRow = st + (j * sh) / dh;
        std::uint8_t* dst = dest.Row(static_cast<int>(dt + j)) + dl;
        if (plain && sourceRow == previousSourceRow) {
            // Magnification repeats rows: the row just built is the answer again.
            std::memcpy(dst, previousDest, count);
            continue;
        }
        const std::uint8_t* src = from->Row(static_cast<int>(sourceRow)) + sl;
        if (plain && dw % sw == 0) {
            // A whole magnification (the views' zooms, doubling): no column table needed.
            MagnifyRow(dst, src, static_cast<std::size_t>(sw), static_cast<std::size_t>(dw / sw));
        } else if (plain) {
            for (std::size_t i = 0; i < count; ++i)
                dst[i] = src[columns[i]];
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint8_t v = src[columns[i]];
                if (v == transparentIndex)
                    continue;
                if (protect && protect->Protected(dst[i]))
                    continue;
                dst[i] = v;
            }
        }
        previousSourceRow = sourceRow;
        previousDest = dst;
    }
}

Rect PointsToRect(Point p, Point q) {
    // The exclusive edge of a point at INT_MAX cannot be represented; keep it at INT_MAX.
    auto after = [](int v) { return v == INT_MAX ? v : v + 1; };
    return {std::min(p.X, q.X), std::min(p.Y, q.Y), after(std::max(p.X, q.X)),
            after(std::max(p.Y, q.Y))};
}

ColorIndex MaxColorIndex(const IndexedBitmap& bitmap) {
    detail::RequireEightBit(bitmap, "MaxColorIndex");
    ColorIndex best = 0;
    const int w = bitmap.Width();
    if (w == 0)
        return 0;
    for (int y = 0; y < bitmap.Height() && best != 255; ++y) {
        const std::uint8_t* row = bitmap.Row(y);
        best = std::max(best, *std::max_element(row, row + w));
    }
    return best;
}

int AutoScrollStep(int distance) {
    return std::max(0, std::min(20, distance / 2));
}

} // namespace gf
