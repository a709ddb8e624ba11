// The Edit menu's commands.
#include "app/CommandHandlers.h"
#include "session/EditorSession.h"

namespace gf {

void EditUndo(TCommandContext& c) {
    c.Session.Undo().Undo();
}

void EditRedo(TCommandContext& c) {
    c.Session.Undo().Redo();
}

} // namespace gf
