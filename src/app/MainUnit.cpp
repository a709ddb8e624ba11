/*
 * Builds and runs the main window: actions made from the command table, with their menus and
 * toolbar; the left column holding the tool panel, drawing area, actual-size view and palette
 * area; and the document area. The session is the shared state. Subscriptions to its events keep
 * the colour controls, the cell view checks and the command enabling current. Guard hooks wrap
 * every command in a session change that is rolled back on failure. Files handed over from another
 * instance wait until the window is shown and no dialog, load or change is in progress. Layout and
 * drawing settings are read at construction and saved once, at close or destruction.
 */
#include "app/MainUnit.h"

#include "app/About.h"
#include "app/CharaSize.h"
#include "app/CommandHandlers.h"
#include "app/Commands.h"
#include "app/FormHelpers.h"
#include "app/HelpCommands.h"
#include "app/PluginProgress.h"
#include "app/RecentFiles.h"
#include "app/SingleInstance.h"
#include "app/WindowCommands.h"
#include "drawing/ui/UOrgArea.h"
#include "formats/PictureLimits.h"
#include "palette/ui/UPaletteArea.h"
#include "platform/FileNames.h"
#include "platform/FormArranger.h"
#include "platform/InstallPaths.h"
#include "platform/KeyState.h"
#include "platform/MouseCapture.h"
#include "platform/PictureClipboard.h"
#include "platform/Registry.h"
#include "plugins/SPIDvDIB.h"
#include "plugins/SPIs.h"
#include "session/ChangeBoundary.h"
#include "toolpanel/ui/UIntegrator.h"
#include "widgets/Glyphs.h"
#include "widgets/Guard.h"
#include "widgets/ImageList.h"
#include "widgets/MdiArea.h"
#include "widgets/OpaquePaintBox.h"
#include "widgets/QtBridge.h"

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
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace gf {

namespace {

// The tool panel host's smallest size. It also sets the left column's minimum width and part of
// the window's minimum height in LoadLayout.
constexpr int ToolPanelMinWidth = 394;
constexpr int ToolPanelMinHeight = 478;
constexpr int MinimumWindowWidth = 720;
// The narrowest the document area may become, in the splitter and in LoadLayout's width split.
constexpr int DocumentAreaMinWidth = 200;

} // namespace

// ---------------------------------------------------------------- construction

namespace {

// The "Path" value of the Susie plug-in key in the settings store, "" when there is none.
QString SusiePluginFolder() {
    // Any failure to read, including an exception from the settings wrapper, gives "" rather than
    // stopping the plug-in setup.
    try {
        TRegistry registry;
        if (registry.OpenKey(QStringLiteral("\\Software\\Tovasi\\Susie\\Plug-in"), false) &&
            registry.ValueExists(QStringLiteral("Path")))
            return registry.ReadString(QStringLiteral("Path"));
    } catch (const std::exception&) {
        // A value of another type counts as none.
    }
    return {};
}

} // namespace

void TGlyphforgeMainForm::CreatePlugins() {
    // The largest picture any reader builds; 0 (no value) keeps the default of 16384 x 16384.
    {
        // A negative stored value is passed on as 0, the same as no value.
        TRegIniFile ini;
        const int maxPixels =
            ini.ReadInteger(QStringLiteral("Limits"), QStringLiteral("MaxPixels"), 0);
        SetMaxPixels(maxPixels > 0 ? static_cast<std::uint64_t>(maxPixels) : 0);
    }
    // A TSPIs instance that already exists is shared. Only when there is none does the window
    // build and own one in ownSpis_, set up its host from the stored folder and log the plug-ins
    // it skipped.
    spis_ = TSPIs::Instance();
    if (!spis_) {
        ownSpis_ = std::make_unique<TSPIs>();
        spis_ = ownSpis_.get();
        SetUpStandardHost(*spis_, QFile::encodeName(SusiePluginFolder()).toStdString());
        for (const std::string& problem : spis_->Problems)
            qWarning("plug-in skipped: %s", problem.c_str());
    }
    importer_ = std::make_unique<TSPIImporter>(*spis_);
    pluginProgress_ = new TPluginProgress(statusBar());
    // Progress of plug-in reads appears in the status bar.
    importer_->OnProgress = pluginProgress_->Handler();
}

std::vector<ImageImporter*> TGlyphforgeMainForm::Importers() const {
    return {importer_.get()};
}

// The steps depend on this order. The actions come first because the menus, toolbar, file history
// and palette buttons look them up. The layout creates the host widgets the tool panel and
// document area live in. The palette area needs the drawing area's model. commands_ needs every
// view, and commands are bound only once commands_ exists.
TGlyphforgeMainForm::TGlyphforgeMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("GlyphforgeMainForm"));
    setWindowTitle(ApplicationTitle());
    FileDialogs = std::make_unique<TFileDialogs>();
    // Commands and mouse events that fail say so in the error box.
    SetErrorReporter([this](const QString& text) { ShowError(this, text); });
    CreateActions();
    CreateLayout();
    CreateMenus();
    CreateToolBar();
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(true);
    CreatePlugins();
    CreateFileHistory();
    CreateToolPanel();
    CreatePaletteArea();
    FollowActiveColor();
    // One context bundles the window, the session and the views for every command handler.
    commands_.reset(new TCommandContext{*this, session_, *mdiArea_, *drawArea_, *orgArea_,
                                        *paletteArea_, *toolPanel_});
    FollowDocuments();
    FollowCellView();
    WatchApplication();
    LoadDrawingSettings();
    ResetToolPanel();

    for (const CommandInfo& info : CommandTable())
        BindCommand(info);
    // Called once directly; from here on, FollowCommandState requests updates when events arrive.
    UpdateActions();
    LoadLayout();
    setAcceptDrops(true);
    FollowCommandState();
    // A command or a mouse event that fails leaves the documents as they were.
    SetGuardHooks({[this] { session_.BeginChange(); }, [this] { session_.EndChange(); },
                   [this] { session_.RollbackChange(); }});
}

// The recent files of the File menu; choosing one opens it.
void TGlyphforgeMainForm::CreateFileHistory() {
    // The Nothing action stands first, as the separator above the four recent-file entries.
    fileHistory_ =
        new TOpenFileHistory(Action(Command::Nothing),
                             {Action(Command::RecentFile1), Action(Command::RecentFile2),
                              Action(Command::RecentFile3), Action(Command::RecentFile4)},
                             this);
    fileHistory_->LoadHistory();
    // Opening from the list goes through the same LoadImageFile as startup and drops, with no
    // owning window.
    connect(fileHistory_, &TOpenFileHistory::FileChosen, this,
            [this](const QString& path) { LoadImageFile(nullptr, path); });
}

// The tool panel with the drawing area in its middle and the actual-size view above its buttons;
// the tool, tone and transform buttons act on the drawing area.
void TGlyphforgeMainForm::CreateToolPanel() {
    auto* hostLayout = new QVBoxLayout(toolPanelHost_);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    toolPanel_ = new TIntegrator(toolPanelHost_);
    hostLayout->addWidget(toolPanel_);
    // The host's minimum follows the panel's, so the splitter cannot squeeze the panel.
    toolPanelHost_->setMinimumSize(toolPanel_->minimumSize());
    auto* areaLayout = new QVBoxLayout(toolPanel_->PanelDrawArea());
    areaLayout->setContentsMargins(0, 0, 0, 0);
    drawArea_ = new TDrawArea(*this, session_, toolPanel_->PanelDrawArea());
    areaLayout->addWidget(drawArea_);
    auto* orgLayout = new QVBoxLayout(toolPanel_->PanelOrgArea());
    orgLayout->setContentsMargins(0, 0, 0, 0);
    orgArea_ = new TOrgArea(*drawArea_, session_, toolPanel_->PanelOrgArea());
    orgLayout->addWidget(orgArea_);
    connect(drawArea_, &TDrawArea::ActualSizeChanged, orgArea_, &TOrgArea::DrawAreaChanged);
    // Tool and transform choices are ignored while a mouse drag holds the capture, so nothing
    // changes under a drag in progress.
    connect(toolPanel_, &TIntegrator::ToolChosen, this, [this](int tool) {
        if (!MouseCapture::Active())
            drawArea_->Model.SetTool(tool);
    });
    // Transforms change documents, so they run guarded: a failure rolls back the session change.
    connect(toolPanel_, &TIntegrator::TransformChosen, this, [this](int n) {
        if (!MouseCapture::Active())
            RunGuarded([this, n] { TransformCommand(*commands_, n); });
    });
    connect(toolPanel_, &TIntegrator::ToneChosen, this,
            [this](int tone) { drawArea_->Model.SetTone(tone); });
    // Each signal flips the model's current flag; it does not follow the button's own state.
    connect(toolPanel_, &TIntegrator::ToneShiftToggled, this,
            [this] { drawArea_->Model.SetToneShift(!drawArea_->Model.ToneShift()); });
}

// The palette area at the panel's foot, with the colour boxes, sliders and palette buttons.
void TGlyphforgeMainForm::CreatePaletteArea() {
    auto* paletteLayout = new QVBoxLayout(toolPanel_->PanelPaletteArea());
    paletteLayout->setContentsMargins(2, 2, 2, 2);
    paletteArea_ = new TPaletteArea(session_, drawArea_->Model, toolPanel_->PanelPaletteArea());
    paletteLayout->addWidget(paletteArea_);
    // Status texts from the palette area arrive as std::string; an empty one clears the status
    // bar.
    paletteArea_->Host.Status = [this](const std::string& text) {
        ShowStatusText(QString::fromStdString(text));
    };
    paletteArea_->AttachDrawColorBox(toolPanel_->ColorBox(true));
    paletteArea_->AttachBackColorBox(toolPanel_->ColorBox(false));
    toolPanel_->BindPaletteButtons({Action(Command::PaletteTransparent),
                                    Action(Command::PaletteLoad), Action(Command::PaletteSave),
                                    Action(Command::PaletteEdit), Action(Command::PaletteClearMask),
                                    Action(Command::PaletteReverseMask),
                                    Action(Command::PaletteAutoMask)});
    // The display is refreshed before the positions are applied, and both use the colour model
    // read once.
    connect(toolPanel_, &TIntegrator::SlidersMoved, this, [this] {
        const int model = drawArea_->Model.ColorModel;
        toolPanel_->UpdateColorModelDisplay(ActiveDocument() != nullptr, model);
        paletteArea_->Model.ApplySliderPositions(toolPanel_->SliderPositions(), model);
    });
    connect(toolPanel_, &TIntegrator::ColorModelClicked, this, [this] {
        // Switches between models 0 and 1. Any other stored value becomes 0 on the first click.
        drawArea_->Model.ColorModel = drawArea_->Model.ColorModel == 0 ? 1 : 0;
        UpdateColorControls();
    });
    connect(toolPanel_, &TIntegrator::GradationClicked, this,
            [this] { paletteArea_->Model.Gradation(); });
    connect(toolPanel_, &TIntegrator::MaskModeToggled, this,
            [this](bool on) { paletteArea_->Model.SetMaskMode(on); });
}

void TGlyphforgeMainForm::FollowActiveColor() {
    // The sliders and their labels show the active colour of the active document, whatever
    // changed it; only the sliders' own writes are left alone.
    session_.Subscribe([this](const TSessionEvent& event) {
        // While the sliders write the colour themselves, the events they cause are ignored, so the
        // controls are not rewritten under the user's hand.
        if (paletteArea_->Model.SliderWriting())
            return;
        if (const auto* p = std::get_if<TPaletteChanged>(&event)) {
            const int active = session_.Colors().Active();
            // A palette change matters only when it hits both the active document and the active
            // index. With active colour 5, a change of entries 0 to 3 is ignored, while a change
            // of entries 4 to 9 refreshes the controls.
            if (p->DocumentID != session_.ActiveDocumentID() || active < p->First ||
                active > p->Last)
                return;
        } else if (!std::holds_alternative<TColorsChanged>(event) &&
                   !std::holds_alternative<TActiveDocumentChanged>(event)) {
            return;
        }
        UpdateColorControls();
    });
}

void TGlyphforgeMainForm::FollowCellView() {
    // The session's undo uses these links as its environment; the destructor clears that
    // environment before the links go.
    undoLinks_ = std::make_unique<TSessionUndoLinks>(session_, drawArea_->Model);
    session_.Undo().SetEnvironment(undoLinks_.get());
    // The tool panel's buttons and the menu checks show the cell view, whoever changed it.
    toolPanel_->FollowSession(session_);
    session_.Subscribe([this](const TSessionEvent& event) {
        if (const auto* v = std::get_if<TCellViewChanged>(&event))
            ShowCellView(v->Now);
    });
    // Shown once now, because the subscription answers only later changes.
    ShowCellView(session_.CellView());
}

// Keys and drags seen application-wide.
void TGlyphforgeMainForm::WatchApplication() {
    KeyState::Install(QCoreApplication::instance());
    // Filtering the whole application lets eventFilter see mouse moves over every widget.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        // Any state other than active ends the drags, so a button released over another program
        // does not leave a drag running.
        if (s == Qt::ApplicationActive)
            return;
        // Leaving the program ends every drag as a release.
        if (TChildForm* d = ActiveDocument())
            d->FinishDrag();
        drawArea_->EndDrag();
        paletteArea_->EndDrag();
        orgArea_->ReleaseDrag();
    });
}

void TGlyphforgeMainForm::FollowCommandState() {
    // Command enabling follows the events that change what it depends on: documents, the
    // active one and its file name, the selection, the undo lists, the clipboard and the end of
    // a drag. Several changes in one go are answered by one update.
    actionUpdate_ = new QTimer(this);
    // A zero-interval single-shot timer runs UpdateActions once, on the next pass of the event
    // loop, however many events asked for it.
    actionUpdate_->setSingleShot(true);
    actionUpdate_->setInterval(0);
    connect(actionUpdate_, &QTimer::timeout, this, [this] { UpdateActions(); });
    session_.Subscribe([this](const TSessionEvent& event) {
        if (std::holds_alternative<TDocumentOpened>(event) ||
            std::holds_alternative<TDocumentClosed>(event) ||
            std::holds_alternative<TActiveDocumentChanged>(event) ||
            std::holds_alternative<TDocumentRenamed>(event) ||
            std::holds_alternative<TSelectionChanged>(event) ||
            std::holds_alternative<TCellReplaced>(event) ||
            std::holds_alternative<TUndoListsChanged>(event))
            RequestActionUpdate();
    });
    // UpdateActions does nothing during a capture, so the release asks again.
    MouseCapture::SetReleaseHandler([this] { RequestActionUpdate(); });
    // Asking the clipboard can mean a round trip to another program: do it only when it changes,
    // never on every idle moment.
    auto readClipboard = [this] {
        // UpdateActions reads only this cached flag, never the clipboard itself.
        clipboardHasPicture_ = OffersPicture(QApplication::clipboard()->mimeData());
    };
    readClipboard();
    RequestActionUpdate(); // a picture may be waiting on the clipboard already
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this, readClipboard] {
        readClipboard();
        RequestActionUpdate();
    });
}

void TGlyphforgeMainForm::RequestActionUpdate() {
    // A request while the timer is already pending adds nothing.
    if (!actionUpdate_->isActive())
        actionUpdate_->start();
}

// Members such as session_ are destroyed after this body but before the QMainWindow base deletes
// the child widgets. That is why the central widget, and with it every view that subscribes to the
// session, is deleted by hand at the end.
TGlyphforgeMainForm::~TGlyphforgeMainForm() {
    // Does nothing if closeEvent has already saved.
    SaveLayout();
    qApp->removeEventFilter(this);
    // The error reporter, guard hooks and release handler all capture this window, so they are
    // cleared before it goes.
    SetErrorReporter({});
    SetGuardHooks({});
    MouseCapture::SetReleaseHandler({});
    session_.Undo().SetEnvironment(nullptr);
    session_.Unsubscribe(documentWindows_);
    // The document windows and the views go before the session they subscribe to.
    delete centralWidget();
}

// Each command table entry becomes one action owned by the window. It is stored at its Id's index
// in actions_, with its Tag as data.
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
        action->setObjectName(QString::fromUtf8(info.Name));
        // An empty shortcut string means the command has no key.
        if (*info.Shortcut)
            action->setShortcut(QKeySequence(QString::fromUtf8(info.Shortcut)));
        action->setShortcutContext(Qt::WindowShortcut); // the main window and its documents
        action->setData(info.Tag);
        // A negative picture index means the command has no icon.
        if (info.Picture >= 0)
            action->setIcon(MakeIcon(normal, disabled, info.Picture));
        if (*info.Hint) {
            // One hint text yields both the tooltip and the status-bar text.
            action->setToolTip(ShortHint(QString::fromUtf8(info.Hint)));
            action->setStatusTip(LongHint(QString::fromUtf8(info.Hint)));
        }
        action->setCheckable(info.Checkable);
        // The zoom actions join one exclusive group, so checking one unchecks the others.
        if (info.Group == CommandGroup::Zoom)
            zoomGroup_->addAction(action);
        addAction(action); // shortcuts work while the main window or a document has the keys
        actions_[static_cast<std::size_t>(info.Id)] = action;
    }
    // The short separator above the recent files: a line, no text beside it.
    Action(Command::Nothing)->setSeparator(true);
    Action(Command::Nothing)->setText(QString());
    // Checked until ShowCellView checks the zoom the session reports.
    Action(Command::ViewZoom8)->setChecked(true);
}

// The left column: the tool panel's host above a sunken spare panel, split by a splitter.
void TGlyphforgeMainForm::CreateLeftColumn() {
    leftColumn_ = new QWidget(documentSplitter_);
    leftColumn_->setObjectName(QStringLiteral("Panel1"));
    leftColumn_->setMinimumWidth(ToolPanelMinWidth);
    auto* column = new QVBoxLayout(leftColumn_);
    column->setContentsMargins(0, 0, 0, 0);
    columnSplitter_ = new QSplitter(Qt::Vertical, leftColumn_);
    columnSplitter_->setObjectName(QStringLiteral("Splitter1"));
    columnSplitter_->setHandleWidth(3);
    // No part can be dragged down to nothing.
    columnSplitter_->setChildrenCollapsible(false);
    column->addWidget(columnSplitter_);
    toolPanelHost_ = new QWidget(columnSplitter_);
    toolPanelHost_->setObjectName(QStringLiteral("Panel3"));
    toolPanelHost_->setMinimumSize(ToolPanelMinWidth, ToolPanelMinHeight);
    auto* panel2 = new QWidget(columnSplitter_);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setMinimumHeight(1);
    auto* panel2Layout = new QVBoxLayout(panel2);
    panel2Layout->setContentsMargins(8, 8, 8, 8);
    auto* panel4 = new QFrame(panel2);
    panel4->setObjectName(QStringLiteral("Panel4"));
    panel4->setFrameShape(QFrame::Panel);
    panel4->setFrameShadow(QFrame::Sunken);
    panel2Layout->addWidget(panel4);
    // Extra height goes to the spare panel; the tool panel host keeps its size.
    columnSplitter_->setStretchFactor(0, 0);
    columnSplitter_->setStretchFactor(1, 1);
}

void TGlyphforgeMainForm::CreateLayout() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    documentSplitter_ = new QSplitter(Qt::Horizontal, central);
    documentSplitter_->setObjectName(QStringLiteral("Splitter2"));
    documentSplitter_->setHandleWidth(3);
    documentSplitter_->setChildrenCollapsible(false);
    layout->addWidget(documentSplitter_);

    CreateLeftColumn();
    mdiArea_ = new TMdiArea(documentSplitter_);
    mdiArea_->setObjectName(QStringLiteral("MdiArea"));
    mdiArea_->setMinimumWidth(DocumentAreaMinWidth);
    documentSplitter_->setStretchFactor(0, 0);
    documentSplitter_->setStretchFactor(1, 1);
    // The left column starts 362 wide, the same default LoadLayout reads for IntegratorWidth.
    documentSplitter_->setSizes({362, 440});
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        // Every other document is deactivated before the new one is activated. A null window only
        // deactivates.
        for (TChildForm* form : Documents())
            if (form->SubWindow() != window)
                form->FormDeactivate();
        if (window)
            if (auto* form = qobject_cast<TChildForm*>(window->widget()))
                form->FormActivate();
    });
    setCentralWidget(central);
}

namespace {

// The commands placed in one menu, or on the toolbar, in their order.
template <typename PlaceOf> std::vector<const CommandInfo*> PlacedCommands(PlaceOf placeOf) {
    // Only commands with a Position above 0 are placed. stable_sort keeps table order among equal
    // positions.
    std::vector<const CommandInfo*> placed;
    for (const CommandInfo& info : CommandTable())
        if (placeOf(info).Position > 0)
            placed.push_back(&info);
    std::stable_sort(placed.begin(), placed.end(), [&](const CommandInfo* a, const CommandInfo* b) {
        return placeOf(*a).Position < placeOf(*b).Position;
    });
    return placed;
}

std::vector<const CommandInfo*> MenuCommands(MenuId menu) {
    return PlacedCommands([menu](const CommandInfo& info) {
        return info.Menu == menu ? info.MenuPlace : TCommandPlace{};
    });
}

} // namespace

void TGlyphforgeMainForm::AddMenuCommands(QMenu& menu, MenuId id) {
    for (const CommandInfo* info : MenuCommands(id)) {
        // DividerBefore puts a separator above the command.
        if (info->MenuPlace.DividerBefore)
            menu.addSeparator();
        menu.addAction(Action(info->Id));
    }
}

void TGlyphforgeMainForm::CreateMenus() {
    const std::pair<MenuId, const char*> menus[] = {
        {MenuId::File, "&File"},     {MenuId::Edit, "&Edit"},       {MenuId::View, "&View"},
        {MenuId::Canvas, "&Canvas"}, {MenuId::Palette, "&Palette"}, {MenuId::Window, "&Window"},
        {MenuId::Help, "&Help"}};
    for (const auto& [id, title] : menus) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(title));
        // Every menu but Window is filled once, here.
        if (id != MenuId::Window) {
            AddMenuCommands(*menu, id);
            continue;
        }
        windowMenu_ = menu;
        windowMenu_->setObjectName(QStringLiteral("Menu_Window"));
        // The Window menu is rebuilt each time it opens, so it lists the windows open at that
        // moment.
        connect(windowMenu_, &QMenu::aboutToShow, this, [this] { FillWindowMenu(); });
        FillWindowMenu();
    }
}

// The Window menu's fixed items, then one item per open document window.
void TGlyphforgeMainForm::FillWindowMenu() {
    // clear() deletes only the window items, which the menu owns. The command actions belong to
    // the main window and are only removed.
    windowMenu_->clear();
    AddMenuCommands(*windowMenu_, MenuId::Window);
    const auto windows = mdiArea_->subWindowList();
    if (!windows.isEmpty())
        windowMenu_->addSeparator();
    int number = 1;
    for (QMdiSubWindow* window : windows) {
        QString text = window->windowTitle();
        // An ampersand in a title is doubled, so it shows instead of marking a key. Windows 1 to 9
        // get "&N " as their key; from the tenth on, only the title shows. Example: a third window
        // titled "a&b" becomes "&3 a&&b".
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* item = windowMenu_->addAction(
            number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(text) : text);
        item->setCheckable(true);
        item->setChecked(window == mdiArea_->activeSubWindow());
        connect(item, &QAction::triggered, this,
                [this, window] { mdiArea_->setActiveSubWindow(window); });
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
    // Suppresses the main window's context menu, which would offer to hide the fixed toolbar.
    toolBar_->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, toolBar_);
    for (const CommandInfo* info :
         PlacedCommands([](const CommandInfo& c) { return c.ToolbarPlace; })) {
        if (info->ToolbarPlace.DividerBefore)
            toolBar_->addSeparator();
        toolBar_->addAction(Action(info->Id));
        if (auto* button =
                qobject_cast<QToolButton*>(toolBar_->widgetForAction(Action(info->Id)))) {
            // Each button gets a fixed 23 x 22 around its 16 x 16 icon.
            button->setFixedSize(23, 22);
            button->setAutoRaise(true);
        }
    }
}

// ---------------------------------------------------------------- commands

void TGlyphforgeMainForm::BindCommand(const CommandInfo& info) {
    // A command without a handler keeps its action, but nothing runs when it is triggered.
    if (!info.Handler)
        return;
    connect(Action(info.Id), &QAction::triggered, this, [this, &info] {
        // Commands are not queued: one that arrives during a drag is dropped.
        if (!info.RunsDuringDrag && MouseCapture::Active())
            return;
        // RunGuarded applies the guard hooks set in the constructor, so a failing command leaves
        // the documents as they were.
        RunGuarded([this, &info] { info.Handler(*commands_, info.Tag); });
    });
}

void TGlyphforgeMainForm::UpdateActions() {
    // Skipped during a drag; the release handler then requests a fresh update.
    if (MouseCapture::Active())
        return;
    const bool none = Documents().isEmpty();
    // The tool panel is reset when the last document goes, on the step from some documents to
    // none.
    if (none && !NoDocument)
        ResetToolPanel();
    NoDocument = none;
    session_.Undo().PurgeClosed();
    TChildForm* active = ActiveDocument();
    // The document area names a current window even while the program is inactive; the session
    // follows it when no activation told it (a window closed while another program had focus).
    if (active && !session_.ActiveDocument())
        session_.SetActiveDocument(active->DocumentID());
    TCommandState state;
    state.Open = !none;
    // An untitled document has an empty file name, which turns ActiveHasFile off.
    state.ActiveHasFile = active && !active->FileName().isEmpty();
    state.CanUndo = session_.Undo().CanUndo();
    state.CanRedo = session_.Undo().CanRedo();
    state.HasSelection = drawArea_->Model.HasSelection();
    state.ClipboardHasPicture = clipboardHasPicture_;
    for (const CommandInfo& info : CommandTable()) {
        // Commands with no Enabled function keep whatever state they have.
        if (!info.Enabled)
            continue;
        QAction* a = Action(info.Id);
        const bool on = info.Enabled(state);
        // Only changed states are written, so an unchanged action emits no change signal.
        if (a->isEnabled() != on)
            a->setEnabled(on);
    }
    toolPanel_->SetButtonsEnabled(state.Open);
}

// ---------------------------------------------------------------- documents

TChildForm* TGlyphforgeMainForm::ActiveDocument() const {
    // While another program has focus there is no active sub-window. The current one stands in, so
    // commands still aim at the document last used.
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

bool TGlyphforgeMainForm::SaveDocument(TChildForm& form) {
    // Only files already named .bmp or .png, in any letter case, are saved in place. "pic.PNG" is
    // saved at once, while "pic.gif" or an untitled document goes through Save As.
    const QString ext = QFileInfo(form.FileName()).suffix().toLower();
    if (!form.FileName().isEmpty() && (ext == QLatin1String("bmp") || ext == QLatin1String("png")))
        return SaveImageFile(form, form.FileName());
    return FileSaveAs(*commands_, form);
}

TChildForm* TGlyphforgeMainForm::TakenFrom() const {
    // A SourceDocumentID of 0 means the cell came from no document.
    const int source = session_.CellView().SourceDocumentID;
    return source != 0 ? DocumentWindow(source) : nullptr;
}

void TGlyphforgeMainForm::UpdateColorControls() {
    const TCanvasDocument* d = session_.ActiveDocument();
    toolPanel_->UpdateColorControls(d != nullptr, ColorOf(session_.ActiveEntry()),
                                    drawArea_->Model.ColorModel);
}

void TGlyphforgeMainForm::DocumentActivated(TChildForm& form) {
    session_.SetActiveDocument(form.DocumentID());
}

void TGlyphforgeMainForm::AreaPushUndo() {
    drawArea_->Model.PushUndo();
}

void TGlyphforgeMainForm::AreaLoadFromCanvas(TChildForm& form, const Rect& rect, bool whole, int dx,
                                             int dy) {
    // The source is recorded before the pixels are loaded.
    session_.SetCellSource(form.DocumentID());
    drawArea_->Model.LoadFromCanvas(form.Doc.Image, rect, whole, dx, dy);
}

void TGlyphforgeMainForm::AreaPutToCanvas(TChildForm& form, const Rect& rect, bool protect) {
    TDrawAreaModel& m = drawArea_->Model;
    // The drawing model composes the cell image and gives its transparent index. The cell then
    // counts as unmodified, since it now matches the canvas.
    session_.StampCell(form.DocumentID(), rect, m.ComposeImage(), protect, m.TransparentIndex());
    session_.SetCellModified(false);
}

void TGlyphforgeMainForm::ShowStatusText(const QString& text) {
    if (text.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(text);
}

void TGlyphforgeMainForm::ShowCellView(const TCellView& view) {
    // The zoom action whose data equals the view's ZoomSize is checked, and the group unchecks the
    // rest. With no match, the old check stays.
    for (QAction* a : zoomGroup_->actions())
        if (a->data().toInt() == view.ZoomSize)
            a->setChecked(true);
    Action(Command::ViewMainGrid)->setChecked(view.MainGrid);
    Action(Command::ViewSubGrid)->setChecked(view.SubGrid);
    Action(Command::PaletteTransparent)->setChecked(view.TransparentEffect);
}

void TGlyphforgeMainForm::ResetToolPanel() {
    // The cell extent, undo lists and colour choice return to their starting state.
    session_.ResetCellExtent();
    session_.Undo().ClearAll();
    session_.SetColors(TColorChoice{});
    drawArea_->Model.Reset();
    // The palette part is skipped while paletteArea_ is unset.
    if (paletteArea_) {
        paletteArea_->Model.ClearMask();
        paletteArea_->Model.SetMaskMode(false);
        toolPanel_->MaskButton()->setChecked(false);
    }
    // The colour controls show the (loaded) colour model, off until a document is active.
    UpdateColorControls();
}

void TGlyphforgeMainForm::ApplyCharaSettings(int width, int height, int gridWidth, int gridHeight,
                                             int zoom, bool halfCursor, bool cursorNormal) {
    TDrawAreaModel& m = drawArea_->Model;
    const TCellView& view = session_.CellView();
    // An undo step is pushed only when the size or the zoom changes, and any zoom other than 2
    // becomes 1. The grid sizes and the half cursor are applied in every case.
    if (width != view.CharaWidth || height != view.CharaHeight || zoom != view.CharaZoom) {
        m.PushUndo();
        session_.SetCharaZoom(zoom == 2 ? 2 : 1);
        m.SetCharaSize(width, height);
    }
    TCellView grids = session_.CellView();
    grids.GridWidth = gridWidth;
    grids.GridHeight = gridHeight;
    grids.UseHalfCursor = halfCursor;
    session_.SetCellView(grids);
    m.CursorNormal = cursorNormal;
}

void TGlyphforgeMainForm::LoadDrawingSettings() {
    TDrawAreaModel& m = drawArea_->Model;
    // Starts from the session's view, so fields not stored here keep their values. The reads stop
    // at the first failure, leaving every later value at the default set below. SubGrid's default
    // is the session's current value, while MainGrid's is off.
    TCellView v = session_.CellView();
    v.CharaWidth = 32;
    v.CharaHeight = 32;
    v.GridWidth = 16;
    v.GridHeight = 16;
    v.CharaZoom = 1;
    v.UseHalfCursor = false;
    int zoom = 8;
    m.ColorModel = 0;
    m.CursorNormal = false;
    bool mainGrid = false, subGrid = v.SubGrid;
    TKeyReader r(QStringLiteral("Drawing Area"));
    (void)(r.Integer(QStringLiteral("CharaWidth"), v.CharaWidth) &&
           r.Integer(QStringLiteral("CharaHeight"), v.CharaHeight) &&
           r.Integer(QStringLiteral("GridWidth"), v.GridWidth) &&
           r.Integer(QStringLiteral("GridHeight"), v.GridHeight) &&
           r.Integer(QStringLiteral("CharaZoom"), v.CharaZoom) &&
           r.Integer(QStringLiteral("ZoomSize"), zoom) &&
           r.Bool(QStringLiteral("MainGrid"), mainGrid) &&
           r.Bool(QStringLiteral("SubGrid"), subGrid) &&
           r.Integer(QStringLiteral("ColorModel"), m.ColorModel) &&
           r.Bool(QStringLiteral("UseHalfCursor"), v.UseHalfCursor) &&
           r.Bool(QStringLiteral("CursorNormal"), m.CursorNormal));
    // A damaged value never leaves the area unusable (the session keeps the sizes in range).
    if (zoom < 1)
        zoom = 8;
    v.MainGrid = mainGrid;
    v.SubGrid = subGrid;
    // The session keeps the sizes in range.
    session_.SetCellView(v);
    m.SetZoom(zoom);
}

void TGlyphforgeMainForm::SaveDrawingSettings() {
    const TDrawAreaModel& m = drawArea_->Model;
    const TCellView& v = session_.CellView();
    // Same names and order as LoadDrawingSettings; ZoomSize comes from the session's view.
    TKeyWriter w(QStringLiteral("Drawing Area"));
    (void)(w.Integer(QStringLiteral("CharaWidth"), v.CharaWidth) &&
           w.Integer(QStringLiteral("CharaHeight"), v.CharaHeight) &&
           w.Integer(QStringLiteral("GridWidth"), v.GridWidth) &&
           w.Integer(QStringLiteral("GridHeight"), v.GridHeight) &&
           w.Integer(QStringLiteral("CharaZoom"), v.CharaZoom) &&
           w.Integer(QStringLiteral("ZoomSize"), v.ZoomSize) &&
           w.Bool(QStringLiteral("MainGrid"), v.MainGrid) &&
           w.Bool(QStringLiteral("SubGrid"), v.SubGrid) &&
           w.Integer(QStringLiteral("ColorModel"), m.ColorModel) &&
           w.Bool(QStringLiteral("UseHalfCursor"), v.UseHalfCursor) &&
           w.Bool(QStringLiteral("CursorNormal"), m.CursorNormal));
}

// Live status texts (they begin with a blank) vanish as soon as the pointer leaves their view.
bool TGlyphforgeMainForm::eventFilter(QObject* watched, QEvent* event) {
    // Acts only on mouse moves outside a drag, and only while the status text starts with a blank.
    if (event->type() == QEvent::MouseMove && !MouseCapture::Active() &&
        statusBar()->currentMessage().startsWith(QLatin1Char(' '))) {
        auto* w = qobject_cast<QWidget*>(watched);
        TChildForm* active = ActiveDocument();
        // The drawing area's paint box and background, and the active document's paint box, keep
        // the text. A move over any other child widget clears it, but a move reported for a
        // top-level window does not.
        const bool live = w && (w == drawArea_->PaintBox() || w == drawArea_->Background() ||
                                (active && w == active->PaintBox()));
        if (w && !live && w->isWindow() == false)
            statusBar()->clearMessage();
    }
    // No event is consumed here.
    return QMainWindow::eventFilter(watched, event);
}

void TGlyphforgeMainForm::BringToFront() {
    // A minimised window is restored before it is raised, so a hand-over request shows it.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TGlyphforgeMainForm::OpenHandedOverFiles(const QStringList& files) {
    // Before the first show, files join the startup list that showEvent opens.
    if (!shown_) {
        startupFiles_ += files;
        return;
    }
    handedOver_ += files;
    OpenWaitingFiles();
}

// opening_ counts the loads in progress, so handed-over files wait while one is being read.
bool TGlyphforgeMainForm::CanOpenHandedOverFiles() const {
    // A dialog works on the document that was active when it opened, a command in progress
    // (a plug-in's read, a remap) on its own: new documents wait until they are done.
    return opening_ == 0 && !QApplication::activeModalWidget() && !session_.InChange();
}

void TGlyphforgeMainForm::OpenWaitingFiles() {
    if (handedOver_.isEmpty())
        return;
    if (!CanOpenHandedOverFiles()) {
        qCInfo(EventLog) << "hand-over waits:" << handedOver_.size() << "files";
        // The retry timer is built on first need and polls every 100 ms until opening is possible.
        if (!handOverRetry_) {
            handOverRetry_ = new QTimer(this);
            handOverRetry_->setSingleShot(true);
            handOverRetry_->setInterval(100);
            connect(handOverRetry_, &QTimer::timeout, this, &TGlyphforgeMainForm::OpenWaitingFiles);
        }
        if (!handOverRetry_->isActive())
            handOverRetry_->start();
        return;
    }
    // The waiting list is emptied before opening. Files handed over during this opening collect
    // anew, and OpenFiles schedules them afterwards.
    const QStringList files = std::exchange(handedOver_, {});
    OpenFiles(files);
}

void TGlyphforgeMainForm::AcceptHandOver(TSingleInstance& instance) {
    connect(&instance, &TSingleInstance::RaiseRequested, this, [this] { BringToFront(); });
    connect(&instance, &TSingleInstance::OpenRequested, this,
            [this](const QStringList& files) { OpenHandedOverFiles(files); });
}

void TGlyphforgeMainForm::OpenFiles(const QStringList& files) {
    // Every failure is said in one message at the end, however many names fail.
    QStringList failures;
    {
        // Failures go into this call's own list. The scope guard restores the previous target even
        // if an exception leaves the loop, so nested calls each report their own failures.
        QStringList* outer = std::exchange(openFailures_, &failures);
        const auto restore = qScopeGuard([&] { openFailures_ = outer; });
        for (const QString& file : files) {
            LoadImageFile(nullptr, QFileInfo(file).absoluteFilePath());
            // Repainted after each file, so each document appears as it opens.
            repaint();
        }
    }
    if (!failures.isEmpty())
        ShowError(this, OpenFailuresText(failures));
    // Files handed over while these opened come next.
    if (!handedOver_.isEmpty())
        QTimer::singleShot(0, this, &TGlyphforgeMainForm::OpenWaitingFiles);
}

void TGlyphforgeMainForm::ReportOpenFailure(const QString& text) {
    // Outside OpenFiles, each failure is shown at once.
    if (openFailures_)
        *openFailures_ << text;
    else
        ShowError(this, text);
}

QString OpenFailuresText(const QStringList& failures) {
    // A screenful at most: the first messages, then how many more there were.
    constexpr qsizetype Shown = 10;
    // With 13 failures, the first 10 messages are kept, and a last line says that 3 more files
    // could not be opened.
    QStringList lines = failures.mid(0, Shown);
    if (failures.size() > Shown)
        lines << QStringLiteral("... and %1 more files could not be opened.")
                     .arg(failures.size() - Shown);
    return lines.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- window events

void TGlyphforgeMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show opens files and fits the window; later shows only pass the event on.
    if (shown_)
        return;
    shown_ = true;
    setWindowTitle(ApplicationTitle());
    // The files open once the window is on the screen: their messages appear over it.
    RunWhenExposed(*this, [this] {
        // Now that the frame is known, a window restored larger than the screen is made to fit.
        if (!isMaximized() && !isMinimized())
            KeepOnScreen(*this);
        // Copied and cleared before opening; from now on, handed-over files take the handedOver_
        // path.
        const QStringList files = startupFiles_;
        startupFiles_.clear();
        OpenFiles(files);
    });
}

void TGlyphforgeMainForm::closeEvent(QCloseEvent* event) {
    // Every document is asked in turn; the first refusal keeps everything open.
    for (TChildForm* form : Documents()) {
        if (!form->CloseQuery()) {
            event->ignore();
            return;
        }
    }
    // Every document agrees before any of them is told, so one refusal leaves all of them
    // untouched.
    for (TChildForm* form : Documents())
        form->CloseAgreed();
    // Saved while the window still has its sizes; the destructor's later call then does nothing.
    SaveLayout();
    event->accept();
}

void TGlyphforgeMainForm::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry URLs are accepted; the files themselves are looked at only on drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TGlyphforgeMainForm::dropEvent(QDropEvent* event) {
    const auto urls = event->mimeData()->urls();
    event->acceptProposedAction();
    for (const QUrl& url : urls) {
        // Remote URLs are skipped without a message.
        if (!url.isLocalFile())
            continue;
        LoadImageFile(nullptr, FileNameFromUrl(url));
        repaint();
    }
}

// ---------------------------------------------------------------- layout and settings

void TGlyphforgeMainForm::LoadLayout() {
    // The starting size is 800 wide, and 390 plus the menu bar, 30 for the toolbar and 19 for the
    // status bar high. It holds only until LoadPlacement restores a saved size.
    resize(std::max(800, 685), 390 + menuBar()->sizeHint().height() + 30 + 19);
    LoadPlacement(*this, objectName(), true);
    // The minimum height fits the menu bar, toolbar, tool panel and status bar. With a 22-pixel
    // menu bar, a 30-pixel toolbar and a 20-pixel status bar it is 22+30+478+20 = 550.
    const int minHeight = menuBar()->sizeHint().height() + toolBar_->height() + ToolPanelMinHeight +
                          statusBar()->sizeHint().height();
    setMinimumSize(MinimumWindowWidth, minHeight);
    resize(std::max(width(), MinimumWindowWidth), std::max(height(), minHeight));
    if (!isMaximized() && !isMinimized())
        KeepOnScreen(*this);
    TRegIniFile ini;
    const int columnWidth = ini.ReadInteger(QString(), QStringLiteral("IntegratorWidth"), 362);
    const int toolPanelHeight = ini.ReadInteger(QString(), QStringLiteral("IntegratorHeight"), 153);
    // The document area gets the rest of the width, at least 200. A 1000-wide window with a 362
    // column gives 638; a 500-wide one still gives 200.
    documentSplitter_->setSizes(
        {columnWidth, std::max(DocumentAreaMinWidth, width() - columnWidth)});
    // The spare panel gets the height left over, at least 1.
    columnSplitter_->setSizes({toolPanelHeight, std::max(1, height() - toolPanelHeight)});
    BackUpFolder = ini.ReadString(QString(), QStringLiteral("BackUpFolder"), QString());
}

void TGlyphforgeMainForm::SaveLayout() {
    // layoutSaved_ makes every later call do nothing, so the layout is saved once.
    if (layoutSaved_)
        return;
    layoutSaved_ = true;
    fileHistory_->SaveHistory();
    SaveDrawingSettings();
    SavePlacement(*this, objectName());
    TRegIniFile ini;
    // The left column and tool panel host sizes are stored under the names LoadLayout reads.
    ini.WriteInteger(QString(), QStringLiteral("IntegratorWidth"), leftColumn_->width());
    ini.WriteInteger(QString(), QStringLiteral("IntegratorHeight"), toolPanelHost_->height());
}

QString TGlyphforgeMainForm::HelpFile() {
    return ManualFile();
}

} // namespace gf
