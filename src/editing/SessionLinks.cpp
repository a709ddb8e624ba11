/*
 * Adapts one TEditorSession and one drawing-area model to the palette area's host interface and to
 * the undo manager's environment. Most calls are forwarded either to the session, keyed by the
 * active document's ID, or to the area model. The host also subscribes to session events, so that
 * palette, colour or document changes end the attached palette model's slider undo step, and it
 * unsubscribes in its destructor. The two free functions record undo steps: one with the area
 * image and optionally the whole canvas, the other with the palette alone.
 */
#include "editing/SessionLinks.h"

namespace gf {

// ---------------------------------------------------------------- palette area

TSessionPaletteHost::TSessionPaletteHost(TEditorSession& session, TDrawAreaModel& area)
    : session_(session), area_(area) {
    // The handler captures this, so the Unsubscribe in the destructor must run before the host
    // goes away. A host with no model attached ignores every event.
    subscription_ = session_.Subscribe([this](const TSessionEvent& event) {
        if (!model_)
            return;
        const bool ends = std::holds_alternative<TPaletteChanged>(event) ||
                          std::holds_alternative<TColorsChanged>(event) ||
                          std::holds_alternative<TActiveDocumentChanged>(event) ||
                          std::holds_alternative<TDocumentClosed>(event);
        if (ends)
            model_->ForgetSliderStep();
    });
}

TSessionPaletteHost::~TSessionPaletteHost() {
    session_.Unsubscribe(subscription_);
}

bool TSessionPaletteHost::DocumentActive() const {
    return session_.ActiveDocument() != nullptr;
}

const std::array<PaletteEntry, 256>& TSessionPaletteHost::DocumentPalette() const {
    // Without an active document, callers get a zero-filled table that lives for the whole program
    // instead of a reference into a document.
    static const std::array<PaletteEntry, 256> none{};
    const TCanvasDocument* d = session_.ActiveDocument();
    return d ? d->LogPalette.Entries : none;
}

void TSessionPaletteHost::SetPaletteEntry(int index, PaletteEntry entry) {
    session_.SetPaletteEntry(session_.ActiveDocumentID(), index, entry);
}

void TSessionPaletteHost::ExchangeIndices(ColorIndex a, ColorIndex b) {
    session_.SwapIndices(session_.ActiveDocumentID(), a, b);
}

void TSessionPaletteHost::SetModified() {
    session_.SetModified(session_.ActiveDocumentID(), true);
}

const TColorChoice& TSessionPaletteHost::Colors() const {
    return session_.Colors();
}

void TSessionPaletteHost::SetColors(const TColorChoice& colors) {
    session_.SetColors(colors);
}

const TColorMask& TSessionPaletteHost::Mask() const {
    return session_.Mask();
}

void TSessionPaletteHost::SetMask(const TColorMask& mask) {
    session_.SetMask(mask);
}

bool TSessionPaletteHost::CursorNormal() const {
    return area_.CursorNormal;
}

void TSessionPaletteHost::PushAreaUndo(bool withCanvas) {
    if (withCanvas)
        area_.PushUndoWithCanvas();
    else
        area_.PushUndo();
}

void TSessionPaletteHost::ReplaceAreaIndex(ColorIndex from, ColorIndex to) {
    area_.ReplaceCellIndex(from, to);
}

void TSessionPaletteHost::RemapAreaPixels(const RemapTable& table) {
    area_.RemapCell(table);
}

void TSessionPaletteHost::SwapAreaIndices(ColorIndex a, ColorIndex b) {
    area_.SwapCellIndices(a, b);
}

void TSessionPaletteHost::HideDrawAreaCursor() {
    area_.HideCursor();
}

void TSessionPaletteHost::PushPaletteUndo() {
    PushPaletteUndoRecord(session_);
}

void TSessionPaletteHost::InvalidateGrid(const Rect& rect) {
    // GridRepaint and Status may be empty when no window is attached; the feedback is then
    // dropped.
    if (GridRepaint)
        GridRepaint(rect);
}

void TSessionPaletteHost::StatusText(const std::string& text) {
    if (Status)
        Status(text);
}

// ---------------------------------------------------------------- undo

TSessionUndoLinks::TSessionUndoLinks(TEditorSession& session, TDrawAreaModel& area)
    : TSessionUndoEnvironment(session), area_(area) {}

Point TSessionUndoLinks::ScrollPos() const {
    return area_.GetScrollPos();
}
void TSessionUndoLinks::RestoreAreaImage(IndexedBitmap image, Point scrollPos) {
    area_.RestoreAreaImage(std::move(image), scrollPos);
}

void PushAreaUndoRecord(TEditorSession& session, const IndexedBitmap& areaImage, bool withCanvas) {
    const TCanvasDocument* d = session.ActiveDocument();
    if (!d)
        return;
    // An empty Rect records no canvas part; with withCanvas, the rect covers the whole canvas
    // image from the origin.
    session.RecordUndo(d->DocumentID, &areaImage,
                       withCanvas ? Rect{0, 0, d->Image.Width(), d->Image.Height()} : Rect{});
}

void PushPaletteUndoRecord(TEditorSession& session) {
    // Passing no area image and an empty rect records the palette alone.
    session.RecordUndo(session.ActiveDocumentID(), nullptr, Rect{});
}

} // namespace gf
