/*
 * Implements the palette area: the 256-cell grid's geometry, its status texts, gradation, slider
 * conversions and brightness steps, and a model that turns mouse, timer and key events into
 * changes made through IPaletteAreaHost. Outside mask mode, a grid press picks the drawing or
 * background colour, and a left press starts a drag; in mask mode, a press toggles mask flags.
 * Each drag waits for DragDelayElapsed before DummyPaintBoxMouseMove acts on it. Each event
 * returns a TPaletteResponse with the cursor, capture and timer actions the window must take. A
 * drag ends in EndDrag, which copies, exchanges or replaces colours by the keys held at release,
 * or in CancelDrag, which restores a mask rectangle.
 */
#include "palette/PaletteAreaModel.h"

#include "bitmap/ColorSpace.h"
#include "bitmap/PixelOps.h"

#include <algorithm>
#include <cstdio>

namespace gf {

namespace {

// Keeps a column or row taken from a captured pointer inside the grid: anything before it maps to
// 0, anything past it to last.
int ClampCell(int v, int last) {
    return std::clamp(v, 0, last);
}

// Phases are free-running millisecond counters; they wrap instead of overflowing.
std::int32_t AdvancePhase(std::int32_t phase, int ms) {
    // Adding as unsigned makes the wrap well defined: a phase of INT32_MAX advanced by 1 comes
    // back as INT32_MIN instead of overflowing.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(phase) +
                                     static_cast<std::uint32_t>(ms));
}

} // namespace

// ---------------------------------------------------------------- grid geometry

Rect CellRect(int index) {
    // Out-of-range indices give an empty rectangle, which InvalidateCell skips; this covers a
    // DropTarget of -1.
    if (index < 0 || index > 255)
        return {};
    // Cells fill the grid row by row, PaletteColumns to a row: index i sits in column i %
    // PaletteColumns and row i / PaletteColumns.
    const int x = (index % PaletteColumns) * PaletteCellWidth;
    const int y = (index / PaletteColumns) * PaletteCellHeight;
    return {x, y, x + PaletteCellWidth, y + PaletteCellHeight};
}

int CellAt(int x, int y) {
    // Points outside the grid give -1, which every caller here treats as no cell.
    if (x < 0 || y < 0 || x >= PaletteGridWidth || y >= PaletteGridHeight)
        return -1;
    // The inverse of CellRect: integer division picks the cell that contains the point.
    return (y / PaletteCellHeight) * PaletteColumns + x / PaletteCellWidth;
}

Rect CellRangeRect(const Rect& cells) {
    // Cells holds column and row bounds with Right and Bottom exclusive, as MaskRect is built;
    // they are scaled here to pixel edges.
    return {cells.Left * PaletteCellWidth, cells.Top * PaletteCellHeight,
            cells.Right * PaletteCellWidth, cells.Bottom * PaletteCellHeight};
}

Point MaskMarkOrigin(int index) {
    const Rect r = CellRect(index);
    // The mark starts 3 pixels right of the cell's top-left corner.
    return {r.Left + 3, r.Top};
}

IndexedBitmap BuildCellBitmap() {
    // A grid-sized bitmap in which every cell is filled with its own index.
    IndexedBitmap b(PaletteGridWidth, PaletteGridHeight);
    for (int i = 0; i < 256; ++i)
        FillRectIndex(b, CellRect(i), static_cast<ColorIndex>(i));
    return b;
}

// ---------------------------------------------------------------- colours and texts

RGBColor ContrastColor(RGBColor color) {
    // Green counts twice, so the sum runs 0..1020, and 300 or less gets white. For example, red
    // (255, 0, 0) sums to 255 and gets white, while yellow (255, 255, 0) sums to 765 and gets
    // black.
    const int sum = color.Red + 2 * color.Green + color.Blue;
    return sum <= 300 ? RGBColor{255, 255, 255} : RGBColor{0, 0, 0};
}

// Ctrl wins over Shift, so holding both copies; holding neither replaces.
TDropKind DropKindFor(TPaletteKeys keys) {
    if (keys.Ctrl)
        return TDropKind::CopyColor;
    if (keys.Shift)
        return TDropKind::ExchangeColors;
    return TDropKind::ReplaceColor;
}

std::string HoverStatusText(int index, RGBColor color) {
    // The longest text, with index 255 and three channels of 255, fits easily in 64 bytes, and
    // snprintf truncates rather than overruns.
    char text[64];
    std::snprintf(text, sizeof text, " [%d]: (R:%d, G:%d, B:%d)", index, color.Red, color.Green,
                  color.Blue);
    return text;
}

std::string DragStatusText(int source, int target, TPaletteKeys keys) {
    // The arrow between the indices names the drop kind: -> means replace, >> copy, and <>
    // exchange.
    const char* format = " [%d] -> [%d]";
    switch (DropKindFor(keys)) {
    case TDropKind::CopyColor:
        format = " [%d] >> [%d]";
        break;
    case TDropKind::ExchangeColors:
        format = " [%d] <> [%d]";
        break;
    default:
        break;
    }
    char text[48];
    std::snprintf(text, sizeof text, format, source, target);
    return text;
}

// ---------------------------------------------------------------- gradation and sliders

RGBColor GradationEntry(RGBColor a, RGBColor b, int lo, int hi, int k) {
    // Every term is non-negative for lo < k < hi, so the division truncates as intended.
    const std::int64_t wa = hi - k, wb = k - lo, span = hi - lo;
    // Adjacent or equal endpoints have no entry between them; returning a avoids a division by
    // zero.
    if (span <= 0)
        return a;
    auto blend = [&](int ca, int cb) {
        // Each channel is weighted by its distance to the other end. With lo 0, hi 4 and k 1, the
        // result is (3a + 1b) / 4, so a 0 and b 255 give 63.
        return static_cast<std::uint8_t>((wa * ca + wb * cb) / span);
    };
    return {blend(a.Red, b.Red), blend(a.Green, b.Green), blend(a.Blue, b.Blue)};
}

// Positions below 1 become 1, so the top end of the slider yields the same value as position 1.
int RaiseSliderPosition(int position) {
    return std::clamp(position, 1, SliderMax);
}

int SliderValue(int position) {
    // Sliders run upside down: the value is SliderMax minus the position, folded into 0..255 by %
    // 256.
    return (SliderMax - std::clamp(position, 0, SliderMax)) % 256;
}

int SliderPosition(int value) {
    // The value is masked to 0..255; value 0 maps to SliderMax, and larger values move toward 0.
    return SliderMax - (value & 0xFF);
}

int SliderLabelValue(int position) {
    // The label shows SliderMax minus the position, with no clamping or folding.
    return SliderMax - position;
}

std::array<int, 3> SliderPositions(RGBColor color, int colorModel) {
    // Any nonzero colour model reads the three sliders as hue, saturation and value; model 0 reads
    // them as red, green and blue.
    if (colorModel != 0) {
        const HSVColor c = RGBToHSV(color);
        return {SliderPosition(c.Hue), SliderPosition(c.Saturation), SliderPosition(c.Value)};
    }
    return {SliderPosition(color.Red), SliderPosition(color.Green), SliderPosition(color.Blue)};
}

RGBColor SliderEntry(const std::array<int, 3>& positions, int colorModel) {
    auto value = [&](std::size_t i) {
        // Each position is raised to at least 1 before conversion, and the three values are then
        // taken as RGB or converted from HSV.
        return static_cast<std::uint8_t>(SliderValue(RaiseSliderPosition(positions[i])));
    };
    if (colorModel != 0)
        return HSVToRGB({value(0), value(1), value(2)});
    return {value(0), value(1), value(2)};
}

// ---------------------------------------------------------------- brightness keys

bool IsSystemLayout(const std::array<PaletteEntry, 256>& palette) {
    // Only entry 1 is checked: (128, 0, 0) there counts as the system layout.
    const PaletteEntry& e = palette[1];
    return e.Red == 128 && e.Green == 0 && e.Blue == 0;
}

HSVColor StepHSV(HSVColor hsv, bool darker) {
    // Value moves by 16; whatever part of that step would leave 0..255 goes into saturation
    // instead. Darker with v 10 and s 100 gives v 0 and s 106; lighter with v 250 and s 100 gives
    // v 255 and s 89.
    int s = hsv.Saturation, v = hsv.Value;
    if (darker) {
        if (v >= 16) {
            v -= 16;
        } else {
            s = std::min(255, s + 16 - v);
            v = 0;
        }
    } else {
        if (v <= 239) {
            v += 16;
        } else {
            s = std::max(0, s - (v - 239));
            v = 255;
        }
    }
    return {hsv.Hue, static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(v)};
}

ColorIndex StepColorBrightness(const std::array<PaletteEntry, 256>& palette, bool systemLayout,
                               ColorIndex index, bool darker) {
    // Entry 0 is never chosen; under the system layout neither are the twenty fixed colours.
    const int first = systemLayout ? 10 : 1;
    const int count = systemLayout ? 236 : 255;
    HSVColor hsv = RGBToHSV(ColorOf(palette[index]));
    int r = index;
    // Up to five growing HSV steps are tried, and the first whose nearest entry differs from index
    // wins. If all five map back to index, index itself is returned, since r then equals it.
    for (int round = 0; round < 5; ++round) {
        hsv = StepHSV(hsv, darker);
        r = NearestColorIndex(palette, first, count, HSVToRGB(hsv), index);
        if (r != index)
            return static_cast<ColorIndex>(r);
    }
    return static_cast<ColorIndex>(r);
}

RemapTable BrightnessRemapTable(const std::array<PaletteEntry, 256>& palette, bool systemLayout,
                                bool darker) {
    // Built once for all 256 indices, so the pixels can then be remapped in one pass.
    RemapTable table{};
    for (int i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)] =
            StepColorBrightness(palette, systemLayout, static_cast<ColorIndex>(i), darker);
    return table;
}

// ---------------------------------------------------------------- the model

TPaletteAreaModel::TPaletteAreaModel(IPaletteAreaHost& host) : host_(host) {}

void TPaletteAreaModel::SetMaskMode(bool on) {
    maskMode_ = on;
    // Resetting UndoColorIndex makes the next slider change push a fresh palette undo, even for
    // the same entry.
    UndoColorIndex = -1;
    // The whole grid is repainted.
    host_.InvalidateGrid(PaletteGridRect);
}

PaletteEntry TPaletteAreaModel::GetPaletteEntry(int index) const {
    // at() throws for an index outside 0..255 instead of reading past the palette.
    return host_.DocumentPalette().at(static_cast<std::size_t>(index));
}

ColorIndex TPaletteAreaModel::ActiveColor() const {
    return host_.Colors().Active();
}

void TPaletteAreaModel::InvalidateCell(int index) {
    const Rect r = CellRect(index);
    // An index of -1 or any other out-of-range index yields an empty rectangle, and nothing is
    // repainted.
    if (!r.IsEmpty())
        host_.InvalidateGrid(r);
}

void TPaletteAreaModel::InvalidateCells(const Rect& cells) {
    const Rect r = CellRangeRect(cells);
    if (!r.IsEmpty())
        host_.InvalidateGrid(r);
}

// ---------------------------------------------------------------- mask

void TPaletteAreaModel::SetMask(const TColorMask& mask) {
    host_.SetMask(mask);
    // Any flag may have changed, so the whole grid is repainted.
    host_.InvalidateGrid(PaletteGridRect);
}

void TPaletteAreaModel::ClearMask() {
    SetMask(TColorMask{});
}

void TPaletteAreaModel::InvertMask() {
    TColorMask mask = host_.Mask();
    // Any nonzero flag counts as set and becomes 0.
    for (auto& flag : mask.Flags)
        flag = flag == 0 ? 1 : 0;
    SetMask(mask);
}

void TPaletteAreaModel::AutoMask() {
    // Toggles the mask: with any flag set it is cleared; otherwise every colour except the
    // background colour is masked.
    if (host_.Mask().Any()) {
        ClearMask();
        return;
    }
    TColorMask mask;
    mask.Flags.fill(1);
    mask.Flags[host_.Colors().BackColor] = 0;
    SetMask(mask);
}

// Inverting twice gives every flag back, so a rectangle can be undone by inverting it again.
void TPaletteAreaModel::InvertFlags(const Rect& cells) {
    // Bounds are clamped to the grid, with Right and Bottom exclusive, so an empty or inverted
    // rectangle flips nothing.
    const int left = std::clamp(cells.Left, 0, PaletteColumns);
    const int right = std::clamp(cells.Right, 0, PaletteColumns);
    const int top = std::clamp(cells.Top, 0, PaletteRows);
    const int bottom = std::clamp(cells.Bottom, 0, PaletteRows);
    TColorMask mask = host_.Mask();
    for (int r = top; r < bottom; ++r)
        for (int c = left; c < right; ++c)
            mask.Flags[static_cast<std::size_t>(r * PaletteColumns + c)] ^= 1;
    // Only the mask is stored here; callers repaint just the rectangle through InvalidateCells.
    host_.SetMask(mask);
}

// ---------------------------------------------------------------- mouse

void TPaletteAreaModel::SelectColor(bool drawColor, int index) {
    // A right press sets the background colour and a left press the drawing colour; the chosen one
    // becomes active, and slider undo grouping restarts.
    TColorChoice colors = host_.Colors();
    (drawColor ? colors.DrawColor : colors.BackColor) = static_cast<ColorIndex>(index);
    colors.DrawColorActive = drawColor;
    UndoColorIndex = -1;
    host_.SetColors(colors);
}

TPaletteResponse TPaletteAreaModel::PaintBoxMouseDown(TPaletteButton button, int x, int y) {
    TPaletteResponse response;
    const int index = CellAt(x, y);
    // A press during a drag, without an active document, or outside the grid changes nothing.
    if (Dragging || !host_.DocumentActive() || index < 0)
        return response;
    if (!maskMode_) {
        if (button == TPaletteButton::Right) {
            SelectColor(false, index);
        } else if (button == TPaletteButton::Left) {
            SelectColor(true, index);
            // The colour drag starts with the pressed cell as drop target and the pointer
            // captured. DelayPending holds off DummyPaintBoxMouseMove until DragDelayElapsed.
            Dragging = true;
            MaskDragging = false;
            DropTarget = index;
            DelayPending = true;
            response.ScreenCursor = TPaletteCursor::Pipette;
            response.TakeCapture = true;
            response.StartDelayTimer = true;
        }
        return response;
    }
    if (button == TPaletteButton::Left) {
        Dragging = true;
        MaskDragging = true;
        // The mask drag starts as a one-cell rectangle whose flag is flipped at once, so MaskRect
        // always covers exactly the flipped cells. CellAt already accepted the point, so the
        // clamped cell equals index.
        MaskStartCell = {ClampCell(x / PaletteCellWidth, PaletteColumns - 1),
                         ClampCell(y / PaletteCellHeight, PaletteRows - 1)};
        MaskRect = {MaskStartCell.X, MaskStartCell.Y, MaskStartCell.X + 1, MaskStartCell.Y + 1};
        TColorMask mask = host_.Mask();
        mask.Flags[static_cast<std::size_t>(index)] ^= 1;
        host_.SetMask(mask);
        InvalidateCell(index);
        DelayPending = true;
        response.TakeCapture = true;
        response.StartDelayTimer = true;
    } else if (button == TPaletteButton::Right) {
        // A right press in mask mode inverts every flag.
        InvertMask();
    }
    return response;
}

void TPaletteAreaModel::Hover(int index, TPaletteResponse& response) {
    host_.StatusText(HoverStatusText(index, ColorOf(GetPaletteEntry(index))));
    host_.HideDrawAreaCursor();
    // Arrow is used when the host asks for the normal cursor; otherwise ArrowCross is used in mask
    // mode and Pipette outside it.
    response.PaintBoxCursor = host_.CursorNormal() ? TPaletteCursor::Arrow
                              : maskMode_          ? TPaletteCursor::ArrowCross
                                                   : TPaletteCursor::Pipette;
}

TPaletteResponse TPaletteAreaModel::PaintBoxMouseMove(int x, int y) {
    TPaletteResponse response;
    // Drag moves are handled by DummyPaintBoxMouseMove; here they are ignored.
    if (Dragging || !host_.DocumentActive())
        return response;
    const int index = CellAt(x, y);
    if (index < 0) {
        // Leaving the grid clears the status text.
        host_.StatusText("");
        return response;
    }
    Hover(index, response);
    return response;
}

void TPaletteAreaModel::PaintBoxRightDblClick() {
    if (maskMode_)
        ClearMask();
}

TPaletteResponse TPaletteAreaModel::DummyPaintBoxMouseDown(TPaletteButton button) {
    // A right press cancels the drag; other buttons do nothing.
    if (button == TPaletteButton::Right)
        return CancelDrag();
    return {};
}

TPaletteResponse TPaletteAreaModel::DummyPaintBoxMouseMove(int x, int y, TPaletteKeys keys) {
    TPaletteResponse response;
    // Moves arriving before the delay has elapsed neither grow a mask rectangle nor move the drop
    // target.
    if (!Dragging || DelayPending)
        return response;
    if (MaskDragging) {
        const int column = ClampCell(x / PaletteCellWidth, PaletteColumns - 1);
        const int row = ClampCell(y / PaletteCellHeight, PaletteRows - 1);
        // The rectangle spans the start cell and the pointer's cell in any direction, with Right
        // and Bottom exclusive. For example, start (3, 2) and pointer (1, 4) give {1, 2, 4, 5}.
        const Rect next{std::min(MaskStartCell.X, column), std::min(MaskStartCell.Y, row),
                        std::max(MaskStartCell.X, column) + 1, std::max(MaskStartCell.Y, row) + 1};
        if (next != MaskRect) {
            // The old rectangle is flipped back before the new one is flipped, so cells leaving it
            // regain their flags and cells in both stay flipped once.
            InvertFlags(MaskRect);
            InvalidateCells(MaskRect);
            MaskRect = next;
            InvertFlags(MaskRect);
            InvalidateCells(MaskRect);
        }
        return response;
    }
    const int target = CellAt(x, y);
    // Both the old and new target cells are repainted so the drop frame moves.
    if (target != DropTarget) {
        InvalidateCell(DropTarget);
        DropTarget = target;
        InvalidateCell(DropTarget);
    }
    // Outside the grid no drop is shown. Over the drawing colour's own cell the hover text
    // appears, since a drop there does nothing. Elsewhere the text names the drop the held keys
    // would make.
    if (DropTarget < 0) {
        host_.StatusText("");
        response.ScreenCursor = TPaletteCursor::Default;
    } else if (DropTarget == host_.Colors().DrawColor) {
        if (host_.DocumentActive())
            Hover(DropTarget, response);
    } else {
        host_.StatusText(DragStatusText(host_.Colors().DrawColor, DropTarget, keys));
        response.ScreenCursor = TPaletteCursor::Drag;
    }
    return response;
}

TPaletteResponse TPaletteAreaModel::DragDelayElapsed() {
    TPaletteResponse response;
    if (!DelayPending)
        return response;
    // Once DelayPending is cleared, the next DummyPaintBoxMouseMove acts; ResendPointer is set
    // only while a drag is still running.
    DelayPending = false;
    response.ResendPointer = Dragging;
    return response;
}

TPaletteResponse TPaletteAreaModel::Timer1Tick() {
    TPaletteResponse response;
    // Only the active colour's phase advances, so only its frames march.
    const bool drawActive = host_.Colors().DrawColorActive;
    if (drawActive)
        DrawFramePhase = AdvancePhase(DrawFramePhase, FrameTimerInterval);
    else
        BackFramePhase = AdvancePhase(BackFramePhase, FrameTimerInterval);
    // Only the frames of the counter that moved need painting again.
    if (host_.DocumentActive()) {
        if (drawActive) {
            InvalidateCell(host_.Colors().DrawColor);
            // During a colour drag the drop frame shares the drawing phase, so it is repainted
            // too, unless it is the drawing colour's own cell.
            if (Dragging && !MaskDragging && DropTarget != host_.Colors().DrawColor)
                InvalidateCell(DropTarget);
        } else {
            InvalidateCell(host_.Colors().BackColor);
        }
    }
    // Set on each tick of a colour drag, never of a mask drag.
    response.ResendPointer = Dragging && !MaskDragging;
    return response;
}

TPaletteResponse TPaletteAreaModel::EndDrag(TPaletteKeys keys) {
    TPaletteResponse response;
    // Capture is released and a pending delay timer is stopped even when no drag is running.
    response.ScreenCursor = TPaletteCursor::Default;
    response.ReleaseCapture = true;
    if (DelayPending) {
        DelayPending = false;
        response.StopDelayTimer = true;
    }
    if (!Dragging)
        return response;
    Dragging = false;
    // The drag's texts described the drag; nothing of them outlives it.
    host_.StatusText("");
    // A mask drag's flags are already applied, and ending it keeps them.
    if (MaskDragging) {
        MaskDragging = false;
        return response;
    }
    const ColorIndex source = host_.Colors().DrawColor;
    // A drop outside the grid or onto the source colour does nothing.
    if (DropTarget < 0 || DropTarget == source)
        return response;
    // The target loses its drop frame, so its cell is repainted.
    InvalidateCell(DropTarget);
    if (!host_.DocumentActive())
        return response;
    // The kind comes from the keys held at release. For example, with Ctrl released over [5] while
    // the drawing colour is [2], entry 2's colour is copied into entry 5.
    response.Drop = DropKindFor(keys);
    Drop(response.Drop, static_cast<ColorIndex>(DropTarget), source);
    return response;
}

TPaletteResponse TPaletteAreaModel::CancelDrag() {
    TPaletteResponse response;
    response.ScreenCursor = TPaletteCursor::Default;
    response.ReleaseCapture = true;
    if (DelayPending) {
        DelayPending = false;
        response.StopDelayTimer = true;
    }
    if (Dragging)
        host_.StatusText("");
    Dragging = false;
    // For a DropTarget of -1, CellRect is empty and nothing is repainted.
    InvalidateCell(DropTarget);
    if (MaskDragging) {
        MaskDragging = false;
        // Flipping MaskRect once more restores every flag the drag changed, since the rectangle
        // covers exactly the flipped cells.
        InvertFlags(MaskRect);
        InvalidateCells(MaskRect);
    }
    return response;
}

TPaletteResponse TPaletteAreaModel::CancelCapture() {
    // With no drag running, a lost capture needs no response at all.
    if (!Dragging)
        return {};
    return CancelDrag();
}

void TPaletteAreaModel::ColorBoxMouseDown(bool drawColorBox) {
    TColorChoice colors = host_.Colors();
    // Only makes that colour active; neither index changes.
    colors.DrawColorActive = drawColorBox;
    UndoColorIndex = -1;
    host_.SetColors(colors);
}

// ---------------------------------------------------------------- painting data

std::vector<TMarchingFrame> TPaletteAreaModel::SelectionFrames() const {
    std::vector<TMarchingFrame> frames;
    const ColorIndex draw = host_.Colors().DrawColor, back = host_.Colors().BackColor;
    const bool drawActive = host_.Colors().DrawColorActive;
    // Frames are listed in paint order: the drawing-colour cell, the background cell, both colour
    // boxes, then the drop target.
    frames.push_back({TFrameSurface::Grid, CellRect(draw), TFrameColor::Red, TFrameColor::Yellow,
                      DrawFramePhase});
    // Drawn after the drawing colour's frame, so the active one shows on a shared cell.
    if (!(drawActive && back == draw))
        frames.push_back({TFrameSurface::Grid, CellRect(back), TFrameColor::Blue, TFrameColor::Aqua,
                          BackFramePhase});
    frames.push_back(
        {TFrameSurface::DrawColorBox, {}, TFrameColor::Red, TFrameColor::Yellow, DrawFramePhase});
    frames.push_back(
        {TFrameSurface::BackColorBox, {}, TFrameColor::Blue, TFrameColor::Aqua, BackFramePhase});
    // The drop frame exists only while a colour drag points at a cell other than the drawing
    // colour, and it marches with the drawing phase.
    if (Dragging && !MaskDragging && DropTarget >= 0 && DropTarget != draw)
        frames.push_back({TFrameSurface::Grid, CellRect(DropTarget), TFrameColor::Green,
                          TFrameColor::White, DrawFramePhase});
    return frames;
}

// ---------------------------------------------------------------- palette operations

void TPaletteAreaModel::RecordPaletteUndo() {
    // Undo is pushed only with an active document.
    if (host_.DocumentActive())
        host_.PushPaletteUndo();
}

void TPaletteAreaModel::CopyColor(ColorIndex t, ColorIndex s) {
    if (!host_.DocumentActive() || t == s)
        return;
    RecordPaletteUndo();
    UndoColorIndex = -1;
    // Only the palette entry changes; no pixel is touched.
    host_.SetPaletteEntry(t, host_.DocumentPalette()[s]);
    host_.SetModified();
}

void TPaletteAreaModel::ReplaceColor(ColorIndex t, ColorIndex s) {
    // An area undo is pushed before the area's indices change; the palette stays as it is.
    host_.PushAreaUndo(false);
    host_.ReplaceAreaIndex(t, s);
}

void TPaletteAreaModel::ExchangeColor(ColorIndex t, ColorIndex s) {
    host_.PushAreaUndo(true);
    host_.SwapAreaIndices(t, s);
}

void TPaletteAreaModel::ExchangeColors(ColorIndex t, ColorIndex s) {
    if (!host_.DocumentActive() || t == s)
        return;
    // Only the area undo from ExchangeColor is pushed; the palette swap below records none of its
    // own.
    ExchangeColor(t, s);
    // Both read before either is written.
    const PaletteEntry cs = host_.DocumentPalette()[s];
    const PaletteEntry ct = host_.DocumentPalette()[t];
    host_.SetPaletteEntry(t, cs);
    host_.SetPaletteEntry(s, ct);
    host_.ExchangeIndices(t, s);
    host_.SetModified();
}

void TPaletteAreaModel::DropReplaceColor(ColorIndex t, ColorIndex s) {
    // Nothing is dropped without a document or onto the same entry.
    if (!host_.DocumentActive() || t == s)
        return;
    ReplaceColor(t, s);
}

void TPaletteAreaModel::Drop(TDropKind kind, ColorIndex t, ColorIndex s) {
    switch (kind) {
    case TDropKind::CopyColor:
        CopyColor(t, s);
        break;
    case TDropKind::ExchangeColors:
        ExchangeColors(t, s);
        break;
    case TDropKind::ReplaceColor:
        DropReplaceColor(t, s);
        break;
    case TDropKind::None:
        break;
    }
}

bool TPaletteAreaModel::Gradation() {
    if (!host_.DocumentActive())
        return false;
    const int lo = std::min(host_.Colors().DrawColor, host_.Colors().BackColor);
    const int hi = std::max(host_.Colors().DrawColor, host_.Colors().BackColor);
    // At least one entry must lie strictly between the two colours: draw 3 and back 4 leave none,
    // so false is returned.
    if (lo + 1 >= hi)
        return false;
    RecordPaletteUndo();
    UndoColorIndex = -1;
    const RGBColor a = ColorOf(GetPaletteEntry(lo)), b = ColorOf(GetPaletteEntry(hi));
    // The endpoints keep their colours. For example, lo 10 and hi 14 rewrite entries 11, 12 and 13
    // with weights 3:1, 2:2 and 1:3.
    for (int k = lo + 1; k < hi; ++k)
        host_.SetPaletteEntry(k, EntryOf(GradationEntry(a, b, lo, hi, k)));
    host_.SetModified();
    return true;
}

bool TPaletteAreaModel::ApplySliderPositions(const std::array<int, 3>& positions, int colorModel) {
    if (!host_.DocumentActive())
        return false;
    const ColorIndex i = ActiveColor();
    // Only the first slider change to an entry pushes a palette undo; later changes to the same
    // entry join it until UndoColorIndex is reset.
    if (i != UndoColorIndex) {
        UndoColorIndex = i;
        RecordPaletteUndo();
    }
    // sliderWriting_ is true exactly while the host writes the entry.
    sliderWriting_ = true;
    host_.SetPaletteEntry(i, EntryOf(SliderEntry(positions, colorModel)));
    sliderWriting_ = false;
    host_.SetModified();
    return true;
}

bool TPaletteAreaModel::StepDrawColor(bool darker) {
    // No stepping during a drag or without a document.
    if (!host_.DocumentActive() || Dragging)
        return false;
    const auto& palette = host_.DocumentPalette();
    TColorChoice colors = host_.Colors();
    const ColorIndex c =
        StepColorBrightness(palette, IsSystemLayout(palette), colors.DrawColor, darker);
    // False when every tried step lands back on the drawing colour.
    if (c == colors.DrawColor)
        return false;
    colors.DrawColor = c;
    // The stepped colour becomes the active one.
    colors.DrawColorActive = true;
    UndoColorIndex = -1;
    host_.SetColors(colors);
    return true;
}

bool TPaletteAreaModel::StepPixelsBrightness(bool darker) {
    if (!host_.DocumentActive() || Dragging)
        return false;
    // The area undo is pushed before the area's pixels are remapped through the one-step table.
    host_.PushAreaUndo(false);
    const auto& palette = host_.DocumentPalette();
    const RemapTable table = BrightnessRemapTable(palette, IsSystemLayout(palette), darker);
    host_.RemapAreaPixels(table);
    return true;
}

} // namespace gf
