// The shell as a user meets it in a real window: captions, shortcuts, the Window menu's
// arrangements, document windows of tiny images, messages at start-up, where Save As starts,
// the backup folder dialog and the main window's placement across restarts.
#include "EditorFixture.h"
#include "app/BackUpFolder.h"
#include "app/CommandHandlers.h"
#include "app/Commands.h"
#include "app/FileNew.h"
#include "app/HelpCommands.h"
#include "bitmap/PixelOps.h"
#include "platform/FormArranger.h"
#include "platform/Registry.h"
#include "widgets/OpaquePaintBox.h"

#include <QAction>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <filesystem>
#include <map>

namespace gf::test {
namespace {

// Save dialogs that remember what they were offered and answer "cancel".
struct RecordingDialogs : TFileDialogs {
    // Holds the proposal from the latest call, so a test can read where Save As would start; the
    // int reference argument is left unchanged.
    QString LastProposed;
    int SaveCalls = 0;
    // Counts every call, so a test can check that Save As asked exactly once before reading the
    // proposal.
    QString GetSaveFileName(QWidget*, const QString& proposed, int&) override {
        ++SaveCalls;
        LastProposed = proposed;
        return {};
    }
};

// Tests pass the result to OpenCanvas mainly for its size, which shows in captions such as
// "(40x30)" and in the fitted window size.
IndexedBitmap Filled(int w, int h) {
    IndexedBitmap b(w, h);
    FillBitmap(b, 3);
    return b;
}

// Accepts the next modal dialog the event loop shows.
void AcceptNextModal() {
    // A zero timeout queues the lambda until the event loop next runs, which is inside the modal
    // dialog's own loop when this is called just before the code that opens it; if no modal widget
    // is active then, nothing is accepted.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->accept();
    });
}

class ShellWindowTest : public EditorTest {
protected:
    QString Title(const char* caption) { return QString::fromUtf8(caption); }
};

// ---------------------------------------------------------------- captions and menus

TEST_F(ShellWindowTest, CaptionsAreExactlyTheProgramsOwn) {
    // The window system appends a display name to every caption when one is set.
    SetApplicationIdentity();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    // Without a document window maximized, the caption is the program name alone, with nothing
    // appended.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Glyphforge 1999"));

    TChildForm* doc = OpenCanvas(Filled(40, 30), "sprite.bmp");
    // A maximized document window puts its name and size into the main caption as " - [name (w x
    // h)]"; restoring it below takes that part away again. processEvents lets the caption change
    // land.
    doc->SubWindow()->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Glyphforge 1999 - [sprite.bmp (40x30)]"));
    doc->SubWindow()->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Glyphforge 1999"));
}

TEST_F(ShellWindowTest, SeparatorsCarryNoText) {
    for (QAction* menuAction : form->menuBar()->actions()) {
        SCOPED_TRACE(menuAction->text().toStdString());
        for (QAction* item : menuAction->menu()->actions())
            if (item->isSeparator()) {
                EXPECT_TRUE(item->text().isEmpty()) << item->objectName().toStdString();
            }
    }
    // The command table's Nothing entry stands for a separator in the menus.
    EXPECT_TRUE(form->Action(Command::Nothing)->isSeparator());
}

// ---------------------------------------------------------------- shortcuts

TEST_F(ShellWindowTest, EveryShortcutBelongsToOneCommand) {
    OpenCanvas(Filled(32, 32), "one.bmp");
    OpenCanvas(Filled(16, 16), "two.bmp");
    // Every action that can take a key in the main window: the command set, the menus, and the
    // document windows' own menus.
    std::map<QString, QStringList> owners;
    QList<QAction*> actions = form->findChildren<QAction*>();
    for (QMdiSubWindow* w : form->MdiArea()->subWindowList())
        if (w->systemMenu())
            actions += w->systemMenu()->actions();
    for (QAction* a : actions)
        for (const QKeySequence& key : a->shortcuts())
            if (!key.isEmpty()) {
                // An action is named by its objectName, or by its text when that is empty; the
                // contains check keeps an action that is reached twice, by both lists, from
                // counting as two owners.
                const QString who = a->objectName().isEmpty() ? a->text() : a->objectName();
                if (!owners[key.toString()].contains(who))
                    owners[key.toString()].append(who);
            }
    // Every command with a non-empty shortcut string must have that key bound to some action;
    // going through QKeySequence makes both sides use the same string form.
    for (const CommandInfo& c : CommandTable())
        if (*c.Shortcut) {
            EXPECT_TRUE(owners.count(QKeySequence(QString::fromUtf8(c.Shortcut)).toString()))
                << c.Name;
        }
    // A key with two or more owners would fire whichever Qt picks, so each key must have exactly
    // one.
    for (const auto& [key, who] : owners)
        EXPECT_EQ(who.size(), 1) << key.toStdString() << ": " << who.join(u", ").toStdString();
}

TEST_F(ShellWindowTest, CtrlWFitsTheActiveDocumentWindow) {
    TChildForm* doc = OpenCanvas(Filled(64, 48), "fit.bmp");
    const QRect fitted = doc->SubWindow()->geometry();
    // The window is moved 30 by 20 and enlarged by 150 by 90 away from its fitted size; Ctrl+W
    // must restore the size (the position is not checked).
    doc->SubWindow()->setGeometry(fitted.x() + 30, fitted.y() + 20, fitted.width() + 150,
                                  fitted.height() + 90);
    // Brings the actions' states up to date before the key is sent to the paint box.
    form->UpdateActions();
    QTest::keyClick(static_cast<QWidget*>(doc->PaintBox()), Qt::Key_W, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(doc->SubWindow()->size(), fitted.size());
}

// ---------------------------------------------------------------- document windows

TEST_F(ShellWindowTest, CascadeKeepsFittedSizesAndEveryCaptionReadable) {
    const QSize sizes[] = {{120, 80}, {64, 64}, {200, 40}};
    int n = 0;
    for (QSize s : sizes)
        OpenCanvas(Filled(s.width(), s.height()), "c" + std::to_string(n++) + ".bmp");
    std::map<QMdiSubWindow*, QSize> fitted;
    for (QMdiSubWindow* w : form->MdiArea()->subWindowList())
        fitted[w] = w->size();
    form->UpdateActions();
    form->Action(Command::WindowCascade)->trigger();
    QApplication::processEvents();
    // StackingOrder lists the bottom window first and the top one last, so each later window lies
    // above every earlier one and must leave their caption strips uncovered.
    const QList<QMdiSubWindow*> stack = form->MdiArea()->subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(stack.size(), 3);
    for (int i = 0; i < stack.size(); ++i) {
        QMdiSubWindow* w = stack[i];
        EXPECT_EQ(w->size(), fitted[w]);
        // The caption strip of each window: above its contents.
        const int caption = w->widget()->mapTo(w, QPoint(0, 0)).y();
        ASSERT_GT(caption, 0);
        // The strip is in the MDI area's coordinates, like the other windows' geometries it is
        // tested against.
        const QRect strip(w->pos(), QSize(w->width(), caption));
        for (int j = i + 1; j < stack.size(); ++j) {
            EXPECT_FALSE(stack[j]->geometry().intersects(strip))
                << "window " << j << " covers the caption of window " << i;
            EXPECT_GT(stack[j]->y(), w->y());
        }
    }
}

TEST_F(ShellWindowTest, DocumentWindowOfATinyImageShowsItsWholeCaption) {
    TChildForm* wide = OpenCanvas(Filled(300, 20), "wide.bmp");
    TChildForm* tiny = OpenCanvas(Filled(4, 4), "a-rather-long-name-for-a-tiny-tile.bmp");
    QMdiSubWindow* w = tiny->SubWindow();
    // Builds the title bar option as the sub-window would, so the style reports the label and
    // button rectangles the window really paints.
    QStyleOptionTitleBar option;
    option.initFrom(w);
    option.text = w->windowTitle();
    option.titleBarFlags = w->windowFlags();
    option.subControls = QStyle::SC_All;
    option.icon = w->windowIcon();
    option.rect =
        QRect(0, 0, w->width(), w->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, w));
    const QRect label =
        w->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, w);
    // The label must be at least as wide as the caption text, so the 4 by 4 tile's window is
    // widened beyond its image to fit its long name.
    EXPECT_GE(label.width(), w->fontMetrics().horizontalAdvance(w->windowTitle()));
    // The buttons keep their own places right of the caption.
    const QRect close =
        w->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, w);
    EXPECT_FALSE(close.intersects(label));
    // Widened, it still lies wholly inside the document area, also when fitted at its edge.
    const QRect area = form->MdiArea()->viewport()->rect();
    EXPECT_TRUE(area.contains(w->geometry()));
    // Placed 60 pixels from the right edge, the widened window would stick out; FitWindow must
    // pull it back inside the viewport.
    w->move(area.width() - 60, 10);
    tiny->FitWindow();
    EXPECT_TRUE(area.contains(w->geometry()));
    // The image keeps its place inside: where a window that needed no widening shows it.
    EXPECT_EQ(tiny->PaintBox()->mapTo(tiny, QPoint(0, 0)),
              wide->PaintBox()->mapTo(wide, QPoint(0, 0)));
}

// ---------------------------------------------------------------- file commands

TEST_F(ShellWindowTest, SaveAsOfANeverSavedImageStartsInTheLastFolder) {
    // form->FileDialogs takes the object; the raw pointer is kept only to read what it recorded.
    auto* dialogs = new RecordingDialogs;
    form->FileDialogs.reset(dialogs);
    OpenCanvas(Filled(8, 8), "opened.bmp");
    // Queued before FileNew so the New dialog is accepted as soon as it runs its loop.
    AcceptNextModal();
    FileNew(form->Commands());
    TChildForm* fresh = form->ActiveDocument();
    ASSERT_TRUE(fresh);
    ASSERT_TRUE(fresh->FileName().isEmpty());
    FileSaveAs(form->Commands(), *fresh);
    ASSERT_EQ(dialogs->SaveCalls, 1);
    // The never-saved image has no file name, so the proposal must be the folder of the last
    // opened file; cleanPath on both sides ignores the trailing slash, which the next check
    // requires on its own.
    EXPECT_EQ(QDir::cleanPath(dialogs->LastProposed),
              QDir::cleanPath(QString::fromStdString(dir.Path().string())));
    EXPECT_TRUE(dialogs->LastProposed.endsWith(u'/'));
}

// ---------------------------------------------------------------- backup folder

TEST_F(ShellWindowTest, BackupFolderDialogWithoutAFolderProposesNone) {
    TFormSetBackUpFolder d(form.get());
    d.show();
    QApplication::setActiveWindow(&d);
    // Once the tree has read the top folders, it takes the focus as a Tab gives it (and makes
    // its first folder the current item).
    QTreeView* tree = d.FolderView1();
    // The file system model reads folders in the background, so this waits up to 20 seconds for
    // the root to have rows.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) > 0; }, 20000));
    tree->clearFocus();
    tree->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // With no FolderName given, taking the focus must neither fill the edit nor select a folder,
    // so Return accepts with an empty name.
    EXPECT_TRUE(d.Edit1()->text().isEmpty());
    EXPECT_TRUE(tree->selectionModel()->selectedIndexes().isEmpty());
    QTest::keyClick(&d, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.FolderName.isEmpty());
}

TEST_F(ShellWindowTest, BackupFolderDialogOpensAtTheFolder) {
    const std::filesystem::path folder = dir.Path() / "art" / "backups";
    std::filesystem::create_directories(folder);
    const QString path = QString::fromStdString(folder.string()) + u'/';
    TFormSetBackUpFolder d(form.get());
    // Set before show, so the dialog opens on this folder; the trailing slash appears in the edit,
    // while the model reports the path without it.
    d.FolderName = path;
    d.show();
    QApplication::processEvents();
    QTreeView* tree = d.FolderView1();
    const auto* model = static_cast<QFileSystemModel*>(tree->model());
    const QModelIndexList selected = tree->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(model->filePath(selected.first()), QDir::cleanPath(path));
    // Every ancestor of the selected row must be expanded, so the selection is visible without
    // scrolling open the tree.
    for (QModelIndex p = selected.first().parent(); p.isValid(); p = p.parent())
        EXPECT_TRUE(tree->isExpanded(p)) << model->filePath(p).toStdString();
    EXPECT_EQ(d.Edit1()->text(), path);
    d.reject();
}

// ---------------------------------------------------------------- help

TEST_F(ShellWindowTest, HelpContentsUsesTheBrowserOrTheBuiltInWindow) {
    const std::string page = dir.File("index.html");
    // The file is first written empty, then overwritten with the page.
    WriteFileBytes(page, {});
    {
        const std::string html = "<html><head><title>Glyphforge manual</title></head>"
                                 "<body><h1>The cell loop</h1></body></html>";
        WriteFileBytes(page, std::vector<std::uint8_t>(html.begin(), html.end()));
    }
    const QString file = QString::fromStdString(page);
    QStringList opened;
    struct Case {
        bool browser, starts, builtIn;
    };
    // The cases: a browser that starts gets the file and no built-in window appears; without a
    // browser only the built-in window shows; a browser that fails to start is tried and the
    // built-in window still shows.
    for (const Case c :
         {Case{true, true, false}, Case{false, true, true}, Case{true, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.browser << c.starts);
        opened.clear();
        SetBrowserHooks([&] { return c.browser; },
                        [&](const QString& f) {
                            opened.append(f);
                            return c.starts;
                        });
        ShowHelpContents(form.get(), file);
        QApplication::processEvents();
        EXPECT_EQ(opened, c.browser ? QStringList{file} : QStringList{});
        QTextBrowser* shown = nullptr;
        // The built-in window is found as any visible top-level widget holding a text browser
        // named HelpBrowser.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                if (auto* b = w->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser")))
                    shown = b;
        EXPECT_EQ(shown != nullptr, c.builtIn);
        if (shown) {
            EXPECT_TRUE(shown->toPlainText().contains(QStringLiteral("The cell loop")));
            // The built-in window takes its caption from the page's title element.
            EXPECT_EQ(shown->window()->windowTitle(), QStringLiteral("Glyphforge manual"));
            shown->window()->close();
            QApplication::processEvents();
        }
    }
    // Clears the hooks so later tests see the default browser behaviour.
    SetBrowserHooks({}, {});
}

// The manual's navigation line, as the built-in window shows it: one link after another with
// something between them, never "ContentsThe cell loopDrawing".
TEST_F(ShellWindowTest, TheManualsNavigationLinksStayApartInTheBuiltInWindow) {
    // The manual lives in a docs folder beside the resources folder.
    const std::filesystem::path docs =
        std::filesystem::path(GF_RESOURCES_DIR).parent_path() / "docs";
    int pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(docs)) {
        if (entry.path().extension() != ".html")
            continue;
        ++pages;
        SCOPED_TRACE(entry.path().filename().string());
        QTextBrowser browser;
        browser.setSource(QUrl::fromLocalFile(QString::fromStdString(entry.path().string())));
        // The links' captions in order, from the page's own anchors in the navigation block.
        QStringList captions;
        // The navigation line is the first text block of each page.
        const QTextBlock nav = browser.document()->firstBlock();
        for (auto it = nav.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                captions << it.fragment().text();
        ASSERT_GE(captions.size(), 2) << nav.text().toStdString();
        const QString line = nav.text();
        // The position just after the previous caption, so each caption is looked for left to
        // right and a repeated caption finds its later occurrence.
        qsizetype at = 0;
        for (qsizetype i = 0; i < captions.size(); ++i) {
            const qsizetype found = line.indexOf(captions[i], at);
            ASSERT_GE(found, 0) << captions[i].toStdString();
            if (i > 0) {
                const QString between = line.mid(at, found - at);
                // For "Contents | The cell loop", the text between is " | ", which trims to "|"
                // and passes; an empty or space-only gap fails.
                EXPECT_FALSE(between.trimmed().isEmpty())
                    << "'" << captions[i - 1].toStdString() << "' runs into '"
                    << captions[i].toStdString() << "'";
            }
            at = found + captions[i].size();
        }
    }
    EXPECT_GT(pages, 0);
}

// ---------------------------------------------------------------- start-up and placement

class StartupTest : public testing::Test {
protected:
    void SetUp() override {
        TRegistry reg;
        // An empty key name deletes the program's whole settings key; flushing writes that out so
        // every test starts with no stored placement.
        reg.DeleteKey(QString());
        reg.Flush();
    }
    void TearDown() override { SetMessageBoxHook({}); }
    TempDir dir;
};

TEST_F(StartupTest, MessagesAboutCommandLineFilesAppearOverTheShownWindow) {
    const std::string broken = dir.File("broken.bmp");
    // A three-byte file that cannot load as an image, so opening it at start-up shows one message.
    WriteFileBytes(broken, {'n', 'o', 't'});
    auto form = std::make_unique<TGlyphforgeMainForm>();
    int messages = 0;
    bool overShownWindow = false;
    SetMessageBoxHook([&](const QString&, QMessageBox::Icon, QMessageBox::StandardButtons) {
        ++messages;
        // Records, at the moment the message appears, whether the main window is visible and
        // exposed on the screen.
        overShownWindow =
            form->isVisible() && form->windowHandle() && form->windowHandle()->isExposed();
        return QMessageBox::Ok;
    });
    form->SetStartupFiles({QString::fromStdString(broken)});
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages > 0; }, 20000));
    EXPECT_EQ(messages, 1);
    EXPECT_TRUE(overShownWindow);
    form->close();
}

TEST_F(StartupTest, MainWindowComesBackExactlyWhereItWas) {
    QRect where;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        auto form = std::make_unique<TGlyphforgeMainForm>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // The first run places the window at its minimum size 5 and 8 pixels from the area's
        // corner; closing stores that, and each later run must restore the same geometry, the
        // third one from the second run's stored placement.
        if (run == 0) {
            const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
            form->setGeometry(area.left() + 5, area.top() + 8, form->minimumWidth(),
                              form->minimumHeight());
            QApplication::processEvents();
            where = form->geometry();
        } else {
            EXPECT_EQ(form->geometry(), where);
        }
        form->close();
    }
}

TEST_F(StartupTest, APlacementLargerThanTheScreenFitsItWithItsFrame) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    TWindowPlacement big;
    big.left = area.left() + 10;
    big.top = area.top() + 20;
    // Twice the available width and height, starting 10 and 20 pixels inside the area's top-left
    // corner.
    big.right = big.left + area.width() * 2;
    big.bottom = big.top + area.height() * 2;
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QString(), true));
        reg.WriteBinary(QStringLiteral("GlyphforgeMainForm_Placement"), EncodePlacement(big));
    }
    auto form = std::make_unique<TGlyphforgeMainForm>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(form->frameGeometry())) << "the frame reaches past the screen";
    // On a 1920-pixel-wide area the window must be at least 1728 wide: fitted to the screen, not
    // shrunk to its minimum.
    EXPECT_GE(form->width(), area.width() * 9 / 10); // shrunk to the screen, not to nothing
    form->close();
}

} // namespace
} // namespace gf::test
