/*
 * Models the drawing area's view of the cell being edited: the image shared with the session, the
 * scroll state, the client size and one remembered scroll position per zoom slot. Image cells and
 * client pixels are converted by PixelSize, the zoom times the canvas magnification;
 * LayoutPaintBox centres the visible part in the client and Render stretches that part into
 * DisplayImage, then adds the floating selection, the pen frame and the grids. Session events on
 * the selection, the cell and the cell view lead back into invalidation and layout through the
 * host. Zoom changes pass through FinishZoom, which sets zooming_ and ZoomMemoryLocked so that its
 * own scrolling neither re-lays out twice nor clears the memory it used.
 */
#include "drawing/DrawAreaModel.h"

#include "bitmap/PaletteOps.h"

#include "bitmap/Grids.h"
#include "bitmap/PixelOps.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace gf {

namespace {

using std::int64_t;

// Zoom and base magnification beyond anything the commands set (a damaged saved value) are
// kept within these, so coordinate products stay far from overflow.
constexpr int MaxZoom = 64;
constexpr int MaxCharaZoom = 16;

// Saturates instead of wrapping: a 64-bit coordinate beyond the int range becomes INT_MIN or
// INT_MAX.
int ClampToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

Rect MakeRect(int64_t l, int64_t t, int64_t r, int64_t b) {
    return {ClampToInt(l), ClampToInt(t), ClampToInt(r), ClampToInt(b)};
}

// Floor division and remainder, for the rare negative clip coordinate.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

// A level that is not listed maps to slot 0, the same slot as the first listed level.
int ZoomIndex(int level) {
    for (std::size_t i = 0; i < ZoomLevels.size(); ++i)
        if (ZoomLevels[i] == level)
            return static_cast<int>(i);
    return 0;
}

int ZoomLevelOfSlot(int slot) {
    // A slot outside the table yields level 1.
    return slot >= 0 && slot < static_cast<int>(ZoomLevels.size())
               ? ZoomLevels[static_cast<std::size_t>(slot)]
               : 1;
}

TDrawAreaModel::TDrawAreaModel(IDrawAreaHost& host, TEditorSession& session)
    : Image(session.CellImage()), host_(host), session_(session) {
    // A remembered position of (-1,-1) means nothing is remembered for that slot; SetZoomAt treats
    // a negative X as empty.
    ZoomMemory.fill({-1, -1});
    subscription_ = session_.Subscribe([this](const TSessionEvent& event) {
        if (const auto* change = std::get_if<TSelectionChanged>(&event)) {
            SelectionChanged(*change);
        } else if (std::holds_alternative<TCellReplaced>(event)) {
            LayoutPaintBox();
            Invalidate();
        } else if (const auto* view = std::get_if<TCellViewChanged>(&event)) {
            CellViewChanged(view->Previous, view->Now);
        }
    });
}

TDrawAreaModel::~TDrawAreaModel() {
    session_.Unsubscribe(subscription_);
}

void TDrawAreaModel::SelectionChanged(const TSelectionChanged& change) {
    // The actual-size view shows floating pixels, not a frame being dragged open.
    const bool alsoActualSize = change.WasFloating || change.Floating;
    if (!change.Previous.IsEmpty())
        InvalidateImageRect(change.Previous, alsoActualSize);
    if (!change.Now.IsEmpty() && change.Now != change.Previous)
        InvalidateImageRect(change.Now, alsoActualSize);
}

void TDrawAreaModel::CellViewChanged(const TCellView& previous, const TCellView& now) {
    // The branches are exclusive: a zoom change takes precedence over magnification, drag, grid
    // and display-setting changes reported in the same event.
    if (now.ZoomSize != previous.ZoomSize && !zooming_) {
        // Another zoom than the model's own (a change taken back): the same position, laid out
        // for the new pixel size.
        if (host_.DocumentActive())
            SetScrollPos(GetScrollPos());
        LayoutPaintBox();
        Invalidate();
    } else if (now.CharaZoom != previous.CharaZoom ||
               now.DragDocumentID != previous.DragDocumentID) {
        // A drag on a canvas starting or ending switches between the cell and the dragged range.
        LayoutPaintBox();
        Invalidate();
    } else if (now.MainGrid != previous.MainGrid || now.SubGrid != previous.SubGrid ||
               now.GridWidth != previous.GridWidth || now.GridHeight != previous.GridHeight ||
               now.UseHalfCursor != previous.UseHalfCursor ||
               now.TransparentEffect != previous.TransparentEffect) {
        Invalidate();
    }
}

const TTonePattern& TDrawAreaModel::TonePattern() const {
    // The pattern is cached in mutable members and rebuilt only when the tone or its shift differs
    // from the one it was built for.
    if (patternTone_ != Tone() || patternShift_ != ToneShift()) {
        tonePattern_ = MakeTonePattern(Tone(), ToneShift());
        patternTone_ = Tone();
        patternShift_ = ToneShift();
    }
    return tonePattern_;
}

// ---------------------------------------------------------------------------------------------
// Queries

int TDrawAreaModel::PixelSizeAt(int zoom) const {
    // Each factor is clamped first: zoom 8 with magnification 2 gives 16, and zoom 100 counts as
    // 64, so the largest pixel size is 64 × 16 = 1024.
    return std::clamp(zoom, 1, MaxZoom) * std::clamp(CharaZoom(), 1, MaxCharaZoom);
}

int TDrawAreaModel::PixelSize() const {
    return PixelSizeAt(ZoomSize());
}

int TDrawAreaModel::ExtentWidth() const {
    // During a canvas drag the extent is the size of the range being taken, not of the image,
    // which then holds only the visible window.
    return CanvasDragActive() ? PreviewExtent.Width : Image.Width();
}

int TDrawAreaModel::ExtentHeight() const {
    return CanvasDragActive() ? PreviewExtent.Height : Image.Height();
}

int TDrawAreaModel::VisibleAt(int extent, int client, int pixelSize) const {
    if (pixelSize <= 0)
        return 0;
    // Whole cells that fit, capped at the extent: a 300-pixel client at pixel size 8 fits 37
    // cells, so a 32-cell extent shows 32.
    return std::max(0, std::min(extent, client / pixelSize));
}

int TDrawAreaModel::VisibleWidth() const {
    return VisibleAt(ExtentWidth(), clientWidth_, PixelSize());
}

int TDrawAreaModel::VisibleHeight() const {
    return VisibleAt(ExtentHeight(), clientHeight_, PixelSize());
}

int TDrawAreaModel::ClientToCell(int v) const {
    const int s = PixelSize();
    // Non-negative client pixels divide down to their cell, for example 20 at size 8 gives cell 2.
    return v >= 0 ? v / s : v / s - 1;
}

int TDrawAreaModel::TransparentIndex() const {
    // With the transparent effect on, the background colour is the index that composing and
    // writing back treat as transparent.
    return View().TransparentEffect ? BackColor() : NoTransparentIndex;
}

Rect TDrawAreaModel::ImageToClientRect(const Rect& rect) const {
    const int64_t s = PixelSize();
    // The scroll position is subtracted before scaling, in 64-bit arithmetic: image column 5 with
    // scroll 2 at size 8 starts at client pixel 24.
    return MakeRect((rect.Left - int64_t{horzPos_}) * s, (rect.Top - int64_t{vertPos_}) * s,
                    (rect.Right - int64_t{horzPos_}) * s, (rect.Bottom - int64_t{vertPos_}) * s);
}

// ---------------------------------------------------------------------------------------------
// Operations

void TDrawAreaModel::Reset() {
    // The cell is refilled at the configured character size in the background colour, and the
    // tool, tone and scroll state return to their starting values.
    Image = IndexedBitmap(CharaWidth(), CharaHeight());
    FillBitmap(Image, BackColor());
    ClearSelection();
    SetScrollRanges(0, 0);
    CursorCell = {NoCursorCell, 0};
    SetTool(ToolPen);
    SetTone(1);
    SetToneShift(false);
}

void TDrawAreaModel::LoadFromCanvas(const IndexedBitmap& canvas, const Rect& rect, bool whole,
                                    int dx, int dy) {
    ClearSelection();
    PreviewExtent = {std::max(0, rect.Width()), std::max(0, rect.Height())};
    if (whole && rect == Rect{0, 0, canvas.Width(), canvas.Height()}) {
        // The whole canvas: shared with the document until either is written.
        Image = canvas;
        SetScrollRanges(dx, dy);
        session_.SetCellModified(false);
    } else if (whole) {
        Image = IndexedBitmap(PreviewExtent.Width, PreviewExtent.Height);
        FillBitmap(Image, BackColor());
        CopyIndexRect(Image, 0, 0, nullptr, NoTransparentIndex, rect, canvas);
        SetScrollRanges(dx, dy);
        session_.SetCellModified(false);
    } else {
        // The scroll ranges are set first because the visible window's size and the scroll
        // position decide which part of the canvas the preview image copies.
        SetScrollRanges(dx, dy);
        const int w = VisibleWidth();
        const int h = VisibleHeight();
        Image = IndexedBitmap(w, h);
        FillBitmap(Image, BackColor());
        const int64_t left = int64_t{horzPos_} + rect.Left;
        const int64_t top = int64_t{vertPos_} + rect.Top;
        CopyIndexRect(Image, 0, 0, nullptr, NoTransparentIndex,
                      MakeRect(left, top, left + w, top + h), canvas);
    }
    LayoutPaintBox();
    Invalidate();
    // Only a preview asks the host for the layout change with the flag set to true.
    if (!whole)
        host_.LayoutChanged(true);
}

void TDrawAreaModel::PutToCanvas(IndexedBitmap& canvas, const Rect& rect, bool protect) {
    // The cell with any floating selection composed onto it is copied from its top left into rect
    // on the canvas, through the mask when protect is set; afterwards the area counts as
    // unchanged.
    const IndexedBitmap composed = ComposeImage();
    CopyIndexRect(canvas, rect.Left, rect.Top, protect ? &host_.Mask() : nullptr,
                  TransparentIndex(), {0, 0, rect.Width(), rect.Height()}, composed);
    session_.SetCellModified(false);
}

void TDrawAreaModel::SetCharaSize(int width, int height) {
    // The old image is copied before the size changes, so its pixels are placed at the top left of
    // the new image: a larger image is padded with the background colour, a smaller one cut off.
    const IndexedBitmap old = Image;
    // The session keeps the numbers within 4..192; the cursor follows them.
    session_.SetCharaSize(width, height);
    ClearSelection();
    Image = IndexedBitmap(CharaWidth(), CharaHeight());
    FillBitmap(Image, BackColor());
    CopyIndexRect(Image, 0, 0, nullptr, NoTransparentIndex, {0, 0, old.Width(), old.Height()}, old);
    SetScrollRanges(0, 0);
    LayoutPaintBox();
    Invalidate();
}

void TDrawAreaModel::ComposeImage(IndexedBitmap& out) const {
    Cell().Compose(out, &host_.Mask(), TransparentIndex());
}

IndexedBitmap TDrawAreaModel::ComposeImage() const {
    IndexedBitmap out;
    ComposeImage(out);
    return out;
}

// Records the composed image as an undo step and marks the cell modified; PushUndoWithCanvas
// differs only in passing true to the host.
void TDrawAreaModel::PushUndo() {
    host_.PushUndoRecord(ComposeImage(), false);
    session_.SetCellModified(true);
}

void TDrawAreaModel::PushUndoWithCanvas() {
    host_.PushUndoRecord(ComposeImage(), true);
    session_.SetCellModified(true);
}

void TDrawAreaModel::RestoreAreaImage(IndexedBitmap image, Point scrollPos) {
    ClearSelection();
    Image = std::move(image);
    SetScrollPos(scrollPos);
    LayoutPaintBox();
    Invalidate();
    // After a restore the extent is the restored image's size with no cursor offset.
    session_.SetCellExtent({ExtentWidth(), ExtentHeight(), 0, 0});
}

void TDrawAreaModel::CommitSelection() {
    session_.CommitSelection(&host_.Mask(), TransparentIndex());
}

void TDrawAreaModel::ClearSelection() {
    session_.DropSelection();
}

void TDrawAreaModel::LiftSelection() {
    session_.LiftSelection(BackColor());
}

void TDrawAreaModel::SetTool(int tool) {
    // Any tool change, even to the tool already set, commits a floating selection.
    session_.SetTool(std::clamp(tool, 1, ToolCount));
    CommitSelection();
}

void TDrawAreaModel::SetTone(int tone) {
    session_.SetTone(std::clamp(tone, 1, ToneCount), ToneShift());
}

void TDrawAreaModel::SetToneShift(bool shift) {
    session_.SetTone(std::clamp(Tone(), 1, ToneCount), shift);
}

void TDrawAreaModel::HideCursor() {
    // The 3×3 cells around the cursor are repainted, so a frame drawn for a three-cell pen is
    // cleared too.
    if (CursorCell.X == NoCursorCell)
        return;
    InvalidateCells(CursorCell, false);
    CursorCell = {NoCursorCell, 0};
}

// ---------------------------------------------------------------------------------------------
// Zoom

Point TDrawAreaModel::CentredPosition(Point centre, int pixelSize) const {
    // Half the client's cells at the new size come off the centre: centre 40, a 320-pixel client
    // and size 8 give position 20.
    return {ClampToInt(int64_t{centre.X} - clientWidth_ / 2 / pixelSize),
            ClampToInt(int64_t{centre.Y} - clientHeight_ / 2 / pixelSize)};
}

void TDrawAreaModel::SetZoomAt(int level) {
    const int oldLevel = ZoomSize();
    const int requested = std::clamp(level, 1, MaxZoom);
    // With no active document only the level changes, since there is no scroll state to carry
    // over.
    if (!host_.DocumentActive()) {
        SetZoomLevelOnly(requested);
        return;
    }
    // The position at the level being left is remembered, so that zooming back to it can return
    // there.
    ZoomMemory[static_cast<std::size_t>(ZoomIndex(oldLevel))] = GetScrollPos();

    // The view centre at the old level, shown around the same image pixel at the new one.
    const int oldSize = PixelSizeAt(oldLevel);
    const Point centre{
        ClampToInt(int64_t{horzPos_} + VisibleAt(ExtentWidth(), clientWidth_, oldSize) / 2),
        ClampToInt(int64_t{vertPos_} + VisibleAt(ExtentHeight(), clientHeight_, oldSize) / 2)};
    Point position = CentredPosition(centre, PixelSizeAt(requested));

    // The lowest remembered level at or above the requested one wins.
    int found = requested;
    // Walking down from slot 5 to the requested level's slot, each remembered slot overwrites the
    // previous choice, so the lowest one found wins.
    for (int slot = 5; slot >= ZoomIndex(requested); --slot) {
        const Point remembered = ZoomMemory[static_cast<std::size_t>(slot)];
        if (remembered.X >= 0) {
            position = remembered;
            found = ZoomLevelOfSlot(slot);
        }
    }
    if (found != requested) {
        // Remembered at a higher level: centre on what that view showed.
        const int size = PixelSizeAt(found);
        const Point c{
            ClampToInt(int64_t{position.X} + VisibleAt(ExtentWidth(), clientWidth_, size) / 2),
            ClampToInt(int64_t{position.Y} + VisibleAt(ExtentHeight(), clientHeight_, size) / 2)};
        position = CentredPosition(c, PixelSizeAt(requested));
    }
    FinishZoom(requested, position);
}

void TDrawAreaModel::SetZoomAt(int level, Point cell, Point clientPoint) {
    // Places the given image cell under the given client point: the pointer's whole-cell offset at
    // the new size is subtracted from the cell.
    const int zoom = std::clamp(level, 1, MaxZoom);
    if (!host_.DocumentActive()) {
        SetZoomLevelOnly(zoom);
        return;
    }
    const int s = PixelSizeAt(zoom);
    FinishZoom(zoom, {ClampToInt(int64_t{cell.X} - clientPoint.X / s),
                      ClampToInt(int64_t{cell.Y} - clientPoint.Y / s)});
}

void TDrawAreaModel::ZoomByWheel(int steps, Point clientPoint) {
    const int zoomSize = ZoomSize();
    const auto first = std::lower_bound(ZoomLevels.begin(), ZoomLevels.end(), zoomSize);
    // Between two listed levels, lower_bound gives the slot above; for a positive step it is moved
    // down one first, so one step either way lands on the nearest listed level in that direction.
    int slot = static_cast<int>(first - ZoomLevels.begin());
    // A level between two slots counts as the slot above it when zooming out.
    if ((first == ZoomLevels.end() || *first != zoomSize) && steps > 0)
        --slot;
    slot = std::clamp(slot + steps, 0, static_cast<int>(ZoomLevels.size()) - 1);
    const int level = ZoomLevels[static_cast<std::size_t>(slot)];
    if (level == zoomSize)
        return;
    if (!host_.DocumentActive()) {
        SetZoomAt(level);
        return;
    }
    // The pointer's cell is found in the current layout, relative to the paint box's top left.
    const int64_t px = int64_t{clientPoint.X} - paintBox_.Left;
    const int64_t py = int64_t{clientPoint.Y} - paintBox_.Top;
    const int64_t cellX = int64_t{horzPos_} + ClientToCell(ClampToInt(px));
    const int64_t cellY = int64_t{vertPos_} + ClientToCell(ClampToInt(py));
    // Where the paint box will sit at the new size (LayoutPaintBox centres it), and the cell
    // offsets of the pointer there.
    const int64_t s = PixelSizeAt(level);
    // The new paint-box position is computed as LayoutPaintBox will place it at the new size, so
    // the same cell lands under the pointer after the zoom.
    const int64_t left = (clientWidth_ - VisibleAt(ExtentWidth(), clientWidth_, int(s)) * s) / 2;
    const int64_t top = (clientHeight_ - VisibleAt(ExtentHeight(), clientHeight_, int(s)) * s) / 2;
    auto toCell = [s](int64_t v) { return v >= 0 ? v / s : v / s - 1; };
    FinishZoom(level, {ClampToInt(cellX - toCell(ClampToInt(clientPoint.X - left))),
                       ClampToInt(cellY - toCell(ClampToInt(clientPoint.Y - top)))});
}

void TDrawAreaModel::SetZoomLevelOnly(int level) {
    // zooming_ keeps CellViewChanged from taking this zoom for an outside one and re-laying out.
    zooming_ = true;
    session_.SetZoomSize(level);
    zooming_ = false;
}

void TDrawAreaModel::FinishZoom(int level, Point position) {
    // The model lays itself out for its own zoom, and a zoom's own scrolling must not wipe the
    // memory it just consulted.
    zooming_ = true;
    ZoomMemoryLocked = true;
    // The level is set before scrolling so that the visible size, and with it the clamping of the
    // position, uses the new pixel size.
    session_.SetZoomSize(level);
    SetScrollPos(position);
    ZoomMemoryLocked = false;
    zooming_ = false;
    LayoutPaintBox();
    host_.InvalidateAll(true);
}

// ---------------------------------------------------------------------------------------------
// Scrolling and layout

void TDrawAreaModel::SetScrollState(int hRange, int hPage, int hPos, int vRange, int vPage,
                                    int vPos) {
    // Positions are clamped to the range minus the page: range 64 with page 40 allows 0 to 24, and
    // a page larger than the range allows only 0.
    hPos = std::clamp(hPos, 0, std::max(0, hRange - hPage));
    vPos = std::clamp(vPos, 0, std::max(0, vRange - vPage));
    const bool changed = hRange != horzRange_ || hPage != horzPage_ || hPos != horzPos_ ||
                         vRange != vertRange_ || vPage != vertPage_ || vPos != vertPos_;
    horzRange_ = hRange;
    horzPage_ = hPage;
    horzPos_ = hPos;
    vertRange_ = vRange;
    vertPage_ = vPage;
    vertPos_ = vPos;
    // Only a real change notifies the host and repaints.
    if (changed)
        ScrollFrameChange();
}

void TDrawAreaModel::ScrollFrameChange() {
    host_.ScrollChanged();
    Invalidate();
    // Remembered zoom positions survive only until the user scrolls.
    if (!ZoomMemoryLocked)
        ZoomMemory.fill({-1, -1});
}

void TDrawAreaModel::SetScrollRanges(int dx, int dy) {
    if (!host_.DocumentActive()) {
        SetScrollState(0, 0, 0, 0, 0, 0);
        return;
    }
    int hRange = horzRange_, hPos = horzPos_;
    const int ew = ExtentWidth();
    // The position is reset only when the extent changes, to show the extent's last character-size
    // cells shifted back by the cursor offset: extent 64, character width 32 and dx 0 give 32,
    // which SetScrollState then clamps.
    if (ew != horzRange_) {
        hRange = ew;
        hPos = ClampToInt(int64_t{ew} - CharaWidth() - dx);
    }
    int vRange = vertRange_, vPos = vertPos_;
    const int eh = ExtentHeight();
    if (eh != vertRange_) {
        vRange = eh;
        vPos = ClampToInt(int64_t{eh} - CharaHeight() - dy);
    }
    SetScrollState(hRange, VisibleWidth(), hPos, vRange, VisibleHeight(), vPos);
}

void TDrawAreaModel::SetScrollPos(Point p) {
    SetScrollState(ExtentWidth(), VisibleWidth(), p.X, ExtentHeight(), VisibleHeight(), p.Y);
}

bool TDrawAreaModel::ScrollTo(Point p) {
    const Point before = GetScrollPos();
    // The ranges and pages stay as they are; the result tells whether clamping left any movement.
    SetScrollState(horzRange_, horzPage_, p.X, vertRange_, vertPage_, p.Y);
    return GetScrollPos() != before;
}

bool TDrawAreaModel::ScrollBy(int dx, int dy) {
    // The sum is formed in 64 bits and saturated, so a huge step scrolls to an end rather than
    // wrapping.
    return ScrollTo({ClampToInt(int64_t{horzPos_} + dx), ClampToInt(int64_t{vertPos_} + dy)});
}

void TDrawAreaModel::SetClientSize(int width, int height) {
    // Negative sizes count as zero; the layout is redone first so the ranges see the new client
    // size.
    clientWidth_ = std::max(0, width);
    clientHeight_ = std::max(0, height);
    LayoutPaintBox();
    SetScrollRanges(0, 0);
}

void TDrawAreaModel::LayoutPaintBox() {
    paintBoxVisible_ = host_.DocumentActive();
    if (paintBoxVisible_) {
        const int64_t s = PixelSize();
        const int64_t w = VisibleWidth() * s;
        const int64_t h = VisibleHeight() * s;
        // The visible cells are centred in the client: a 300-pixel client and 20 cells at size 8
        // give (300 - 160) / 2 = 70.
        const int64_t left = (clientWidth_ - w) / 2;
        const int64_t top = (clientHeight_ - h) / 2;
        paintBox_ = MakeRect(left, top, left + w, top + h);
    } else {
        paintBox_ = {};
    }
    host_.LayoutChanged(false);
}

void TDrawAreaModel::InvalidateImageRect(const Rect& rect, bool alsoActualSize) {
    host_.InvalidatePaintBox(ImageToClientRect(rect), alsoActualSize);
}

void TDrawAreaModel::InvalidateCells(Point centre, bool alsoActualSize) {
    const int64_t x = centre.X, y = centre.Y;
    // The cell and its eight neighbours, as a three-by-three rectangle.
    InvalidateImageRect(MakeRect(x - 1, y - 1, x + 2, y + 2), alsoActualSize);
}

void TDrawAreaModel::ReplaceCellIndex(ColorIndex from, ColorIndex to) {
    // Replacement works on the floating pixels while a selection floats and on the image
    // otherwise; SwapCellIndices swaps in both.
    ReplaceIndex(Cell().IsFloating() ? session_.FloatingPixels() : Image, from, to);
    Invalidate();
}

void TDrawAreaModel::SwapCellIndices(ColorIndex a, ColorIndex b) {
    if (Cell().IsFloating())
        SwapIndices(session_.FloatingPixels(), a, b);
    SwapIndices(Image, a, b);
    Invalidate();
}

void TDrawAreaModel::RemapCell(const std::array<std::uint8_t, 256>& table) {
    // Like replacement, the table is applied to the floating pixels while a selection floats,
    // otherwise to the image.
    RemapPixels(Cell().IsFloating() ? session_.FloatingPixels() : Image, table);
    Invalidate();
}

void TDrawAreaModel::Invalidate() {
    // Invalidate passes false to the host and Update passes true; there is no other difference
    // between them.
    host_.InvalidateAll(false);
}

void TDrawAreaModel::Update() {
    host_.InvalidateAll(true);
}

// ---------------------------------------------------------------------------------------------
// Display

Rect TDrawAreaModel::WidenToCells(const Rect& clip) const {
    const int64_t s = PixelSize();
    // Edges move outward to cell boundaries with floor division, so negative edges round down too:
    // at size 4, left 10 becomes 8 and right 10 becomes 12, while right 12 grows to 16.
    auto down = [s](int64_t v) { return FloorDiv(v, s) * s; };
    // A right edge already on a cell boundary still grows by one cell.
    auto up = [s](int64_t v) { return v + s - (v - FloorDiv(v, s) * s); };
    return MakeRect(down(clip.Left), down(clip.Top), up(clip.Right), up(clip.Bottom));
}

void TDrawAreaModel::Render(const Rect& clip) {
    if (!host_.DocumentActive())
        return;
    const int64_t s = PixelSize();
    // During a canvas drag the image holds only the visible window of the range.
    const bool canvasDrag = CanvasDragActive();
    // During a canvas drag the image already starts at the visible window, so no scroll offset is
    // added.
    const int64_t originX = canvasDrag ? 0 : horzPos_;
    const int64_t originY = canvasDrag ? 0 : vertPos_;
    const int64_t L = clip.Left, T = clip.Top, R = clip.Right, B = clip.Bottom;
    // The clip's first cell; DisplayImage is drawn with the clip's top left at its own origin.
    const int64_t firstColumn = originX + L / s;
    const int64_t firstRow = originY + T / s;

    const int displayWidth = ClampToInt(VisibleWidth() * s);
    const int displayHeight = ClampToInt(VisibleHeight() * s);
    // The display buffer always covers the whole visible area at the current pixel size; an empty
    // one means there is nothing to draw.
    if (DisplayImage.Width() != displayWidth || DisplayImage.Height() != displayHeight)
        DisplayImage.SetSize(displayWidth, displayHeight);
    if (DisplayImage.Empty())
        return;

    StretchIndexRect(
        DisplayImage, MakeRect(0, 0, R - L, B - T), Image, nullptr, NoTransparentIndex,
        MakeRect(firstColumn, firstRow, firstColumn + (R - L) / s, firstRow + (B - T) / s));

    // The floating selection as committing it would draw it.
    if (HasSelection() && !Selecting) {
        // The selection's cell rectangle is scaled and shifted by the scroll origin and the clip's
        // top left, so it lands in the same coordinates as the stretched image.
        const int64_t dx = -originX * s - L;
        const int64_t dy = -originY * s - T;
        StretchIndexRect(DisplayImage,
                         MakeRect(Selection().Left * s + dx, Selection().Top * s + dy,
                                  Selection().Right * s + dx, Selection().Bottom * s + dy),
                         SelectionImage(), &host_.Mask(), TransparentIndex(),
                         {0, 0, SelectionImage().Width(), SelectionImage().Height()});
    }

    // A two-pixel frame in the drawing colour around the pen's footprint.
    const int footprint = PenFootprint();
    if (footprint > 0 && CursorCell.X != NoCursorCell && !Dragging && !SpaceHeld) {
        // A footprint of 3 frames a 3×3 block of cells around the cursor, any other positive
        // footprint frames one cell; the two nested rectangles make the frame two pixels thick.
        const int64_t n = footprint == 3 ? 1 : 0;
        int64_t l = (CursorCell.X - n - originX) * s - L;
        int64_t t = (CursorCell.Y - n - originY) * s - T;
        int64_t r = l + (2 * n + 1) * s;
        int64_t b = t + (2 * n + 1) * s;
        if (MainGrid()) {
            // Keep the frame off the grid lines on its right and bottom.
            --r;
            --b;
        }
        FrameRectIndex(DisplayImage, MakeRect(l, t, r, b), DrawColor());
        FrameRectIndex(DisplayImage, MakeRect(l + 1, t + 1, r - 1, b - 1), DrawColor());
    }

    // The pixel grid uses the pixel size; the sub-grid also takes the first row and column so that
    // its lines stay fixed to image cells while scrolling.
    if (MainGrid() || SubGrid()) {
        const auto& palette = host_.DocumentPalette();
        if (MainGrid())
            DrawPixelGrid(DisplayImage, palette, static_cast<int>(s));
        if (SubGrid())
            DrawSubGrid(DisplayImage, palette, static_cast<int>(s), ClampToInt(firstRow),
                        ClampToInt(firstColumn), GridHeight(), GridWidth());
    }
}

Rect TDrawAreaModel::RenderForPaint(const Rect& clip) {
    if (!host_.DocumentActive())
        return {};
    // The clip is widened to whole cells before rendering, and the caller gets the widened
    // rectangle to copy.
    const Rect widened = WidenToCells(clip);
    Render(widened);
    return widened;
}

std::string TDrawAreaModel::UpdateStatus() {
    // The text stays empty while the space bar is held or the view is being hand-scrolled;
    // snprintf cuts anything longer than the 160-byte buffer.
    char text[160] = "";
    const char* pair = " (%d, %d) -> (%d, %d) = (%d x %d)";
    if (SpaceHeld || HandScrolling) {
        // empty
    } else if (Tool() == ToolSelect && Dragging && !Picking) {
        if (Selecting) {
            // While a frame is being dragged open, the shown corner is clamped to the image, so a
            // pointer outside it reports an edge.
            const int cx = std::clamp(CursorCell.X, 0, Image.Width());
            const int cy = std::clamp(CursorCell.Y, 0, Image.Height());
            std::snprintf(text, sizeof text, pair, Anchor.X, Anchor.Y, cx, cy, Selection().Width(),
                          Selection().Height());
        } else {
            std::snprintf(text, sizeof text, pair, Selection().Left, Selection().Top,
                          Selection().Right, Selection().Bottom, Selection().Width(),
                          Selection().Height());
        }
    } else if (Tool() >= ToolLine && Dragging && !Picking) {
        // Width and height count both end cells: anchor (2,3) and cursor (5,1) give 4 x 3.
        const int64_t w = std::llabs(int64_t{CursorCell.X} - Anchor.X) + 1;
        const int64_t h = std::llabs(int64_t{CursorCell.Y} - Anchor.Y) + 1;
        std::snprintf(text, sizeof text, pair, Anchor.X, Anchor.Y, CursorCell.X, CursorCell.Y,
                      ClampToInt(w), ClampToInt(h));
    } else {
        std::snprintf(text, sizeof text, " (%d, %d)", CursorCell.X, CursorCell.Y);
    }
    std::string result(text);
    host_.StatusText(result);
    return result;
}

} // namespace gf
