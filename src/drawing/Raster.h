#pragma once
// Drawing primitives as pure functions: each produces points or horizontal spans through a
// callback and knows nothing of bitmaps, tones or the palette mask. What happens to a point is
// the caller's business (normally PlotToned, see Tools.h).
#include "bitmap/Types.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace gf {

// A non-owning reference to any callable; valid only while the callable lives (in practice:
// for the duration of the call it is passed to).
template <class Signature> class FunctionRef;

template <class R, class... Args> class FunctionRef<R(Args...)> {
public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FunctionRef>>>
    FunctionRef(F&& f) noexcept // NOLINT: converting on purpose
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* object, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(object))(
                  std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

private:
    void* object_;
    R (*call_)(void*, Args...);
};

// Receives one point.
using PointSink = FunctionRef<void(int x, int y)>;
// Receives the pixels left <= x < right of row y (never empty).
using SpanSink = FunctionRef<void(int y, int left, int right)>;

// Bresenham line from p to q, both end points included, max(|dx|, |dy|) + 1 points in order
// from p. Mirroring the end points in either axis or swapping the axes mirrors the points.
void RasterLine(Point p, Point q, PointSink plot);

// A box with elliptic corners, the one engine behind rectangles, rounded rectangles and ellipses.
// The filled form is every pixel whose centre lies inside the shape, widened so that every row
// and every column of the box holds at least its middle pixel(s): the shape always touches all
// four sides and is symmetric about both centre lines. The outline is the filled form's border:
// the pixels of it that have a left, right, upper or lower neighbour outside it (one pixel wide,
// 8-connected). Nothing is produced outside box; only spans inside clip are reported.
// Corners wider or taller than the box are cut to it; a corner of 0 in either direction gives a
// plain rectangle. Each pixel is reported once.
void RasterBox(const Rect& box, int cornerWidth, int cornerHeight, bool filled, const Rect& clip,
               SpanSink span);

// The rectangle: outline along the box's first and last columns and rows, or every pixel of it.
inline void RasterRectangle(const Rect& box, bool filled, const Rect& clip, SpanSink span) {
    RasterBox(box, 0, 0, filled, clip, span);
}

// Corner ellipses of a rounded rectangle, in pixels each way.
constexpr int RoundRectCorner = 10;

inline void RasterRoundRect(const Rect& box, bool filled, const Rect& clip, SpanSink span) {
    RasterBox(box, RoundRectCorner, RoundRectCorner, filled, clip, span);
}

// The ellipse inscribed in box.
inline void RasterEllipse(const Rect& box, bool filled, const Rect& clip, SpanSink span) {
    RasterBox(box, box.Right - box.Left, box.Bottom - box.Top, filled, clip, span);
}

} // namespace gf
