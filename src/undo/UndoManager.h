#pragma once
// The application's one undo manager. Every document and the drawing area share one undo list
// and one redo list. A record keeps, for one canvas document, what an edit is about to change:
// the drawing area's view settings, the document's canvas size and palette, and optionally a copy
// of the drawing area's image and of one rectangle of the canvas. Undo restores the newest record
// and keeps the state it replaced as a redo record; redo does the reverse.
//
// Records name their document by DocumentID and reach documents and the drawing area only
// through the two small interfaces below, so a closed document's records are simply found
// missing and dropped; nothing dangles.
#include "bitmap/IndexedBitmap.h"
#include "bitmap/Types.h"
#include "documents/CanvasDocument.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace gf {

// One open canvas document as the undo manager sees it.
class IUndoDocument {
public:
    virtual ~IUndoDocument() = default;
    virtual int DocumentID() const = 0;
    // The document's canvas image, 8 bits per pixel.
    virtual const IndexedBitmap& CanvasImage() const = 0;
    // The document palette in its stored 1028-byte form.
    virtual const LogPaletteBlock& Palette() const = 0;
    // Gives the canvas image a new size and lays the document out again. The pixels are left
    // undefined: the caller overwrites them from a record.
    virtual void ResizeCanvasImage(int width, int height) = 0;
    // Installs the palette, rebuilds the display colour table and hands it to the canvas image
    // (no pixel index changes); every view of the document hears of it.
    virtual void SetPalette(const LogPaletteBlock& palette) = 0;
    // The entry drawn as transparent, -1 for none; setting it tells every view.
    virtual int TransparentIndex() const = 0;
    virtual void SetTransparentIndex(int index) = 0;
    // Copies pixels into the canvas image with (left, top) as their top-left corner, clipped,
    // with neither protection nor a transparent index, and repaints the canvas.
    virtual void WriteCanvas(const IndexedBitmap& pixels, int left, int top) = 0;
};

// The drawing area and the set of open documents.
class IUndoEnvironment {
public:
    virtual ~IUndoEnvironment() = default;
    // The open document with that id, or nullptr once it is closed.
    virtual IUndoDocument* FindDocument(int documentID) = 0;
    // The active document, or nullptr when none is open.
    virtual IUndoDocument* ActiveDocument() = 0;
    // The drawing area's scroll position (HorzPos, VertPos).
    virtual Point ScrollPos() const = 0;
    virtual int CharaWidth() const = 0;
    virtual int CharaHeight() const = 0;
    virtual int CharaZoom() const = 0;
    // The drawing area's image with its floating selection drawn in.
    virtual void ComposeImage(IndexedBitmap& out) const = 0;
    // Sets the character size numbers only; the image follows from a record's area image.
    virtual void SetCharaSizeNumbers(int width, int height) = 0;
    // Sets the base magnification; every open document lays itself out again.
    virtual void SetCharaZoom(int zoom) = 0;
    // Drops the selection, takes the image over as the drawing area's image, scrolls to
    // scrollPos, lays out and repaints the drawing area, and gives the canvas cursor the drawing
    // area's extent with offsets 0. The image is handed over (a whole canvas after Transfer All
    // is worth not copying again).
    virtual void RestoreAreaImage(IndexedBitmap image, Point scrollPos) = 0;
};

// One undo or redo step. Owns its bitmaps; copies hold only their rectangle.
struct TUndoItem {
    int DocumentID = 0; // never 0 in a stored record
    Point ScrollPos;    // the drawing area's HorzPos, VertPos
    int CharaWidth = 0;
    int CharaHeight = 0;
    int CharaZoom = 0;
    int CanvasWidth = 0;
    int CanvasHeight = 0;
    LogPaletteBlock Palette;
    int TransparentIndex = -1;
    // The drawing area's composed image; AreaRect is where it came from in the image it was
    // copied from (normally the whole of it).
    std::optional<IndexedBitmap> AreaImage;
    Rect AreaRect;
    // A rectangle of the canvas image and that rectangle in canvas coordinates; CanvasRect is
    // empty when there is no canvas image.
    std::optional<IndexedBitmap> CanvasImage;
    Rect CanvasRect;
};

class TUndoManager {
public:
    // The undo list never holds more records than this; the redo list only grows by undoing.
    static constexpr std::size_t UndoLimit = 10;

    TUndoManager() = default;
    explicit TUndoManager(IUndoEnvironment& environment) : env_(&environment) {}
    TUndoManager(const TUndoManager&) = delete;
    TUndoManager& operator=(const TUndoManager&) = delete;

    // Without an environment nothing can be recorded or restored: pushes and steps do nothing.
    void SetEnvironment(IUndoEnvironment* environment) { env_ = environment; }
    IUndoEnvironment* Environment() const { return env_; }

    void ClearUndo() { Clear(undoList_); }
    void ClearRedo() { Clear(redoList_); }
    void ClearAll() {
        ClearUndo();
        ClearRedo();
    }

    // Records the document's present state (documentID 0: the active document) with a copy of
    // areaRect of areaImage and of canvasRect of canvasImage, each when given. Rectangles are
    // clipped to their bitmap; an image whose rectangle is empty after clipping is not kept.
    // Bitmaps must hold 8 bits per pixel (std::invalid_argument otherwise, nothing recorded).
    // Returns false, recording nothing, when the document is not open.
    // Callers starting a new edit call ClearRedo first.
    bool PushUndoRecord(int documentID, const IndexedBitmap* areaImage, Rect areaRect,
                        const IndexedBitmap* canvasImage, Rect canvasRect);
    // The same onto the redo list, without a limit.
    bool PushRedoRecord(int documentID, const IndexedBitmap* areaImage, Rect areaRect,
                        const IndexedBitmap* canvasImage, Rect canvasRect);

    bool CanUndo() const { return !undoList_.empty(); }
    bool CanRedo() const { return !redoList_.empty(); }

    // One step back through the undo (redo) list. The newest record of an open document is
    // restored, newer records of closed documents are dropped on the way, and the state it
    // replaced goes onto the other list. Returns false when no record was left to restore.
    bool Undo() { return StepBack(undoList_, redoList_, false); }
    bool Redo() { return StepBack(redoList_, undoList_, true); }

    // Drops, from the newest end of each list, the records of documents that are closed; stops
    // at the first record of an open document.
    void PurgeClosed();

    // Oldest first, newest last.
    const std::deque<TUndoItem>& UndoList() const { return undoList_; }
    const std::deque<TUndoItem>& RedoList() const { return redoList_; }

    // Called after either list changed (a push, a step, a clear, a purge).
    std::function<void()> OnListsChanged;

    // ---- A journal of list changes, so that a failed edit can be taken back whole.
    // While a journal is open every change of the lists is remembered. RollbackJournal undoes
    // them in reverse order and then restores the oldest record pushed meanwhile: being taken
    // before anything changed, it holds the state the failed edit started from. Only one
    // journal is open at a time; BeginJournal while one is open restarts it.
    void BeginJournal();
    void EndJournal();
    void RollbackJournal();

private:
    using List = std::deque<TUndoItem>;

    std::optional<TUndoItem> BuildRecord(int documentID, const IndexedBitmap* areaImage,
                                         Rect areaRect, const IndexedBitmap* canvasImage,
                                         Rect canvasRect);
    TUndoItem Capture(IUndoDocument& document, const IndexedBitmap* areaImage, Rect areaRect,
                      const IndexedBitmap* canvasImage, Rect canvasRect) const;
    void Append(List& list, TUndoItem item, bool limited);
    void Clear(List& list);
    TUndoItem PopBack(List& list);
    // Restores record into its document (settings, canvas size, palette, canvas, area image).
    void Apply(IUndoDocument& document, TUndoItem record);
    void ListsChanged();

    struct TJournalEntry {
        enum class Kind { PushBack, PopBack, PopFront, Clear } Change;
        List* Target;
        std::optional<TUndoItem> Item; // what PopBack and PopFront took
        List Cleared;                  // what Clear took
    };
    bool journalOpen_ = false;
    std::vector<TJournalEntry> journal_;
    void DropClosed(List& list);
    bool StepBack(List& from, List& to, bool limitTarget);

    IUndoEnvironment* env_ = nullptr;
    List undoList_;
    List redoList_;
};

} // namespace gf
