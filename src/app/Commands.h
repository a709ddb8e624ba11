#pragma once
// The command set of the main window: every action with its caption, shortcut, tag, picture,
// hint and whether it still runs while a drag holds the mouse capture.
#include <vector>

namespace gf {

struct CommandInfo {
    const char* Name;     // object name of the QAction
    const char* Caption;  // menu text, "&" marks the accelerator
    const char* Shortcut; // QKeySequence text, "" for none
    int Tag;
    int Picture;      // index in the toolbar glyph strip, -1 for none
    const char* Hint; // "short | long"
    bool RunsDuringDrag;
};

const std::vector<CommandInfo>& CommandTable();

} // namespace gf
