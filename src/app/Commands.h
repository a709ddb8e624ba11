#pragma once
// The command set of the main window: one table indexed by `Command` with each command's
// caption, shortcut, tag, picture, hint, check state, group, its places in the menus and the
// toolbar, its handler and the state in which it is enabled. The main window builds its actions,
// menus and toolbar from it and runs `UpdateActions` over it.
#include <array>
#include <cstddef>

namespace gf {

struct TCommandContext;

enum class Command {
    FileNew,
    FileOpen,
    FileRevert,
    FileSave,
    FileSaveAs,
    FileClose,
    FileExit,
    Nothing, // the separator above the recent files
    RecentFile1,
    RecentFile2,
    RecentFile3,
    RecentFile4,
    EditUndo,
    EditRedo,
    EditCut,
    EditCopy,
    EditPaste,
    EditClear,
    EditSelectAll,
    EditShadow,
    ViewCharaSize,
    ViewMainGrid,
    ViewSubGrid,
    ViewZoom1,
    ViewZoom2,
    ViewZoom4,
    ViewZoom6,
    ViewZoom8,
    ViewZoom12,
    ViewAnimation,
    ToolDrawText,
    CanvasClearAll,
    CanvasResize,
    CanvasGetAll,
    PaletteLoad,
    PaletteSave,
    PaletteEdit,
    PaletteClearMask,
    PaletteReverseMask,
    PaletteTransparent,
    PaletteAutoMask,
    Cancel,
    Gradation,
    Mask,
    WindowCascade,
    WindowTileHorz,
    WindowTileVert,
    WindowFit,
    HelpContents,
    HelpAbout,
    ArrowUp,
    ArrowRight,
    ArrowLeft,
    ArrowDown,
    FullKey1,
    FullKey2,
    FullKey3,
    FullKey4,
    SetBackUpFolder,
    Ctrl1,
    Ctrl2,
    Ctrl3,
    Ctrl4,
    Shift1,
    Shift2,
    Shift3,
    Shift4,
};
inline constexpr std::size_t CommandCount = static_cast<std::size_t>(Command::Shift4) + 1;

enum class MenuId { None, File, Edit, View, Canvas, Palette, Window, Help };
// Commands of one group are checked one at a time (the magnifications).
enum class CommandGroup { None, Zoom };

// What the enabling of the commands depends on, read once per update.
struct TCommandState {
    bool Open = false;          // a document is open
    bool ActiveHasFile = false; // the active document was read from or saved to a file
    bool CanUndo = false;
    bool CanRedo = false;
    bool HasSelection = false; // the drawing area holds a selection
    bool ClipboardHasPicture = false;
};

using CommandHandler = void (*)(TCommandContext& context, int tag);
// nullptr: the command is always enabled.
using CommandEnabler = bool (*)(const TCommandState& state);

// A place in a menu or on the toolbar: Position 0 is none; items are in Position order, a
// divider goes before an item that asks for it.
struct TCommandPlace {
    int Position = 0;
    bool DividerBefore = false;
};

struct CommandInfo {
    Command Id;
    const char* Name;          // object name of the QAction
    const char* Caption = "";  // menu text, "&" marks the accelerator
    const char* Shortcut = ""; // QKeySequence text, "" for none
    int Tag = 0;
    int Picture = -1;      // index in the toolbar glyph strip, -1 for none
    const char* Hint = ""; // "short | long"
    bool RunsDuringDrag = false;
    bool Checkable = false;
    CommandGroup Group = CommandGroup::None;
    MenuId Menu = MenuId::None;
    TCommandPlace MenuPlace{};
    TCommandPlace ToolbarPlace{};
    CommandHandler Handler = nullptr; // nullptr: served elsewhere (recent files, panel buttons)
    CommandEnabler Enabled = nullptr;
};

const std::array<CommandInfo, CommandCount>& CommandTable();
inline const CommandInfo& CommandOf(Command id) {
    return CommandTable()[static_cast<std::size_t>(id)];
}

} // namespace gf
