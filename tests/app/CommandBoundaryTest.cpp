// The editor's command boundary on the real windows: a command or a mouse event that fails
// leaves the documents as they were, and command enabling follows the editor's events instead of
// polling.
#include "app/Commands.h"
#include "app/EditorFixture.h"
#include "toolpanel/ui/UIntegrator.h"
#include "widgets/Guard.h"
#include "widgets/OpaquePaintBox.h"

#include <QAction>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QStatusBar>
#include <QtTest/QTest>

#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

using namespace gf;
using namespace gf::test;

namespace {

// Everything a failed command must leave as it was.
struct EditorState {
    std::vector<std::vector<int>> Canvas, Cell;
    int CellWidth = 0;
    LogPaletteBlock Palette;
    TColorChoice Colors;
    TColorMask Mask;
    Rect Selection;
    bool Floating = false;
    std::size_t UndoCount = 0, RedoCount = 0;
    bool Modified = false;
    friend bool operator==(const EditorState&, const EditorState&) = default;
};

class CommandBoundaryTest : public EditorTest {
public:
    void SetUp() override {
        EditorTest::SetUp();
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton})
            QTest::mouseRelease(form->statusBar(), b);
        doc = OpenCanvas(PatternBitmap(64, 64, 40), "a.bmp");
        QTest::mouseClick(doc->PaintBox(), Qt::RightButton, {}, QPoint(5, 5)); // take cell (0, 0)
        QApplication::processEvents();
    }
    EditorState State() {
        TEditorSession& s = form->Session();
        return {BitmapRows(doc->Doc.Image),
                BitmapRows(Area().Image),
                Area().Image.Width(),
                doc->Doc.LogPalette,
                s.Colors(),
                s.Mask(),
                s.Cell().Selection(),
                s.Cell().IsFloating(),
                s.Undo().UndoList().size(),
                s.Undo().RedoList().size(),
                doc->Doc.Modified};
    }
    QPoint At(int x, int y) {
        const int s = Area().PixelSize();
        return QPoint((x - Area().HorzPos()) * s + s / 2, (y - Area().VertPos()) * s + s / 2);
    }
    void PenStroke() {
        Area().SetTool(ToolPen);
        QWidget* box = form->DrawArea()->PaintBox();
        QTest::mousePress(box, Qt::LeftButton, {}, At(2, 2));
        QTest::mouseMove(box, At(9, 2));
        QTest::mouseRelease(box, Qt::LeftButton, {}, At(9, 2));
    }
    QAction* Action(Command c) { return form->Action(c); }

    TChildForm* doc = nullptr;
};

TEST_F(CommandBoundaryTest, AFailedCommandLeavesTheDocumentsAsTheyWere) {
    struct Case {
        const char* name;
        std::function<void()> edit; // what the command did before failing
    };
    const std::vector<Case> cases = {
        {"a pen stroke in the drawing area", [this] { PenStroke(); }},
        {"a slider drag on the drawing colour",
         [this] {
             QScrollBar* red = form->ToolPanel()->Slider(0);
             red->setValue(40);
             red->setValue(90);
         }},
        {"undo of the earlier stroke", [this] { Action(Command::EditUndo)->trigger(); }},
        {"colours and mask",
         [this] {
             form->Session().SetDrawColor(7);
             form->Session().SetBackColor(9);
             form->Session().SetMaskFlag(3, 1);
         }},
        {"a cleared canvas", [this] { form->Session().ClearCanvas(doc->DocumentID()); }},
        {"a lifted and moved selection",
         [this] {
             form->Session().SetSelectionFrame({4, 4, 12, 10});
             form->Session().LiftSelection(0);
             form->Session().MoveSelection(3, 2);
         }},
    };
    // An earlier stroke gives undo something to take back.
    form->Session().SetDrawColor(30);
    PenStroke();
    ASSERT_EQ(Area().Image.Row(2)[5], 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool outOfMemory : {false, true}) {
            const EditorState before = State();
            QStringList shown;
            SetMessageBoxHook(
                [&](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
                    shown.append(text);
                    return QMessageBox::Ok;
                });
            const bool finished = RunGuarded([&] {
                c.edit();
                ASSERT_NE(State(), before) << "the edit changed nothing to take back";
                if (outOfMemory)
                    throw std::bad_alloc();
                throw std::runtime_error("The disk went away.");
            });
            QApplication::processEvents();
            EXPECT_FALSE(finished);
            EXPECT_TRUE(State() == before) << (outOfMemory ? "out of memory" : "an error");
            EXPECT_EQ(shown,
                      QStringList{outOfMemory
                                      ? QStringLiteral("Not enough memory to finish the operation.")
                                      : QStringLiteral("The disk went away.")});
        }
    }
    // What finished normally stays, and undo still steps through it.
    form->Session().SetDrawColor(31);
    PenStroke();
    EXPECT_EQ(Area().Image.Row(2)[5], 31);
    Action(Command::EditUndo)->trigger();
    EXPECT_EQ(Area().Image.Row(2)[5], 30);
}

// Enabling is not recomputed while nothing happens, and follows each event that matters
// without anyone asking for it.
TEST_F(CommandBoundaryTest, CommandEnablingFollowsEventsNotIdleTime) {
    auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    settle();
    QAction* undo = Action(Command::EditUndo);
    QAction* redo = Action(Command::EditRedo);
    QAction* revert = Action(Command::FileRevert);
    QAction* paste = Action(Command::EditPaste);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(revert->isEnabled()); // opened from a file

    // Nothing happens: a state set by hand is not overwritten by an idle loop.
    undo->setEnabled(true);
    QTest::qWait(150);
    EXPECT_TRUE(undo->isEnabled()) << "enabling was recomputed while nothing happened";
    form->Session().Undo().ClearAll(); // an event: the truth comes back
    undo->setEnabled(true);
    form->Session().Undo().ClearRedo(); // nothing changed, nothing to tell
    settle();
    EXPECT_TRUE(undo->isEnabled());
    form->Session().SetDrawColor(30);
    PenStroke(); // pushes a record
    settle();
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    undo->trigger();
    settle();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());

    // The clipboard: a picture enables Paste, text disables it again.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QApplication::clipboard()->setImage(picture);
    settle();
    EXPECT_TRUE(paste->isEnabled());
    QApplication::clipboard()->setText(QStringLiteral("words"));
    settle();
    EXPECT_FALSE(paste->isEnabled());

    // Closing the last document disables what needs one.
    form->Session().SetModified(doc->DocumentID(), false);
    doc->SubWindow()->close();
    settle();
    EXPECT_TRUE(form->Documents().isEmpty());
    EXPECT_FALSE(Action(Command::FileSave)->isEnabled());
    EXPECT_FALSE(revert->isEnabled());
    EXPECT_FALSE(redo->isEnabled()); // the closed document's records are gone
}

} // namespace
