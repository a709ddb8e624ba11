/*
 * Installs a new palette into the active document. Keep records a palette-only undo step and
 * leaves every pixel index as it is. The other modes record the cell and canvas, remap each
 * against the old palette, and install the palette and the new canvas together.
 */
#include "editing/ApplyPalette.h"

#include "editing/SessionLinks.h"

namespace gf {

void ApplyPalette(TEditorSession& session, TDrawAreaModel& area, const PaletteEntries& newPalette,
                  TRemapMode mode, bool excludeSystem, bool keepZero, IRemapProgress* progress) {
    const TCanvasDocument* doc = session.ActiveDocument();
    if (!doc)
        return;
    const int id = doc->DocumentID;
    LogPaletteBlock block = doc->LogPalette;
    block.Entries = newPalette;
    if (mode == TRemapMode::Keep) {
        PushPaletteUndoRecord(session);
        session.SetPalette(id, block);
    } else {
        area.PushUndoWithCanvas();
        // The remaps read the palette before the install.
        const PaletteEntries& oldPalette = doc->LogPalette.Entries;
        auto remap = [&](IndexedBitmap& pixels) {
            RemapToPalette(pixels, newPalette, oldPalette, mode, excludeSystem, keepZero, progress);
        };
        session.RecolorCell(remap);
        // The canvas is remapped as a copy and handed to SetPalette along with the palette, so
        // both change in one call.
        IndexedBitmap canvas = doc->Image;
        remap(canvas);
        session.SetPalette(id, block, std::move(canvas));
    }
    session.SetModified(id, true);
}

} // namespace gf
