#include "app/MainUnit.h"

#include "app/About.h"
#include "app/Commands.h"
#include "app/FormHelpers.h"
#include "app/RecentFiles.h"
#include "platform/FormArranger.h"
#include "platform/MouseCapture.h"
#include "platform/Registry.h"
#include "widgets/Glyphs.h"
#include "widgets/ImageList.h"
#include "widgets/MdiArea.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace gf {

namespace {

constexpr int ToolPanelMinWidth = 394;
constexpr int ToolPanelMinHeight = 478;
constexpr int MinimumWindowWidth = 720;
constexpr int DocumentAreaMinWidth = 200;

QString ShortHint(const char* hint) {
    QString h = QString::fromUtf8(hint);
    int bar = h.indexOf(QLatin1Char('|'));
    return (bar < 0 ? h : h.left(bar)).trimmed();
}

QString LongHint(const char* hint) {
    QString h = QString::fromUtf8(hint);
    int bar = h.indexOf(QLatin1Char('|'));
    return (bar < 0 ? h : h.mid(bar + 1)).trimmed();
}

} // namespace

// ---------------------------------------------------------------- construction

TGlyphforgeMainForm::TGlyphforgeMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("GlyphforgeMainForm"));
    setWindowTitle(ApplicationTitle());
    FileDialogs = std::make_unique<TFileDialogs>();
    CreateActions();
    CreateLayout();
    CreateMenus();
    CreateToolBar();
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(true);

    fileHistory_ = new TOpenFileHistory(Action(QStringLiteral("Action_Nothing")),
                                        {Action(QStringLiteral("Action_RecentFile1")),
                                         Action(QStringLiteral("Action_RecentFile2")),
                                         Action(QStringLiteral("Action_RecentFile3")),
                                         Action(QStringLiteral("Action_RecentFile4"))},
                                        this);
    fileHistory_->LoadHistory();
    connect(fileHistory_, &TOpenFileHistory::FileChosen, this,
            [this](const QString& path) { LoadImageFile(nullptr, path); });

    ConnectHandlers();
    UpdateActions();
    LoadLayout();
    setAcceptDrops(true);

    // Command enabling follows the program's state whenever the event loop has nothing to do.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { UpdateActions(); });
}

TGlyphforgeMainForm::~TGlyphforgeMainForm() {
    SaveLayout();
}

void TGlyphforgeMainForm::CreateActions() {
    QImage strip = ToolbarGlyphStrip();
    QImage disabledStrip = DisabledGlyphStrip();
    TImageList normal, disabled;
    normal.Load(strip);
    disabled.Load(disabledStrip);
    zoomGroup_ = new QActionGroup(this);
    zoomGroup_->setExclusive(true);
    for (const CommandInfo& info : CommandTable()) {
        auto* action = new QAction(QString::fromUtf8(info.Caption), this);
        const QString name = QString::fromUtf8(info.Name);
        action->setObjectName(name);
        if (*info.Shortcut)
            action->setShortcut(QKeySequence(QString::fromUtf8(info.Shortcut)));
        action->setShortcutContext(Qt::ApplicationShortcut);
        action->setData(info.Tag);
        if (info.Picture >= 0)
            action->setIcon(MakeIcon(normal, disabled, info.Picture));
        if (*info.Hint) {
            action->setToolTip(ShortHint(info.Hint));
            action->setStatusTip(LongHint(info.Hint));
        }
        if (name.startsWith(QLatin1String("Action_ViewZoom"))) {
            action->setCheckable(true);
            zoomGroup_->addAction(action);
        }
        if (name == QLatin1String("Action_ViewMainGrid") ||
            name == QLatin1String("Action_ViewSubGrid") ||
            name == QLatin1String("Action_PaletteTransparent"))
            action->setCheckable(true);
        addAction(action); // shortcuts work while the main window or a document has the keys
        actions_[name] = action;
        commands_[name] = &info;
    }
    Action(QStringLiteral("Action_ViewZoom8"))->setChecked(true);
}

QAction* TGlyphforgeMainForm::Action(const QString& name) const {
    auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

void TGlyphforgeMainForm::CreateLayout() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter2_ = new QSplitter(Qt::Horizontal, central);
    splitter2_->setObjectName(QStringLiteral("Splitter2"));
    splitter2_->setHandleWidth(3);
    splitter2_->setChildrenCollapsible(false);
    layout->addWidget(splitter2_);

    panel1_ = new QWidget(splitter2_);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    panel1_->setMinimumWidth(ToolPanelMinWidth);
    auto* column = new QVBoxLayout(panel1_);
    column->setContentsMargins(0, 0, 0, 0);
    splitter1_ = new QSplitter(Qt::Vertical, panel1_);
    splitter1_->setObjectName(QStringLiteral("Splitter1"));
    splitter1_->setHandleWidth(3);
    splitter1_->setChildrenCollapsible(false);
    column->addWidget(splitter1_);
    panel3_ = new QWidget(splitter1_);
    panel3_->setObjectName(QStringLiteral("Panel3"));
    panel3_->setMinimumSize(ToolPanelMinWidth, ToolPanelMinHeight);
    auto* panel2 = new QWidget(splitter1_);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setMinimumHeight(1);
    auto* panel2Layout = new QVBoxLayout(panel2);
    panel2Layout->setContentsMargins(8, 8, 8, 8);
    auto* panel4 = new QFrame(panel2);
    panel4->setObjectName(QStringLiteral("Panel4"));
    panel4->setFrameShape(QFrame::Panel);
    panel4->setFrameShadow(QFrame::Sunken);
    panel2Layout->addWidget(panel4);
    splitter1_->setStretchFactor(0, 0);
    splitter1_->setStretchFactor(1, 1);

    mdiArea_ = new TMdiArea(splitter2_);
    mdiArea_->setObjectName(QStringLiteral("MdiArea"));
    mdiArea_->setMinimumWidth(DocumentAreaMinWidth);
    splitter2_->setStretchFactor(0, 0);
    splitter2_->setStretchFactor(1, 1);
    splitter2_->setSizes({362, 440});
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        for (TChildForm* form : Documents())
            if (form->SubWindow() != window)
                form->FormDeactivate();
        if (window)
            if (auto* form = qobject_cast<TChildForm*>(window->widget()))
                form->FormActivate();
    });
    setCentralWidget(central);
}

void TGlyphforgeMainForm::CreateMenus() {
    auto add = [this](QMenu* menu, const char* name) { menu->addAction(Action(QString::fromUtf8(name))); };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    for (const char* n : {"Action_FileNew", "Action_FileOpen", "Action_FileRevert", "Action_FileSave",
                          "Action_FileSaveAs", "Action_FileClose"})
        add(file, n);
    Action(QStringLiteral("Action_Nothing"))->setSeparator(true);
    add(file, "Action_Nothing");
    for (const char* n : {"Action_RecentFile1", "Action_RecentFile2", "Action_RecentFile3",
                          "Action_RecentFile4"})
        add(file, n);
    file->addSeparator();
    add(file, "Action_SetBackUpFolder");
    file->addSeparator();
    add(file, "Action_FileExit");

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    add(edit, "Action_EditUndo");
    add(edit, "Action_EditRedo");
    edit->addSeparator();
    for (const char* n : {"Action_EditCut", "Action_EditCopy", "Action_EditPaste", "Action_EditClear",
                          "Action_EditSelectAll"})
        add(edit, n);
    edit->addSeparator();
    add(edit, "Action_ToolDrawText");
    edit->addSeparator();
    add(edit, "Action_EditShadow");

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    add(view, "Action_ViewCharaSize");
    add(view, "Action_ViewMainGrid");
    add(view, "Action_ViewSubGrid");
    view->addSeparator();
    for (const char* n : {"Action_ViewZoom1", "Action_ViewZoom2", "Action_ViewZoom4", "Action_ViewZoom6",
                          "Action_ViewZoom8", "Action_ViewZoom12"})
        add(view, n);
    view->addSeparator();
    add(view, "Action_ViewAnimation");

    QMenu* canvas = menuBar()->addMenu(QStringLiteral("&Canvas"));
    add(canvas, "Action_CanvasResize");
    canvas->addSeparator();
    add(canvas, "Action_CanvasClearAll");
    add(canvas, "Action_CanvasGetAll");

    QMenu* palette = menuBar()->addMenu(QStringLiteral("&Palette"));
    add(palette, "Action_PaletteTransparent");
    palette->addSeparator();
    for (const char* n : {"Action_PaletteLoad", "Action_PaletteSave", "Action_PaletteEdit"})
        add(palette, n);
    palette->addSeparator();
    for (const char* n : {"Action_PaletteClearMask", "Action_PaletteReverseMask", "Action_PaletteAutoMask"})
        add(palette, n);

    windowMenu_ = menuBar()->addMenu(QStringLiteral("&Window"));
    windowMenu_->setObjectName(QStringLiteral("Menu_Window"));
    connect(windowMenu_, &QMenu::aboutToShow, this, [this] { FillWindowMenu(); });
    FillWindowMenu();

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    add(help, "Action_HelpContents");
    help->addSeparator();
    add(help, "Action_HelpAbout");
}

// The Window menu's fixed items, then one item per open document window.
void TGlyphforgeMainForm::FillWindowMenu() {
    windowMenu_->clear();
    for (const char* n : {"Action_WindowCascade", "Action_WindowTileHorz", "Action_WindowTileVert"})
        windowMenu_->addAction(Action(QString::fromUtf8(n)));
    windowMenu_->addSeparator();
    windowMenu_->addAction(Action(QStringLiteral("Action_WindowFit")));
    const auto windows = mdiArea_->subWindowList();
    if (!windows.isEmpty())
        windowMenu_->addSeparator();
    int number = 1;
    for (QMdiSubWindow* window : windows) {
        QString text = window->windowTitle();
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* item = windowMenu_->addAction(
            number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(text) : text);
        item->setCheckable(true);
        item->setChecked(window == mdiArea_->activeSubWindow());
        connect(item, &QAction::triggered, this, [this, window] { mdiArea_->setActiveSubWindow(window); });
        ++number;
    }
}

void TGlyphforgeMainForm::CreateToolBar() {
    toolBar_ = new QToolBar(QStringLiteral("ToolBar1"), this);
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setFixedHeight(30);
    toolBar_->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, toolBar_);
    const char* buttons[] = {"Action_FileNew", "Action_FileOpen", "Action_FileSave", "|",
                             "Action_EditUndo", "Action_EditRedo", "|", "Action_EditCut",
                             "Action_EditCopy", "Action_EditPaste", "|", "Action_ToolDrawText", "|",
                             "Action_ViewCharaSize", "Action_ViewMainGrid", "Action_ViewSubGrid", "|",
                             "Action_ViewZoom1", "Action_ViewZoom2", "Action_ViewZoom4",
                             "Action_ViewZoom6", "Action_ViewZoom8", "Action_ViewZoom12", "|",
                             "Action_ViewAnimation", "|", "Action_CanvasResize", "|",
                             "Action_HelpContents"};
    for (const char* b : buttons) {
        if (b[0] == '|') {
            toolBar_->addSeparator();
            continue;
        }
        toolBar_->addAction(Action(QString::fromUtf8(b)));
        if (auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(Action(QString::fromUtf8(b))))) {
            button->setFixedSize(23, 22);
            button->setAutoRaise(true);
        }
    }
}

// ---------------------------------------------------------------- commands

void TGlyphforgeMainForm::Handle(const char* name, std::function<void()> handler) {
    QAction* action = Action(QString::fromUtf8(name));
    const bool runsDuringDrag = commands_.at(QString::fromUtf8(name))->RunsDuringDrag;
    connect(action, &QAction::triggered, this, [handler = std::move(handler), runsDuringDrag] {
        // Commands are not queued: one that arrives during a drag is dropped.
        if (!runsDuringDrag && MouseCapture::Active())
            return;
        handler();
    });
}

void TGlyphforgeMainForm::ConnectHandlers() {
    Handle("Action_FileNew", [this] { FileNew(); });
    Handle("Action_FileOpen", [this] { FileOpen(); });
    Handle("Action_FileRevert", [this] { FileRevert(); });
    Handle("Action_FileSave", [this] { FileSave(); });
    Handle("Action_FileSaveAs", [this] {
        if (TChildForm* form = ActiveDocument())
            FileSaveAs(*form);
    });
    Handle("Action_FileClose", [this] {
        if (QMdiSubWindow* window = mdiArea_->activeSubWindow())
            window->close();
    });
    Handle("Action_FileExit", [this] { close(); });
    Handle("Action_SetBackUpFolder", [this] { SetBackUpFolderDialog(); });
    Handle("Action_CanvasResize", [this] { CanvasResizeDialog(); });
    Handle("Action_CanvasClearAll", [this] {
        if (TChildForm* form = ActiveDocument())
            form->ClearCanvas();
    });
    Handle("Action_WindowCascade", [this] { mdiArea_->cascadeSubWindows(); });
    Handle("Action_WindowTileHorz", [this] { TileDocuments(Qt::Vertical); });
    Handle("Action_WindowTileVert", [this] { TileDocuments(Qt::Horizontal); });
    Handle("Action_WindowFit", [this] {
        if (TChildForm* form = ActiveDocument())
            form->FitWindow();
    });
    Handle("Action_HelpContents", [this] { OpenHelpContents(); });
    Handle("Action_HelpAbout", [this] { ShowAbout(); });
}

void TGlyphforgeMainForm::UpdateActions() {
    if (MouseCapture::Active())
        return;
    const bool none = Documents().isEmpty();
    if (none && !NoDocument)
        emit ResetPanel();
    NoDocument = none;
    TChildForm* active = ActiveDocument();
    const bool open = !none;
    auto enable = [this](const char* name, bool on) {
        QAction* a = Action(QString::fromUtf8(name));
        if (a->isEnabled() != on)
            a->setEnabled(on);
    };
    enable("Action_FileRevert", open && active && !active->FileName().isEmpty());
    for (const char* n : {"Action_FileClose", "Action_FileSave", "Action_FileSaveAs"})
        enable(n, open);
    // Undo, redo and the selection commands answer "nothing to do" until their parts exist.
    enable("Action_EditUndo", false);
    enable("Action_EditRedo", false);
    for (const char* n : {"Action_EditCut", "Action_EditCopy", "Action_EditClear"})
        enable(n, false);
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    enable("Action_EditPaste",
           open && clip && (clip->hasImage() || clip->hasFormat(QStringLiteral("image/bmp"))));
    for (const char* n :
         {"Action_EditSelectAll", "Action_EditShadow", "Action_ViewCharaSize", "Action_ViewZoom1",
          "Action_ViewZoom2", "Action_ViewZoom4", "Action_ViewZoom6", "Action_ViewZoom8",
          "Action_ViewZoom12", "Action_ViewMainGrid", "Action_ViewSubGrid", "Action_ViewAnimation",
          "Action_ToolDrawText", "Action_CanvasResize", "Action_CanvasClearAll",
          "Action_CanvasGetAll", "Action_PaletteLoad", "Action_PaletteSave", "Action_PaletteEdit",
          "Action_PaletteClearMask", "Action_PaletteReverseMask", "Action_PaletteTransparent",
          "Action_PaletteAutoMask", "Action_WindowCascade", "Action_WindowTileHorz",
          "Action_WindowTileVert", "Action_WindowFit"})
        enable(n, open);
}

// ---------------------------------------------------------------- documents

TChildForm* TGlyphforgeMainForm::ActiveDocument() const {
    QMdiSubWindow* window = mdiArea_->activeSubWindow();
    if (!window && !mdiArea_->subWindowList().isEmpty())
        window = mdiArea_->currentSubWindow();
    return window ? qobject_cast<TChildForm*>(window->widget()) : nullptr;
}

QList<TChildForm*> TGlyphforgeMainForm::Documents() const {
    QList<TChildForm*> result;
    for (QMdiSubWindow* window : mdiArea_->subWindowList())
        if (auto* form = qobject_cast<TChildForm*>(window->widget()))
            result.append(form);
    return result;
}

TChildForm* TGlyphforgeMainForm::CreateDocumentWindow() {
    auto* form = new TChildForm(*this);
    QMdiSubWindow* window = mdiArea_->addSubWindow(form);
    form->SetSubWindow(window);
    window->show();
    return form;
}

bool TGlyphforgeMainForm::SaveDocument(TChildForm& form) {
    const QString ext = QFileInfo(form.FileName()).suffix().toLower();
    if (!form.FileName().isEmpty() && (ext == QLatin1String("bmp") || ext == QLatin1String("png")))
        return SaveImageFile(form, form.FileName());
    return FileSaveAs(form);
}

// The drawing area arrives with the cell loop; until then it never holds changes.
bool TGlyphforgeMainForm::AreaHoldsChangesOf(const TChildForm&) { return false; }

// Undo records arrive with the undo manager; nothing to record until then.
void TGlyphforgeMainForm::BeforeCanvasChange(TChildForm&) {}

// The drawing area's background colour (index 0 until the drawing area brings its own).
ColorIndex TGlyphforgeMainForm::BackColor() const { return 0; }
int TGlyphforgeMainForm::CharaZoom() const { return charaZoom_; }

void TGlyphforgeMainForm::SetCharaZoom(int zoom) {
    zoom = zoom == 2 ? 2 : 1;
    if (zoom == charaZoom_)
        return;
    charaZoom_ = zoom;
    for (TChildForm* form : Documents()) {
        form->FitWindow();
        form->InvalidateImage();
    }
}

void TGlyphforgeMainForm::DocumentActivated(TChildForm&) {}

void TGlyphforgeMainForm::DocumentClosed(TChildForm&) {}

// Tiles the document windows one above the other (Qt::Vertical) or side by side.
void TGlyphforgeMainForm::TileDocuments(Qt::Orientation direction) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : mdiArea_->subWindowList())
        if (!w->isMinimized())
            windows.append(w);
    if (windows.isEmpty())
        return;
    const QSize area = mdiArea_->viewport()->size();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows[i];
        if (w->isMaximized())
            w->showNormal();
        if (direction == Qt::Vertical) {
            const int top = area.height() * i / n, bottom = area.height() * (i + 1) / n;
            w->setGeometry(0, top, area.width(), bottom - top);
        } else {
            const int left = area.width() * i / n, right = area.width() * (i + 1) / n;
            w->setGeometry(left, 0, right - left, area.height());
        }
    }
}

void TGlyphforgeMainForm::BringToFront() {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

// ---------------------------------------------------------------- window events

void TGlyphforgeMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    const QStringList files = startupFiles_;
    startupFiles_.clear();
    for (const QString& file : files) {
        LoadImageFile(nullptr, QFileInfo(file).absoluteFilePath());
        repaint();
    }
    setWindowTitle(ApplicationTitle());
}

void TGlyphforgeMainForm::closeEvent(QCloseEvent* event) {
    // Every document is asked in turn; the first refusal keeps everything open.
    for (TChildForm* form : Documents()) {
        if (!form->CloseQuery()) {
            event->ignore();
            return;
        }
    }
    for (QMdiSubWindow* window : mdiArea_->subWindowList()) {
        if (auto* form = qobject_cast<TChildForm*>(window->widget()))
            form->Doc.Modified = false; // already asked
        window->close();
    }
    SaveLayout();
    event->accept();
}

void TGlyphforgeMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TGlyphforgeMainForm::dropEvent(QDropEvent* event) {
    const auto urls = event->mimeData()->urls();
    event->acceptProposedAction();
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        LoadImageFile(nullptr, QFileInfo(url.toLocalFile()).absoluteFilePath());
        repaint();
    }
}

// ---------------------------------------------------------------- layout and settings

void TGlyphforgeMainForm::LoadLayout() {
    resize(std::max(800, 685), 390 + menuBar()->sizeHint().height() + 30 + 19);
    LoadPlacement(*this, objectName(), true);
    const int minHeight = menuBar()->sizeHint().height() + toolBar_->height() + ToolPanelMinHeight +
                          statusBar()->sizeHint().height();
    setMinimumSize(MinimumWindowWidth, minHeight);
    resize(std::max(width(), MinimumWindowWidth), std::max(height(), minHeight));
    if (!isMaximized() && !isMinimized())
        KeepOnScreen(*this);
    TRegIniFile ini;
    const int panel1Width = ini.ReadInteger(QString(), QStringLiteral("IntegratorWidth"), 362);
    const int panel3Height = ini.ReadInteger(QString(), QStringLiteral("IntegratorHeight"), 153);
    splitter2_->setSizes({panel1Width, std::max(DocumentAreaMinWidth, width() - panel1Width)});
    splitter1_->setSizes({panel3Height, std::max(1, height() - panel3Height)});
    BackUpFolder = ini.ReadString(QString(), QStringLiteral("BackUpFolder"), QString());
}

void TGlyphforgeMainForm::SaveLayout() {
    if (layoutSaved_)
        return;
    layoutSaved_ = true;
    fileHistory_->SaveHistory();
    SavePlacement(*this, objectName());
    TRegIniFile ini;
    ini.WriteInteger(QString(), QStringLiteral("IntegratorWidth"), panel1_->width());
    ini.WriteInteger(QString(), QStringLiteral("IntegratorHeight"), panel3_->height());
}

QString TGlyphforgeMainForm::HelpFile() {
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {dir + QStringLiteral("/docs/index.html"),
                                     dir + QStringLiteral("/../share/glyphforge/docs/index.html")})
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).absoluteFilePath();
    return dir + QStringLiteral("/docs/index.html");
}

void TGlyphforgeMainForm::OpenHelpContents() {
    const QString file = HelpFile();
    if (!QFileInfo::exists(file) || !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        ShowError(this, QStringLiteral("The manual could not be opened: %1").arg(file));
}

void TGlyphforgeMainForm::ShowAbout() {
    TFormAbout about(this);
    CenterOnOwner(about);
    about.exec();
}

} // namespace gf
