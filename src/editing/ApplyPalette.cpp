#include "editing/ApplyPalette.h"

#include "editing/SessionLinks.h"

namespace gf {

void ApplyPalette(TEditorSession& session, TDrawAreaModel& area, const PaletteEntries& newPalette,
                  TRemapMode mode, bool excludeSystem, bool keepZero, IRemapProgress* progress) {
    TCanvasDocument* doc = session.ActiveDocument();
    if (!doc)
        return;
    const int id = doc->DocumentID;
    if (mode == TRemapMode::Keep) {
        PushPaletteUndoRecord(session);
    } else {
        area.PushUndoWithCanvas();
        // A copy: the document's palette is rewritten below, the remaps read the old one.
        const PaletteEntries oldPalette = doc->LogPalette.Entries;
        RemapToPalette(area.Image, newPalette, oldPalette, mode, excludeSystem, keepZero, progress);
        if (area.Cell().IsFloating())
            RemapToPalette(session.FloatingPixels(), newPalette, oldPalette, mode, excludeSystem,
                           keepZero, progress);
        RemapToPalette(doc->Image, newPalette, oldPalette, mode, excludeSystem, keepZero, progress);
    }
    LogPaletteBlock block = doc->LogPalette;
    block.Entries = newPalette;
    session.SetPalette(id, block);
    if (mode != TRemapMode::Keep) {
        session.PixelsChanged(id);
        area.Invalidate();
    }
    doc->Modified = true;
}

} // namespace gf
