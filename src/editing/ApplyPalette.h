#pragma once
// Installing a whole new palette into the active document, with the pixels following it by one
// of three modes (palette/Remap.h). The palette loader and the palette editor confirm through
// it; both commit the drawing area's floating selection first.
#include "drawing/DrawAreaModel.h"
#include "palette/Remap.h"
#include "session/EditorSession.h"

namespace gf {

// Installs newPalette (all four bytes of every entry) into the session's active document:
// - Keep: one undo step holding only the palette; no pixel changes.
// - Nearest, Diffuse: one undo step holding the cell and the whole canvas; then the cell, any
//   floating pixels left and the canvas image are each remapped on their own (error never flows
//   from one into another), over the document's palette before the install.
// The document is marked modified; the session publishes the cell, palette and pixel changes
// and the drawing area repaints. progress hears of each diffusion run. Nothing happens without
// an active document.
void ApplyPalette(TEditorSession& session, TDrawAreaModel& area, const PaletteEntries& newPalette,
                  TRemapMode mode, bool excludeSystem, bool keepZero,
                  IRemapProgress* progress = nullptr);

} // namespace gf
