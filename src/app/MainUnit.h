#pragma once
// TGlyphforgeMainForm: the main window. A document frame with the menus, the toolbar, the status
// bar and the left column that hosts the tool panel; it owns the command set, the file commands,
// the recent file list and the window layout.
#include "app/CommandContext.h"
#include "app/Commands.h"
#include "documents/ui/ChildWin.h"
#include "drawing/ui/UDrawArea.h"
#include "editing/SessionLinks.h"
#include "palette/Remap.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;

namespace gf {

class ImageImporter;
class TMdiArea;
class TSingleInstance;
class TOpenFileHistory;
class TPluginProgress;
class TSPIImporter;
class TSPIs;

// The file dialogs the file commands open; tests put their own answers in their place.
class TFileDialogs {
public:
    virtual ~TFileDialogs() = default;
    // The files chosen to open, in the dialog's order; empty when cancelled.
    virtual QStringList GetOpenFileNames(QWidget* owner, const QString& startFile);
    // The palette file to save to ("" when cancelled); proposed is the last name chosen.
    virtual QString GetPaletteSaveFileName(QWidget* owner, const QString& proposed);
    // The name chosen to save as, and the filter index (1: 256 colours, 2: 16 colours, 3: PNG);
    // an empty name when cancelled. A proposed name ending in "/" is the folder to start in.
    virtual QString GetSaveFileName(QWidget* owner, const QString& proposed, int& filterIndex);
};

class TIntegrator;
class TOrgArea;
class TPaletteArea;

class TGlyphforgeMainForm : public QMainWindow, public TDocumentHost, public TDrawAreaEnvironment {
    Q_OBJECT
public:
    explicit TGlyphforgeMainForm(QWidget* parent = nullptr);
    ~TGlyphforgeMainForm() override;

    QAction* Action(Command id) const { return actions_[static_cast<std::size_t>(id)]; }
    TMdiArea* MdiArea() const { return mdiArea_; }
    QWidget* ToolPanelHost() const { return toolPanelHost_; }
    QWidget* LeftColumn() const { return leftColumn_; }
    QToolBar* ToolBar() const { return toolBar_; }
    TOpenFileHistory& FileHistory() const { return *fileHistory_; }
    TIntegrator* ToolPanel() const { return toolPanel_; }
    TDrawArea* DrawArea() const { return drawArea_; }
    TOrgArea* OrgArea() const { return orgArea_; }
    TPaletteArea* PaletteArea() const { return paletteArea_; }
    // The sliders and colour boxes follow the active colour of the active document.
    void UpdateColorControls();
    TUndoManager& UndoManager() { return session_.Undo(); }
    TEditorSession& Session() override { return session_; }
    // The document whose pixels the drawing area last took, if it is still open.
    TChildForm* TakenFrom() const;

    TChildForm* ActiveDocument() const;
    QList<TChildForm*> Documents() const;

    // Files named on the command line, opened when the window is first shown.
    void SetStartupFiles(const QStringList& files) { startupFiles_ = files; }
    // Restores and raises the window (a second start of the program asks for this).
    void BringToFront();
    // Files a second start handed over: opened at once, or when the window is first shown.
    // Files another start handed over: opened once no dialog, command or other opening is in
    // progress.
    void OpenHandedOverFiles(const QStringList& files);
    // Lets later starts on this display bring the window forward and open their files here.
    void AcceptHandOver(TSingleInstance& instance);

    // Command enabling from the command table's predicates; runs after the events that change
    // what the predicates read (RequestActionUpdate gathers them into one run).
    void UpdateActions();
    void RequestActionUpdate();

    // The file operations the commands and the window share.
    TChildForm* LoadImageFile(TChildForm* target, const QString& path);
    bool SaveImageFile(TChildForm& form, const QString& path);
    // Opens the files in turn; the failures are said together in one message.
    void OpenFiles(const QStringList& files);

    QString BackUpFolder;
    bool NoDocument = false;
    // The import plug-ins (SPIs1), found when the window is made; nullptr when another host was
    // already running (the window then uses that one).
    TSPIs* SPIs() const { return spis_; }
    // The readers the open paths use: the plug-ins' importer.
    std::vector<ImageImporter*> Importers() const;
    // What the command handlers (CommandHandlers.h) work with.
    TCommandContext& Commands() { return *commands_; }
    std::unique_ptr<TFileDialogs> FileDialogs;

    // TDocumentHost
    bool SaveDocument(TChildForm& form) override;
    void DocumentActivated(TChildForm& form) override;
    TChildForm* ActiveDocumentForm() const override { return ActiveDocument(); }
    void AreaPushUndo() override;
    void AreaLoadFromCanvas(TChildForm& form, const Rect& rect, bool whole, int dx,
                            int dy) override;
    void AreaPutToCanvas(TChildForm& form, const Rect& rect, bool protect) override;
    // The status line (the TDrawAreaEnvironment's too).
    void ShowStatusText(const QString& text) override;

    // New cell size, grid and cursor settings as the dialog or a saved state gives them.
    void ApplyCharaSettings(int width, int height, int gridWidth, int gridHeight, int zoom,
                            bool halfCursor, bool cursorNormal);
    // The tool panel starts clean: no undo, no mask, a fresh drawing area.
    void ResetToolPanel();
    void LoadDrawingSettings();
    void SaveDrawingSettings();

    // The path of the HTML manual's first page beside the program.
    static QString HelpFile();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void ReportOpenFailure(const QString& text);
    bool CanOpenHandedOverFiles() const;
    void OpenWaitingFiles();
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The editor's state; declared first so that it outlives everything that subscribes to it.
    TEditorSession session_;
    void CreatePlugins();
    // The parts the constructor builds and wires in turn.
    void CreateFileHistory();
    void CreateToolPanel();
    void CreatePaletteArea();
    void FollowActiveColor();
    void FollowCellView();
    void WatchApplication();
    void FollowCommandState();
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateLayout();
    void CreateLeftColumn();
    void BindCommand(const CommandInfo& info);
    void AddMenuCommands(QMenu& menu, MenuId id);
    void LoadLayout();
    void SaveLayout();
    void FillWindowMenu();
    // The menu checks that show the cell view: zoom level, grids, transparent colour effect.
    void ShowCellView(const TCellView& view);
    // ---- Document windows follow the session's documents (DocumentWindows.cpp)
    void FollowDocuments();
    // The window of an open document; null for none.
    TChildForm* DocumentWindow(int documentID) const;
    int documentWindows_ = 0; // the subscription

    std::array<QAction*, CommandCount> actions_{};
    QActionGroup* zoomGroup_ = nullptr;
    TMdiArea* mdiArea_ = nullptr;
    QSplitter* columnSplitter_ = nullptr; // between the tool panel host and the rest of the column
    QSplitter* documentSplitter_ = nullptr; // between the left column and the document area
    QWidget* leftColumn_ = nullptr;
    QWidget* toolPanelHost_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    TOpenFileHistory* fileHistory_ = nullptr;
    std::unique_ptr<TSPIs> ownSpis_;
    TSPIs* spis_ = nullptr;
    std::unique_ptr<TSPIImporter> importer_;
    TPluginProgress* pluginProgress_ = nullptr;
    QStringList startupFiles_;
    // Handed-over files waiting to open, and what retries them.
    QStringList handedOver_;
    QTimer* handOverRetry_ = nullptr;
    int opening_ = 0;
    // Where OpenFiles collects the failures of its files (null: each is said at once).
    QStringList* openFailures_ = nullptr;
    bool shown_ = false;
    bool layoutSaved_ = false;
    bool clipboardHasPicture_ = false;
    QTimer* actionUpdate_ = nullptr;
    TIntegrator* toolPanel_ = nullptr;
    TDrawArea* drawArea_ = nullptr;
    TOrgArea* orgArea_ = nullptr;
    TPaletteArea* paletteArea_ = nullptr;
    std::unique_ptr<TSessionUndoLinks> undoLinks_;
    std::unique_ptr<TCommandContext> commands_;
};

// The one message for files that failed to open: each file's message, at most ten of them.
QString OpenFailuresText(const QStringList& failures);

} // namespace gf
