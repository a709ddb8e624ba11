#pragma once
// TPaletteAreaModel: the palette area without its window. It knows the 16 x 16 grid of swatches,
// the colour mask, the choice of drawing and background colour, the colour drag and the mask
// rectangle drag with their states, the drops that rewrite the palette or the cell, the
// marching frames as data, the gradation, the slider rules and the brightness steps of the
// colour keys. The window (TPaletteArea) forwards mouse events in paint-box pixels, runs the
// two timers, sets the pointers a response asks for and paints what the model describes;
// everything it must change elsewhere (document, drawing area, undo, tool panel, repaints)
// goes through IPaletteAreaHost.
//
// The palette lives in the active document and the colours in the editor session; the model
// keeps no copy of either, nor of the mask.
#include "bitmap/ColorChoice.h"
#include "bitmap/IndexedBitmap.h"
#include "bitmap/PaletteOps.h"
#include "bitmap/Types.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gf {

// ---------------------------------------------------------------- grid geometry

constexpr int PaletteColumns = 16;
constexpr int PaletteRows = 16;
constexpr int PaletteCellWidth = 17;
constexpr int PaletteCellHeight = 11;
constexpr int PaletteGridWidth = PaletteColumns * PaletteCellWidth; // 272
constexpr int PaletteGridHeight = PaletteRows * PaletteCellHeight;  // 176
constexpr Rect PaletteGridRect{0, 0, PaletteGridWidth, PaletteGridHeight};

// The 17 x 11 rectangle of swatch index; empty for an index outside 0..255.
Rect CellRect(int index);
// The index under paint-box point (x, y); -1 outside the grid.
int CellAt(int x, int y);
// The pixel area of a rectangle of cells (columns and rows, right and bottom exclusive).
Rect CellRangeRect(const Rect& cells);
// Where the mask mark "><" of index is written (its bold copy goes one pixel to the right).
Point MaskMarkOrigin(int index);
// The grid's picture: 272 x 176, 8 bits, cell (c, r) filled with index r x 16 + c. Shown
// through the document's colour table, each cell shows its colour.
IndexedBitmap BuildCellBitmap();

// ---------------------------------------------------------------- colours and texts

// Windows colour values, 0x00BBGGRR, as the frames use them.
struct TFrameColor {
    static constexpr std::uint32_t Red = 0x0000FF;
    static constexpr std::uint32_t Yellow = 0x00FFFF;
    static constexpr std::uint32_t Blue = 0xFF0000;
    static constexpr std::uint32_t Aqua = 0xFFFF00;
    static constexpr std::uint32_t Green = 0x008000;
    static constexpr std::uint32_t White = 0xFFFFFF;
};

// Text colour over a colour: white when red + 2 x green + blue <= 300, else black.
RGBColor ContrastColor(RGBColor color);

// Keys read at the moment of a drag move or release.
struct TPaletteKeys {
    bool Shift = false;
    bool Ctrl = false;
};

// What a colour drag released on another cell does: Ctrl copies the colour, else Shift
// exchanges the two colours, else the cell's pixels of the target index are replaced.
enum class TDropKind { None, CopyColor, ExchangeColors, ReplaceColor };
TDropKind DropKindFor(TPaletteKeys keys);

// " [i]: (R:r, G:g, B:b)" for the entry under the pointer.
std::string HoverStatusText(int index, RGBColor color);
// " [s] >> [t]" (copy), " [s] <> [t]" (exchange) or " [s] -> [t]" (replace).
std::string DragStatusText(int source, int target, TPaletteKeys keys);

// ---------------------------------------------------------------- gradation and sliders

// Entry k between lo and hi of a gradation from a (at lo) to b (at hi): each of red, green
// and blue is ((hi - k) x a + (k - lo) x b) div (hi - lo). lo < k < hi.
RGBColor GradationEntry(RGBColor a, RGBColor b, int lo, int hi, int k);

// The colour sliders run from position 0 (top) to 256 (bottom); position p stands for the value
// (256 - p) mod 256. Position 0 is never kept: it is raised to 1. Positions outside 0..256 are
// taken within it.
constexpr int SliderMax = 256;
int RaiseSliderPosition(int position);
// (256 - p) mod 256 of the position as it stands (0 gives 0: raise it first).
int SliderValue(int position);
// The position showing value (0..255, taken as a byte): 256 - value.
int SliderPosition(int value);
// The label under a slider: Max - position.
int SliderLabelValue(int position);
// The three positions for a colour: of its red, green, blue, or with colorModel not 0 of its
// hue, saturation, value.
std::array<int, 3> SliderPositions(RGBColor color, int colorModel);
// The colour the three positions stand for (each raised first), converted from hue,
// saturation, value with colorModel not 0.
RGBColor SliderEntry(const std::array<int, 3>& positions, int colorModel);

// ---------------------------------------------------------------- brightness keys

// The system's default palette layout: entry 1 is red 128, green 0, blue 0. Its first and last
// ten entries are fixed system colours that the brightness keys never choose.
bool IsSystemLayout(const std::array<PaletteEntry, 256>& palette);
// One brightness step in the editor's HSV model. Darker: value - 16, or below 16 the value
// goes to 0 and saturation rises by what was missing (at most 255). Lighter: value + 16, or
// above 239 the value goes to 255 and saturation falls by the excess (at least 0).
HSVColor StepHSV(HSVColor hsv, bool darker);
// The entry up to five brightness steps away from index's colour: the first nearest entry
// (index preferred on ties) that differs from index, searched in 10..245 under the system
// layout, else 1..255. Returns index when none differs within five steps.
ColorIndex StepColorBrightness(const std::array<PaletteEntry, 256>& palette, bool systemLayout,
                               ColorIndex index, bool darker);
// table[i] := StepColorBrightness(..., i, darker) for every index.
RemapTable BrightnessRemapTable(const std::array<PaletteEntry, 256>& palette, bool systemLayout,
                                bool darker);

// ---------------------------------------------------------------- marching frames

enum class TFrameSurface { Grid, DrawColorBox, BackColorBox };

// One marching frame, drawn dotted at speed 4 with DrawMarchingFrame in list order.
struct TMarchingFrame {
    TFrameSurface Surface = TFrameSurface::Grid;
    // A cell rectangle on the grid; empty for a colour box: its whole client rectangle.
    Rect Bounds;
    std::uint32_t DotColor = 0; // 0x00BBGGRR
    std::uint32_t GapColor = 0;
    std::int32_t Phase = 0; // milliseconds of counter time
    friend bool operator==(const TMarchingFrame&, const TMarchingFrame&) = default;
};
constexpr int MarchingFrameSpeed = 4;
constexpr int FrameTimerInterval = 50; // Timer1, ms
constexpr int DragDelayInterval = 180; // Timer2, ms, one shot

// ---------------------------------------------------------------- host and events

// What the palette area needs from the rest of the program: the editor session's palette and
// colours and the drawing area's cell. It only changes state; the views that show that state
// hear of each change from the session and repaint themselves.
class IPaletteAreaHost {
public:
    virtual ~IPaletteAreaHost() = default;

    // ---- The active canvas document
    // A document is active; the grid and the colour boxes are shown, and painted, only then.
    virtual bool DocumentActive() const = 0;
    // Its palette (red, green, blue, flags). Asked only while DocumentActive().
    virtual const std::array<PaletteEntry, 256>& DocumentPalette() const = 0;
    // Writes entry index of the active document's palette.
    virtual void SetPaletteEntry(int index, PaletteEntry entry) = 0;
    // Swaps the two indices over the whole document image.
    virtual void ExchangeIndices(ColorIndex a, ColorIndex b) = 0;
    // The document has unsaved changes.
    virtual void SetModified() = 0;

    // ---- Colours
    virtual const TColorChoice& Colors() const = 0;
    virtual void SetColors(const TColorChoice& colors) = 0;
    // The colour mask, and the one way to change it.
    virtual const TColorMask& Mask() const = 0;
    virtual void SetMask(const TColorMask& mask) = 0;

    // ---- The drawing area
    // Setting: the standard arrow instead of the program's own pointers.
    virtual bool CursorNormal() const = 0;
    // The drawing area's PushUndo (withCanvas false: an undo step holding the composed cell) or
    // PushUndoWithCanvas (also the whole document image); both clear the redo list first.
    virtual void PushAreaUndo(bool withCanvas) = 0;
    // Pixel changes of the cell: in the floating selection, or in the cell without one.
    virtual void ReplaceAreaIndex(ColorIndex from, ColorIndex to) = 0;
    virtual void RemapAreaPixels(const RemapTable& table) = 0;
    // In the floating selection and in the cell.
    virtual void SwapAreaIndices(ColorIndex a, ColorIndex b) = 0;
    // Removes the drawing area's cursor frame.
    virtual void HideDrawAreaCursor() = 0;

    // ---- Undo
    // Clears the redo list and pushes an undo step for the active document that holds no
    // image, only the document palette.
    virtual void PushPaletteUndo() = 0;

    // ---- The palette area's own window
    // Repaint rect of the grid (paint-box pixels) without erasing: the hover, drag and frame
    // feedback that only the palette area shows.
    virtual void InvalidateGrid(const Rect& rect) = 0;
    // The main window's status bar simple text.
    virtual void StatusText(const std::string& text) = 0;
};

enum class TPaletteButton { Left, Right, Middle };

// Pointers a response may ask for. Default hands the pointer back to the controls (the screen
// cursor override ends); Arrow is the standard arrow; Pipette and ArrowCross are the program's
// pointers 6 and 8; Drag is the platform's drag pointer.
enum class TPaletteCursor { Unchanged, Default, Arrow, Pipette, ArrowCross, Drag };

// What the window must do after an event. Repaints have already gone through the host.
struct TPaletteResponse {
    bool TakeCapture = false;     // the drag holds the mouse capture from now on
    bool ReleaseCapture = false;  // the drag ended
    bool StartDelayTimer = false; // (re)start Timer2: one shot after DragDelayInterval
    bool StopDelayTimer = false;
    // Set the pointer to where it already is, so that a move arrives (DummyPaintBoxMouseMove).
    bool ResendPointer = false;
    TPaletteCursor ScreenCursor = TPaletteCursor::Unchanged; // screen-wide, during a drag
    TPaletteCursor PaintBoxCursor = TPaletteCursor::Unchanged;
    TDropKind Drop = TDropKind::None; // the drop a release carried out
};

// ---------------------------------------------------------------- the model

class TPaletteAreaModel {
public:
    explicit TPaletteAreaModel(IPaletteAreaHost& host);
    TPaletteAreaModel(const TPaletteAreaModel&) = delete;
    TPaletteAreaModel& operator=(const TPaletteAreaModel&) = delete;

    // ---- State (read by the window; changed through the operations below)
    std::int32_t DrawFramePhase = 0; // drives the drawing-colour frames
    std::int32_t BackFramePhase = 0; // drives the background-colour frames
    bool Dragging = false;           // a drag holds the capture
    int DropTarget = -1;             // index under the pointer during a colour drag, -1 outside
    // Palette index whose slider change last recorded an undo step; -1 none. Whoever changes
    // the palette by another route than the sliders sets it back to -1 (ForgetSliderStep).
    int UndoColorIndex = -1;
    void ForgetSliderStep() {
        if (!sliderWriting_)
            UndoColorIndex = -1;
    }
    // ApplySliderPositions is writing the palette right now.
    bool SliderWriting() const { return sliderWriting_; }
    bool MaskDragging = false; // the drag is a mask rectangle
    Point MaskStartCell;       // column, row where the mask rectangle started
    Rect MaskRect;             // cells, right and bottom exclusive
    // Timer2 runs: the first 180 ms after a press give no feedback; moves are ignored.
    bool DelayPending = false;

    // The mask mode (the tool panel's mask button is down).
    bool MaskMode() const { return maskMode_; }
    void SetMaskMode(bool on);
    // Action_Mask (F5), for the caller that found the mask button enabled.
    void ToggleMaskMode() { SetMaskMode(!maskMode_); }
    // The grid and the colour boxes are shown exactly while a document is active.
    bool Visible() const { return host_.DocumentActive(); }
    // The active document's entry.
    PaletteEntry GetPaletteEntry(int index) const;
    // DrawColor while it is active, else BackColor.
    ColorIndex ActiveColor() const;

    // ---- Repaints, always of single cells where a cell is what changed
    void InvalidateCell(int index);
    void InvalidateCells(const Rect& cells);

    // ---- Mask (the session's; each change repaints the grid)
    void ClearMask();
    void InvertMask();
    // With any flag set: ClearMask. Otherwise every index but BackColor is masked.
    void AutoMask();

    // ---- Mouse on the grid (paint-box pixels)
    // Ignored while Dragging, without a document, and outside the grid.
    TPaletteResponse PaintBoxMouseDown(TPaletteButton button, int x, int y);
    // The pointer over the grid while no drag is in progress.
    TPaletteResponse PaintBoxMouseMove(int x, int y);
    // In mask mode: ClearMask.
    void PaintBoxRightDblClick();
    // Presses during the capture: the right button cancels the drag.
    TPaletteResponse DummyPaintBoxMouseDown(TPaletteButton button);
    // Moves during the capture, in paint-box pixels. The window skips a move while the grid
    // still has a repaint pending; the model ignores moves while DelayPending or not Dragging.
    TPaletteResponse DummyPaintBoxMouseMove(int x, int y, TPaletteKeys keys);
    // Any release ends the drag, with the keys held now.
    TPaletteResponse DummyPaintBoxMouseUp(TPaletteKeys keys) { return EndDrag(keys); }
    // Timer2 fired: the drag starts giving feedback.
    TPaletteResponse DragDelayElapsed();
    // Timer1 (every 50 ms): the active colour's frames march; during a colour drag the pointer
    // is re-sent so the status text follows Ctrl and Shift.
    TPaletteResponse Timer1Tick();
    // Release (also application deactivation): a colour drag drops where it stands.
    TPaletteResponse EndDrag(TPaletteKeys keys);
    // Right press during the drag or Esc: nothing is dropped and a mask rectangle gives every
    // flag back as it was before the press.
    TPaletteResponse CancelDrag();
    // Esc: cancels a drag of the palette area, if any.
    TPaletteResponse CancelCapture();
    // A press on a colour box (any button) makes its colour the active one.
    void ColorBoxMouseDown(bool drawColorBox);

    // ---- Painting data
    // The frames to draw, in order, for the present state.
    std::vector<TMarchingFrame> SelectionFrames() const;

    // ---- Palette operations
    // Clears redo and pushes an undo step holding only the palette (with a document).
    void RecordPaletteUndo();
    // The drops of a colour drag from s (DrawColor) to t; each is one undo step.
    // Copy: entry t := entry s; palette-only undo step.
    void CopyColor(ColorIndex t, ColorIndex s);
    // The entries trade places and every pixel (cell, selection, whole document image) follows,
    // so nothing looks different; undo step with cell and canvas.
    void ExchangeColors(ColorIndex t, ColorIndex s);
    // Pixels of index t in the floating selection, or in the cell without one, become s;
    // undo step with the cell.
    void DropReplaceColor(ColorIndex t, ColorIndex s);
    // The drawing area's parts of the drops: undo step, then the pixels of the floating
    // selection (or cell) and, for the exchange, of the cell as well; repaint the area.
    void ReplaceColor(ColorIndex t, ColorIndex s);
    void ExchangeColor(ColorIndex t, ColorIndex s);
    // Runs the drop of kind from s to t; None, t == s or no document do nothing.
    void Drop(TDropKind kind, ColorIndex t, ColorIndex s);

    // Fills the entries strictly between DrawColor and BackColor with the integer blend of the
    // two; equal or adjacent indices (or no document) change nothing and record no undo.
    // Returns whether anything changed.
    bool Gradation();
    // A slider moved: the active colour's entry takes the colour of the positions. The first
    // change of an entry records one palette undo step; further changes of the same entry join
    // it until another colour is chosen. Returns whether anything changed (false without a
    // document).
    bool ApplySliderPositions(const std::array<int, 3>& positions, int colorModel);
    // Keys 1 and 2: DrawColor moves to the entry one brightness step away. Returns whether it
    // moved (never without a document or during a drag).
    bool StepDrawColor(bool darker);
    // Keys 3 and 4: every pixel of the floating selection, or of the cell without one, moves
    // one brightness step; one undo step with the cell. The palette stays.
    bool StepPixelsBrightness(bool darker);

private:
    void SelectColor(bool drawColor, int index);
    void Hover(int index, TPaletteResponse& response);
    void InvertFlags(const Rect& cells);
    void SetMask(const TColorMask& mask);

    IPaletteAreaHost& host_;
    bool maskMode_ = false;
    bool sliderWriting_ = false;
};

} // namespace gf
