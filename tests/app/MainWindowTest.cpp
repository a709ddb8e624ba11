// The main window on the real widgets: start-up, the command set and its enabling, the file
// commands with their messages, the close queries and the document windows' layout.
#include "app/BackUpFolder.h"
#include "app/CanvasSize.h"
#include "app/CommandHandlers.h"
#include "app/EditorFixture.h"
#include "app/FileNew.h"
#include "app/FormHelpers.h"
#include "app/MainUnit.h"
#include "app/RecentFiles.h"
#include "documents/ui/ChildWin.h"
#include "formats/DvDIB.h"
#include "formats/ImageIO.h"
#include "formats/ZentilPng.h"
#include "palette/PaletteFormats.h"
#include "platform/Registry.h"
#include "support/TestSupport.h"
#include "widgets/DialEdit.h"
#include "widgets/MdiArea.h"
#include "widgets/OpaquePaintBox.h"
#include "widgets/ScrollFrame.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QtTest/QTest>

#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace gf;
using namespace gf::test;

namespace {

// Answers message boxes without showing them and remembers what they said.
struct MessageRecorder {
    QStringList Texts;
    // The reply given once Answers is used up; tests switch it between Yes, No and Cancel to steer
    // the close and revert queries.
    QMessageBox::StandardButton Answer = QMessageBox::Ok;
    std::vector<QMessageBox::StandardButton> Answers; // used first, in order
    MessageRecorder() {
        // The hook stands in for every message box: it appends the text and returns a reply
        // without showing anything. It captures this, so the destructor removes it before the
        // recorder goes away.
        SetMessageBoxHook(
            [this](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
                Texts.append(text);
                // With Answers {Yes, No, No} the first box gets Yes, the next two get No, and any
                // later box gets Answer.
                if (!Answers.empty()) {
                    auto a = Answers.front();
                    Answers.erase(Answers.begin());
                    return a;
                }
                return Answer;
            });
    }
    ~MessageRecorder() { SetMessageBoxHook({}); }
};

// Save and open dialogs that answer from a script.
struct ScriptedDialogs : TFileDialogs {
    // Every open dialog returns this list as the chosen files.
    QStringList OpenAnswer;
    // An empty SaveAnswer acts as a cancelled dialog: the caller gets an empty name and the filter
    // index stays as offered.
    QString SaveAnswer;
    // The filter reported back on an accepted save; in these tests 1 writes an 8-bit BMP, 2 a
    // 16-colour BMP, 3 a PNG and 4 a PNG with the fewest bits.
    int SaveFilter = 1;
    // Counts Save As dialogs, so a test can tell that a close query opened one.
    int SaveCalls = 0;
    QString LastProposed;
    // The filter index the caller proposed, recorded before any answer replaces it; it shows which
    // format Save As offers for a document.
    int LastFilterOffered = 0;
    QStringList GetOpenFileNames(QWidget*, const QString&) override { return OpenAnswer; }
    // The name returned by the palette save dialog; the tests below get a 768-byte file for .act
    // and a text palette for .gpl.
    QString PaletteAnswer;
    QString GetPaletteSaveFileName(QWidget*, const QString&) override { return PaletteAnswer; }
    QString GetSaveFileName(QWidget*, const QString& proposed, int& filterIndex) override {
        ++SaveCalls;
        LastProposed = proposed;
        LastFilterOffered = filterIndex;
        // Only an accepted answer changes filterIndex, as a real dialog does.
        if (!SaveAnswer.isEmpty())
            filterIndex = SaveFilter;
        return SaveAnswer;
    }
};

// Deletes the whole settings key and flushes it, so each test starts from defaults and leaves
// nothing behind for the next one.
void ClearSettings() {
    TRegistry reg;
    reg.DeleteKey(QString());
    reg.Flush();
}

// Pixel (x, y) holds (x + 3y) % colours; for example (2, 1) with 20 colours is 5. Entry i of the
// table starts with i, so all 256 colours differ and any change of index shows as a change of
// colour.
IndexedBitmap Picture(int w, int h, int colours) {
    IndexedBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>((x + 3 * y) % colours);
    for (int i = 0; i < 256; ++i)
        b.ColorTable()[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 2),
                             static_cast<std::uint8_t>(255 - i), 0};
    return b;
}

// Writes the file through the DIB class rather than the editor's save path, so loading it tests
// reading on its own.
void WriteBmp8(const IndexedBitmap& b, const std::string& path) {
    TDvDIB dib;
    dib.Assign(b);
    dib.SaveToFile(path);
}

class MainWindowTest : public testing::Test {
protected:
    // Settings are cleared before any form exists; the default title, zoom and sizes checked below
    // rely on starting from nothing stored.
    void SetUp() override { ClearSettings(); }
    void TearDown() override {
        // Every document is marked unmodified first, so closing asks no question and uses up no
        // recorded answer.
        if (form) {
            for (TChildForm* d : form->Documents())
                form->Session().SetModified(d->DocumentID(), false);
            form->close();
            // The form is destroyed before the settings are cleared, because closing writes its
            // layout into them.
            form.reset();
        }
        ClearSettings();
    }
    TGlyphforgeMainForm& Open(const QStringList& files = {}) {
        form = std::make_unique<TGlyphforgeMainForm>();
        // The form takes ownership of the scripted dialogs; the raw pointer stays valid for as
        // long as form lives.
        dialogs = new ScriptedDialogs;
        form->FileDialogs.reset(dialogs);
        // Startup files are set before show; they open only once the window is on screen.
        form->SetStartupFiles(files);
        form->show();
        // Lets the events from show run, so sizes and layout are settled before a test reads them.
        QApplication::processEvents();
        return *form;
    }
    bool Enabled(const char* action) {
        // Looks the action up by its object name, which is 'Action_' plus the command name.
        return form->findChild<QAction*>(QString::fromUtf8(action))->isEnabled();
    }

    std::unique_ptr<TGlyphforgeMainForm> form;
    ScriptedDialogs* dialogs = nullptr;
    MessageRecorder messages;
    TempDir dir;
};

} // namespace

TEST_F(MainWindowTest, StartsWithDefaultsAndTheWholeCommandSet) {
    TGlyphforgeMainForm& f = Open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Glyphforge 1999"));
    EXPECT_GE(f.width(), 800);
    EXPECT_GE(f.minimumWidth(), 720);
    EXPECT_GE(f.ToolPanelHost()->minimumWidth(), 394);
    EXPECT_GE(f.ToolPanelHost()->minimumHeight(), 478);
    struct Case {
        const char* name;
        const char* caption;
        const char* shortcut;
        const char* tip;
    };
    // An empty shortcut string gives an empty QKeySequence, so the zoom 12 case checks that it has
    // no shortcut.
    for (Case c :
         {Case{"Action_FileNew", "&New ..", "Ctrl+N", "New preparation"},
          Case{"Action_EditRedo", "&Restart", "Shift+Ctrl+Z", "The operation that restart"},
          Case{"Action_CanvasResize", "S&et Canvas Sise", "Ctrl+E", "The size of the size"},
          Case{"Action_ViewZoom12", "Magnifying power 12 double (&6)", "",
               "A magnifying power 12 double"},
          Case{"Action_FileExit", "E&xit", "Alt+F4", "Exit to Windows"}}) {
        SCOPED_TRACE(c.name);
        QAction* a = f.findChild<QAction*>(QString::fromUtf8(c.name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(c.shortcut)));
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(c.tip));
    }
    EXPECT_EQ(f.Action(Command::FileSave)->statusTip(),
              QStringLiteral("at present is overwritten and kept."));
    // Magnification 8 is the one checked at start.
    EXPECT_TRUE(f.Action(Command::ViewZoom8)->isChecked());
    // 21 buttons and 8 dividers on the toolbar.
    int buttons = 0, dividers = 0;
    // Separators and buttons are counted apart: 21 commands and 8 dividers.
    for (QAction* a : f.ToolBar()->actions())
        (a->isSeparator() ? dividers : buttons)++;
    EXPECT_EQ(buttons, 21);
    EXPECT_EQ(dividers, 8);
}

// The menus and the toolbar are built from the command table: each shows its commands in this
// order, "|" a divider.
TEST_F(MainWindowTest, MenusAndToolbarShowTheCommandsInTheirPlaces) {
    TGlyphforgeMainForm& f = Open();
    // Unnamed separators become "|"; every other action shows its object name with 'Action_'
    // removed, and the list is joined with spaces.
    auto names = [](const QList<QAction*>& actions) {
        QStringList result;
        for (QAction* a : actions)
            result << (a->isSeparator() && a->objectName().isEmpty()
                           ? QStringLiteral("|")
                           : a->objectName().remove(QStringLiteral("Action_")));
        return result.join(u' ');
    };
    const std::map<QString, QString> expected = {
        {QStringLiteral("&File"), QStringLiteral("FileNew FileOpen FileRevert FileSave FileSaveAs "
                                                 "FileClose Nothing RecentFile1 RecentFile2 "
                                                 "RecentFile3 RecentFile4 | SetBackUpFolder | "
                                                 "FileExit")},
        {QStringLiteral("&Edit"), QStringLiteral("EditUndo EditRedo | EditCut EditCopy EditPaste "
                                                 "EditClear EditSelectAll | ToolDrawText | "
                                                 "EditShadow")},
        {QStringLiteral("&View"), QStringLiteral("ViewCharaSize ViewMainGrid ViewSubGrid | "
                                                 "ViewZoom1 ViewZoom2 ViewZoom4 ViewZoom6 "
                                                 "ViewZoom8 ViewZoom12 | ViewAnimation")},
        {QStringLiteral("&Canvas"), QStringLiteral("CanvasResize | CanvasClearAll CanvasGetAll")},
        {QStringLiteral("&Palette"),
         QStringLiteral("PaletteTransparent | PaletteLoad PaletteSave PaletteEdit | "
                        "PaletteClearMask PaletteReverseMask PaletteAutoMask")},
        {QStringLiteral("&Window"),
         QStringLiteral("WindowCascade WindowTileHorz WindowTileVert | WindowFit")},
        {QStringLiteral("&Help"), QStringLiteral("HelpContents | HelpAbout")}};
    QStringList titles;
    for (QAction* menu : f.menuBar()->actions()) {
        titles << menu->text();
        // Each menu title must be a key of expected; asserting first keeps at() from throwing on
        // an unknown menu.
        ASSERT_TRUE(expected.count(menu->text())) << menu->text().toStdString();
        EXPECT_EQ(names(menu->menu()->actions()), expected.at(menu->text()))
            << menu->text().toStdString();
    }
    EXPECT_EQ(titles.join(u' '),
              QStringLiteral("&File &Edit &View &Canvas &Palette &Window &Help"));
    EXPECT_EQ(names(f.ToolBar()->actions()),
              QStringLiteral("FileNew FileOpen FileSave | EditUndo EditRedo | EditCut EditCopy "
                             "EditPaste | ToolDrawText | ViewCharaSize ViewMainGrid ViewSubGrid | "
                             "ViewZoom1 ViewZoom2 ViewZoom4 ViewZoom6 ViewZoom8 ViewZoom12 | "
                             "ViewAnimation | CanvasResize | HelpContents"));
    // Each table row is its enum's action; the magnifications check one at a time.
    for (const CommandInfo& c : CommandTable())
        EXPECT_EQ(f.Action(c.Id)->objectName(), QString::fromUtf8(c.Name));
    // The magnifications are exclusive: checking zoom 2 unchecks zoom 8.
    f.Action(Command::ViewZoom2)->setChecked(true);
    EXPECT_TRUE(f.Action(Command::ViewZoom2)->isChecked());
    EXPECT_FALSE(f.Action(Command::ViewZoom8)->isChecked());
}

TEST_F(MainWindowTest, EnablingFollowsTheOpenDocuments) {
    TGlyphforgeMainForm& f = Open();
    // Enabling is computed by UpdateActions rather than kept live, so it is called before every
    // set of checks.
    f.UpdateActions();
    for (const char* on : {"Action_FileNew", "Action_FileOpen", "Action_FileExit",
                           "Action_SetBackUpFolder", "Action_HelpContents", "Action_HelpAbout"})
        EXPECT_TRUE(Enabled(on)) << on;
    for (const char* off : {"Action_FileSave", "Action_FileRevert", "Action_FileClose",
                            "Action_ViewZoom4", "Action_CanvasResize", "Action_PaletteLoad",
                            "Action_WindowFit", "Action_EditPaste", "Action_EditUndo"})
        EXPECT_FALSE(Enabled(off)) << off;

    // Loading a file turns the document commands on; Cut stays off right after loading.
    WriteBmp8(Picture(8, 8, 20), dir.File("a.bmp"));
    f.LoadImageFile(nullptr, QString::fromStdString(dir.File("a.bmp")));
    f.UpdateActions();
    for (const char* on : {"Action_FileSave", "Action_FileRevert", "Action_FileClose",
                           "Action_ViewZoom4", "Action_CanvasResize", "Action_WindowFit"})
        EXPECT_TRUE(Enabled(on)) << on;
    EXPECT_FALSE(Enabled("Action_EditCut"));

    // A new image has no file: Revert stays greyed.
    OnNextModal<TFormFileNew>([](TFormFileNew& d) { d.ButtonOk()->click(); });
    // The handler registered just before answers the next modal TFormFileNew with OK, so FileNew
    // returns with a new image of the default size.
    FileNew(f.Commands());
    // The new window is made active so that UpdateActions reads its state, not the state of the
    // loaded file.
    f.MdiArea()->setActiveSubWindow(f.Documents().last()->SubWindow());
    f.UpdateActions();
    EXPECT_FALSE(Enabled("Action_FileRevert"));
}

TEST_F(MainWindowTest, CommandLineFilesOpenInOrderAndABadOneIsReported) {
    WriteBmp8(Picture(10, 6, 30), dir.File("one.bmp"));
    // Eighty 'x' bytes match no known header, unlike missing.bmp, which does not exist at all.
    WriteFileBytes(dir.File("bad.bmp"), std::vector<std::uint8_t>(80, 'x'));
    {
        IndexedBitmap p = Picture(5, 5, 7);
        // Written through the editor's PNG path; the block only limits p's lifetime.
        WriteImageFile(p, dir.File("two.png"), SaveFormat::Png);
    }
    // Four files in order: good, unreadable, missing, good.
    TGlyphforgeMainForm& f = Open({QString::fromStdString(dir.File("one.bmp")),
                                   QString::fromStdString(dir.File("bad.bmp")),
                                   QString::fromStdString(dir.File("missing.bmp")),
                                   QString::fromStdString(dir.File("two.png"))});
    // They open once the window is on the screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.Documents().isEmpty(); }, 20000));
    // Only the two good files open, in command-line order.
    auto docs = f.Documents();
    ASSERT_EQ(docs.size(), 2);
    EXPECT_EQ(docs[0]->DisplayName(), QStringLiteral("one.bmp"));
    EXPECT_EQ(docs[1]->DisplayName(), QStringLiteral("two.png"));
    EXPECT_EQ(docs[0]->windowTitle(), QStringLiteral("one.bmp (10x6)"));
    // Both failures in one message, in order.
    EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("File 'bad.bmp' is not effective...\n"
                                                         "File 'missing.bmp' opening failed")});
    // Recent files list the newest first, so two.png leads; the names that failed are not added.
    EXPECT_EQ(f.FileHistory().Files(), (QStringList{QString::fromStdString(dir.File("two.png")),
                                                    QString::fromStdString(dir.File("one.bmp"))}));
}

TEST_F(MainWindowTest, NewImageUsesDefaultOrCopiedPalettes) {
    TGlyphforgeMainForm& f = Open();
    OnNextModal<TFormFileNew>([](TFormFileNew& d) {
        EXPECT_FALSE(d.CheckBox1()->isEnabled()); // no document to copy from
        d.DialEdit1()->SetValue(40);
        d.DialEdit2()->setValue(9000); // clamps to 8192
        d.DialEdit2()->SetValue(30);
        d.ButtonOk()->click();
    });
    FileNew(f.Commands());
    ASSERT_EQ(f.Documents().size(), 1);
    TChildForm* first = f.Documents()[0];
    EXPECT_EQ(first->Doc.Image.Width(), 40);
    EXPECT_EQ(first->Doc.Image.Height(), 30);
    EXPECT_FALSE(first->Doc.Is16Colors);
    EXPECT_EQ(first->Doc.GetPaletteEntry(249), (PaletteEntry{255, 0, 0, 0}));
    // Entry 3 of the first image is changed so that a copied palette can be told apart from the
    // default one.
    form->Session().SetPaletteEntry(first->DocumentID(), 3, {0x56, 0x34, 0x12, 0});
    // The first image is made active, because the dialog copies from the active document.
    f.MdiArea()->setActiveSubWindow(first->SubWindow());

    OnNextModal<TFormFileNew>([](TFormFileNew& d) {
        EXPECT_EQ(d.DialEdit1()->Value(), 40); // the last confirmed answers
        EXPECT_TRUE(d.CheckBox1()->isEnabled());
        // The second radio button picks a 16-colour image (Is16Colors below), and the check box
        // copies the palette.
        d.RadioButton2()->setChecked(true);
        d.CheckBox1()->setChecked(true);
        d.ButtonOk()->click();
    });
    FileNew(f.Commands());
    ASSERT_EQ(f.Documents().size(), 2);
    TChildForm* second = f.Documents()[1];
    EXPECT_TRUE(second->Doc.Is16Colors);
    // Entry 3 keeps the edited value, while entry 16 reads as all zero in the 16-colour image.
    EXPECT_EQ(second->Doc.GetPaletteEntry(3), (PaletteEntry{0x56, 0x34, 0x12, 0}));
    EXPECT_EQ(second->Doc.GetPaletteEntry(16), PaletteEntry{});

    // The dialog's last confirmed answers are stored under New Image: Width 40, and Type true for
    // 16 colours.
    TKeyReader reader(QStringLiteral("New Image"));
    int width = 0;
    bool sixteen = false;
    EXPECT_TRUE(reader.Integer(QStringLiteral("Width"), width));
    EXPECT_EQ(width, 40);
    int height;
    reader.Integer(QStringLiteral("Height"), height);
    EXPECT_TRUE(reader.Bool(QStringLiteral("Type"), sixteen));
    EXPECT_TRUE(sixteen);
}

TEST_F(MainWindowTest, SaveAsSaveAndRevertRoundTrips) {
    TGlyphforgeMainForm& f = Open();
    WriteBmp8(Picture(12, 7, 200), dir.File("in.bmp"));
    TChildForm* doc = f.LoadImageFile(nullptr, QString::fromStdString(dir.File("in.bmp")));
    ASSERT_NE(doc, nullptr);
    const auto original = BitmapRows(doc->Doc.Image);

    struct Case {
        const char* name;
        int filter;
        int bitCount;
        bool sixteenAfter;
    };
    // Filter 1 writes an 8-bit BMP, 3 an 8-bit PNG, and 2 a 4-bit BMP that also turns the document
    // into 16 colours. That case comes last because it reduces the picture the 8-bit cases compare
    // with.
    for (Case c : {Case{"out8.bmp", 1, 8, false}, Case{"out.png", 3, 8, false},
                   Case{"out4.bmp", 2, 4, true}}) {
        SCOPED_TRACE(c.name);
        dialogs->SaveAnswer = QString::fromStdString(dir.File(c.name));
        dialogs->SaveFilter = c.filter;
        ASSERT_TRUE(FileSaveAs(f.Commands(), *doc));
        EXPECT_EQ(doc->FileName(), dialogs->SaveAnswer);
        EXPECT_FALSE(doc->Doc.Modified);
        EXPECT_EQ(doc->Doc.Is16Colors, c.sixteenAfter);
        EXPECT_EQ(ReadImageFileInfo(dir.File(c.name)).BitCount, c.bitCount);
        // Only the 8-bit files must hold the original pixels; the 4-bit save changed them.
        if (c.bitCount == 8) {
            EXPECT_EQ(BitmapRows(ReadImageFile(dir.File(c.name)).Bitmap), original);
        }
    }
    // The 16-colour save reduced the picture; the palette shows it.
    EXPECT_EQ(doc->Doc.GetPaletteEntry(100), PaletteEntry{});
    // A later Save keeps 4 bits, and Save As proposes the 16-colour filter.
    form->Session().SetModified(doc->DocumentID(), true);
    // Save reuses the format of the last Save As, so out4.bmp stays at 4 bits.
    FileSave(f.Commands());
    EXPECT_FALSE(doc->Doc.Modified);
    EXPECT_EQ(ReadImageFileInfo(dir.File("out4.bmp")).BitCount, 4);
    dialogs->SaveAnswer.clear();
    // An empty answer cancels Save As, yet the filter it offered is recorded: 2, the 16-colour
    // BMP.
    EXPECT_FALSE(FileSaveAs(f.Commands(), *doc));
    EXPECT_EQ(dialogs->LastFilterOffered, 2);

    // Revert asks, then reads the file again into the same window.
    PokePixel(form->Session(), doc->DocumentID(), 0, 0, 9);
    form->Session().SetModified(doc->DocumentID(), true);
    // No refuses the revert, so the poked pixel 9 stays.
    messages.Answer = QMessageBox::No;
    FileRevert(f.Commands());
    EXPECT_EQ(doc->Doc.Image.Row(0)[0], 9);
    messages.Answer = QMessageBox::Yes;
    FileRevert(f.Commands());
    EXPECT_EQ(messages.Texts.last(), QStringLiteral("変更をすべて破棄します。よろしいですか？"));
    // Revert reads the file into the same window: there is still one document, and it is no longer
    // modified.
    EXPECT_EQ(f.Documents().size(), 1);
    EXPECT_FALSE(doc->Doc.Modified);
    // The image now matches the 4-bit file on disk.
    EXPECT_EQ(BitmapRows(doc->Doc.Image), BitmapRows(ReadImageFile(dir.File("out4.bmp")).Bitmap));
}

// A PNG with a transparent entry opens with the document's transparent index; "PNG, fewest
// bits" writes 4 bits and keeps tRNS, a later Save keeps both, and Save As offers that filter.
TEST_F(MainWindowTest, TransparentPngSavesWithFewestBitsAndKeepsItsTransparency) {
    TGlyphforgeMainForm& f = Open();
    const IndexedBitmap picture = Picture(12, 7, 10);
    SavePngToFile(picture, dir.File("in.png"), {0, false});
    TChildForm* doc = f.LoadImageFile(nullptr, QString::fromStdString(dir.File("in.png")));
    ASSERT_NE(doc, nullptr);
    // in.png is written outside the editor; on load the document's transparent index comes out as
    // 0.
    EXPECT_EQ(doc->Doc.TransparentIndex, 0);
    const auto original = BitmapRows(doc->Doc.Image);

    dialogs->SaveAnswer = QString::fromStdString(dir.File("small.png"));
    // Picture uses 10 colours, at most 16, so the fewest-bits PNG is written with 4 bits per pixel
    // and its pixels stay unchanged.
    dialogs->SaveFilter = 4;
    ASSERT_TRUE(FileSaveAs(f.Commands(), *doc));
    EXPECT_EQ(ReadImageFileInfo(dir.File("small.png")).BitCount, 4);
    LoadedImage back = ReadImageFile(dir.File("small.png"));
    EXPECT_EQ(back.TransparentIndex, 0);
    EXPECT_EQ(BitmapRows(back.Bitmap), original);

    // Index 3 is still below 16, so Save keeps 4 bits and the transparent index.
    PokePixel(form->Session(), doc->DocumentID(), 0, 0, 3);
    form->Session().SetModified(doc->DocumentID(), true);
    FileSave(f.Commands());
    back = ReadImageFile(dir.File("small.png"));
    EXPECT_EQ(back.TransparentIndex, 0);
    EXPECT_EQ(back.Bitmap.Row(0)[0], 3);
    EXPECT_EQ(ReadImageFileInfo(dir.File("small.png")).BitCount, 4);
    dialogs->SaveAnswer.clear();
    EXPECT_FALSE(FileSaveAs(f.Commands(), *doc));
    // Save As now offers filter 4, the one used last.
    EXPECT_EQ(dialogs->LastFilterOffered, 4);
    // The ordinary PNG filter writes 8 bits again.
    dialogs->SaveAnswer = QString::fromStdString(dir.File("full.png"));
    // The plain PNG filter goes back to 8 bits but keeps transparent index 0.
    dialogs->SaveFilter = 3;
    ASSERT_TRUE(FileSaveAs(f.Commands(), *doc));
    EXPECT_EQ(ReadImageFileInfo(dir.File("full.png")).BitCount, 8);
    EXPECT_EQ(ReadImageFile(dir.File("full.png")).TransparentIndex, 0);
}

TEST_F(MainWindowTest, BackupCopiesAndFailedSaves) {
    TGlyphforgeMainForm& f = Open();
    std::filesystem::create_directory(dir.Path() / "backup");
    // The folder is set on the form directly, bypassing its dialog.
    f.BackUpFolder = QString::fromStdString((dir.Path() / "backup").string());
    WriteBmp8(Picture(4, 4, 10), dir.File("pic.bmp"));
    // The file's bytes before saving; the backup copy must equal them.
    const auto before = ReadFileBytes(dir.File("pic.bmp"));
    TChildForm* doc = f.LoadImageFile(nullptr, QString::fromStdString(dir.File("pic.bmp")));
    ASSERT_NE(doc, nullptr);
    PokePixel(form->Session(), doc->DocumentID(), 0, 0, 77);
    form->Session().SetModified(doc->DocumentID(), true);
    FileSave(f.Commands());
    // Save copies the old file into the backup folder under its own name before overwriting it, so
    // the two now differ.
    EXPECT_EQ(ReadFileBytes((dir.Path() / "backup" / "pic.bmp").string()), before);
    EXPECT_NE(ReadFileBytes(dir.File("pic.bmp")), before);

    // A new file has nothing to back up, and nothing is reported.
    dialogs->SaveAnswer = QString::fromStdString(dir.File("new.bmp"));
    messages.Texts.clear();
    // Saving under a new name has no old file to copy: no copy is made and no message appears.
    ASSERT_TRUE(FileSaveAs(f.Commands(), *doc));
    EXPECT_TRUE(messages.Texts.isEmpty());
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "backup" / "new.bmp"));

    // A save that cannot create its file reports it and leaves the document modified.
    form->Session().SetModified(doc->DocumentID(), true);
    // The folder does not exist, so the file cannot be created.
    dialogs->SaveAnswer = QString::fromStdString(dir.File("no/such/folder/x.bmp"));
    EXPECT_FALSE(FileSaveAs(f.Commands(), *doc));
    EXPECT_EQ(messages.Texts.last(), QStringLiteral("Writing  'x.bmp' Failed"));
    EXPECT_TRUE(doc->Doc.Modified);
    // The failed Save As keeps the previous name, new.bmp.
    EXPECT_EQ(doc->FileName(), QString::fromStdString(dir.File("new.bmp")));
}

TEST_F(MainWindowTest, CloseQueries) {
    TGlyphforgeMainForm& f = Open();
    OnNextModal<TFormFileNew>([](TFormFileNew& d) { d.ButtonOk()->click(); });
    FileNew(f.Commands());
    TChildForm* doc = f.Documents().first();
    form->Session().SetModified(doc->DocumentID(), true);
    // The close query names the document by its display name.
    const QString question = QStringLiteral("%1 への変更を保存しますか？").arg(doc->DisplayName());

    messages.Answer = QMessageBox::Cancel;
    // Cancel refuses the close, so the window and the document stay.
    EXPECT_FALSE(doc->SubWindow()->close());
    EXPECT_EQ(messages.Texts.last(), question);
    EXPECT_EQ(f.Documents().size(), 1);

    // Yes on an unnamed image opens Save As; cancelling it keeps the window.
    messages.Answer = QMessageBox::Yes;
    dialogs->SaveAnswer.clear();
    // Yes on an unnamed image opens Save As; the empty answer cancels it, so the close is refused
    // again.
    EXPECT_FALSE(doc->SubWindow()->close());
    EXPECT_EQ(dialogs->SaveCalls, 1);

    // The main window asks every document; a refusal keeps everything open.
    messages.Answer = QMessageBox::Cancel;
    // Closing the main window asks each document; one Cancel refuses the whole close and the
    // window stays visible.
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());

    messages.Answer = QMessageBox::No;
    // No discards the changes and the window closes; processEvents lets it be removed before the
    // documents are counted.
    EXPECT_TRUE(doc->SubWindow()->close());
    QApplication::processEvents();
    EXPECT_TRUE(f.Documents().isEmpty());
}

TEST_F(MainWindowTest, ExitAsksEachDocumentOnce) {
    TGlyphforgeMainForm& f = Open();
    for (int i = 0; i < 2; ++i) {
        OnNextModal<TFormFileNew>([](TFormFileNew& d) { d.ButtonOk()->click(); });
        FileNew(f.Commands());
        form->Session().SetModified(f.Documents().last()->DocumentID(), true);
    }
    // The drawing area holds unsaved changes of the first document.
    TChildForm* first = f.Documents().first();
    // An 8 x 8 region of the first image is loaded into the drawing area and marked changed, so
    // closing asks about it as well.
    f.AreaLoadFromCanvas(*first, Rect{0, 0, 8, 8}, true, 0, 0);
    f.Session().SetCellModified(true);
    messages.Texts.clear();
    // Close despite the drawing area's changes, then don't save either document.
    messages.Answers = {QMessageBox::Yes, QMessageBox::No, QMessageBox::No};
    EXPECT_TRUE(f.close());
    // Three boxes: the drawing area first, then one per document. A document asked twice would add
    // a fourth box, which would get Answer.
    EXPECT_EQ(messages.Texts.size(), 3) << messages.Texts.join(QStringLiteral(" | ")).toStdString();
    QApplication::processEvents();
    EXPECT_TRUE(f.Documents().isEmpty());
}

TEST_F(MainWindowTest, CanvasSizeDialogResizesWithAndWithoutStretch) {
    TGlyphforgeMainForm& f = Open();
    IndexedBitmap p = Picture(100, 100, 100);
    WriteBmp8(p, dir.File("c.bmp"));
    TChildForm* doc = f.LoadImageFile(nullptr, QString::fromStdString(dir.File("c.bmp")));
    f.MdiArea()->setActiveSubWindow(doc->SubWindow());
    OnNextModal<TFormCanvasSize>([](TFormCanvasSize& d) {
        // The dialog starts from the current width, with stretching off.
        EXPECT_EQ(d.DialEdit1()->Value(), 100);
        EXPECT_FALSE(d.CheckBox1()->isChecked());
        // At 120 x 80 without stretching the picture keeps its place: rows 80 to 99 are cut off
        // and columns 100 to 119 are added.
        d.DialEdit1()->SetValue(120);
        d.DialEdit2()->SetValue(80);
        d.ButtonOk()->click();
    });
    CanvasResizeDialog(f.Commands());
    EXPECT_EQ(doc->Doc.Image.Width(), 120);
    EXPECT_EQ(doc->Doc.Image.Height(), 80);
    // Pixel (99, 79) lies within both sizes and is unchanged.
    EXPECT_EQ(doc->Doc.Image.Row(79)[99], p.Row(79)[99]);
    // Column 110 is new and filled with index 0.
    EXPECT_EQ(doc->Doc.Image.Row(0)[110], 0);
    EXPECT_TRUE(doc->Doc.Modified);
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("c.bmp (120x80)"));

    OnNextModal<TFormCanvasSize>([](TFormCanvasSize& d) {
        d.DialEdit1()->SetValue(240);
        d.DialEdit2()->SetValue(160);
        // Stretching 120 x 80 to 240 x 160 doubles each pixel into a 2 x 2 block, so (2, 2) and
        // (3, 3) both come from (1, 1), which the earlier crop left equal to the original (1, 1).
        d.CheckBox1()->setChecked(true);
        d.ButtonOk()->click();
    });
    CanvasResizeDialog(f.Commands());
    EXPECT_EQ(doc->Doc.Image.Width(), 240);
    EXPECT_EQ(doc->Doc.Image.Row(2)[2], doc->Doc.Image.Row(3)[3]); // 2 x 2 blocks
    EXPECT_EQ(doc->Doc.Image.Row(2)[2], p.Row(1)[1]);
}

TEST_F(MainWindowTest, FitWindowSizesAroundTheImageAndShowsScrollBarsWhenNeeded) {
    TGlyphforgeMainForm& f = Open();
    // 1000 x 700 gives an area far smaller than the 2000 x 1500 picture.
    f.resize(1000, 700);
    QApplication::processEvents();
    WriteBmp8(Picture(2000, 1500, 50), dir.File("big.bmp"));
    WriteBmp8(Picture(16, 16, 5), dir.File("tiny.bmp"));
    TChildForm* big = f.LoadImageFile(nullptr, QString::fromStdString(dir.File("big.bmp")));
    TChildForm* tiny = f.LoadImageFile(nullptr, QString::fromStdString(dir.File("tiny.bmp")));
    QApplication::processEvents();
    const QSize area = f.MdiArea()->viewport()->size();
    EXPECT_LE(big->SubWindow()->width(), area.width());
    EXPECT_LE(big->SubWindow()->height(), area.height());
    // Fitted windows stay within the area, so the big one needs both scroll bars.
    EXPECT_TRUE(big->ScrollFrame()->HorzVisible());
    EXPECT_TRUE(big->ScrollFrame()->VertVisible());
    // Maximum plus page step equals the picture's 2000-pixel width, so scrolling reaches its last
    // column.
    EXPECT_EQ(big->ScrollFrame()->HorzScrollBar()->maximum() +
                  big->ScrollFrame()->HorzScrollBar()->pageStep(),
              2000);
    EXPECT_FALSE(tiny->ScrollFrame()->HorzVisible());
    EXPECT_FALSE(tiny->ScrollFrame()->VertVisible());
    // The picture exactly in height; the width may grow for the caption, the picture stays at
    // the top left.
    EXPECT_EQ(tiny->ScrollFrame()->Client()->height(), 16);
    EXPECT_GE(tiny->ScrollFrame()->Client()->width(), 16);
    EXPECT_EQ(tiny->PaintBox()->mapTo(tiny->ScrollFrame()->Client(), QPoint(0, 0)), QPoint(0, 0));

    // Scrolling moves the picture with its surround.
    big->ScrollFrame()->SetHorzPosition(300);
    QApplication::processEvents();
    // A horizontal position of 300 moves the picture's surround to x = -300.
    EXPECT_EQ(big->Background()->x(), -300);
}

TEST_F(MainWindowTest, RecentFilesKeepTheLastFourAndDropMissingOnes) {
    TGlyphforgeMainForm& f = Open();
    QStringList paths;
    // Five files are opened in turn; only the last four stay, newest first.
    for (int i = 0; i < 5; ++i) {
        paths << QString::fromStdString(dir.File("f" + std::to_string(i) + ".bmp"));
        WriteBmp8(Picture(3, 3, 3), paths.last().toStdString());
        f.LoadImageFile(nullptr, paths.last());
    }
    EXPECT_EQ(f.FileHistory().Files(), (QStringList{paths[4], paths[3], paths[2], paths[1]}));
    // Reopening f2 moves it to the front without adding a second entry.
    f.LoadImageFile(nullptr, paths[2]);
    EXPECT_EQ(f.FileHistory().Files(), (QStringList{paths[2], paths[4], paths[3], paths[1]}));
    std::filesystem::remove(paths[3].toStdString());
    // The third entry is now f3, deleted just before: opening it fails, the failure is reported,
    // and the entry leaves the list.
    f.Action(Command::RecentFile3)->trigger();
    EXPECT_EQ(messages.Texts.last(), QStringLiteral("File 'f3.bmp' opening failed"));
    EXPECT_EQ(f.FileHistory().Files(), (QStringList{paths[2], paths[4], paths[1]}));
    // Three entries are left, so the fourth menu item is hidden; each caption carries an
    // accelerator number.
    EXPECT_FALSE(f.Action(Command::RecentFile4)->isVisible());
    EXPECT_TRUE(f.Action(Command::RecentFile1)->text().startsWith("&1 "));
}

TEST_F(MainWindowTest, LayoutIsSavedAndRestored) {
    {
        TGlyphforgeMainForm& f = Open();
        f.setGeometry(20, 10, 760, 580);
        f.BackUpFolder = QStringLiteral("/tmp/somewhere/");
        QApplication::processEvents();
        // Closing the form writes its layout and settings; the block ends with the form destroyed.
        form->close();
        form.reset();
    }
    TRegIniFile ini;
    // The width stored on close is positive.
    EXPECT_GT(ini.ReadInteger(QString(), QStringLiteral("IntegratorWidth"), -1), 0);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QString(), false));
    // The window placement is stored as one binary value of 44 bytes.
    EXPECT_EQ(reg.ReadBinary(QStringLiteral("GlyphforgeMainForm_Placement")).size(), 44);
    // A value written while no form exists is read by the next form on start.
    ini.WriteString(QString(), QStringLiteral("BackUpFolder"), QStringLiteral("/tmp/b/"));
    TGlyphforgeMainForm& again = Open();
    // The size stored in the placement is restored: 760 x 580.
    EXPECT_EQ(again.size(), QSize(760, 580));
    EXPECT_EQ(again.BackUpFolder, QStringLiteral("/tmp/b/"));
}

TEST_F(MainWindowTest, BackUpFolderDialogRules) {
    TFormSetBackUpFolder d(nullptr);
    struct Case {
        const char* text;
        bool ok;
    };
    // Empty means no backup copies and is allowed, as is an absolute path; a relative path and
    // "C:" keep OK disabled.
    for (Case c :
         {Case{"", true}, Case{"/tmp", true}, Case{"relative/path", false}, Case{"C:", false}}) {
        d.Edit1()->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(d.ButtonOk()->isEnabled(), c.ok) << c.text;
    }
    // A missing folder is offered for creation.
    const QString missing = QString::fromStdString((dir.Path() / "made" / "here").string());
    d.Edit1()->setText(missing);
    // Yes accepts the offer to create the missing folder, and the name is stored with a trailing
    // '/'.
    messages.Answer = QMessageBox::Yes;
    d.ButtonOk()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(std::filesystem::is_directory(missing.toStdString()));
    EXPECT_EQ(d.FolderName, missing + QLatin1Char('/'));
    // An empty entry means no backup copies.
    TFormSetBackUpFolder e(nullptr);
    e.FolderName = QStringLiteral("/tmp/");
    // The dialog is shown with a folder set, then emptied; OK is still accepted and the folder
    // name is cleared.
    e.show();
    e.Edit1()->clear();
    e.ButtonOk()->click();
    EXPECT_TRUE(e.FolderName.isEmpty());
    EXPECT_EQ(e.result(), QDialog::Accepted);
}

TEST_F(MainWindowTest, DoubleMagnificationShowsWholeTwoByTwoBlocks) {
    TGlyphforgeMainForm& f = Open();
    IndexedBitmap p = Picture(6, 4, 24);
    WriteBmp8(p, dir.File("z.bmp"));
    TChildForm* doc = f.LoadImageFile(nullptr, QString::fromStdString(dir.File("z.bmp")));
    ASSERT_NE(doc, nullptr);
    const int height1 = doc->SubWindow()->height();
    f.Session().SetCharaZoom(2);
    // At zoom 2 the 6 x 4 picture paints at 12 x 8, and the window's height grows by the 4 extra
    // pixel rows (8 - 4).
    EXPECT_EQ(doc->PaintBox()->size(), QSize(12, 8));
    EXPECT_EQ(doc->SubWindow()->height(), height1 + 4); // refitted; the caption sets the width
    // A clip with odd corners paints the whole blocks it touches.
    QImage target(12, 8, QImage::Format_RGB32);
    target.fill(Qt::magenta);
    {
        QPainter painter(&target);
        // The clip covers x 3 to 5 and y 1 to 3; whole blocks widen that to x 2 to 7 and y 0 to 5.
        doc->PaintBox()->OnPaint(painter, QRect(3, 1, 3, 3));
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            // Edges move out to block boundaries: left and top down, right and bottom one block on.
            const bool painted = x >= 2 && x < 8 && y >= 0 && y < 6;
            // Each device pixel takes the colour of image pixel (x / 2, y / 2); pixels outside the
            // painted blocks keep the magenta fill.
            const RGBQuad& q = p.ColorTable()[p.Row(y / 2)[x / 2]];
            const QRgb expected = painted ? qRgb(q.Red, q.Green, q.Blue) : qRgb(255, 0, 255);
            EXPECT_EQ(target.pixel(x, y), expected) << x << "," << y;
        }
    f.Session().SetCharaZoom(1);
    // Zoom 1 brings the window back to its first height.
    EXPECT_EQ(doc->SubWindow()->height(), height1);
}

TEST_F(MainWindowTest, ScrollingRepaintsOnlyTheExposedStrip) {
    TGlyphforgeMainForm& f = Open();
    f.resize(1000, 700);
    WriteBmp8(Picture(2000, 1500, 50), dir.File("big.bmp"));
    TChildForm* doc = f.LoadImageFile(nullptr, QString::fromStdString(dir.File("big.bmp")));
    ASSERT_NE(doc, nullptr);
    // The first full paint is finished before counting starts.
    f.repaint();
    QApplication::processEvents();
    const auto paint = doc->PaintBox()->OnPaint;
    qint64 area = 0;
    // Every repaint goes through this wrapper, which adds up the area of each clip and then paints
    // as before.
    doc->PaintBox()->OnPaint = [&](QPainter& p, const QRect& clip) {
        area += qint64(clip.width()) * clip.height();
        paint(p, clip);
    };
    const QSize view = doc->ScrollFrame()->Client()->size();
    // Scrolling 10 pixels and repainting should paint only the new strip; a bound of 16 columns of
    // the view's height allows 6 columns for rounding.
    doc->ScrollFrame()->SetHorzPosition(10);
    doc->repaint();
    QApplication::processEvents();
    EXPECT_GT(area, 0);
    // Only the 10-pixel strip that came into view (with some slack for rounding) is painted.
    EXPECT_LE(area, qint64(16) * view.height());
}

TEST_F(MainWindowTest, DroppedFilesOpenInOrder) {
    TGlyphforgeMainForm& f = Open();
    QList<QUrl> urls;
    for (const char* name : {"d1.bmp", "d2.bmp"}) {
        WriteBmp8(Picture(4, 4, 4), dir.File(name));
        urls << QUrl::fromLocalFile(QString::fromStdString(dir.File(name)));
    }
    // A missing file is placed between the two good ones.
    urls.insert(1, QUrl::fromLocalFile(QString::fromStdString(dir.File("gone.bmp"))));
    QMimeData mime;
    mime.setUrls(urls);
    // A drop arrives after the drag entered the window, as from the desktop.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f, &enter);
    // The drag must be accepted on enter; the drop follows as a separate event.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f, &drop);
    // Both good files open in drop order, and the missing one gives a single message.
    ASSERT_EQ(f.Documents().size(), 2);
    EXPECT_EQ(f.Documents()[0]->DisplayName(), QStringLiteral("d1.bmp"));
    EXPECT_EQ(f.Documents()[1]->DisplayName(), QStringLiteral("d2.bmp"));
    EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("File 'gone.bmp' opening failed")});
}

TEST_F(MainWindowTest, TilingPutsWindowsAboveOrBesideEachOther) {
    TGlyphforgeMainForm& f = Open();
    f.resize(1000, 700);
    for (const char* name : {"t1.bmp", "t2.bmp"}) {
        WriteBmp8(Picture(20, 20, 4), dir.File(name));
        f.LoadImageFile(nullptr, QString::fromStdString(dir.File(name)));
    }
    const QSize area = f.MdiArea()->viewport()->size();
    auto docs = f.Documents();
    f.UpdateActions();
    f.Action(Command::WindowTileHorz)->trigger();
    // Tile horizontally stacks the windows: the first fills the width and the top half, and the
    // second starts at half height.
    EXPECT_EQ(docs[0]->SubWindow()->geometry(), QRect(0, 0, area.width(), area.height() / 2));
    EXPECT_EQ(docs[1]->SubWindow()->y(), area.height() / 2);
    // Tile vertically puts them side by side, each half the width.
    f.Action(Command::WindowTileVert)->trigger();
    EXPECT_EQ(docs[0]->SubWindow()->geometry(), QRect(0, 0, area.width() / 2, area.height()));
    EXPECT_EQ(docs[1]->SubWindow()->x(), area.width() / 2);
}

TEST_F(MainWindowTest, BackUpFolderOnAReadOnlyFileSystemIsRefused) {
    // Any read-only mount of this machine will do; without one there is nothing to show.
    QString readOnly;
    QFile mounts(QStringLiteral("/proc/mounts"));
    if (mounts.open(QIODevice::ReadOnly))
        for (const QByteArray& line : mounts.readAll().split('\n')) {
            // In /proc/mounts field 1 is the mount point and field 3 the comma-separated options;
            // the first directory mounted with "ro" is taken.
            const auto fields = line.split(' ');
            if (fields.size() > 3 && fields[3].split(',').contains("ro") &&
                QFileInfo(QString::fromUtf8(fields[1])).isDir()) {
                readOnly = QString::fromUtf8(fields[1]);
                break;
            }
        }
    if (readOnly.isEmpty())
        GTEST_SKIP() << "no read-only file system mounted here";
    TFormSetBackUpFolder d(nullptr);
    d.Edit1()->setText(readOnly);
    d.ButtonOk()->click();
    // The dialog is not accepted, and its message mentions read-only.
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.Texts.last().contains(QStringLiteral("read-only")));
}

TEST_F(MainWindowTest, SavePaletteWritesSevenHundredSixtyEightBytesOrReportsTheFailure) {
    TGlyphforgeMainForm& f = Open();
    OnNextModal<TFormFileNew>([](TFormFileNew& d) { d.ButtonOk()->click(); });
    FileNew(f.Commands());
    TChildForm* doc = f.Documents().first();
    // Entry 7 gets 3, 2, 1 with flags 0xFF. The file holds 256 entries of 3 bytes, 768 in all, so
    // entry 7 is bytes 21 to 23 and the flags are not among them.
    form->Session().SetPaletteEntry(doc->DocumentID(), 7, {3, 2, 1, 0xFF}); // flags are not written
    dialogs->PaletteAnswer = QString::fromStdString(dir.File("p.act"));
    f.UpdateActions();
    f.Action(Command::PaletteSave)->trigger();
    const auto bytes = ReadFileBytes(dir.File("p.act"));
    ASSERT_EQ(bytes.size(), 768u);
    EXPECT_EQ(bytes[21], 3);
    EXPECT_EQ(bytes[22], 2);
    EXPECT_EQ(bytes[23], 1);
    // Entry 249 starts at byte 3 x 249 = 747.
    EXPECT_EQ(bytes[3 * 249], 255); // default entry 249 is pure red
    // A file that cannot be written is reported; nothing else changes.
    const auto palette = doc->Doc.LogPalette;
    // The document is marked unmodified so the test can show that the failed save leaves it that
    // way.
    form->Session().SetModified(doc->DocumentID(), false);
    dialogs->PaletteAnswer = QString::fromStdString(dir.File("no/such/dir/p.act"));
    f.Action(Command::PaletteSave)->trigger();
    ASSERT_FALSE(messages.Texts.isEmpty());
    // Creating a file in a missing folder fails with a message, and the palette and the modified
    // flag stay as they were.
    EXPECT_TRUE(messages.Texts.last().contains(QStringLiteral("Cannot create file")));
    EXPECT_EQ(doc->Doc.LogPalette, palette);
    EXPECT_FALSE(doc->Doc.Modified);
}

TEST_F(MainWindowTest, SavePaletteWritesTheFormatOfTheChosenFilter) {
    TGlyphforgeMainForm& f = Open();
    OnNextModal<TFormFileNew>([](TFormFileNew& d) { d.ButtonOk()->click(); });
    FileNew(f.Commands());
    TChildForm* doc = f.Documents().first();
    dialogs->PaletteAnswer = QString::fromStdString(dir.File("p.gpl"));
    f.UpdateActions();
    f.Action(Command::PaletteSave)->trigger();
    const TPaletteFileData gimp = ReadPaletteFileAny(dir.File("p.gpl"));
    // The .gpl name writes all 256 entries in that text format, each matching the document's
    // colour, and the file's first byte is 'G'.
    EXPECT_EQ(gimp.Count, 256);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(ColorOf(gimp.Entries[i]), ColorOf(doc->Doc.LogPalette.Entries[i])) << i;
    EXPECT_EQ(ReadFileBytes(dir.File("p.gpl"))[0], 'G');

    // The real dialog: the 768-byte file first, every format listed, and a name typed without
    // an extension takes the chosen filter's.
    TFileDialogs real;
    QStringList offered;
    // Answers the next QFileDialog: it records the filters, picks the JASC format and types a name
    // with no extension.
    OnNextModal<QFileDialog>([&](QFileDialog& d) {
        offered = d.nameFilters();
        d.selectNameFilter(QStringLiteral("JASC Palette (*.pal)"));
        d.selectFile(QString::fromStdString(dir.File("mine")));
        static_cast<QDialog&>(d).accept(); // QFileDialog::accept is protected
    });
    const QString chosen = real.GetPaletteSaveFileName(&f, QString());
    // Four formats are offered, the 768-byte one first, and the typed name gets the chosen
    // filter's .pal.
    ASSERT_EQ(offered.size(), 4);
    EXPECT_EQ(offered.first(), QStringLiteral("Palette File (*.act)"));
    EXPECT_EQ(chosen, QString::fromStdString(dir.File("mine.pal")));
}

TEST_F(MainWindowTest, PasteFollowsTheClipboardAndLiveStatusTextVanishes) {
    TGlyphforgeMainForm& f = Open();
    OnNextModal<TFormFileNew>([](TFormFileNew& d) { d.ButtonOk()->click(); });
    FileNew(f.Commands());
    // Text on the clipboard does not enable Paste, but an image does; processEvents lets each
    // clipboard change arrive first.
    QApplication::clipboard()->setText(QStringLiteral("words"));
    QApplication::processEvents();
    f.UpdateActions();
    EXPECT_FALSE(Enabled("Action_EditPaste"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QApplication::clipboard()->setImage(picture);
    QApplication::processEvents();
    f.UpdateActions();
    EXPECT_TRUE(Enabled("Action_EditPaste"));

    // A live coordinate text (it begins with a blank) goes when the pointer leaves its view: over
    // an empty part of the tool bar nothing replaces it.
    f.ShowStatusText(QStringLiteral(" (3, 4)"));
    const QPoint empty(f.ToolBar()->width() - 3, f.ToolBar()->height() / 2);
    QMouseEvent move(QEvent::MouseMove, QPointF(empty), f.ToolBar()->mapToGlobal(QPointF(empty)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The move is sent to the tool bar itself; the live text must be gone, with nothing put in its
    // place.
    QApplication::sendEvent(f.ToolBar(), &move);
    EXPECT_TRUE(f.statusBar()->currentMessage().isEmpty());
}
