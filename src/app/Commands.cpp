/*
 * Defines the main window's command list as one table of 67 rows, built on first use and handed to
 * every caller by reference. Each row gives an action object name, a menu caption with & before
 * its accelerator letter, shortcut text, a tag number, a toolbar picture index, a hint whose short
 * and long parts are split by " | ", and one flag. The flag is set for the arrow keys, Esc,
 * Ctrl+D, F5, the Ctrl and Shift number keys and a few menu rows. The key-only rows (Esc, the
 * arrows, the number keys) have empty captions, and the caption "-" marks the separator row.
 */
#include "app/Commands.h"

namespace gf {

// The order is the command list's own; the arrow keys run during a drag and decide themselves
// whether the drag allows them.
const std::vector<CommandInfo>& CommandTable() {
    // Built on the first call only; C++ runs that initialization once even if threads race, so
    // later calls rebuild nothing. The fourth value is the tag: the magnification on the zoom rows
    // (ViewZoom6 carries 6, ViewZoom12 carries 12), the slot 1 to 4 on the FullKey, Ctrl and Shift
    // rows, 0 to 3 on the four recent-file rows, and 0 on most other rows. The fifth is the
    // toolbar picture, -1 for none, and each of 0 to 27 appears on exactly one row.
    static const std::vector<CommandInfo> table = {
        {"Action_FileNew", "&New ..", "Ctrl+N", 0, 0, "New preparation | makes a fresh image file.",
         false},
        {"Action_FileOpen", "&Open...", "Ctrl+O", 0, 1,
         "The image file of the | existing to open is opened.", false},
        {"Action_FileRevert", "&Revert ..", "Ctrl+R", 0, -1,
         "The image file to be editing a return | at present is read again.", false},
        {"Action_FileSave", "&Save", "Ctrl+S", 0, 2,
         "The image file to be editing overwriting preservation | at present is overwritten and "
         "kept.",
         false},
        {"Action_FileSaveAs", "Save &As ..", "F12", 0, -1,
         "A name is given, and the image file to be editing preservation | at present is kept with "
         "another name.",
         false},
        {"Action_FileClose", "&Close", "Ctrl+F4", 0, -1,
         "The image file to be editing | to close at present is closed.", false},
        {"Action_FileExit", "E&xit", "Alt+F4", 0, -1, "Exit to Windows", false},
        {"Action_Nothing", "-", "", 0, -1, "", true},
        {"Action_RecentFile1", "", "", 0, -1, "This file is opened.", false},
        {"Action_RecentFile2", "", "", 1, -1, "This file is opened.", false},
        {"Action_RecentFile3", "", "", 2, -1, "This file is opened.", false},
        {"Action_RecentFile4", "", "", 3, -1, "This file is opened.", false},
        {"Action_EditUndo", "&Undo", "Ctrl+Z", 0, 3,
         "The operation done just before | that it was returned to the cause is canceled.", false},
        {"Action_EditRedo", "&Restart", "Shift+Ctrl+Z", 0, 4,
         "The operation that restart | was canceled is done again.", false},
        {"Action_EditCut", "Cu&t", "Ctrl+X", 0, 5,
         "It is cut off, and cut off, and moved through the choice range of the | drawing area on "
         "the clipboard.",
         false},
        {"Action_EditCopy", "&Copy", "Ctrl+C", 0, 6,
         "The choice range of the copy | drawing area is copied on the clipboard.", false},
        {"Action_EditPaste", "&Paste", "Ctrl+V", 0, 7,
         "Data are pasted on the drawing area from the pasting | clipboard.", false},
        {"Action_EditClear", "C&lear", "Del", 0, -1,
         "It is deleted without being moved through the choice range of the clearance | drawing "
         "area on the clipboard.",
         false},
        {"Action_EditSelectAll", "Select &All", "Ctrl+A", 0, -1,
         "All the whole of the image of the choice | drawing area is chosen.", false},
        {"Action_EditShadow", "Prepare &Shadow", "Ctrl+Q", 0, -1,
         "A drawing color is substituted for the color except for the background color inside the "
         "preparation | drawing area of the shadow or the choice area.",
         true},
        {"Action_ViewCharaSize", "&Character Size", "", 0, 8,
         "The basic size of a character to indicate in the size | drawing area of the character "
         "and so on is changed.",
         false},
        {"Action_ViewMainGrid", "&Main Grid", "Ctrl+G", 0, 9,
         "The existence of Main Grid indication of Main Grid | drawing area is changed.", false},
        {"Action_ViewSubGrid", "&Sub Grid", "Shift+G", 0, 10,
         "The existence of Sub Grid indication of Sub Grid | drawing area is changed.", false},
        {"Action_ViewZoom1", "Magnifying power 1 double (&1)", "", 1, 11,
         "A magnifying power 1 double | drawing area is indicated in the standard size.", false},
        {"Action_ViewZoom2", "Magnifying power 2 double (&2)", "", 2, 12,
         "A magnifying power 2 double | drawing area is expanded into the 2 double of the standard "
         "and indicated.",
         false},
        {"Action_ViewZoom4", "Magnifying power 4 double (&3)", "", 4, 13,
         "A magnifying power 4 double | drawing area is expanded into the 4 double of the standard "
         "and indicated.",
         false},
        {"Action_ViewZoom6", "Magnifying power 6 double (&4)", "", 6, 14,
         "A magnifying power 6 double | drawing area is expanded into the 6 double of the standard "
         "and indicated.",
         false},
        {"Action_ViewZoom8", "Magnifying power 8 double (&5)", "", 8, 15,
         "A magnifying power 8 double | drawing area is expanded into the 8 double of the standard "
         "and indicated.",
         false},
        {"Action_ViewZoom12", "Magnifying power 12 double (&6)", "", 12, 24,
         "A magnifying power 12 double | drawing area is expanded into the 12 double of the "
         "standard and indicated.",
         false},
        {"Action_ViewAnimation", "&Animate Cartoon ..", "F2", 0, 16,
         "The window for the animated check of the animate cartoon | character is indicated.",
         false},
        {"Action_ToolDrawText", "Text &Input ..", "Ctrl+T", 0, 17,
         "A character font is pasted on the character input | drawing area.", false},
        {"Action_CanvasClearAll", "&Clear All", "Shift+Ctrl+N", 0, -1,
         "All the whole of the clearance | canvas is cleared.", false},
        {"Action_CanvasResize", "S&et Canvas Sise", "Ctrl+E", 0, 18,
         "The size of the size | canvas of the canvas is changed.", false},
        {"Action_CanvasGetAll", "&Transfer All", "F3", 0, -1,
         "All the whole of the transfer | canvas is transferred to the drawing area.", false},
        {"Action_PaletteLoad", "&Load Palette ..", "Shift+L", 0, 19,
         "The reading | palette data of the palette are read from the file.", false},
        {"Action_PaletteSave", "&Save Palette ..", "Shift+S", 0, 20,
         "The preservation | palette data of the palette are kept in the file.", false},
        {"Action_PaletteEdit", "&Edit Palette ..", "Shift+E", 0, 21,
         "A window for editing | palette editing of the palette is indicated.", false},
        {"Action_PaletteClearMask", "Clear &Mask", "F6", 0, 25,
         "The clearance | mask information of the mask is cleared. It is equal to the right "
         "double-clicking during a setup of a mask.",
         false},
        {"Action_PaletteReverseMask", "Inve&rt Mask", "F7", 0, 26,
         "The reversal | mask information of the mask is reversed. It is equal to the right-button "
         "click during a setup of a mask.",
         false},
        {"Action_PaletteTransparent", "&Transparent Colour Effect", "F8", 0, 22,
         "The option that the part of the effect | background with the transparency color is "
         "handled as a transparency is changed.",
         false},
        {"Action_PaletteAutoMask", "Automask All but BG colour", "F9", 0, 27,
         "All colors except for the auto-mask | background color except for the background color "
         "are made mask condition. A mask is canceled when it is pushed again.",
         false},
        {"Action_Cancel", "", "Esc", 0, -1, "", true},
        {"Action_Gradation", "", "Ctrl+D", 0, -1, "", true},
        {"Action_Mask", "", "F5", 0, -1, "", true},
        {"Action_WindowCascade", "&Cascade", "", 0, -1,
         "It is piled up, and an indication | window is piled up and indicated.", false},
        {"Action_WindowTileHorz", "&Horizontal Tile", "", 0, -1,
         "It is arranged in top and bottom, and an indication | window is arranged in top and "
         "bottom and indicated.",
         false},
        {"Action_WindowTileVert", "Ver&tical Tile", "", 0, -1,
         "It is arranged right and left, and an indication | window is arranged right and left and "
         "indicated.",
         false},
        {"Action_WindowFit", "&Fit", "Ctrl+W", 0, -1,
         "The position of a | window to fit to the canvas and size are fitted to the canvas, and "
         "it is optimized.",
         false},
        {"Action_HelpContents", "Help &Contents", "F1", 0, 23,
         "Help of contents | Glyphforge 1999 is opened.", true},
        {"Action_HelpAbout", "&About...", "", 0, -1,
         "The version information of version information | Glyphforge 1999 is indicated.", false},
        {"Action_ArrowUp", "", "Up", 0, -1, "", true},
        {"Action_ArrowRight", "", "Right", 0, -1, "", true},
        {"Action_ArrowLeft", "", "Left", 0, -1, "", true},
        {"Action_ArrowDown", "", "Down", 0, -1, "", true},
        {"Action_FullKey1", "", "1", 1, -1, "", false},
        {"Action_FullKey2", "", "2", 2, -1, "", false},
        {"Action_FullKey3", "", "3", 3, -1, "", false},
        {"Action_FullKey4", "", "4", 4, -1, "", false},
        {"Action_SetBackUpFolder", "Set &Backup Folder ..", "", 0, -1,
         "The folder supported automatically when the preservation of the setup | file of the "
         "backup folder is done is set up.",
         false},
        {"ActionCtrl1", "", "Ctrl+1", 1, -1, "", true},
        {"ActionCtrl2", "", "Ctrl+2", 2, -1, "", true},
        {"ActionCtrl3", "", "Ctrl+3", 3, -1, "", true},
        {"ActionCtrl4", "", "Ctrl+4", 4, -1, "", true},
        {"ActionShift1", "", "Shift+1", 1, -1, "", true},
        {"ActionShift2", "", "Shift+2", 2, -1, "", true},
        {"ActionShift3", "", "Shift+3", 3, -1, "", true},
        {"ActionShift4", "", "Shift+4", 4, -1, "", true},
    };
    // The table is static, so the reference and the strings its rows point to stay valid until the
    // program ends. Row i must stand for the Command enumerator of value i, because CommandOf
    // indexes by that value: FileNew is row 0, ViewZoom1 row 23 and Shift4 row 66, and the 67 rows
    // match CommandCount. A row added, removed or moved without the same change in the enumeration
    // sends every later lookup to the wrong row.
    return table;
}

} // namespace gf
