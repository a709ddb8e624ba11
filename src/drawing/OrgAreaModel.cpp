/*
 * Builds the actual-size view of the drawing area's image. LayoutView fixes the zoom, the full
 * picture size and the centred paint-box bounds in layout_. Render reads that layout, derives the
 * source position from the drawing area's scroll bar via OrgAutoPosition, adds the clamped pan via
 * OrgApplyPan, and fills OrgBuffer with the image and any floating selection. BeginPan and MovePan
 * only change PanX and PanY, so LayoutView must run before Render, and a pan shows up at the next
 * Render.
 */
#include "drawing/OrgAreaModel.h"

#include "bitmap/PixelOps.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace gf {

namespace {

using std::int64_t;

// The drawing area keeps a damaged CharaZoom within the same bound.
constexpr int MaxCharaZoom = 16;

// Saturates rather than wraps: any value beyond the int range becomes INT_MIN or INT_MAX.
int ClampToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// Whole image pixels needed to cover size screen pixels at zoom.
int64_t PixelsCovering(int64_t size, int64_t zoom) {
    // Rounds up, so a partly visible image pixel still counts: size 10 at zoom 3 needs 4 pixels.
    return (size + zoom - 1) / zoom;
}

} // namespace

int OrgAutoPosition(int extent, int viewSize, int zoom, int range, int page, int position) {
    // A zoom of 0 or less is treated as 1, which keeps every division below defined.
    const int64_t z = std::max(zoom, 1);
    const int64_t span = int64_t{range} - page;
    if (span < 1)
        return ClampToInt((int64_t{extent} - viewSize / z) / 2);
    // The furthest start that still fills the view: extent 100, zoom 2 and viewSize 120 give (200
    // - 120) / 2 = 40.
    const int64_t maxPosition = std::max<int64_t>(0, (int64_t{extent} * z - viewSize) / z);
    // Scales the scroll position onto 0..maxPosition: with a span of 100 and position 50, a
    // maxPosition of 40 gives 20.
    return ClampToInt(maxPosition * position / span);
}

int OrgApplyPan(int position, int maxPosition, int& pan) {
    // A negative maxPosition pins the view to 0.
    const int64_t limit = std::max(maxPosition, 0);
    int64_t p = int64_t{position} + pan;
    int64_t newPan = pan;
    if (p < 0) {
        // Example: position 5 and pan -10 give p = -5, so the pan becomes -5 and p becomes 0.
        newPan -= p;
        p = 0;
    }
    if (p > limit) {
        // Example: position 30, pan 20 and limit 40 give p = 50, so the pan becomes 10 and p
        // becomes 40.
        newPan += limit - p;
        p = limit;
    }
    pan = ClampToInt(newPan);
    return static_cast<int>(p);
}

const TOrgLayout& TOrgAreaModel::LayoutView(const TDrawAreaModel& area, bool documentActive,
                                            int clientWidth, int clientHeight) {
    // Hiding still returns the stored layout, which is now the all-default one.
    if (!documentActive) {
        HideView();
        return layout_;
    }
    TOrgLayout l;
    l.Visible = true;
    // A CharaZoom outside 1..16 is pulled into that range before any size is multiplied by it.
    l.Zoom = std::clamp(area.CharaZoom(), 1, MaxCharaZoom);
    l.FullWidth = ClampToInt(int64_t{std::max(area.ExtentWidth(), 0)} * l.Zoom);
    l.FullHeight = ClampToInt(int64_t{std::max(area.ExtentHeight(), 0)} * l.Zoom);
    const int cw = std::max(clientWidth, 0);
    const int ch = std::max(clientHeight, 0);
    const int viewWidth = std::min(l.FullWidth, cw);
    const int viewHeight = std::min(l.FullHeight, ch);
    // Centres the picture where it is narrower than the client: a width of 300 in a client of 500
    // starts at 100.
    const int left = l.FullWidth < cw ? (cw - l.FullWidth) / 2 : 0;
    const int top = l.FullHeight < ch ? (ch - l.FullHeight) / 2 : 0;
    l.View = {left, top, left + viewWidth, top + viewHeight};
    l.Pannable = viewWidth < l.FullWidth || viewHeight < l.FullHeight;
    // The layout is stored whole, so Render sees sizes and zoom that belong together.
    layout_ = l;
    return layout_;
}

void TOrgAreaModel::HideView() {
    layout_ = TOrgLayout{};
}

bool TOrgAreaModel::Render(const TDrawAreaModel& area) {
    const TOrgLayout& l = layout_;
    const int viewWidth = l.View.Width();
    const int viewHeight = l.View.Height();
    // A zero-sized view, for instance from a zero extent or a zero client area, builds nothing.
    if (!l.Visible || viewWidth < 1 || viewHeight < 1)
        return false;
    const int zoom = l.Zoom;
    // Recovers the extent from the stored full size. It can come out smaller than the drawing
    // area's extent when FullWidth was saturated.
    const int extentWidth = l.FullWidth / zoom;
    const int extentHeight = l.FullHeight / zoom;

    // The drawing area's position, then the pan, kept within the picture.
    int left = OrgAutoPosition(extentWidth, viewWidth, zoom, area.HorzRange(), area.HorzPage(),
                               area.HorzPos());
    int top = OrgAutoPosition(extentHeight, viewHeight, zoom, area.VertRange(), area.VertPage(),
                              area.VertPos());
    // The pan limit is the number of image pixels the picture reaches beyond the view.
    left = OrgApplyPan(left, (l.FullWidth - viewWidth) / zoom, PanX);
    top = OrgApplyPan(top, (l.FullHeight - viewHeight) / zoom, PanY);
    origin_ = {left, top};

    // Whole image pixels: a view whose size is not a multiple of CharaZoom shows part of the
    // last one rather than stretching the picture to fit.
    const int64_t sourceWidth = PixelsCovering(viewWidth, zoom);
    const int64_t sourceHeight = PixelsCovering(viewHeight, zoom);
    // The buffer size is always a whole multiple of zoom: a viewWidth of 101 at zoom 4 covers 26
    // pixels, so the buffer is 104 wide.
    const int bufferWidth = static_cast<int>(sourceWidth * zoom);
    const int bufferHeight = static_cast<int>(sourceHeight * zoom);
    // The buffer is resized only when its size changes, so repeated paints of the same layout
    // reuse it.
    if (OrgBuffer.Width() != bufferWidth || OrgBuffer.Height() != bufferHeight)
        OrgBuffer.SetSize(bufferWidth, bufferHeight);
    // Only an image smaller than the extent leaves part of the buffer uncovered; never show
    // what an earlier paint left there.
    if (int64_t{left} + sourceWidth > area.Image.Width() ||
        int64_t{top} + sourceHeight > area.Image.Height())
        FillBitmap(OrgBuffer, area.BackColor());
    // Copies sourceWidth x sourceHeight image pixels from the origin into the whole buffer, so
    // each pixel becomes zoom x zoom.
    StretchIndexRect(OrgBuffer, {0, 0, bufferWidth, bufferHeight}, area.Image, nullptr,
                     NoTransparentIndex,
                     {left, top, ClampToInt(left + sourceWidth), ClampToInt(top + sourceHeight)});

    // The floating selection as committing it would draw it.
    if (area.HasSelection() && !area.Selecting) {
        const Rect& s = area.Selection();
        // Moves the selection rectangle into buffer coordinates: its offset from the view origin
        // is multiplied by zoom.
        const Rect dest{ClampToInt((int64_t{s.Left} - left) * zoom),
                        ClampToInt((int64_t{s.Top} - top) * zoom),
                        ClampToInt((int64_t{s.Right} - left) * zoom),
                        ClampToInt((int64_t{s.Bottom} - top) * zoom)};
        StretchIndexRect(OrgBuffer, dest, area.SelectionImage(), &area.Mask(),
                         area.TransparentIndex(),
                         {0, 0, area.SelectionImage().Width(), area.SelectionImage().Height()});
    }
    return true;
}

bool TOrgAreaModel::BeginPan(TMouseButton button, Point pointer) {
    // Any other button leaves the pan state unchanged.
    if (button != TMouseButton::Left && button != TMouseButton::Middle)
        return false;
    // Keeps the pan and pointer as they were at the press; MovePan measures every move from these.
    panStart_ = {PanX, PanY};
    pointerStart_ = pointer;
    panning_ = true;
    return true;
}

bool TOrgAreaModel::MovePan(Point pointer) {
    if (!panning_)
        return false;
    // Moving the pointer 5 pixels right lowers the pan by 5, so the picture follows the pointer.
    // The value is not clamped here; the next Render clamps it.
    const int x = ClampToInt(int64_t{panStart_.X} + pointerStart_.X - pointer.X);
    const int y = ClampToInt(int64_t{panStart_.Y} + pointerStart_.Y - pointer.Y);
    const bool changed = x != PanX || y != PanY;
    PanX = x;
    PanY = y;
    return changed;
}

} // namespace gf
