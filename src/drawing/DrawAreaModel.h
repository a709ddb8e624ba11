#pragma once
// TDrawAreaModel: the drawing area without its window. It works on the editor session's cell
// (the work image of one character cell, a range or a whole canvas) and its floating selection,
// and holds the view (zoom, scroll position, layout of the paint box), the settings, the tools
// and the drag in progress, and builds the magnified display buffer. It hears the session's
// selection changes and repaints them (with the actual-size view while pixels float). The window
// (TDrawArea) forwards mouse events in paint-box pixels, asks Render for the part to paint and
// copies DisplayImage to the screen through the active document's colour table; everything else
// comes back through IDrawAreaHost.
//
// Coordinates: image pixel (x, y) occupies the paint-box rectangle
// ((x - HorzPos) * PixelSize, (y - VertPos) * PixelSize) of PixelSize x PixelSize.
#include "bitmap/ColorChoice.h"
#include "bitmap/IndexedBitmap.h"
#include "bitmap/Transforms.h"
#include "bitmap/Types.h"
#include "drawing/Tone.h"
#include "drawing/Tools.h"
#include "session/EditorSession.h"

#include <array>
#include <functional>
#include <string>

namespace gf {

// CursorCell.X of this value: no cursor.
constexpr int NoCursorCell = 65535;

// The zoom levels in slot order (ZoomIndex 0..5).
constexpr std::array<int, 6> ZoomLevels = {1, 2, 4, 6, 8, 12};
// The slot of a level; an unknown level maps to slot 0.
int ZoomIndex(int level);
// The level of a slot; a slot outside 0..5 maps to level 1.
int ZoomLevelOfSlot(int slot);

// What the drawing area needs from the rest of the program. One instance (the tool panel's or
// the main window's), alive as long as the model.
class IDrawAreaHost {
public:
    virtual ~IDrawAreaHost() = default;

    // A canvas document is active. The paint box is shown, and anything painted, only then.
    virtual bool DocumentActive() const = 0;
    // The active document's palette (red, green, blue, flags); the grids take their black and
    // white from it. Asked only while DocumentActive().
    virtual const std::array<PaletteEntry, 256>& DocumentPalette() const = 0;
    // Clear the redo list, then push one undo record for the active document holding a copy of
    // areaImage and, with withCanvas, of the document's whole canvas image.
    virtual void PushUndoRecord(const IndexedBitmap& areaImage, bool withCanvas) = 0;

    // Repaint rect of the paint box (paint-box pixels; may reach beyond it: clip it) without
    // erasing and, with alsoActualSize, the whole actual-size view.
    virtual void InvalidatePaintBox(const Rect& rect, bool alsoActualSize) = 0;
    // Repaint the whole drawing area (form, paint box) and the actual-size view; with
    // immediately, repaint at once instead of at the next paint cycle.
    virtual void InvalidateAll(bool immediately) = 0;
    // PaintBoxVisible()/PaintBoxRect() may have changed: place the paint box, then let the
    // actual-size view lay itself out, or hide it while livePreview (a range dragged on the
    // canvas is being previewed).
    virtual void LayoutChanged(bool livePreview) = 0;
    // A scroll range, page or position changed: mirror them into the scroll bars (without
    // feeding the change back into the model).
    virtual void ScrollChanged() = 0;

    // The main window's status bar simple text.
    virtual void StatusText(const std::string& text) = 0;
    // The drawing and background colours (the editor session's), and the one way to change them.
    virtual const TColorChoice& Colors() const = 0;
    virtual void SetColors(const TColorChoice& colors) = 0;
    // The colour mask: the colours no tool draws over, protected writes leave alone.
    virtual const TColorMask& Mask() const = 0;
};

enum class TMouseButton { Left, Right, Middle, Other };

// Key state that comes with a mouse event. Space is tracked by the window from key events.
struct TModifierKeys {
    bool Shift = false;
    bool Ctrl = false;
    bool Space = false;
};

enum class TCaptureChange { None, Take, Release };

// What the window must do after a mouse call. Repaints have already gone through the host.
struct TMouseResponse {
    // Take the mouse capture (for the whole drag) or release it.
    TCaptureChange Capture = TCaptureChange::None;
    // The screen-wide pointer during the drag: -1 leave it, else a TPointerShape
    // (PointerNormal when a drag ends).
    int ScreenPointer = -1;
    // Pointers of the paint box and the background after a hover move; -1 leave them.
    int PaintBoxPointer = -1;
    int BackgroundPointer = -1;
    // Paint the invalidated areas at once rather than at the next paint cycle (colour picking).
    bool UpdateNow = false;
};

struct TExtent {
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TExtent&, const TExtent&) = default;
};

class TDrawAreaModel {
public:
    TDrawAreaModel(IDrawAreaHost& host, TEditorSession& session);
    ~TDrawAreaModel();
    TDrawAreaModel(const TDrawAreaModel&) = delete;
    TDrawAreaModel& operator=(const TDrawAreaModel&) = delete;

    // ---- The session's cell view: character size, magnifications, grids, tool and tone. The
    // model keeps no copy; it follows TCellViewChanged. Change the zoom through SetZoom/SetZoomAt.
    const TCellView& View() const { return session_.CellView(); }
    int CharaWidth() const { return View().CharaWidth; }
    int CharaHeight() const { return View().CharaHeight; }
    int GridWidth() const { return View().GridWidth; } // sub grid steps in image pixels
    int GridHeight() const { return View().GridHeight; }
    int CharaZoom() const { return View().CharaZoom; }
    int ZoomSize() const { return View().ZoomSize; }
    bool MainGrid() const { return View().MainGrid; }
    bool SubGrid() const { return View().SubGrid; }
    bool UseHalfCursor() const { return View().UseHalfCursor; }
    // The image holds changes not yet put into a canvas.
    bool ImageModified() const { return View().Modified; }
    // The active document has a canvas drag (take or pan) in progress; the area then shows the
    // dragged range (ExtentWidth/Height are PreviewExtent, Render starts at image (0, 0)).
    bool CanvasDragActive() const { return session_.CanvasDragActive(); }

    // ---- Settings of the tool panel's own
    int ColorModel = 0;        // kept for the tool panel
    bool CursorNormal = false; // the pointer stays the arrow for every tool

    // ---- Colours: the host's (they survive switching documents)
    ColorIndex DrawColor() const { return host_.Colors().DrawColor; }
    ColorIndex BackColor() const { return host_.Colors().BackColor; }
    bool DrawColorActive() const { return host_.Colors().DrawColorActive; }
    const TColorMask& Mask() const { return host_.Mask(); }

    // ---- The session's cell and its selection
    TEditorSession& Session() const { return session_; }
    const TEditCell& Cell() const { return session_.Cell(); }
    // ---- Bitmaps (8 bits per pixel)
    IndexedBitmap& Image; // the session's cell pixels, being edited
    // The floating selection's pixels (width 0 when none) and its rectangle in image
    // coordinates (a selection exists when not empty).
    const IndexedBitmap& SelectionImage() const { return Cell().Floating(); }
    const Rect& Selection() const { return Cell().Selection(); }
    IndexedBitmap BackupImage; // ComposeImage at the start of a drag; width 0 otherwise
    // Scratch raster of shapes and fills during a drag: Image width x (Image height + 2), image
    // row r at mask row r + 1; 1 marks a pixel to draw. Width 0 outside drags.
    IndexedBitmap ShapeMask;
    // Display buffer built by Render: VisibleWidth x PixelSize by VisibleHeight x PixelSize;
    // its pixel (0, 0) is paint-box point (clip.Left, clip.Top) of the last Render.
    IndexedBitmap DisplayImage;

    // ---- Editing state
    Point CursorCell{NoCursorCell, 0}; // image coordinates; X == NoCursorCell: none
    Point Anchor;                      // start of the current drag (or last joined point)
    bool Dragging = false;             // a drag holds the mouse capture
    bool Selecting = false;            // a selection frame is being dragged open
    bool Picking = false;              // colour picking
    bool HandScrolling = false;
    bool SpaceHeld = false; // the space bar, as the window last reported it
    // Scroll positions remembered per zoom slot; (-1, -1) none. Cleared by any scroll change
    // while ZoomMemoryLocked is false.
    std::array<Point, 6> ZoomMemory;
    bool ZoomMemoryLocked = false;
    TExtent PreviewExtent; // size of the last rectangle given to LoadFromCanvas

    int Tool() const { return View().Tool; }
    int PenFootprint() const { return ToolParts(Tool()).Footprint; }
    int Tone() const { return View().Tone; }
    bool ToneShift() const { return View().ToneShift; }
    const TTonePattern& TonePattern() const;

    // ---- View: scroll bars as model values, the client area, the paint box
    int HorzPos() const { return horzPos_; }
    int VertPos() const { return vertPos_; }
    Point GetScrollPos() const { return {horzPos_, vertPos_}; }
    int HorzRange() const { return horzRange_; }
    int HorzPage() const { return horzPage_; }
    int VertRange() const { return vertRange_; }
    int VertPage() const { return vertPage_; }
    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    // The scroll frame's client area changed size (also on first show): lays the paint box out
    // and runs SetScrollRanges(0, 0).
    void SetClientSize(int width, int height);
    // The paint box is shown exactly while a document is active.
    bool PaintBoxVisible() const { return paintBoxVisible_; }
    // Its bounds in the scroll frame's client area; (0, 0, 0, 0) while hidden.
    Rect PaintBoxRect() const { return paintBox_; }

    // ---- Queries
    int PixelSize() const;
    int ExtentWidth() const;
    int ExtentHeight() const;
    int VisibleWidth() const;
    int VisibleHeight() const;
    // Paint-box pixel to cell offset: v div PixelSize, minus one for negative v (so -1 -> -1
    // and, at pixel size 8, -8 -> -2).
    int ClientToCell(int v) const;
    bool HasSelection() const { return Cell().HasSelection(); }
    // The selection was just lifted; its first move pushes undo.
    bool LiftPending() const { return Cell().LiftPending; }
    // BackColor while the transparent colour effect is on, else NoTransparentIndex (-1).
    int TransparentIndex() const;
    // An image rectangle in paint-box pixels.
    Rect ImageToClientRect(const Rect& rect) const;

    // ---- Operations
    // A CharaWidth x CharaHeight image of BackColor, no selection, scroll
    // ranges reset, no cursor, tool 4, tone A, no tone shift.
    void Reset();
    // Takes rect of the canvas image. whole: the final take (image := rect, the cell view's
    // Modified cleared); otherwise the live preview of a range dragged on the canvas (image := the
    // visible part). dx, dy: see SetScrollRanges.
    void LoadFromCanvas(const IndexedBitmap& canvas, const Rect& rect, bool whole, int dx, int dy);
    // Writes the composed image into the canvas at rect's top-left (rect's size), skipping the
    // transparent index and, with protect (the Shift key held now), leaving masked colours.
    void PutToCanvas(IndexedBitmap& canvas, const Rect& rect, bool protect);
    // New character size (kept within 4..192): the old image stays at the top left, the rest is
    // BackColor; the selection is dropped.
    void SetCharaSize(int width, int height);
    // The image with the floating selection drawn in as committing would (transparent index
    // skipped, masked colours kept): what the area shows, what undo records and stamps take.
    IndexedBitmap ComposeImage() const;
    void ComposeImage(IndexedBitmap& out) const;
    // Undo records of the composed image (PushUndoWithCanvas: with the whole canvas too); both
    // mark the cell modified.
    void PushUndo();
    void PushUndoWithCanvas();
    // Undo: drops the selection, takes the image over, scrolls, lays out and repaints, and
    // gives the canvas cursor the extent.
    void RestoreAreaImage(IndexedBitmap image, Point scrollPos);
    // Draws the floating selection into the image (transparent index skipped, masked colours
    // protected) and drops it.
    void CommitSelection();
    void ClearSelection();
    // Takes the pixels under Selection out of the image into SelectionImage, leaving BackColor
    // behind (the mask is not consulted); sets LiftPending.
    void LiftSelection();

    // The session's tool and tone, kept within their ranges.
    void SetTool(int tool); // 1..12; commits the selection
    void SetTone(int tone); // 1..8
    void SetToneShift(bool shift);
    void SetZoom(int level) { SetZoomAt(level); }
    // The zoom of the menu commands: keeps the view centre, or returns to the position
    // remembered for a level when nothing scrolled since.
    void SetZoomAt(int level);
    // The zoom tool: cell stays under clientPoint (scroll frame client coordinates).
    void SetZoomAt(int level, Point cell, Point clientPoint);
    // Ctrl+wheel: steps through ZoomLevels (positive = larger), the image pixel under
    // clientPoint (scroll frame client coordinates) staying under it.
    void ZoomByWheel(int steps, Point clientPoint);
    // Repaints the 3 x 3 cells of the cursor and forgets it.
    void HideCursor();

    // Scroll ranges from the extent; a range that changes puts the position at
    // ExtentWidth - CharaWidth - dx (ExtentHeight - CharaHeight - dy), clamped.
    void SetScrollRanges(int dx, int dy);
    // Range, page and position p for both bars at once.
    void SetScrollPos(Point p);
    // Scrolls by whole image pixels (arrow keys, hand scrolling, auto-scroll); returns whether
    // a position changed.
    bool ScrollBy(int dx, int dy);
    // The user moved a scroll bar.
    bool ScrollTo(Point p);
    void LayoutPaintBox();

    void InvalidateImageRect(const Rect& rect, bool alsoActualSize);
    void Invalidate();
    void Update();

    // ---- Display
    // The clip widened to whole cells (left/top down to a cell edge, right/bottom one cell on).
    Rect WidenToCells(const Rect& clip) const;
    // Builds DisplayImage for clip (paint-box pixels): the image magnified, the floating
    // selection as committing would draw it, the cursor frame, the grids. Nothing without a
    // document.
    void Render(const Rect& clip);
    // The paint handler's part: widens clip, renders it and returns the widened rectangle, whose
    // size (cut to DisplayImage) is to be copied from DisplayImage (0, 0) to its top-left.
    // Empty without a document.
    Rect RenderForPaint(const Rect& clip);
    // Sends the status text to the host and returns it.
    std::string UpdateStatus();

    // ---- Mouse (positions in paint-box pixels)
    // A press on the paint box; during a drag a second button cancels it.
    TMouseResponse MouseDown(TMouseButton button, int x, int y, TModifierKeys keys);
    // A press on the background around the paint box (position converted to paint-box pixels).
    TMouseResponse BackgroundMouseDown(TMouseButton button, int x, int y, TModifierKeys keys);
    // Any pointer move over the paint box or the background, or during a drag.
    TMouseResponse MouseMove(int x, int y, TModifierKeys keys);
    // A release: ends the drag.
    TMouseResponse MouseUp(TMouseButton button, int x, int y, TModifierKeys keys);
    // Release: one undo record per stroke.
    TMouseResponse EndDrag();
    // Second button or Escape: restores the image as before the press, no undo record.
    TMouseResponse CancelDrag();
    // Timer1: during a drag (not a pen stroke, not picking or hand scrolling) scrolls by up to
    // 5 pixels a tick when the pointer (paint-box pixels) is near or beyond the client area's
    // edges. Returns whether a position changed; the window then re-sends the pointer position
    // as a move.
    bool AutoScroll(int x, int y);
    // Pointers for a hover at (x, y).
    int PaintBoxPointer(int x, int y) const;
    int BackgroundPointer(int x, int y) const;

    // ---- Pixel rules of the tools (on Image with DrawColor, tone and mask)
    void PlotToned(int x, int y);
    void PlotClipped(int x, int y);
    void PlotFootprint(int x, int y);
    // Repaints the segment's rectangle (one wider for the thick pen), then draws it.
    void DrawLine(Point p, Point q);
    // PlotToned where ShapeMask (x, y + 1) is 1, within rect cut to the image; repaints it.
    void ApplyShapeMask(const Rect& rect);
    // Copies rect of BackupImage back into the image, when there is a backup.
    void RestoreBackup(const Rect& rect);
    // Fills the four-connected area of the colour at c (tone and mask applied).
    void FloodFill(Point c);
    // Palette-driven pixel changes of the cell, each repainting the area: index from becomes to
    // in the floating pixels (or the cell while none float); a and b trade places in the
    // floating pixels and the cell; every floating pixel (or every pixel of the cell) goes
    // through table. A frame being dragged open has no pixels: the cell is changed then.
    void ReplaceCellIndex(ColorIndex from, ColorIndex to);
    void SwapCellIndices(ColorIndex a, ColorIndex b);
    void RemapCell(const std::array<std::uint8_t, 256>& table);
    // DrawColor := the colour under the cursor (the floating selection's pixel where it lies).
    void PickColor();

    // ---- The Edit menu's operations on the selection (DrawAreaEdit.cpp). The clipboard itself
    // is the caller's: it takes SelectionImage() before Cut (then DeleteSelection) and Copy
    // (then CommitSelection).
    // Clear (and Cut): the floating selection is dropped as one undo step.
    void DeleteSelection();
    // The selection tool with the whole extent lifted (without LiftPending).
    void SelectAll();
    // Paste, first part: remembers where the picture goes (the selection's top-left, else the
    // scroll position) and takes the selection tool (committing the selection). The caller then
    // records undo once it knows the clipboard holds a picture.
    struct TPasteStart {
        bool HadSelection = false;
        Point Position;
    };
    TPasteStart BeginPaste();
    // Paste, second part: the picture floats at the remembered place (without a selection,
    // moved in so it does not stick out on the right or bottom, never above or left of 0).
    void PlacePasted(const TPasteStart& start, IndexedBitmap picture);
    // Prepare Shadow: one undo step; every pixel of the floating selection (else of the image)
    // that is not BackColor becomes DrawColor. The mask is not consulted.
    void MakeShadow();

    // ---- Transforms (DrawAreaTransforms.cpp). Each pushes one undo record and then works on
    // the floating selection, or on the whole image when nothing floats; without a document
    // they do nothing. A turned or stretched selection keeps its centre (quarter turns) or its
    // top-left (stretch); a turned or stretched image brings the view to its top-left corner,
    // lays the paint box out and gives the canvas cursor its new size.
    void ShiftPixels(ShiftDirection direction); // by one pixel, wrapping round
    void FlipUpDown();
    void FlipLeftRight();
    void SymmetrizeUpDown();    // the top half, flipped, onto the bottom half
    void SymmetrizeLeftRight(); // the left half, mirrored, onto the right half
    void RotateRight();         // a quarter turn clockwise
    void RotateLeft();
    // Turns by angle degrees (clockwise) about the centre, filling with BackColor.
    void RotateByAngle(int angle);
    // Resizes to width x height (each kept within 1..8192) by nearest neighbour.
    void StretchTo(int width, int height);
    // The size a stretch starts from: the floating selection's, or else the image's.
    TExtent TransformExtent() const;

    // ---- Text: mask (1 marks a letter pixel, 0 the ground) becomes a new floating selection in
    // DrawColor on BackColor, after committing any selection and pushing one undo record. It
    // goes to the former selection's top-left, or else to the view's top-left moved back inside
    // the image as far as its size allows.
    void DrawText(const IndexedBitmap& mask);

private:
    TInk Ink();
    void TrackCursor(int x, int y);
    void InvalidateCells(Point centre, bool alsoActualSize);
    void SetScrollState(int hRange, int hPage, int hPos, int vRange, int vPage, int vPos);
    void ScrollFrameChange();
    int VisibleAt(int extent, int client, int pixelSize) const;
    int PixelSizeAt(int zoom) const;
    Point CentredPosition(Point centre, int pixelSize) const;
    // Without a document a zoom only takes the level.
    void SetZoomLevelOnly(int level);
    void FinishZoom(int level, Point position);
    void ReleaseDragBitmaps();

    // Drag parts
    TMouseResponse Press(TMouseButton button, int x, int y, TModifierKeys keys);
    void BeginStroke();
    void SelectionPress(int x, int y);
    void SelectionMove(int x, int y);
    void TwoPointMove(int x, int y, bool shift);
    void RasterShapeToMask();

    void SelectionChanged(const TSelectionChanged& change);
    void CellViewChanged(const TCellView& previous, const TCellView& now);
    enum class TSizeRule { Keep, Rotate, Stretch };
    void Transform(const std::function<void(IndexedBitmap&)>& op, TSizeRule rule);

    IDrawAreaHost& host_;
    TEditorSession& session_;
    int subscription_ = 0;
    bool zooming_ = false; // the model's own zoom: it lays itself out when done
    // The pattern of the view's tone, made again when the tone changes.
    mutable TTonePattern tonePattern_;
    mutable int patternTone_ = 0;
    mutable bool patternShift_ = false;

    int horzRange_ = 0, horzPage_ = 0, horzPos_ = 0;
    int vertRange_ = 0, vertPage_ = 0, vertPos_ = 0;
    int clientWidth_ = 0, clientHeight_ = 0;
    bool paintBoxVisible_ = false;
    Rect paintBox_;
    Rect maskDirty_; // the part of ShapeMask the last shape preview wrote
};

} // namespace gf
