/*
 * Holds the editor's shared state (open documents, colours, mask, the edited cell and its view)
 * and changes it through methods that publish TSessionEvents to the subscribers; several of them
 * compare first and stay silent when nothing changed. Documents live in shared pointers keyed by
 * ID, and each is paired with a TUndoView through which the undo manager writes back. BeginChange,
 * EndChange and RollbackChange keep a checkpoint of this state around guarded work and restore it
 * when that work fails.
 */
#include "session/EditorSession.h"

#include "bitmap/PixelOps.h"

#include <algorithm>

namespace gf {

// What the undo manager changes of a document, routed through the session so that every view
// hears of it.
class TEditorSession::TUndoView : public IUndoDocument {
public:
    // Holds references only; CloseDocument erases the view before the document, so the view never
    // points at a freed document.
    TUndoView(TEditorSession& session, TCanvasDocument& doc) : session_(session), doc_(doc) {}
    int DocumentID() const override { return doc_.DocumentID; }
    const IndexedBitmap& CanvasImage() const override { return doc_.Image; }
    const LogPaletteBlock& Palette() const override { return doc_.LogPalette; }
    void ResizeCanvasImage(int width, int height) override {
        doc_.Image.SetSize(width, height);
        // An empty rect, as in every whole-image change here, since the size itself changed.
        session_.Publish(TPixelsChanged{doc_.DocumentID, {}});
    }
    void SetPalette(const LogPaletteBlock& palette) override {
        // Goes through the session, so its range checks and events apply.
        session_.SetPalette(doc_.DocumentID, palette);
    }
    int TransparentIndex() const override { return doc_.TransparentIndex; }
    void SetTransparentIndex(int index) override {
        session_.SetTransparentIndex(doc_.DocumentID, index);
    }
    void WriteCanvas(const IndexedBitmap& pixels, int left, int top) override {
        // Undo pixels go back verbatim (no mask, no transparency), and only the written rect is
        // reported; e.g. 8x8 pixels at (16,24) report 16,24,24,32.
        CopyIndexRect(doc_.Image, left, top, nullptr, NoTransparentIndex,
                      Rect{0, 0, pixels.Width(), pixels.Height()}, pixels);
        session_.Publish(TPixelsChanged{
            doc_.DocumentID, Rect{left, top, left + pixels.Width(), top + pixels.Height()}});
    }

private:
    TEditorSession& session_;
    TCanvasDocument& doc_;
};

TEditorSession::TEditorSession() {
    // Changes to the undo lists reach subscribers as an ordinary session event.
    undo_.OnListsChanged = [this] { Publish(TUndoListsChanged{}); };
}
TEditorSession::~TEditorSession() = default;

int TEditorSession::Subscribe(THandler handler) {
    // Ids only grow and are never reused, so unsubscribing a stale id removes nothing else.
    const int id = nextHandler_++;
    handlers_.emplace_back(id, std::move(handler));
    return id;
}

void TEditorSession::Unsubscribe(int id) {
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

void TEditorSession::Publish(const TSessionEvent& event) {
    // A handler may subscribe or unsubscribe others (a window closing): walk a snapshot of the
    // ids and skip those gone meanwhile.
    std::vector<int> ids;
    ids.reserve(handlers_.size());
    for (const auto& h : handlers_)
        ids.push_back(h.first);
    for (int id : ids) {
        auto it = std::find_if(handlers_.begin(), handlers_.end(),
                               [id](const auto& h) { return h.first == id; });
        // A handler removed during this publish is skipped. Handlers added meanwhile are not in
        // the snapshot and first hear the next event.
        if (it == handlers_.end())
            continue;
        // The copy keeps the function alive even if erasing it from handlers_ destroys the stored
        // one during the call.
        THandler handler = it->second; // the handler may unsubscribe itself
        handler(event);
    }
}

// ---------------------------------------------------------------- documents

const TCanvasDocument& TEditorSession::OpenDocument() {
    auto doc = std::make_shared<TCanvasDocument>();
    TCanvasDocument& ref = *doc;
    const int id = ref.DocumentID;
    // The map entry and the undo view exist before TDocumentOpened, so handlers can already look
    // the document up by id.
    documents_[id] = std::move(doc);
    undoViews_[id] = std::make_unique<TUndoView>(*this, ref);
    Publish(TDocumentOpened{id});
    return ref;
}

void TEditorSession::CloseDocument(int documentID) {
    auto it = documents_.find(documentID);
    if (it == documents_.end())
        return;
    // Deactivated while the document still exists, so TActiveDocumentChanged handlers can still
    // read it.
    if (active_ == documentID)
        SetActiveDocument(0);
    undoViews_.erase(documentID);
    auto doc = std::move(it->second); // alive while the handlers hear of it
    documents_.erase(it);
    // Cleared before TDocumentClosed, so its handlers find no view field naming the closed id.
    if (cellView_.SourceDocumentID == documentID)
        SetCellSource(0);
    if (cellView_.DragDocumentID == documentID)
        SetCanvasDrag(0);
    Publish(TDocumentClosed{documentID});
}

TCanvasDocument* TEditorSession::WritableDocument(int documentID) {
    auto it = documents_.find(documentID);
    return it == documents_.end() ? nullptr : it->second.get();
}

std::shared_ptr<const TCanvasDocument> TEditorSession::ShareDocument(int documentID) const {
    auto it = documents_.find(documentID);
    // The shared pointer keeps the document alive for the caller even after CloseDocument erases
    // it.
    return it == documents_.end() ? nullptr : it->second;
}

const TCanvasDocument* TEditorSession::Document(int documentID) const {
    auto it = documents_.find(documentID);
    return it == documents_.end() ? nullptr : it->second.get();
}

std::vector<int> TEditorSession::DocumentIDs() const {
    std::vector<int> ids;
    for (const auto& [id, doc] : documents_)
        ids.push_back(id);
    return ids;
}

void TEditorSession::SetActiveDocument(int documentID) {
    // An unknown id falls back to 0, meaning no active document; choosing the current document
    // again publishes nothing.
    if (documentID != 0 && !Document(documentID))
        documentID = 0;
    if (documentID == active_)
        return;
    const int previous = active_;
    active_ = documentID;
    Publish(TActiveDocumentChanged{previous, documentID});
}

void TEditorSession::SetFileName(int documentID, const std::string& path) {
    TCanvasDocument* doc = WritableDocument(documentID);
    if (!doc)
        return;
    doc->SetFileName(path);
    Publish(TDocumentRenamed{documentID});
}

// ---------------------------------------------------------------- changes taken back whole

void TEditorSession::BeginChange() {
    // Nested Begins only count; the outermost Begin owns the single checkpoint and journal.
    if (changeDepth_ > 0) {
        ++changeDepth_;
        return;
    }
    // Counted only once the checkpoint exists: copying the cell may run out of memory, and a
    // rollback then has nothing to restore and must find no change open.
    TCheckpoint c{colors_, mask_, cellView_, cell_, active_, {}, false};
    // Only the active document's palette and modified flag are kept; with no document active they
    // keep their defaults.
    if (const TCanvasDocument* doc = ActiveDocument()) {
        c.Palette = doc->LogPalette;
        c.Modified = doc->Modified;
    }
    checkpoint_ = std::move(c);
    undo_.BeginJournal();
    changeDepth_ = 1;
}

void TEditorSession::EndChange() {
    // An End with no change open does nothing; only the outermost End closes the journal and frees
    // the checkpoint.
    if (changeDepth_ == 0 || --changeDepth_ > 0)
        return;
    undo_.EndJournal();
    checkpoint_.reset();
}

void TEditorSession::RollbackChange() {
    if (changeDepth_ == 0)
        return;
    // A rollback at any depth takes back the whole outer change; with depth at 0, the inner
    // levels' later EndChange calls do nothing.
    changeDepth_ = 0;
    // Taken out before any setter runs, so their events are published with no change open.
    TCheckpoint c = std::move(*checkpoint_);
    checkpoint_.reset();
    // The pixels and the palette the change recorded before touching them come back first.
    undo_.RollbackJournal();
    if (const TCanvasDocument* doc = Document(c.DocumentID)) {
        // Set only when it differs, which spares a full-range TPaletteChanged; SetModified
        // publishes only a real flip.
        if (!(doc->LogPalette == c.Palette))
            SetPalette(c.DocumentID, c.Palette);
        SetModified(c.DocumentID, c.Modified);
    }
    // The document active at BeginChange comes back, or 0 if it has closed since, because
    // SetActiveDocument refuses unknown ids.
    SetActiveDocument(c.DocumentID);
    SetColors(c.Colors);
    SetMask(c.Mask);
    // Read before the cell is replaced, so the event below describes the jump back.
    const Rect previous = cell_.Selection();
    const bool wasFloating = cell_.IsFloating();
    cell_ = std::move(c.Cell);
    // The view comes back with its cell, so that what follows it lays out the restored cell.
    // A drag on a canvas belongs to the pointer, which still holds it: it goes on.
    c.CellView.DragDocumentID = cellView_.DragDocumentID;
    SetCellView(c.CellView);
    // Published unconditionally, because the restored pixels may differ even when the view
    // compares equal.
    Publish(TCellReplaced{});
    Publish(TSelectionChanged{previous, cell_.Selection(), wasFloating, cell_.IsFloating()});
}

IUndoDocument* TEditorSession::UndoDocument(int documentID) {
    auto it = undoViews_.find(documentID);
    return it == undoViews_.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------- palette and pixels

void TEditorSession::SetPaletteEntry(int documentID, int index, PaletteEntry entry) {
    TCanvasDocument* doc = WritableDocument(documentID);
    // Out-of-range indices are ignored; the event covers just that one entry.
    if (!doc || index < 0 || index > 255)
        return;
    doc->SetPaletteEntry(index, entry);
    Publish(TPaletteChanged{documentID, index, index});
}

void TEditorSession::SetPalette(int documentID, const LogPaletteBlock& palette) {
    TCanvasDocument* doc = WritableDocument(documentID);
    if (!doc)
        return;
    doc->SetLogPalette(palette);
    Publish(TPaletteChanged{documentID, 0, 255});
}

void TEditorSession::SetTransparentIndex(int documentID, int index) {
    TCanvasDocument* doc = WritableDocument(documentID);
    // Accepts -1 through 255; an equal value publishes nothing.
    if (!doc || index < -1 || index > 255 || doc->TransparentIndex == index)
        return;
    const int previous = doc->TransparentIndex;
    doc->TransparentIndex = index;
    Publish(TTransparencyChanged{documentID, previous, index});
}

void TEditorSession::SetPalette(int documentID, const LogPaletteBlock& palette,
                                IndexedBitmap image) {
    TCanvasDocument* doc = WritableDocument(documentID);
    if (!doc)
        return;
    // Pixels and palette are both replaced before either event, so the first handler already sees
    // a matching pair.
    doc->Image = std::move(image);
    doc->SetLogPalette(palette);
    Publish(TPaletteChanged{documentID, 0, 255});
    Publish(TPixelsChanged{documentID, {}});
}

void TEditorSession::SwapIndices(int documentID, ColorIndex a, ColorIndex b) {
    TCanvasDocument* doc = WritableDocument(documentID);
    if (!doc)
        return;
    doc->ExchangeIndices(a, b);
    // Publishes a whole-canvas pixel event only, with no palette event.
    Publish(TPixelsChanged{documentID, {}});
}

// ---------------------------------------------------------------- whole pictures and the canvas

void TEditorSession::PublishModified(const TCanvasDocument& doc, bool before) {
    // Compares with the flag saved before the operation, so an operation that leaves the flag as
    // it was publishes nothing.
    if (doc.Modified != before)
        Publish(TModifiedChanged{doc.DocumentID, doc.Modified});
}

void TEditorSession::SetModified(int documentID, bool modified) {
    TCanvasDocument* doc = WritableDocument(documentID);
    if (!doc)
        return;
    const bool before = doc->Modified;
    doc->Modified = modified;
    PublishModified(*doc, before);
}

void TEditorSession::NewImage(int documentID, int width, int height, bool sixteen, int sourceID,
                              bool copyPalette) {
    TCanvasDocument* doc = WritableDocument(documentID);
    if (!doc)
        return;
    const bool before = doc->Modified;
    // The source is looked up here, so an unknown sourceID reaches the document as null; the
    // current back colour is handed in as well.
    doc->NewImage(width, height, sixteen, Document(sourceID), copyPalette, colors_.BackColor);
    Publish(TPaletteChanged{documentID, 0, 255});
    Publish(TPixelsChanged{documentID, {}});
    Publish(TDocumentRenamed{documentID});
    PublishModified(*doc, before);
}

void TEditorSession::LoadImage(int documentID, const IndexedBitmap& bitmap, const std::string& path,
                               bool sixteen) {
    TCanvasDocument* doc = WritableDocument(documentID);
    if (!doc)
        return;
    const bool before = doc->Modified;
    doc->Is16Colors = sixteen;
    doc->LoadFromBitmap(bitmap, path);
    Publish(TPaletteChanged{documentID, 0, 255});
    Publish(TPixelsChanged{documentID, {}});
    Publish(TDocumentRenamed{documentID});
    PublishModified(*doc, before);
}

// Records the whole canvas with no cell image; the callers below ignore the result.
bool TEditorSession::RecordCanvasUndo(const TCanvasDocument& doc) {
    return RecordUndo(doc.DocumentID, nullptr, Rect{0, 0, doc.Image.Width(), doc.Image.Height()});
}

void TEditorSession::ResizeCanvas(int documentID, int width, int height, bool stretch) {
    TCanvasDocument* doc = WritableDocument(documentID);
    // Same size: nothing happens, not even an undo record.
    if (!doc || (width == doc->Image.Width() && height == doc->Image.Height()))
        return;
    // Recorded before the resize, so the undo step holds the old size and pixels.
    RecordCanvasUndo(*doc);
    const bool before = doc->Modified;
    doc->ResizeCanvas(width, height, stretch, colors_.BackColor);
    Publish(TPixelsChanged{documentID, {}});
    PublishModified(*doc, before);
}

void TEditorSession::ClearCanvas(int documentID) {
    TCanvasDocument* doc = WritableDocument(documentID);
    if (!doc)
        return;
    RecordCanvasUndo(*doc);
    FillBitmap(doc->Image, colors_.BackColor);
    Publish(TPixelsChanged{documentID, {}});
    // Always marks the document modified, even if the canvas was already all back colour.
    SetModified(documentID, true);
}

void TEditorSession::StampCell(int documentID, const Rect& rect, const IndexedBitmap& cell,
                               bool protect, int transparentIndex) {
    TCanvasDocument* doc = WritableDocument(documentID);
    if (!doc)
        return;
    // Only the canvas rect about to be covered is recorded, and before drawing; with protect, the
    // session's mask keeps the canvas pixels of masked colours.
    RecordUndo(documentID, nullptr, rect);
    CopyIndexRect(doc->Image, rect.Left, rect.Top, protect ? &mask_ : nullptr, transparentIndex,
                  Rect{0, 0, rect.Width(), rect.Height()}, cell);
    Publish(TPixelsChanged{documentID, rect});
    SetModified(documentID, true);
}

void TEditorSession::ReplaceImage(int documentID, IndexedBitmap image) {
    TCanvasDocument* doc = WritableDocument(documentID);
    if (!doc)
        return;
    doc->Image = std::move(image);
    // Unlike LoadImage, no undo step, rename or modified event follows.
    doc->ReadPaletteFromImage();
    Publish(TPaletteChanged{documentID, 0, 255});
    Publish(TPixelsChanged{documentID, {}});
}

void TEditorSession::SetSaveFormat(int documentID, bool sixteenColors, bool pngFewestBits) {
    // Changes no pixels and publishes no event.
    if (TCanvasDocument* doc = WritableDocument(documentID)) {
        doc->Is16Colors = sixteenColors;
        doc->PngFewestBits = pngFewestBits;
    }
}

// ---------------------------------------------------------------- undo steps

bool TEditorSession::RecordUndo(int documentID, const IndexedBitmap* areaImage,
                                const Rect& canvasArea) {
    const TCanvasDocument* doc = Document(documentID);
    if (!doc)
        return false;
    // Any new step ends the redo list, even when pushing the record then fails.
    undo_.ClearRedo();
    // Empty rects tell PushUndoRecord that a part is absent; e.g. a null areaImage gives Rect{},
    // and an empty canvasArea gives a null canvas.
    const Rect area = areaImage ? Rect{0, 0, areaImage->Width(), areaImage->Height()} : Rect{};
    const bool withCanvas = !canvasArea.IsEmpty();
    return undo_.PushUndoRecord(documentID, areaImage, area, withCanvas ? &doc->Image : nullptr,
                                withCanvas ? canvasArea : Rect{});
}

// ---------------------------------------------------------------- colours

void TEditorSession::SetColors(const TColorChoice& colors) {
    // Equal choices publish nothing, so a handler that sets the colours it just heard about does
    // not loop.
    if (colors == colors_)
        return;
    const TColorChoice previous = colors_;
    colors_ = colors;
    Publish(TColorsChanged{previous, colors_});
}

void TEditorSession::SetDrawColor(ColorIndex index) {
    TColorChoice c = colors_;
    c.DrawColor = index;
    SetColors(c);
}

void TEditorSession::SetBackColor(ColorIndex index) {
    TColorChoice c = colors_;
    c.BackColor = index;
    SetColors(c);
}

void TEditorSession::SetDrawColorActive(bool active) {
    TColorChoice c = colors_;
    c.DrawColorActive = active;
    SetColors(c);
}

PaletteEntry TEditorSession::ActiveEntry() const {
    const TCanvasDocument* doc = ActiveDocument();
    // The active colour indexes the active document's palette; with no active document the result
    // is a default entry.
    return doc ? doc->LogPalette.Entries[colors_.Active()] : PaletteEntry{};
}

void TEditorSession::SetMask(const TColorMask& mask) {
    if (mask == mask_)
        return;
    const TColorMask previous = mask_;
    mask_ = mask;
    Publish(TMaskChanged{previous, mask_});
}

void TEditorSession::SetMaskFlag(ColorIndex index, std::uint8_t flag) {
    TColorMask mask = mask_;
    mask.Flags[index] = flag;
    SetMask(mask);
}

// ---------------------------------------------------------------- the cell's selection

void TEditorSession::ChangeSelection(const std::function<void(TEditCell&)>& change,
                                     bool pixelsChanged) {
    const Rect previous = cell_.Selection();
    // Captured before the change so the event can compare. pixelsChanged forces publishing, since
    // Lift changes pixels under a rect that stays the same.
    const bool wasFloating = cell_.IsFloating();
    change(cell_);
    const TSelectionChanged event{previous, cell_.Selection(), wasFloating, cell_.IsFloating()};
    if (pixelsChanged || event.Previous != event.Now || event.WasFloating != event.Floating)
        Publish(event);
}

void TEditorSession::SetSelectionFrame(const Rect& rect) {
    ChangeSelection([&](TEditCell& cell) { cell.SetFrame(rect); }, false);
}

void TEditorSession::LiftSelection(ColorIndex back) {
    ChangeSelection([&](TEditCell& cell) { cell.Lift(back); }, true);
}

void TEditorSession::PlaceSelection(Point topLeft, IndexedBitmap pixels) {
    ChangeSelection([&](TEditCell& cell) { cell.Place(topLeft, std::move(pixels)); }, true);
}

void TEditorSession::ReshapeSelection(Point topLeft, IndexedBitmap pixels) {
    ChangeSelection([&](TEditCell& cell) { cell.Reshape(topLeft, std::move(pixels)); }, true);
}

void TEditorSession::MoveSelection(int dx, int dy) {
    ChangeSelection([&](TEditCell& cell) { cell.MoveBy(dx, dy); }, false);
}

void TEditorSession::CommitSelection(const TColorMask* mask, int transparentIndex) {
    // With nothing to commit no event is published, unlike a bare ChangeSelection with
    // pixelsChanged set.
    if (!cell_.HasSelection())
        return;
    ChangeSelection([&](TEditCell& cell) { cell.Commit(mask, transparentIndex); }, true);
}

void TEditorSession::RecolorCell(const std::function<void(IndexedBitmap&)>& recolor) {
    // The cell and its floating pixels get the same recolouring. TCellReplaced is published rather
    // than a selection event, as the rect is untouched.
    recolor(cell_.Image);
    if (cell_.IsFloating())
        recolor(cell_.FloatingPixels());
    Publish(TCellReplaced{});
}

void TEditorSession::DropSelection() {
    // Dropping when there is no selection publishes nothing, since the rect and the floating state
    // stay equal.
    ChangeSelection([](TEditCell& cell) { cell.Drop(); }, false);
}

// ---------------------------------------------------------------- the cell view

void TEditorSession::SetCellView(const TCellView& view) {
    TCellView now = view;
    // Clamped before comparing, so a request that clamps to the current view publishes nothing;
    // e.g. CharaZoom 0 becomes 1.
    now.CharaWidth = std::clamp(now.CharaWidth, MinCharaSide, MaxCharaSide);
    now.CharaHeight = std::clamp(now.CharaHeight, MinCharaSide, MaxCharaSide);
    now.CharaZoom = std::max(1, now.CharaZoom);
    now.ZoomSize = std::max(1, now.ZoomSize);
    now.GridWidth = std::max(1, now.GridWidth);
    now.GridHeight = std::max(1, now.GridHeight);
    if (now == cellView_)
        return;
    const TCellView previous = cellView_;
    cellView_ = now;
    Publish(TCellViewChanged{previous, now});
    const TCanvasCursorSize cursor = CursorSizeOf(now);
    // The cursor event follows only when the derived size differs; e.g. changing Tool keeps the
    // size and publishes none.
    if (!(cursor == CursorSizeOf(previous)))
        Publish(TCursorSizeChanged{cursor});
}

namespace {

// One change of the view, published once.
template <typename Change> void EditView(TEditorSession& session, Change change) {
    // Copy, edit, set: a single SetCellView call, so a two-field change such as SetGrids publishes
    // one event.
    TCellView view = session.CellView();
    change(view);
    session.SetCellView(view);
}

} // namespace

void TEditorSession::SetCharaSize(int width, int height) {
    // Compared after the same clamp that SetCellView applies, so a request that clamps to the
    // current size keeps Extent; any real size change drops it.
    const bool other = std::clamp(width, MinCharaSide, MaxCharaSide) != cellView_.CharaWidth ||
                       std::clamp(height, MinCharaSide, MaxCharaSide) != cellView_.CharaHeight;
    EditView(*this, [&](TCellView& v) {
        v.CharaWidth = width;
        v.CharaHeight = height;
        if (other)
            v.Extent.reset();
    });
}

void TEditorSession::SetCharaZoom(int zoom) {
    EditView(*this, [&](TCellView& v) { v.CharaZoom = zoom; });
}

void TEditorSession::SetZoomSize(int level) {
    EditView(*this, [&](TCellView& v) { v.ZoomSize = level; });
}

void TEditorSession::SetGrids(bool mainGrid, bool subGrid) {
    EditView(*this, [&](TCellView& v) {
        v.MainGrid = mainGrid;
        v.SubGrid = subGrid;
    });
}

void TEditorSession::SetTool(int tool) {
    EditView(*this, [&](TCellView& v) { v.Tool = tool; });
}

void TEditorSession::SetTone(int tone, bool shift) {
    EditView(*this, [&](TCellView& v) {
        v.Tone = tone;
        v.ToneShift = shift;
    });
}

void TEditorSession::SetTransparentEffect(bool on) {
    EditView(*this, [&](TCellView& v) { v.TransparentEffect = on; });
}

void TEditorSession::SetCellSource(int documentID) {
    EditView(*this, [&](TCellView& v) { v.SourceDocumentID = documentID; });
}

void TEditorSession::SetCellModified(bool modified) {
    EditView(*this, [&](TCellView& v) { v.Modified = modified; });
}

void TEditorSession::SetCellExtent(const TCanvasCursorSize& extent) {
    EditView(*this, [&](TCellView& v) { v.Extent = extent; });
}

void TEditorSession::ResetCellExtent() {
    EditView(*this, [](TCellView& v) { v.Extent.reset(); });
}

void TEditorSession::SetCanvasDrag(int documentID) {
    EditView(*this, [&](TCellView& v) { v.DragDocumentID = documentID; });
}

bool TEditorSession::CanvasDragActive() const {
    // True only while the drag's document is the active one; 0 never counts.
    return cellView_.DragDocumentID != 0 && cellView_.DragDocumentID == active_;
}

int TEditorSession::CellTransparentIndex() const {
    // With the effect on, the back colour is the index skipped when the cell is composed.
    return cellView_.TransparentEffect ? colors_.BackColor : NoTransparentIndex;
}

void TEditorSession::ComposeCell(IndexedBitmap& out) const {
    // Always passes the session's mask, so cell pixels of masked colours stay as they are in the
    // composed picture.
    cell_.Compose(out, &mask_, CellTransparentIndex());
}

} // namespace gf
