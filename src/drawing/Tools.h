#pragma once
// The twelve tools of the drawing area as a table of small parts: how pointer events become a
// stroke (the controller), how its points join (the shape), how wide the pen is and what the
// Shift key constrains. What a pixel does is the same for every painting tool: the ink below,
// reached only through PlotToned.
#include "bitmap/ColorChoice.h"
#include "bitmap/IndexedBitmap.h"
#include "bitmap/Types.h"
#include "drawing/Tone.h"

#include <array>

namespace gf {

constexpr int ToolCount = 12;

// Tool numbers, as on the tool panel's buttons.
enum TToolNumber : int {
    ToolSelect = 1,
    ToolZoom = 2,
    ToolFill = 3,
    ToolPen = 4,
    ToolThickPen = 5,
    ToolLine = 6,
    ToolRectangle = 7,
    ToolRoundRect = 8,
    ToolEllipse = 9,
    ToolFilledRectangle = 10,
    ToolFilledRoundRect = 11,
    ToolFilledEllipse = 12,
};

// Pointer shapes, by the numbers the window registers them under; PointerNormal is the arrow.
enum TPointerShape : int {
    PointerNormal = 0,
    PointerCross = 1,
    PointerZoom = 2,
    PointerBucket = 3,
    PointerPencil = 4,
    PointerMove = 5,
    PointerPipette = 6,
    PointerHand = 7,
    PointerArrowCross = 8,
};

// How pointer events become a stroke.
enum class TStrokeKind {
    Select,   // rectangle selection: drag a frame open, or move the floating selection
    Zoom,     // a click zooms; no drag
    Fill,     // one fill at the press; moves do nothing
    Freehand, // every move joins the last point to the new one
    TwoPoint, // a preview from the press point to the pointer, redrawn on every move
};

// How the two points of a TwoPoint stroke join.
enum class TShapeKind { None, Line, Rectangle, RoundRect, Ellipse };

// What holding Shift does to the pointer's point of a TwoPoint stroke.
enum class TShiftConstraint {
    None,
    Octant, // horizontal, vertical or 45 degrees (lines)
    Square, // equal sides (squares and circles)
};

struct TToolParts {
    TStrokeKind Stroke = TStrokeKind::Select;
    int Footprint = 0; // pen width: 0 (draws nothing), 1 or 3 pixels
    TShapeKind Shape = TShapeKind::None;
    bool Filled = false;
    TShiftConstraint Shift = TShiftConstraint::None;
    // Pointer over the paint box (the selection tool shows PointerMove over its selection).
    int Pointer = PointerCross;
};

// Index 0 stands for any number outside 1..12 and behaves like the selection tool.
extern const std::array<TToolParts, ToolCount + 1> ToolTable;

// The parts of tool t (1..12); any other number gets entry 0.
const TToolParts& ToolParts(int tool);

// Auto-scroll at the view's edges runs during every drag except freehand pen strokes.
inline bool ToolAutoScrolls(int tool) {
    return ToolParts(tool).Stroke != TStrokeKind::Freehand;
}

// What a pixel does: where drawing goes, the tone pattern that thins it and the colour.
struct TInk {
    IndexedBitmap& Target; // 8 bits per pixel
    const TTonePattern& Tone;
    ColorIndex Color;
    const TColorMask& Mask; // colours never drawn over
};

// The one rule every tool's pixel passes: drawn where the tone pattern has a 1, and only over a
// pixel whose current colour is not masked. The caller guarantees (x, y) lies in the target.
inline void PlotToned(const TInk& ink, int x, int y) {
    std::uint8_t& pixel = ink.Target.Row(y)[x];
    if (ink.Tone.Drawn(x, y) && ink.Mask.Flags[pixel] == 0)
        pixel = ink.Color;
}

// PlotToned for points inside the target; other points are dropped.
void PlotClipped(const TInk& ink, int x, int y);
// Footprint 1: the point; 3: the 3 x 3 block centred on it; 0: nothing.
void PlotFootprint(const TInk& ink, int footprint, int x, int y);
// The line from p to q (both ends included) drawn with the footprint.
void DrawLinePixels(const TInk& ink, int footprint, Point p, Point q);
// PlotToned for every pixel of rect (cut to the target) whose mask pixel (x, y + maskRowOffset)
// is 1. Mask pixels outside the mask count as 0. Returns the cut rectangle.
Rect ApplyMaskPixels(const TInk& ink, const IndexedBitmap& mask, int maskRowOffset,
                     const Rect& rect);

// Shift constraints: the point the pointer at cursor stands for when the stroke started at
// anchor. Octant: the nearer of horizontal, vertical and diagonal (a diagonal takes half the
// summed distances each way); Square: the shorter side on both axes. A difference of 0 counts
// as negative where a sign is needed.
Point ConstrainOctant(Point anchor, Point cursor);
Point ConstrainSquare(Point anchor, Point cursor);
Point ApplyShiftConstraint(TShiftConstraint constraint, Point anchor, Point cursor);

} // namespace gf
