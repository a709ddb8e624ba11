#pragma once
// How the editor wires its models to the session: the palette area's host and the undo
// manager's environment over one TEditorSession and one drawing-area model. The editor and the
// tests use these same objects, so the tests exercise the wiring the program runs.
#include "drawing/DrawAreaModel.h"
#include "palette/PaletteAreaModel.h"
#include "session/EditorSession.h"
#include "session/UndoEnvironment.h"

#include <functional>
#include <string>

namespace gf {

// The palette area's host. It also keeps the model's slider undo step honest: any palette,
// colour or document change that did not come from the sliders ends the step.
class TSessionPaletteHost : public IPaletteAreaHost {
public:
    TSessionPaletteHost(TEditorSession& session, TDrawAreaModel& area);
    ~TSessionPaletteHost() override;
    TSessionPaletteHost(const TSessionPaletteHost&) = delete;
    TSessionPaletteHost& operator=(const TSessionPaletteHost&) = delete;

    // The model this host serves (its UndoColorIndex follows the session's events).
    void Attach(TPaletteAreaModel* model) { model_ = model; }

    // The palette area window's own feedback; both may stay empty (no window).
    std::function<void(const Rect&)> GridRepaint;
    std::function<void(const std::string&)> Status;

    bool DocumentActive() const override;
    const std::array<PaletteEntry, 256>& DocumentPalette() const override;
    void SetPaletteEntry(int index, PaletteEntry entry) override;
    void ExchangeIndices(ColorIndex a, ColorIndex b) override;
    void SetModified() override;
    const TColorChoice& Colors() const override;
    void SetColors(const TColorChoice& colors) override;
    const TColorMask& Mask() const override;
    void SetMask(const TColorMask& mask) override;
    bool CursorNormal() const override;
    void PushAreaUndo(bool withCanvas) override;
    void ReplaceAreaIndex(ColorIndex from, ColorIndex to) override;
    void RemapAreaPixels(const RemapTable& table) override;
    void SwapAreaIndices(ColorIndex a, ColorIndex b) override;
    void HideDrawAreaCursor() override;
    void PushPaletteUndo() override;
    void InvalidateGrid(const Rect& rect) override;
    void StatusText(const std::string& text) override;

private:
    TEditorSession& session_;
    TDrawAreaModel& area_;
    TPaletteAreaModel* model_ = nullptr;
    int subscription_ = 0;
};

// The undo manager's environment: the session's part, with the drawing area's scroll position
// and the restored cell image handed to the drawing area.
class TSessionUndoLinks : public TSessionUndoEnvironment {
public:
    TSessionUndoLinks(TEditorSession& session, TDrawAreaModel& area);
    Point ScrollPos() const override;
    void RestoreAreaImage(IndexedBitmap image, Point scrollPos) override;

private:
    TDrawAreaModel& area_;
};

// Clears redo and records an undo step for the active document holding a copy of areaImage
// and, with withCanvas, of the whole canvas. Nothing without an active document.
void PushAreaUndoRecord(TEditorSession& session, const IndexedBitmap& areaImage, bool withCanvas);
// Clears redo and records an undo step for the active document holding only its palette.
// Nothing without an active document.
void PushPaletteUndoRecord(TEditorSession& session);

} // namespace gf
