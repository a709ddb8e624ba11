// The View menu's commands.
#include "app/CharaSize.h"
#include "app/CommandHandlers.h"
#include "app/FormHelpers.h"
#include "app/MainUnit.h"
#include "platform/Registry.h"

#include <QAction>

namespace gf {

// level is passed to the model unchanged.
void ViewZoom(TCommandContext& c, int level) {
    c.DrawArea.Model.SetZoom(level);
}

// The grid items are checkable: the cell view takes what they say, and the drawing area shows it.
void GridsChosen(TCommandContext& c) {
    // Both checkmarks are read and sent together, so toggling either item also resends the other's
    // current state.
    c.Session.SetGrids(c.Main.Action(Command::ViewMainGrid)->isChecked(),
                       c.Main.Action(Command::ViewSubGrid)->isChecked());
}

// The character size dialog, and the four view states Ctrl+1-4 keep and Shift+1-4 bring back.
void CharaSizeDialog(TCommandContext& c) {
    // The dialog is seeded from the session's cell view and the drawing model's cursor flag, the
    // same seven values ApplyCharaSettings takes back on OK.
    const TCellView& v = c.Session.CellView();
    TFormCharaSize dialog(&c.Main);
    dialog.CharaWidth = v.CharaWidth;
    dialog.CharaHeight = v.CharaHeight;
    dialog.GridWidth = v.GridWidth;
    dialog.GridHeight = v.GridHeight;
    dialog.CharaZoom = v.CharaZoom;
    dialog.UseHalfCursor = v.UseHalfCursor;
    dialog.CursorNormal = c.DrawArea.Model.CursorNormal;
    CenterOnOwner(dialog);
    // On cancel nothing is applied.
    if (dialog.exec() != QDialog::Accepted)
        return;
    c.Main.ApplyCharaSettings(dialog.CharaWidth, dialog.CharaHeight, dialog.GridWidth,
                              dialog.GridHeight, dialog.CharaZoom, dialog.UseHalfCursor,
                              dialog.CursorNormal);
}

void SaveViewState(TCommandContext& c, int slot) {
    const TCellView& v = c.Session.CellView();
    TRegIniFile ini;
    // Slot 2 writes to the section "State2": the seven values ApplyCharaSettings uses plus
    // ZoomSize, under the names LoadViewState reads.
    const QString key = QStringLiteral("State%1").arg(slot);
    ini.WriteInteger(key, QStringLiteral("CharaWidth"), v.CharaWidth);
    ini.WriteInteger(key, QStringLiteral("CharaHeight"), v.CharaHeight);
    ini.WriteInteger(key, QStringLiteral("GridWidth"), v.GridWidth);
    ini.WriteInteger(key, QStringLiteral("GridHeight"), v.GridHeight);
    ini.WriteInteger(key, QStringLiteral("CharaZoom"), v.CharaZoom);
    ini.WriteBool(key, QStringLiteral("UseHalfCursor"), v.UseHalfCursor);
    ini.WriteBool(key, QStringLiteral("CursorNormal"), c.DrawArea.Model.CursorNormal);
    ini.WriteInteger(key, QStringLiteral("ZoomSize"), v.ZoomSize);
}

// A slot that was never saved, or a missing value, falls back to 32 x 32 characters, a 16 x 16
// grid, zoom 1, both cursor flags off and zoom size 8.
void LoadViewState(TCommandContext& c, int slot) {
    TRegIniFile ini;
    const QString key = QStringLiteral("State%1").arg(slot);
    const int w = ini.ReadInteger(key, QStringLiteral("CharaWidth"), 32);
    const int h = ini.ReadInteger(key, QStringLiteral("CharaHeight"), 32);
    const int gw = ini.ReadInteger(key, QStringLiteral("GridWidth"), 16);
    const int gh = ini.ReadInteger(key, QStringLiteral("GridHeight"), 16);
    const int zoom = ini.ReadInteger(key, QStringLiteral("CharaZoom"), 1);
    const bool half = ini.ReadBool(key, QStringLiteral("UseHalfCursor"), false);
    const bool normal = ini.ReadBool(key, QStringLiteral("CursorNormal"), false);
    const int zoomSize = ini.ReadInteger(key, QStringLiteral("ZoomSize"), 8);
    // The character settings go first, then the drawing-area zoom; the saved values are handed on
    // as they stand, with no range checks here.
    c.Main.ApplyCharaSettings(w, h, gw, gh, zoom, half, normal);
    c.DrawArea.Model.SetZoom(zoomSize);
}

} // namespace gf
