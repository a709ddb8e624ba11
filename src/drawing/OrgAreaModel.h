#pragma once
// TOrgAreaModel: the actual-size view without its window. It shows the drawing area's work image
// at the base magnification CharaZoom, follows the drawing area's scroll bars proportionally and
// adds the user's own pan, which is kept within the picture when the view is next painted. The
// window (TOrgArea) places its paint box where Layout says, copies OrgBuffer to it through the
// active document's colour table and forwards the pan drag.
#include "bitmap/IndexedBitmap.h"
#include "bitmap/Types.h"
#include "drawing/DrawAreaModel.h"

namespace gf {

// Where the view's source starts along one axis, in image pixels, before the pan. extent: the
// picture's size in image pixels; viewSize: the view's size in screen pixels; zoom: CharaZoom;
// range, page, position: the drawing area's scroll bar on that axis. When the drawing area shows
// everything (range - page < 1) the view is centred on the picture; otherwise it moves across
// the picture as the drawing area's scroll bar moves across its range.
int OrgAutoPosition(int extent, int viewSize, int zoom, int range, int page, int position);

// position + pan kept within 0..maxPosition; whatever the clamp takes off is taken off the pan
// too, so dragging back from beyond an edge moves the view at once.
int OrgApplyPan(int position, int maxPosition, int& pan);

// Geometry of the view in its scroll frame's client area.
struct TOrgLayout {
    bool Visible = false;
    int FullWidth = 0;  // ExtentWidth x CharaZoom
    int FullHeight = 0; // ExtentHeight x CharaZoom
    int Zoom = 1;       // CharaZoom, kept within the drawing area's limits
    // The paint box's bounds: the view size (the picture cut to the client), centred where the
    // picture is narrower than the client; (0, 0, 0, 0) while hidden.
    Rect View;
    // The view is smaller than the picture in either direction: the pointer is the open hand.
    bool Pannable = false;
    friend bool operator==(const TOrgLayout&, const TOrgLayout&) = default;
};

class TOrgAreaModel {
public:
    // The user's offset in image pixels added to the automatic position. Survives paints,
    // layouts and document changes; painting takes off what reaches beyond the picture.
    int PanX = 0;
    int PanY = 0;

    // The picture the last Render built: at least View's size (a whole number of image pixels
    // each way, so that every pixel shows exactly CharaZoom x CharaZoom); the View-sized part
    // from (0, 0) is what the paint box shows.
    IndexedBitmap OrgBuffer;

    const TOrgLayout& Layout() const { return layout_; }
    // Lays the view out for the drawing area's current extent and CharaZoom in a client area of
    // clientWidth x clientHeight; visible exactly when documentActive.
    const TOrgLayout& LayoutView(const TDrawAreaModel& area, bool documentActive, int clientWidth,
                                 int clientHeight);
    // Hidden with bounds (0, 0, 0, 0) (a range dragged on the canvas is being previewed); the
    // next LayoutView shows the view again.
    void HideView();

    // Builds OrgBuffer for the current layout: the image from the drawing area's position plus
    // the pan (clamped now), and the floating selection as committing would draw it unless it is
    // being dragged open. Returns false (nothing to show) while hidden.
    bool Render(const TDrawAreaModel& area);
    // The image pixel shown at the view's top-left by the last Render.
    Point SourceOrigin() const { return origin_; }

    // A press on the view: the left and middle buttons start a pan at the pointer (any fixed
    // frame of screen pixels, e.g. global positions); returns whether a pan started.
    bool BeginPan(TMouseButton button, Point pointer);
    // The pointer moved during the pan: one image pixel per screen pixel, the picture following
    // the pointer. Returns whether the pan changed (the view is then to be repainted).
    bool MovePan(Point pointer);
    void EndPan() { panning_ = false; }
    bool Panning() const { return panning_; }

private:
    TOrgLayout layout_;
    Point origin_;
    bool panning_ = false;
    Point panStart_;
    Point pointerStart_;
};

} // namespace gf
