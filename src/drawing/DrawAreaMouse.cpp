// The drawing area's mouse handling and the tools' pixel rules. Every tool goes through the
// same few steps chosen by its parts (Tools.h): press, move, release or cancel.
#include "drawing/DrawAreaModel.h"
#include "drawing/FloodFill.h"
#include "drawing/Raster.h"

#include "bitmap/PixelOps.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace gf {

namespace {

using std::int64_t;

// Saturates a 64-bit sum to the int range, so adding an offset or scroll position near INT_MAX
// yields INT_MAX instead of wrapping.
int ClampToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// Right and Bottom are exclusive: a point with x == r.Right lies outside.
bool Contains(const Rect& r, int x, int y) {
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

// No normalising is done: for rectangles that don't overlap, Left can exceed Right or Top exceed
// Bottom.
Rect Intersect(const Rect& a, const Rect& b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

// Mask value of pixels the next preview draws, and of the colour being filled.
constexpr ColorIndex MaskDraw = 1;
// FloodFill marks every pixel of the clicked colour with this value before the fill turns the
// connected part to MaskDraw; pixels left at MaskRegion are not drawn, because ApplyShapeMask
// passes 1, the MaskDraw value.
constexpr ColorIndex MaskRegion = 2;

} // namespace

// ---------------------------------------------------------------------------------------------
// Pixel rules

TInk TDrawAreaModel::Ink() {
    // Built afresh on each call, so the current tone pattern, draw colour and the host's palette
    // mask apply to every plot.
    return {Image, TonePattern(), DrawColor(), host_.Mask()};
}

// Cells outside the image are dropped here; only cells inside reach gf::PlotToned.
void TDrawAreaModel::PlotToned(int x, int y) {
    if (x >= 0 && y >= 0 && x < Image.Width() && y < Image.Height())
        gf::PlotToned(Ink(), x, y);
}

void TDrawAreaModel::PlotClipped(int x, int y) {
    gf::PlotClipped(Ink(), x, y);
}

void TDrawAreaModel::PlotFootprint(int x, int y) {
    gf::PlotFootprint(Ink(), PenFootprint(), x, y);
}

void TDrawAreaModel::DrawLine(Point p, Point q) {
    Rect r = PointsToRect(p, q);
    // Footprint 3 grows the repainted box by one cell on each side, for pixels the wider pen lays
    // beyond the end points; the int64 arithmetic keeps the ±1 from overflowing at the int limits.
    if (PenFootprint() == 3)
        r = {ClampToInt(int64_t{r.Left} - 1), ClampToInt(int64_t{r.Top} - 1),
             ClampToInt(int64_t{r.Right} + 1), ClampToInt(int64_t{r.Bottom} + 1)};
    // The area is invalidated before the pixels are drawn.
    InvalidateImageRect(r, true);
    DrawLinePixels(Ink(), PenFootprint(), p, q);
}

void TDrawAreaModel::ApplyShapeMask(const Rect& rect) {
    // Ink goes only where the mask holds 1; the returned rectangle is what was touched, and an
    // empty one means nothing needs repainting.
    const Rect cut = ApplyMaskPixels(Ink(), ShapeMask, 1, rect);
    if (!cut.IsEmpty())
        InvalidateImageRect(cut, true);
}

void TDrawAreaModel::RestoreBackup(const Rect& rect) {
    // A zero-width backup, as after ReleaseDragBitmaps, makes this a no-op; otherwise every pixel
    // of rect is overwritten from the backup, since no index is treated as transparent.
    if (BackupImage.Width() > 0)
        CopyIndexRect(Image, rect.Left, rect.Top, nullptr, NoTransparentIndex, rect, BackupImage);
}

void TDrawAreaModel::FloodFill(Point c) {
    const int w = Image.Width();
    const int h = Image.Height();
    if (c.X < 0 || c.Y < 0 || c.X >= w || c.Y >= h)
        return;
    // The mask is one row taller than the image at the top and at the bottom, giving the fill a
    // blank border. A mask of the right size is reused and cleared instead of reallocated.
    if (ShapeMask.Width() != w || ShapeMask.Height() != h + 2)
        ShapeMask = IndexedBitmap(w, h + 2);
    else
        FillBitmap(ShapeMask, 0);
    // The region's colour becomes MaskRegion in the mask, then the four-connected part of it
    // around c becomes MaskDraw; tone and palette mask apply only when it reaches the image.
    const ColorIndex k = Image.Row(c.Y)[c.X];
    // Image row y goes to mask row y + 1; pixels of the seed's colour k become MaskRegion and all
    // others 0.
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = Image.Row(y);
        std::uint8_t* m = ShapeMask.Row(y + 1);
        for (int x = 0; x < w; ++x)
            m[x] = src[x] == k ? MaskRegion : 0;
    }
    // The seed moves down one row with the mask: clicking cell (3, 0) seeds mask cell (3, 1).
    FloodFillIndex(ShapeMask, {c.X, c.Y + 1}, MaskRegion, MaskDraw);
    // The whole mask is marked dirty, so a later RasterShapeToMask clears all of it.
    maskDirty_ = {0, 0, w, h + 2};
    ApplyShapeMask({0, 0, w, h});
}

void TDrawAreaModel::PickColor() {
    const Point c = CursorCell;
    if (c.X < 0 || c.Y < 0 || c.X >= Image.Width() || c.Y >= Image.Height())
        return;
    TColorChoice colors = host_.Colors();
    // Over a floating selection the colour comes from the selection's own pixels, at the cursor's
    // offset from the selection's top-left corner.
    if (HasSelection() && Contains(Selection(), c.X, c.Y)) {
        const int sx = c.X - Selection().Left;
        const int sy = c.Y - Selection().Top;
        // A cell inside the selection rectangle but beyond the selection image reads no pixel;
        // DrawColorActive is still set below.
        if (sx < SelectionImage().Width() && sy < SelectionImage().Height())
            colors.DrawColor = SelectionImage().Row(sy)[sx];
    } else {
        colors.DrawColor = Image.Row(c.Y)[c.X];
    }
    colors.DrawColorActive = true;
    host_.SetColors(colors);
    UpdateStatus();
}

// ---------------------------------------------------------------------------------------------
// Cursor and pointers

void TDrawAreaModel::TrackCursor(int x, int y) {
    // The old cursor frame is repainted away unless a drag is in progress; NoCursorCell in X means
    // no cursor is shown.
    if (!Dragging && CursorCell.X != NoCursorCell)
        InvalidateCells(CursorCell, false);
    int64_t px = x, py = y;
    if (Tool() == ToolSelect && !Picking) {
        // The selection tool works on cell corners: take the nearest one.
        px += PixelSize() / 2;
        py += PixelSize() / 2;
    }
    // Paint-box cells become image cells by adding the scroll positions.
    CursorCell = {ClampToInt(int64_t{ClientToCell(ClampToInt(px))} + horzPos_),
                  ClampToInt(int64_t{ClientToCell(ClampToInt(py))} + vertPos_)};
    if (!Dragging)
        InvalidateCells(CursorCell, false);
    UpdateStatus();
}

int TDrawAreaModel::PaintBoxPointer(int x, int y) const {
    // The checks run in priority order: hand for space or hand scrolling, then the plain pointer,
    // then the select tool's move or cross, then the tool's own pointer.
    if (SpaceHeld || HandScrolling)
        return PointerHand;
    if (CursorNormal)
        return PointerNormal;
    if (Tool() == ToolSelect)
        return HasSelection() && Contains(ImageToClientRect(Selection()), x, y) ? PointerMove
                                                                                : PointerCross;
    return ToolParts(Tool()).Pointer;
}

int TDrawAreaModel::BackgroundPointer(int x, int y) const {
    // Over the background the zoom and fill tools show the plain pointer, matching
    // BackgroundMouseDown, which ignores presses for them.
    if (!paintBoxVisible_ || Tool() == ToolZoom || Tool() == ToolFill)
        return PointerNormal;
    return PaintBoxPointer(x, y);
}

// ---------------------------------------------------------------------------------------------
// Mouse events

TMouseResponse TDrawAreaModel::MouseDown(TMouseButton button, int x, int y, TModifierKeys keys) {
    // SpaceHeld is refreshed on every press, move and release.
    SpaceHeld = keys.Space;
    // Another button during a drag cancels it.
    if (Dragging)
        return CancelDrag();
    // An invisible paint box ignores presses.
    if (!paintBoxVisible_)
        return {};
    // The press is where the pointer is now, even if no move reported it.
    TrackCursor(x, y);
    return Press(button, x, y, keys);
}

TMouseResponse TDrawAreaModel::BackgroundMouseDown(TMouseButton button, int x, int y,
                                                   TModifierKeys keys) {
    SpaceHeld = keys.Space;
    if (Dragging)
        return CancelDrag();
    // A space-press on the background starts no hand scroll, unlike one on the paint box.
    if (!paintBoxVisible_ || Tool() == ToolZoom || Tool() == ToolFill || keys.Space)
        return {};
    TrackCursor(x, y);
    return Press(button, x, y, keys);
}

TMouseResponse TDrawAreaModel::Press(TMouseButton button, int x, int y, TModifierKeys keys) {
    TMouseResponse out;
    // Without a cursor cell no press has a target.
    if (CursorCell.X == NoCursorCell)
        return out;
    const TToolParts& parts = ToolParts(Tool());

    // 1. The zoom tool zooms about the clicked cell; no drag.
    if (parts.Stroke == TStrokeKind::Zoom && !keys.Space && button != TMouseButton::Middle) {
        int level = ZoomSize();
        if (button == TMouseButton::Left) {
            // ZoomLevels must be sorted ascending for these searches. With levels {1, 2, 4, 8} and
            // zoom 4, left gives 8 and right gives 2. At 8, left stays at 8. At an unlisted zoom
            // of 3, right gives 2.
            auto next = std::upper_bound(ZoomLevels.begin(), ZoomLevels.end(), ZoomSize());
            level = next != ZoomLevels.end() ? *next : ZoomLevels.back();
        } else if (button == TMouseButton::Right) {
            auto next = std::lower_bound(ZoomLevels.begin(), ZoomLevels.end(), ZoomSize());
            level = next != ZoomLevels.begin() ? *(next - 1) : ZoomLevels.front();
        } else {
            return out;
        }
        // SetZoomAt takes the point in client coordinates, so the paint box offset is added to the
        // paint-box-local x and y.
        const Point client{ClampToInt(int64_t{x} + paintBox_.Left),
                           ClampToInt(int64_t{y} + paintBox_.Top)};
        SetZoomAt(level, CursorCell, client);
        return out;
    }

    // 2. Colour picking.
    if (button == TMouseButton::Right || (button == TMouseButton::Left && keys.Ctrl)) {
        Dragging = true;
        Picking = true;
        out.Capture = TCaptureChange::Take;
        // Tracked again now that Picking is set, so the select tool's half-cell corner rounding no
        // longer applies and the pick reads the cell under the pointer.
        TrackCursor(x, y);
        PickColor();
        InvalidateCells(CursorCell, false);
        out.UpdateNow = true;
        out.ScreenPointer = CursorNormal ? PointerNormal : PointerPipette;
        return out;
    }

    // 3. Other buttons do nothing.
    if (button != TMouseButton::Left && button != TMouseButton::Middle)
        return out;

    // 4. A drag.
    Dragging = true;
    out.Capture = TCaptureChange::Take;
    // The middle button, or space with the left button, hand-scrolls whatever the tool.
    if (keys.Space || button == TMouseButton::Middle) {
        HandScrolling = true;
        Anchor = CursorCell;
        out.ScreenPointer = PointerHand;
        Invalidate();
        UpdateStatus();
        return out;
    }
    switch (parts.Stroke) {
    case TStrokeKind::Select:
        SelectionPress(x, y);
        break;
    case TStrokeKind::Fill:
    case TStrokeKind::Freehand:
    case TStrokeKind::TwoPoint:
        BeginStroke();
        break;
    case TStrokeKind::Zoom:
        break;
    }
    return out;
}

void TDrawAreaModel::BeginStroke() {
    // The pre-stroke picture is saved first; previews restore from it, cancel puts it back and
    // EndDrag pushes it as the undo record.
    ComposeImage(BackupImage);
    Anchor = CursorCell;
    const TStrokeKind stroke = ToolParts(Tool()).Stroke;
    // Pens never use the mask; a whole canvas taken in is worth not doubling for them.
    if (stroke != TStrokeKind::Freehand)
        ShapeMask = IndexedBitmap(Image.Width(), Image.Height() + 2);
    // A freshly allocated mask has nothing to clear.
    maskDirty_ = {};
    if (stroke == TStrokeKind::Fill) {
        // A fill happens once, at the press; moves do nothing for it.
        FloodFill(CursorCell);
    } else {
        // A click without movement leaves the pen's footprint.
        PlotFootprint(CursorCell.X, CursorCell.Y);
        InvalidateCells(CursorCell, true);
    }
}

TMouseResponse TDrawAreaModel::MouseMove(int x, int y, TModifierKeys keys) {
    SpaceHeld = keys.Space;
    TMouseResponse out;
    if (!Dragging) {
        // Hovering over the paint box shows the cursor frame; over the background there is
        // no pixel to frame.
        const bool overPaintBox =
            x >= 0 && y >= 0 && x < paintBox_.Width() && y < paintBox_.Height();
        if (paintBoxVisible_ && overPaintBox)
            TrackCursor(x, y);
        else
            HideCursor();
        out.PaintBoxPointer = PaintBoxPointer(x, y);
        out.BackgroundPointer = BackgroundPointer(x, y);
        return out;
    }

    if (HandScrolling) {
        // The image follows the pointer: the cell under it stays the same.
        const Point old = CursorCell;
        // TrackCursor finds the cell now under the pointer at the old scroll. Scrolling by old
        // minus new and then restoring the old cell keeps that cell under the pointer. For
        // example, a cell going from 10 to 8 scrolls by 2.
        TrackCursor(x, y);
        ScrollBy(ClampToInt(int64_t{old.X} - CursorCell.X),
                 ClampToInt(int64_t{old.Y} - CursorCell.Y));
        CursorCell = old;
        return out;
    }
    // The select tool handles its own moves unless a right-button or Ctrl pick is in progress.
    if (Tool() == ToolSelect && !Picking) {
        SelectionMove(x, y);
        return out;
    }
    if (Picking) {
        TrackCursor(x, y);
        PickColor();
        return out;
    }
    switch (ToolParts(Tool()).Stroke) {
    case TStrokeKind::Freehand:
        // Fast movements still leave a connected stroke.
        TrackCursor(x, y);
        // Anchor holds the previous cell, so each move draws a line segment joining it to the new
        // one.
        DrawLine(Anchor, CursorCell);
        Anchor = CursorCell;
        break;
    case TStrokeKind::TwoPoint:
        TwoPointMove(x, y, keys.Shift);
        break;
    case TStrokeKind::Fill:
    case TStrokeKind::Select:
    case TStrokeKind::Zoom:
        break;
    }
    return out;
}

void TDrawAreaModel::TwoPointMove(int x, int y, bool shift) {
    const TToolParts& parts = ToolParts(Tool());
    // Take the previous preview away: only its bounding rectangle.
    const Rect previous = PointsToRect(Anchor, CursorCell);
    InvalidateImageRect(previous, true);
    RestoreBackup(previous);

    TrackCursor(x, y);
    if (shift) {
        CursorCell = ApplyShiftConstraint(parts.Shift, Anchor, CursorCell);
        // The constraint can change the cell after TrackCursor reported it, so the status is
        // refreshed again.
        UpdateStatus();
    }
    if (parts.Shape == TShapeKind::Line) {
        DrawLine(Anchor, CursorCell);
    } else {
        RasterShapeToMask();
        ApplyShapeMask(PointsToRect(Anchor, CursorCell));
    }
}

void TDrawAreaModel::RasterShapeToMask() {
    const TToolParts& parts = ToolParts(Tool());
    const Rect maskBounds{0, 0, ShapeMask.Width(), ShapeMask.Height()};
    // Clear what the last preview wrote, not the whole mask.
    const Rect dirty = Intersect(maskDirty_, maskBounds);
    // Only the area the previous preview wrote is zeroed, which keeps each move's cost near the
    // shape's size.
    for (int y = dirty.Top; y < dirty.Bottom; ++y)
        std::memset(ShapeMask.Row(y) + dirty.Left, 0, static_cast<std::size_t>(dirty.Width()));
    maskDirty_ = {};

    // Mask row r + 1 holds image row r.
    auto toMask = [](Point p) { return Point{p.X, ClampToInt(int64_t{p.Y} + 1)}; };
    const Point a = toMask(Anchor);
    const Point c = toMask(CursorCell);
    // When both end points are the same cell, the preview is a single cell, and only if it lies
    // inside the mask.
    if (a == c) {
        if (Contains(maskBounds, a.X, a.Y)) {
            ShapeMask.Row(a.Y)[a.X] = MaskDraw;
            maskDirty_ = {a.X, a.Y, a.X + 1, a.Y + 1};
        }
        return;
    }
    const Rect box = PointsToRect(a, c);
    // Fills the half-open range [left, right) of mask row y with MaskDraw.
    auto span = [&](int y, int left, int right) {
        std::memset(ShapeMask.Row(y) + left, MaskDraw, static_cast<std::size_t>(right - left));
    };
    switch (parts.Shape) {
    case TShapeKind::Rectangle:
        RasterRectangle(box, parts.Filled, maskBounds, span);
        break;
    case TShapeKind::RoundRect:
        RasterRoundRect(box, parts.Filled, maskBounds, span);
        break;
    case TShapeKind::Ellipse:
        RasterEllipse(box, parts.Filled, maskBounds, span);
        break;
    case TShapeKind::Line:
    case TShapeKind::None:
        break;
    }
    // The box clipped to the mask is recorded, so the next call clears exactly this area.
    maskDirty_ = Intersect(box, maskBounds);
}

void TDrawAreaModel::SelectionPress(int x, int y) {
    // A press inside the floating selection starts moving it; the anchor uses the raw cell, with
    // no corner rounding, like SelectionMove's move branch.
    if (HasSelection() && Contains(ImageToClientRect(Selection()), x, y)) {
        // Start moving the floating selection from the cell under the pointer.
        Anchor = {ClampToInt(int64_t{ClientToCell(x)} + horzPos_),
                  ClampToInt(int64_t{ClientToCell(y)} + vertPos_)};
        if (LiftPending()) {
            // The first move after a lift is one undo step back to the cell as it was before the
            // lift (the pixels put back unmasked: a masked background colour must not keep the
            // hole); cancelling this move restores the same picture.
            Cell().Unlifted(BackupImage);
            host_.PushUndoRecord(BackupImage, false);
            session_.SetCellModified(true);
            session_.SetLiftPending(false);
        }
        return;
    }
    // Any other press commits the current selection and starts a new frame.
    CommitSelection();
    Selecting = true;
    // The frame works on corners, so the anchor may equal the extent: for a 16-wide extent, X
    // ranges from 0 to 16.
    Anchor = {std::clamp(CursorCell.X, 0, ExtentWidth()),
              std::clamp(CursorCell.Y, 0, ExtentHeight())};
    // The new frame starts with zero size.
    session_.SetSelectionFrame({Anchor.X, Anchor.Y, Anchor.X, Anchor.Y});
    Invalidate();
}

void TDrawAreaModel::SelectionMove(int x, int y) {
    if (Selecting) {
        const Point old = CursorCell;
        TrackCursor(x, y);
        // The frame is normalised so Left is at most Right, and clamped to the range 0 to the
        // extent.
        if (CursorCell != old) {
            const Point c = CursorCell;
            session_.SetSelectionFrame({std::max(std::min(c.X, Anchor.X), 0),
                                        std::max(std::min(c.Y, Anchor.Y), 0),
                                        std::min(std::max(c.X, Anchor.X), ExtentWidth()),
                                        std::min(std::max(c.Y, Anchor.Y), ExtentHeight())});
        }
    } else {
        CursorCell = {ClampToInt(int64_t{ClientToCell(x)} + horzPos_),
                      ClampToInt(int64_t{ClientToCell(y)} + vertPos_)};
        // The selection moves by the step since the last move, and Anchor follows, so steps add
        // up. An anchor of 5 and a cursor of 7 move it by 2 and leave the anchor at 7.
        session_.MoveSelection(ClampToInt(int64_t{CursorCell.X} - Anchor.X),
                               ClampToInt(int64_t{CursorCell.Y} - Anchor.Y));
        Anchor = CursorCell;
    }
    UpdateStatus();
}

// The button is not checked: any release ends the drag.
TMouseResponse TDrawAreaModel::MouseUp(TMouseButton, int, int, TModifierKeys keys) {
    SpaceHeld = keys.Space;
    if (!Dragging)
        return {};
    return EndDrag();
}

void TDrawAreaModel::ReleaseDragBitmaps() {
    // Freeing these also turns RestoreBackup into a no-op until the next stroke.
    BackupImage.SetSize(0, 0);
    ShapeMask.SetSize(0, 0);
    maskDirty_ = {};
}

TMouseResponse TDrawAreaModel::EndDrag() {
    TMouseResponse out;
    out.Capture = TCaptureChange::Release;
    if (!Dragging)
        return out;
    // A hand scroll records nothing.
    if (!HandScrolling) {
        const TStrokeKind stroke = ToolParts(Tool()).Stroke;
        if (stroke == TStrokeKind::Select) {
            // A frame drag ends by lifting the framed pixels; a selection move needs nothing more
            // here.
            if (Selecting) {
                Selecting = false;
                LiftSelection();
            }
        } else if (!Picking && BackupImage.Width() > 0) {
            // The whole stroke, line, shape or fill is one undo step.
            session_.SetCellModified(true);
            host_.PushUndoRecord(BackupImage, false);
        }
    }
    Dragging = false;
    Picking = false;
    HandScrolling = false;
    ReleaseDragBitmaps();
    out.ScreenPointer = PointerNormal;
    return out;
}

TMouseResponse TDrawAreaModel::CancelDrag() {
    TMouseResponse out;
    out.Capture = TCaptureChange::Release;
    if (!Dragging)
        return out;
    // Each cancel restores the saved picture, when there is one, and clears the selection,
    // whatever the tool.
    RestoreBackup({0, 0, Image.Width(), Image.Height()});
    HandScrolling = false;
    Selecting = false;
    ClearSelection();
    Invalidate();
    Dragging = false;
    Picking = false;
    ReleaseDragBitmaps();
    out.ScreenPointer = PointerNormal;
    return out;
}

bool TDrawAreaModel::AutoScroll(int x, int y) {
    if (!Dragging || !ToolAutoScrolls(Tool()) || Picking || HandScrolling)
        return false;
    const int64_t px = x, py = y;
    // Each term measures how far the pointer is past a 4-pixel margin; the left and top terms are
    // negated to scroll the other way. The division by 4 truncates, so steps below 4 give 0.
    auto step = [](int64_t distance) { return AutoScrollStep(ClampToInt(distance)) / 4; };
    const int dx = -step(4 - px) + step(px - clientWidth_ + 4);
    const int dy = -step(4 - py) + step(py - clientHeight_ + 4);
    // Without any movement, no ScrollBy call is made and false is returned.
    if (dx == 0 && dy == 0)
        return false;
    return ScrollBy(dx, dy);
}

} // namespace gf
