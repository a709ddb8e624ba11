#include "drawing/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace gf {

namespace {

using std::int64_t;
using std::uint64_t;
using u128 = unsigned __int128;

void RasterLineImpl(int64_t x, int64_t y, int64_t qx, int64_t qy, PointSink plot) {
    const int64_t ax = std::llabs(qx - x);
    const int64_t ay = std::llabs(qy - y);
    const int64_t sx = qx < x ? -1 : 1;
    const int64_t sy = qy < y ? -1 : 1;
    // Every point lies between p and q, so it fits an int.
    if (ax < ay) {
        int64_t e = ay / 2;
        for (int64_t i = 0; i <= ay; ++i) {
            plot(static_cast<int>(x), static_cast<int>(y));
            e -= ax;
            if (e < 0) {
                e += ay;
                x += sx;
            }
            y += sy;
        }
    } else {
        int64_t e = ax / 2;
        for (int64_t i = 0; i <= ax; ++i) {
            plot(static_cast<int>(x), static_cast<int>(y));
            e -= ay;
            if (e < 0) {
                e += ax;
                y += sy;
            }
            x += sx;
        }
    }
}

uint64_t ISqrt(uint64_t n) {
    auto r = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
    while (static_cast<u128>(r) * r > n)
        --r;
    while (static_cast<u128>(r + 1) * (r + 1) <= n)
        ++r;
    return r;
}

// Pixels cut from each side of row ey of a cw x ch ellipse (1 <= cw, ch < 2^32). A pixel is in
// when its centre is inside the ellipse that touches the box's edges; the row(s) through the
// centre are whole and every row keeps its middle pixel(s).
int64_t EllipseRowInset(int64_t ey, int64_t cw, int64_t ch) {
    // Doubled coordinates keep everything integral: the row centre is dy / 2 from the middle.
    const int64_t dy = 2 * ey + 1 - ch;
    if (dy >= -1 && dy <= 1)
        return 0;
    // Doubled horizontal distance t of a pixel centre is inside when
    // t^2 ch^2 <= cw^2 (ch^2 - dy^2).
    const u128 cw2 = static_cast<u128>(cw) * static_cast<u128>(cw);
    const u128 ch2 = static_cast<u128>(ch) * static_cast<u128>(ch);
    const u128 ady = static_cast<u128>(dy < 0 ? -dy : dy);
    const u128 dy2 = ady * ady;                                        // < ch^2
    const uint64_t n = static_cast<uint64_t>(cw2 * (ch2 - dy2) / ch2); // <= cw^2 < 2^64
    auto t = static_cast<int64_t>(ISqrt(n));
    // Pixel centres sit at doubled distances of the parity of cw - 1.
    const int64_t parity = (cw - 1) & 1;
    if ((t & 1) != parity)
        --t;
    t = std::min(t, cw - 1);
    t = std::max(t, parity);
    return (cw - 1 - t) / 2;
}

struct BoxGeometry {
    int64_t W = 0, H = 0, CW = 0, CH = 0;

    // Pixels cut from each side of row y (box coordinates); rows outside the box are empty.
    int64_t Inset(int64_t y) const {
        if (y < 0 || y >= H)
            return W;
        if (CW == 0)
            return 0;
        const int64_t upper = CH / 2;
        if (y < upper)
            return EllipseRowInset(y, CW, CH);
        if (y >= H - upper)
            return EllipseRowInset(y - (H - CH), CW, CH);
        return 0;
    }
};

} // namespace

void RasterLine(Point p, Point q, PointSink plot) {
    RasterLineImpl(p.X, p.Y, q.X, q.Y, plot);
}

void RasterBox(const Rect& box, int cornerWidth, int cornerHeight, bool filled, const Rect& clip,
               SpanSink span) {
    BoxGeometry g;
    g.W = int64_t{box.Right} - box.Left;
    g.H = int64_t{box.Bottom} - box.Top;
    if (g.W < 1 || g.H < 1)
        return;
    g.CW = std::clamp<int64_t>(cornerWidth, 0, g.W);
    g.CH = std::clamp<int64_t>(cornerHeight, 0, g.H);
    if (g.CW == 0 || g.CH == 0)
        g.CW = g.CH = 0;

    // Visit only the rows and columns inside the clip.
    const int64_t y0 = std::max<int64_t>(0, int64_t{clip.Top} - box.Top);
    const int64_t y1 = std::min<int64_t>(g.H, int64_t{clip.Bottom} - box.Top);
    const int64_t cl = int64_t{clip.Left} - box.Left;
    const int64_t cr = int64_t{clip.Right} - box.Left;

    auto emit = [&](int64_t y, int64_t l, int64_t r) {
        l = std::max(l, cl);
        r = std::min(r, cr);
        if (l < r)
            span(static_cast<int>(box.Top + y), static_cast<int>(box.Left + l),
                 static_cast<int>(box.Left + r));
    };

    for (int64_t y = y0; y < y1; ++y) {
        const int64_t a = g.Inset(y);
        if (filled) {
            emit(y, a, g.W - a);
            continue;
        }
        // Border pixels at the left: from the row's end up to where both neighbour rows
        // reach; the right side mirrors it.
        const int64_t reach = std::max(g.Inset(y - 1), g.Inset(y + 1));
        const int64_t e = std::min(std::max(a + 1, reach), g.W - a);
        if (2 * e >= g.W) {
            emit(y, a, g.W - a);
        } else {
            emit(y, a, e);
            emit(y, g.W - e, g.W - a);
        }
    }
}

} // namespace gf
