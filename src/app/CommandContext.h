#pragma once
// What a command handler works with. The handlers are free functions over this context, one file
// per menu beside MainUnit.cpp (CommandHandlers.h lists them), rather than members of the main
// window: they reach the editor's state, the views they act on and the main window's few
// services through it. The main window makes one when its views exist and keeps it.
#include <QString>
#include <QStringList>

namespace gf {

class TChildForm;
class TDrawArea;
class TEditorSession;
class TGlyphforgeMainForm;
class TIntegrator;
class TMdiArea;
class TOrgArea;
class TPaletteArea;

struct TCommandContext {
    // The main window's services: the owner of dialogs and messages, its status line, the
    // actions, the file operations and the file dialogs.
    TGlyphforgeMainForm& Main;
    TEditorSession& Session;
    TMdiArea& Documents;
    TDrawArea& DrawArea;
    TOrgArea& OrgArea;
    TPaletteArea& PaletteArea;
    TIntegrator& ToolPanel;

    // What the commands remember from one run to the next.
    QStringList LastText;    // the lines of the last confirmed text dialog, offered again
    QString LastPaletteFile; // the palette file last saved to
    QString LastOpenFile;    // the picture last opened or saved: Open and Save As start there

    // The document window the commands work on, or nullptr.
    TChildForm* ActiveDocument() const;
};

} // namespace gf
