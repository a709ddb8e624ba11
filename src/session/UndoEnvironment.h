#pragma once
// The undo manager's environment as far as the session holds it: documents, the cell view's
// character size and magnification, and the composed cell. Only the drawing area's scroll
// position and the hand-over of a restored cell image are left to whoever owns the drawing area.
#include "session/EditorSession.h"

namespace gf {

class TSessionUndoEnvironment : public IUndoEnvironment {
public:
    explicit TSessionUndoEnvironment(TEditorSession& session) : session_(session) {}

    IUndoDocument* FindDocument(int documentID) override;
    IUndoDocument* ActiveDocument() override;
    int CharaWidth() const override;
    int CharaHeight() const override;
    int CharaZoom() const override;
    void ComposeImage(IndexedBitmap& out) const override;
    // The numbers only: the cell's extent stays until the restored image sets it.
    void SetCharaSizeNumbers(int width, int height) override;
    // The views that show the magnification follow the session's TCellViewChanged.
    void SetCharaZoom(int zoom) override;

protected:
    TEditorSession& session_;
};

} // namespace gf
