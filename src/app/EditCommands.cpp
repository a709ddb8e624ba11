// The Edit menu's commands.
#include "app/MainUnit.h"

namespace gf {

void TGlyphforgeMainForm::EditUndo() {
    session_.Undo().Undo();
}

void TGlyphforgeMainForm::EditRedo() {
    session_.Undo().Redo();
}

} // namespace gf
