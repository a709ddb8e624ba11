/*
 * Forwards each of the undo manager's requests to the session: documents by id through
 * UndoDocument, the character size and magnification read from the cell view, and the composed
 * cell from ComposeCell.
 */
#include "session/UndoEnvironment.h"

namespace gf {

IUndoDocument* TSessionUndoEnvironment::FindDocument(int documentID) {
    return session_.UndoDocument(documentID);
}

IUndoDocument* TSessionUndoEnvironment::ActiveDocument() {
    return session_.UndoDocument(session_.ActiveDocumentID());
}

int TSessionUndoEnvironment::CharaWidth() const {
    return session_.CellView().CharaWidth;
}

int TSessionUndoEnvironment::CharaHeight() const {
    return session_.CellView().CharaHeight;
}

int TSessionUndoEnvironment::CharaZoom() const {
    return session_.CellView().CharaZoom;
}

void TSessionUndoEnvironment::ComposeImage(IndexedBitmap& out) const {
    session_.ComposeCell(out);
}

// Goes through SetCellView rather than SetCharaSize, so the cell's extent is not reset; the
// session still keeps each size within 4..192.
void TSessionUndoEnvironment::SetCharaSizeNumbers(int width, int height) {
    TCellView view = session_.CellView();
    view.CharaWidth = width;
    view.CharaHeight = height;
    session_.SetCellView(view);
}

// Any value but 2 becomes 1, so 0 or 3 both give 1.
void TSessionUndoEnvironment::SetCharaZoom(int zoom) {
    session_.SetCharaZoom(zoom == 2 ? 2 : 1);
}

} // namespace gf
