#pragma once
// TEditorSession: the editor's state, held once. It owns the open canvas documents and knows
// the active one, the drawing and background colours, the colour mask, the canvas cursor size
// and the undo manager. Every change of that state is made here and published as a typed event;
// windows subscribe and repaint what an event names, so no caller ever has to refresh a view by
// hand.
//
// The session is plain C++: the windows reach it through small adapters.
#include "bitmap/ColorChoice.h"
#include "documents/CanvasCursor.h"
#include "documents/CanvasDocument.h"
#include "session/CellView.h"
#include "session/EditCell.h"
#include "undo/UndoManager.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace gf {

// ---------------------------------------------------------------- events

// Entries First..Last (inclusive) of a document's palette changed.
struct TPaletteChanged {
    int DocumentID = 0;
    int First = 0;
    int Last = 255;
};
// Pixels of a document's canvas changed; an empty Area means the whole image (also a new size).
struct TPixelsChanged {
    int DocumentID = 0;
    Rect Area;
};
// The drawing colour, the background colour or which of them is active changed.
struct TColorsChanged {
    TColorChoice Previous;
    TColorChoice Now;
};
// Another document became active (0: none).
struct TActiveDocumentChanged {
    int Previous = 0;
    int Now = 0;
};
struct TDocumentOpened {
    int DocumentID = 0;
};
struct TDocumentClosed {
    int DocumentID = 0;
};
// The colour mask changed; both states are given.
struct TMaskChanged {
    TColorMask Previous;
    TColorMask Now;
};
// The canvas cursor's size changed.
struct TCursorSizeChanged {
    TCanvasCursorSize Size;
};

// The selection of the cell being edited changed: its rectangle, whether pixels float in it,
// or (Lift, Place, Commit) the pixels it shows.
struct TSelectionChanged {
    Rect Previous;
    Rect Now;
    bool WasFloating = false;
    bool Floating = false;
};

// The cell being edited was replaced as a whole (its size may differ): a failed edit was taken
// back, or all its pixels were recoloured.
struct TCellReplaced {};
// The undo or the redo list changed.
struct TUndoListsChanged {};
// A document's transparent index changed (-1: none).
struct TTransparencyChanged {
    int DocumentID = 0;
    int Previous = -1;
    int Now = -1;
};
// A document got another file name (saved under a new name).
struct TDocumentRenamed {
    int DocumentID = 0;
};
// A document's unsaved flag changed.
struct TModifiedChanged {
    int DocumentID = 0;
    bool Modified = false;
};

using TSessionEvent =
    std::variant<TPaletteChanged, TPixelsChanged, TColorsChanged, TActiveDocumentChanged,
                 TDocumentOpened, TDocumentClosed, TMaskChanged, TCursorSizeChanged,
                 TSelectionChanged, TCellReplaced, TUndoListsChanged, TDocumentRenamed,
                 TTransparencyChanged, TModifiedChanged, TCellViewChanged>;

// ---------------------------------------------------------------- the session

class TEditorSession {
public:
    TEditorSession();
    TEditorSession(const TEditorSession&) = delete;
    TEditorSession& operator=(const TEditorSession&) = delete;
    ~TEditorSession();

    // ---- Subscriptions. Handlers run in subscription order, synchronously, after the state
    // has changed. The id returned ends the subscription through Unsubscribe.
    using THandler = std::function<void(const TSessionEvent&)>;
    int Subscribe(THandler handler);
    void Unsubscribe(int id);

    // ---- Documents
    // A new, empty document with the next number; published as TDocumentOpened. Its picture
    // comes from NewImage or LoadImage.
    const TCanvasDocument& OpenDocument();
    // Forgets the document (its undo records are then found missing); the active document
    // becomes none when it was this one.
    void CloseDocument(int documentID);
    const TCanvasDocument* Document(int documentID) const;
    // The same document held for a view that may outlive its closing by a moment (a window
    // deleted later); null for none.
    std::shared_ptr<const TCanvasDocument> ShareDocument(int documentID) const;
    std::vector<int> DocumentIDs() const;
    int ActiveDocumentID() const { return active_; }
    const TCanvasDocument* ActiveDocument() const { return Document(active_); }
    void SetActiveDocument(int documentID);
    // The document's file name (bytes as the file system has them); publishes TDocumentRenamed.
    void SetFileName(int documentID, const std::string& path);

    // ---- Palette changes of a document (each publishes TPaletteChanged)
    void SetPaletteEntry(int documentID, int index, PaletteEntry entry);
    void SetPalette(int documentID, const LogPaletteBlock& palette);
    // The palette and the pixels remapped to it, installed together (a palette with remap).
    void SetPalette(int documentID, const LogPaletteBlock& palette, IndexedBitmap image);
    // The entry drawn as transparent (-1: none); publishes TTransparencyChanged when it changes.
    // Undoable like a palette change: the caller records the document first.
    void SetTransparentIndex(int documentID, int index);

    // ---- Pixel changes (each publishes TPixelsChanged)
    void SwapIndices(int documentID, ColorIndex a, ColorIndex b);

    // ---- Whole pictures, the canvas and the unsaved flag. Each operation publishes what it
    // changed: TPaletteChanged, TPixelsChanged, TDocumentRenamed (the caption) and
    // TModifiedChanged. The undoable ones record their undo step themselves.
    // A new picture in the background colour named "Image<n>", with the default palette or the
    // palette of sourceID (0: none) copied; not modified.
    void NewImage(int documentID, int width, int height, bool sixteen, int sourceID,
                  bool copyPalette);
    // A file's picture (8 bits) and its colour table as the palette; not modified.
    void LoadImage(int documentID, const IndexedBitmap& bitmap, const std::string& path,
                   bool sixteen);
    // A new canvas size; the new area takes the background colour. Undoable; nothing happens
    // for the same size.
    void ResizeCanvas(int documentID, int width, int height, bool stretch);
    // The whole canvas in the background colour. Undoable.
    void ClearCanvas(int documentID);
    // The drawing area's cell written back at rect (protect: masked colours stay; pixels of
    // transparentIndex are skipped). Undoable: the rectangle is recorded first.
    void StampCell(int documentID, const Rect& rect, const IndexedBitmap& cell, bool protect,
                   int transparentIndex);
    // The picture becomes image and the palette its colour table (a file written in fewer
    // colours). Not recorded here: the caller records the step when the pixels changed.
    void ReplaceImage(int documentID, IndexedBitmap image);
    // The format the document is saved in next.
    void SetSaveFormat(int documentID, bool sixteenColors, bool pngFewestBits);
    // The unsaved flag; publishes TModifiedChanged when it changes.
    void SetModified(int documentID, bool modified);

    // ---- Colours
    const TColorChoice& Colors() const { return colors_; }
    void SetColors(const TColorChoice& colors);
    void SetDrawColor(ColorIndex index);
    void SetBackColor(ColorIndex index);
    void SetDrawColorActive(bool active);
    // The entry of the active colour in the active document (0 without one).
    PaletteEntry ActiveEntry() const;

    // ---- The colour mask (global: it survives switching documents)
    const TColorMask& Mask() const { return mask_; }
    void SetMask(const TColorMask& mask);
    void SetMaskFlag(ColorIndex index, std::uint8_t flag);

    // ---- The canvas cursor's size, shared by every document window: derived from the cell
    // view (TCursorSizeChanged is published whenever a cell view change alters it).
    TCanvasCursorSize CursorSize() const { return CursorSizeOf(cellView_); }

    // ---- The cell view (CellView.h). Each setter publishes TCellViewChanged only when
    // something changed.
    const TCellView& CellView() const { return cellView_; }
    // The whole view at once; character sizes are kept within 4..192, the magnifications and
    // the grid steps at 1 or more.
    void SetCellView(const TCellView& view);
    // A new character size also makes the cell one character again (no extent).
    void SetCharaSize(int width, int height);
    void SetCharaZoom(int zoom);
    void SetZoomSize(int level);
    void SetGrids(bool mainGrid, bool subGrid);
    void SetTool(int tool);
    void SetTone(int tone, bool shift);
    void SetTransparentEffect(bool on);
    void SetCellSource(int documentID);
    void SetCellModified(bool modified);
    // The cell holds more or less than one character (a take, a turn, an undo) ...
    void SetCellExtent(const TCanvasCursorSize& extent);
    // ... or just one again.
    void ResetCellExtent();
    // A take or a pan started on documentID's canvas; 0 when it ended.
    void SetCanvasDrag(int documentID);
    // The active document has a take or a pan in progress.
    bool CanvasDragActive() const;
    // BackColor while the transparent colour effect is on, else -1.
    int CellTransparentIndex() const;
    // The cell with its floating selection drawn in as committing would (transparent index
    // skipped, masked colours kept).
    void ComposeCell(IndexedBitmap& out) const;

    // ---- The cell being edited and its floating selection. Every change of the selection is
    // made by the calls below, each publishing TSelectionChanged when something changed.
    const TEditCell& Cell() const { return cell_; }
    // The cell's pixels and the floating pixels, written in place by tools and recolouring
    // (whoever draws repaints what it drew).
    IndexedBitmap& CellImage() { return cell_.Image; }
    IndexedBitmap& FloatingPixels() { return cell_.FloatingPixels(); }
    void SetLiftPending(bool pending) { cell_.LiftPending = pending; }
    void SetSelectionFrame(const Rect& rect);
    void LiftSelection(ColorIndex back);
    void PlaceSelection(Point topLeft, IndexedBitmap pixels);
    // The floating pixels turned, flipped or resized in place (LiftPending stays).
    void ReshapeSelection(Point topLeft, IndexedBitmap pixels);
    void MoveSelection(int dx, int dy);
    void CommitSelection(const TColorMask* mask, int transparentIndex);
    void DropSelection();
    // Every pixel of the cell, and of the floating selection while pixels float, rewritten in
    // place by recolor (a palette installed with its pixels remapped; sizes stay); publishes
    // TCellReplaced.
    void RecolorCell(const std::function<void(IndexedBitmap&)>& recolor);

    // ---- Undo: one manager for every document
    TUndoManager& Undo() { return undo_; }
    // Records one undo step of the document: the redo list is cleared and one record pushed
    // holding a copy of areaImage (the cell; null for none) and of canvasArea of the document's
    // canvas (empty for none). Every edit records through here. False when nothing was
    // recorded (no such document, no undo environment).
    bool RecordUndo(int documentID, const IndexedBitmap* areaImage, const Rect& canvasArea);

    // ---- A change that either finishes or leaves the data as it was. BeginChange notes the
    // colours, the mask, the cell view, the cell with its floating selection and the active
    // document's palette and modified flag, and opens the undo journal; RollbackChange puts all
    // of it back (the pixels through the oldest undo record the change pushed; a canvas drag in
    // progress goes on) and publishes what it restored. Calls nest: only the outermost pair
    // counts.
    void BeginChange();
    void EndChange();
    void RollbackChange();
    // True between the outermost BeginChange and its end: a command is at work.
    bool InChange() const { return changeDepth_ > 0; }

    // The undo manager's view of a document: palette and canvas writes go through the session.
    IUndoDocument* UndoDocument(int documentID);

private:
    void Publish(const TSessionEvent& event);
    TCanvasDocument* WritableDocument(int documentID);
    // Publishes the document's unsaved flag when it differs from before.
    void PublishModified(const TCanvasDocument& doc, bool before);
    // The whole canvas as an undo rectangle.
    bool RecordCanvasUndo(const TCanvasDocument& doc);
    // Runs change on the cell and publishes TSelectionChanged when the selection's rectangle
    // or floating state changed, or always with pixelsChanged.
    void ChangeSelection(const std::function<void(TEditCell&)>& change, bool pixelsChanged);
    class TUndoView;

    std::map<int, std::shared_ptr<TCanvasDocument>> documents_;
    std::map<int, std::unique_ptr<TUndoView>> undoViews_;
    int active_ = 0;
    TColorChoice colors_;
    TColorMask mask_;
    TCellView cellView_;
    TUndoManager undo_;
    TEditCell cell_;
    std::vector<std::pair<int, THandler>> handlers_;
    struct TCheckpoint {
        TColorChoice Colors;
        TColorMask Mask;
        TCellView CellView;
        TEditCell Cell;
        int DocumentID = 0;
        LogPaletteBlock Palette;
        bool Modified = false;
    };
    std::optional<TCheckpoint> checkpoint_;
    int changeDepth_ = 0;
    int nextHandler_ = 1;
};

} // namespace gf
