#pragma once
// The command handlers: free functions over the command context, each defined in the file of
// its menu. The command table (Commands.cpp) points at them; the main window runs them inside
// the command boundary.
#include "app/CommandContext.h"

#include <Qt>

namespace gf {

// FileCommands.cpp: New, Open, Revert, Save, Save As, Close and the backup folder.
void FileNew(TCommandContext& c);
void FileOpen(TCommandContext& c);
void FileRevert(TCommandContext& c);
void FileSave(TCommandContext& c);
// Asks for a name and a format and saves form there; false when cancelled or not written.
bool FileSaveAs(TCommandContext& c, TChildForm& form);
void FileSaveAsActive(TCommandContext& c);
void FileCloseActive(TCommandContext& c);
void SetBackUpFolderDialog(TCommandContext& c);

// EditCommands.cpp and ClipboardCommands.cpp
void EditUndo(TCommandContext& c);
void EditRedo(TCommandContext& c);
void EditCut(TCommandContext& c);
void EditCopy(TCommandContext& c);
void EditPaste(TCommandContext& c);
void EditClear(TCommandContext& c);
void EditSelectAll(TCommandContext& c);
void EditShadow(TCommandContext& c);

// ViewCommands.cpp: the drawing area's zoom and grids, the character size dialog, and the four
// view states Ctrl+1-4 keep and Shift+1-4 bring back.
void ViewZoom(TCommandContext& c, int level);
void GridsChosen(TCommandContext& c);
void CharaSizeDialog(TCommandContext& c);
void SaveViewState(TCommandContext& c, int slot);
void LoadViewState(TCommandContext& c, int slot);

// TextCommands.cpp: the lettering dialog, its text placed as a floating selection.
void ToolDrawText(TCommandContext& c);

// CanvasCommands.cpp
void CanvasResizeDialog(TCommandContext& c);
void CanvasClearAll(TCommandContext& c);
void CanvasTransferAll(TCommandContext& c);

// PaletteCommands.cpp
void TransparentEffectChosen(TCommandContext& c);
void PaletteClearMask(TCommandContext& c);
void PaletteInvertMask(TCommandContext& c);
void PaletteAutoMask(TCommandContext& c);
void SavePaletteCommand(TCommandContext& c);
void LoadPaletteCommand(TCommandContext& c);
void EditPaletteCommand(TCommandContext& c);

// WindowCommands.cpp
void WindowCascade(TCommandContext& c);
// Tiles the document windows one above the other (Qt::Vertical) or side by side.
void TileDocuments(TCommandContext& c, Qt::Orientation direction);
void FitActiveWindow(TCommandContext& c);

// HelpCommands.cpp
void OpenHelpContents(TCommandContext& c);
void ShowAbout(TCommandContext& c);

// TransformCommands.cpp: the tool panel's transform buttons MenuButtonS1..S12, with the free
// rotation and stretch dialogs behind the last two.
void TransformCommand(TCommandContext& c, int n);
void RotateDialog(TCommandContext& c);
void StretchDialog(TCommandContext& c);

// KeyCommands.cpp: the keys without a menu item.
void CancelKey(TCommandContext& c);
void GradationKey(TCommandContext& c);
void MaskKey(TCommandContext& c);
void ColorKey(TCommandContext& c, int key);
void ScrollKey(TCommandContext& c, int dx, int dy);

// AnimationCommand.cpp: Animate Cartoon (F2), the animation window over the drawing area's image.
void ViewAnimation(TCommandContext& c);

} // namespace gf
