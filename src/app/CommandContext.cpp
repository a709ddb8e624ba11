/*
 * Forwards the commands' question of which document is active to the main window.
 */
#include "app/CommandContext.h"

#include "app/MainUnit.h"

namespace gf {

TChildForm* TCommandContext::ActiveDocument() const {
    return Main.ActiveDocument();
}

} // namespace gf
