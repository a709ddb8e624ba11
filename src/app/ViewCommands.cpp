// The View menu's commands.
#include "app/CharaSize.h"
#include "app/FormHelpers.h"
#include "app/MainUnit.h"
#include "platform/Registry.h"

#include <QAction>

namespace gf {

void TGlyphforgeMainForm::ViewZoom(int level) {
    drawArea_->Model.SetZoom(level);
}

// The grid items are checkable: the drawing area shows what they say.
void TGlyphforgeMainForm::GridsChosen() {
    drawArea_->Model.MainGrid = Action(Command::ViewMainGrid)->isChecked();
    drawArea_->Model.SubGrid = Action(Command::ViewSubGrid)->isChecked();
    drawArea_->Model.Invalidate();
}

// The character size dialog, and the four view states Ctrl+1-4 keep and Shift+1-4 bring back.
void TGlyphforgeMainForm::CharaSizeDialog() {
    const TDrawAreaModel& m = drawArea_->Model;
    TFormCharaSize dialog(this);
    dialog.CharaWidth = m.CharaWidth;
    dialog.CharaHeight = m.CharaHeight;
    dialog.GridWidth = m.GridWidth;
    dialog.GridHeight = m.GridHeight;
    dialog.CharaZoom = m.CharaZoom;
    dialog.UseHalfCursor = m.UseHalfCursor;
    dialog.CursorNormal = m.CursorNormal;
    CenterOnOwner(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ApplyCharaSettings(dialog.CharaWidth, dialog.CharaHeight, dialog.GridWidth, dialog.GridHeight,
                       dialog.CharaZoom, dialog.UseHalfCursor, dialog.CursorNormal);
}

void TGlyphforgeMainForm::SaveViewState(int slot) {
    const TDrawAreaModel& m = drawArea_->Model;
    TRegIniFile ini;
    const QString key = QStringLiteral("State%1").arg(slot);
    ini.WriteInteger(key, QStringLiteral("CharaWidth"), m.CharaWidth);
    ini.WriteInteger(key, QStringLiteral("CharaHeight"), m.CharaHeight);
    ini.WriteInteger(key, QStringLiteral("GridWidth"), m.GridWidth);
    ini.WriteInteger(key, QStringLiteral("GridHeight"), m.GridHeight);
    ini.WriteInteger(key, QStringLiteral("CharaZoom"), m.CharaZoom);
    ini.WriteBool(key, QStringLiteral("UseHalfCursor"), m.UseHalfCursor);
    ini.WriteBool(key, QStringLiteral("CursorNormal"), m.CursorNormal);
    ini.WriteInteger(key, QStringLiteral("ZoomSize"), m.ZoomSize);
}

void TGlyphforgeMainForm::LoadViewState(int slot) {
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
    ApplyCharaSettings(w, h, gw, gh, zoom, half, normal);
    drawArea_->Model.SetZoom(zoomSize);
}

} // namespace gf
