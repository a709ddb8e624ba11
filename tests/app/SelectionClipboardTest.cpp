// Selections and the clipboard on the real windows: select by dragging in the drawing area,
// move, copy, paste into a second document with another palette, stamp, save and read back;
// Paste's enabling follows the clipboard; a refused picture leaves the document alone.
#include "app/EditorFixture.h"
#include "formats/ClipboardPicture.h"
#include "platform/PictureClipboard.h"
#include "toolpanel/ui/UIntegrator.h"
#include "widgets/OpaquePaintBox.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QMimeData>
#include <QPaintEvent>
#include <QStatusBar>
#include <QtTest/QTest>

using namespace gf;
using namespace gf::test;

namespace {

// A 64 x 64 canvas of diagonal stripes; palette entry i is (i, 255 - i, i / 3), or reversed.
IndexedBitmap Canvas(bool reversedPalette) {
    // The pixels take the indexes 10..99 as 10 + (x + 3y) % 90; for example, (2, 2) gets 18.
    IndexedBitmap b(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>(10 + (x + 3 * y) % 90);
    for (int i = 0; i < 256; ++i) {
        // Every entry has a different colour, so index v of one palette has the same colour as 255
        // - v of the reversed one. For example, v = 10 gives c = 10, which the reversed palette
        // holds at 245.
        const int c = reversedPalette ? 255 - i : i;
        b.ColorTable()[i] = {static_cast<std::uint8_t>(c / 3), static_cast<std::uint8_t>(255 - c),
                             static_cast<std::uint8_t>(c), 0};
    }
    return b;
}

class SelectionClipboardTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Message boxes go through RecordMessages with No as the answer, so the tests can read
        // messages afterwards instead of blocking.
        RecordMessages(QMessageBox::No);
    }
    QWidget* AreaBox() { return form->DrawArea()->PaintBox(); }
    // The paint-box point of the top-left corner of image cell (x, y).
    QPoint Corner(int x, int y) {
        const TDrawAreaModel& m = Area();
        const int s = m.PixelSize();
        return QPoint((x - m.HorzPos()) * s, (y - m.VertPos()) * s);
    }
    QPoint Centre(int x, int y) {
        // Pressing at the middle of a cell keeps the point away from cell borders, where rounding
        // could pick the neighbour.
        const int s = Area().PixelSize();
        return Corner(x, y) + QPoint(s / 2, s / 2);
    }
    void Drag(QPoint from, QPoint to) {
        // The move comes before the press, so the box sees the pointer at the start point before
        // the button goes down.
        QTest::mouseMove(AreaBox(), from);
        QTest::mousePress(AreaBox(), Qt::LeftButton, {}, from);
        QTest::mouseMove(AreaBox(), to);
        QTest::mouseRelease(AreaBox(), Qt::LeftButton, {}, to);
    }
    void Run(Command c) {
        // Enabling is recomputed only by UpdateActions. A disabled action's trigger does nothing,
        // so the assertion makes that case fail instead of passing silently.
        form->UpdateActions();
        ASSERT_TRUE(form->Action(c)->isEnabled()) << form->Action(c)->objectName().toStdString();
        form->Action(c)->trigger();
    }
};

} // namespace

TEST_F(SelectionClipboardTest, SelectMoveCopyPasteIntoAnotherDocumentStampAndSave) {
    const IndexedBitmap first = Canvas(false);
    TChildForm* a = OpenCanvas(first, "a.bmp");
    TakeCell(a);
    // After TakeCell, the cell is the 32-wide top-left part of the 64 x 64 canvas.
    ASSERT_EQ(Area().Image.Width(), 32);

    // The selection tool through its button; drag from corner (2, 2) to corner (6, 5).
    auto* button =
        form->ToolPanel()->findChild<QAbstractButton*>(QStringLiteral("MenuButtonTool1"));
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_EQ(Area().Tool(), ToolSelect);
    QTest::mouseMove(AreaBox(), Corner(2, 2));
    QTest::mousePress(AreaBox(), Qt::LeftButton, {}, Corner(2, 2));
    QTest::mouseMove(AreaBox(), Corner(6, 5));
    EXPECT_EQ(form->statusBar()->currentMessage(), QStringLiteral(" (2, 2) -> (6, 5) = (4 x 3)"));
    QTest::mouseRelease(AreaBox(), Qt::LeftButton, {}, Corner(6, 5));
    // Right and bottom are exclusive: from corner (2, 2) to corner (6, 5) is 4 x 3, as the status
    // bar says.
    ASSERT_EQ(Area().Selection(), (Rect{2, 2, 6, 5}));
    ASSERT_TRUE(Area().LiftPending());

    // Move it by (2, 3): one undo step.
    Drag(Centre(3, 3), Centre(5, 6));
    EXPECT_EQ(Area().Selection(), (Rect{4, 5, 8, 8}));
    form->UpdateActions();
    EXPECT_TRUE(form->Action(Command::EditUndo)->isEnabled());
    EXPECT_TRUE(form->Action(Command::EditCopy)->isEnabled());

    // Copy: on the clipboard as BMP and PNG, and drawn in.
    Run(Command::EditCopy);
    EXPECT_FALSE(Area().HasSelection());
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->hasFormat(QStringLiteral("image/bmp")));
    EXPECT_TRUE(clip->hasFormat(QStringLiteral("image/png")));
    // Copy draws the moved cell in, so its top-left pixel, first at (2, 2), is now at (4, 5).
    EXPECT_EQ(Area().Image.Row(5)[4], first.Row(2)[2]);

    // Paste into a second document whose palette runs the other way: index v becomes 255 - v.
    const IndexedBitmap second = Canvas(true);
    TChildForm* b = OpenCanvas(second, "b.bmp");
    TakeCell(b);
    ASSERT_EQ(Area().Image.Row(0)[0], second.Row(0)[0]);
    form->ToolPanel()->findChild<QAbstractButton*>(QStringLiteral("MenuButtonTool4"))->click();
    ASSERT_EQ(Area().Tool(), ToolPen);
    Run(Command::EditPaste);
    ASSERT_TRUE(Area().Cell().IsFloating());
    // The paste lands at the scroll position (0, 0) with the copied size, 4 x 3.
    EXPECT_EQ(Area().Selection(), (Rect{0, 0, 4, 3})) << "at the scroll position";
    EXPECT_EQ(Area().Tool(), ToolSelect);
    EXPECT_TRUE(button->isChecked()) << "the paste presses the selection tool's button";

    // Stamp the cell at the canvas's top-left and save.
    QTest::mouseMove(b->PaintBox(), QPoint(5, 5));
    QApplication::processEvents();
    // The point (5, 5) lies inside the floating 4 x 3 cell, so the click stamps it at the
    // top-left.
    QTest::mouseClick(b->PaintBox(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(b->Doc.Modified);
    const std::string saved = dir.File("b-saved.bmp");
    ASSERT_TRUE(form->SaveImageFile(*b, QString::fromStdString(saved)));

    TDvDIB dib;
    dib.LoadFromFile(saved);
    IndexedBitmap back;
    dib.AssignTo(back);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int expected = second.Row(y)[x];
            if (x < 4 && y < 3)
                expected = 255 - first.Row(2 + y)[2 + x];
            ASSERT_EQ(back.Row(y)[x], expected) << x << "," << y;
        }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// Paste must stay off without a document, with an empty clipboard, and with text, and come on only
// for an image.
TEST_F(SelectionClipboardTest, PasteEnablingFollowsTheClipboard) {
    QApplication::clipboard()->clear();
    QApplication::processEvents();
    form->UpdateActions();
    EXPECT_FALSE(form->Action(Command::EditPaste)->isEnabled()) << "no document";
    OpenCanvas(Canvas(false), "a.bmp");
    form->UpdateActions();
    EXPECT_FALSE(form->Action(Command::EditPaste)->isEnabled()) << "no picture";

    auto* text = new QMimeData;
    text->setText(QStringLiteral("words"));
    QApplication::clipboard()->setMimeData(text);
    QApplication::processEvents();
    form->UpdateActions();
    EXPECT_FALSE(form->Action(Command::EditPaste)->isEnabled()) << "text is no picture";

    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QApplication::clipboard()->setImage(image);
    QApplication::processEvents();
    form->UpdateActions();
    EXPECT_TRUE(form->Action(Command::EditPaste)->isEnabled());
}

TEST_F(SelectionClipboardTest, RefusedPictureShowsTheMessageAndLeavesTheDocument) {
    TChildForm* a = OpenCanvas(Canvas(false), "a.bmp");
    TakeCell(a);
    const IndexedBitmap cell = Area().Image;
    DocumentPalette palette{};
    std::vector<std::uint8_t> dib = MakeClipboardBmpFile(IndexedBitmap(4, 2), palette);
    // Byte 14 is where the info header starts, after the 14-byte BMP file header. Offset 12 in it
    // is the planes field, which is set to 2 here.
    dib[14 + 12] = 2; // planes 2
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/bmp"), QByteArray(reinterpret_cast<const char*>(dib.data()),
                                                          static_cast<int>(dib.size())));
    QApplication::clipboard()->setMimeData(data);
    QApplication::processEvents();
    Run(Command::EditPaste);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Data form in Clipboard is wrong"));
    EXPECT_FALSE(Area().HasSelection());
    // The refused paste must leave the cell unchanged, unselected and unmodified.
    EXPECT_EQ(BitmapRows(Area().Image), BitmapRows(cell));
    EXPECT_FALSE(a->Doc.Modified);
}

TEST_F(SelectionClipboardTest, CutTakesTheSelectionAwayAndSelectAllTakesEverything) {
    TChildForm* a = OpenCanvas(Canvas(false), "a.bmp");
    TakeCell(a);
    const IndexedBitmap cell = Area().Image;
    Run(Command::EditSelectAll);
    // Select All covers the whole 32 x 32 cell.
    EXPECT_EQ(Area().Selection(), (Rect{0, 0, 32, 32}));
    Run(Command::EditCut);
    EXPECT_FALSE(Area().HasSelection());
    // Cut fills the cut area with the background colour.
    EXPECT_EQ(Area().Image.Row(7)[7], Area().BackColor());
    const std::optional<IndexedBitmap> clip =
        PictureFromMimeData(*QApplication::clipboard()->mimeData(), a->Doc.LogPalette.Entries);
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(BitmapRows(*clip), BitmapRows(cell));
    form->UpdateActions();
    // With nothing selected after the cut, both Cut and Clear are disabled.
    EXPECT_FALSE(form->Action(Command::EditCut)->isEnabled());
    EXPECT_FALSE(form->Action(Command::EditClear)->isEnabled());
}

// Cut and Clear of a floating selection are one undo step each: undo brings back the cell as it
// was just before (the stroke drawn earlier included), redo the cell after, and the step before
// stays reachable.
TEST_F(SelectionClipboardTest, CutAndClearOfASelectionAreOneUndoStep) {
    enum class Select { LiftByTool, LiftAndMove, SelectAll };
    struct Case {
        const char* name;
        Select select;
        Command command;
    };
    const Case cases[] = {
        {"lift, Clear", Select::LiftByTool, Command::EditClear},
        {"lift, Cut", Select::LiftByTool, Command::EditCut},
        {"lift and move, Clear", Select::LiftAndMove, Command::EditClear},
        {"Select All, Clear", Select::SelectAll, Command::EditClear},
        {"Select All, Cut", Select::SelectAll, Command::EditCut},
    };
    TChildForm* a = OpenCanvas(Canvas(false), "a.bmp");
    // Each case takes the cell afresh and empties the undo list, so the counts below start from
    // zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TakeCell(a);
        form->UndoManager().ClearAll();
        const IndexedBitmap beforeStroke = Area().Image;
        // A stroke of the pen across row 3, then the selection around part of it.
        form->ToolPanel()->findChild<QAbstractButton*>(QStringLiteral("MenuButtonTool4"))->click();
        Drag(Centre(1, 3), Centre(12, 3));
        const IndexedBitmap afterStroke = Area().Image;
        ASSERT_NE(BitmapRows(afterStroke), BitmapRows(beforeStroke));
        // The whole pen stroke must be exactly one undo step.
        ASSERT_EQ(form->UndoManager().UndoList().size(), 1u);
        if (c.select == Select::SelectAll) {
            Run(Command::EditSelectAll);
        } else {
            form->ToolPanel()->findChild<QAbstractButton*>(QStringLiteral("MenuButtonTool1"))->click();
            // From corner (2, 2) to corner (8, 6) covers columns 2..7 of row 3, part of the
            // stroke.
            Drag(Corner(2, 2), Corner(8, 6));
            ASSERT_TRUE(Area().LiftPending());
        }
        IndexedBitmap beforeCommand = afterStroke;
        if (c.select == Select::LiftAndMove) {
            Drag(Centre(3, 3), Centre(4, 5));
            // After the move, the floating cell is not yet part of Image, so the expected picture
            // is composed with it.
            beforeCommand = Area().ComposeImage();
        }
        ASSERT_TRUE(Area().Cell().IsFloating());
        Run(c.command);
        ASSERT_FALSE(Area().HasSelection());
        const IndexedBitmap afterCommand = Area().Image;
        ASSERT_NE(BitmapRows(afterCommand), BitmapRows(beforeCommand));

        Run(Command::EditUndo);
        EXPECT_EQ(BitmapRows(Area().Image), BitmapRows(beforeCommand)) << "undo of the command";
        Run(Command::EditRedo);
        EXPECT_EQ(BitmapRows(Area().Image), BitmapRows(afterCommand)) << "redo of the command";
        // Undoing back to before the stroke takes the command, then the move if there was one,
        // then the stroke. Lifting the selection adds no step of its own.
        Run(Command::EditUndo);
        if (c.select == Select::LiftAndMove)
            Run(Command::EditUndo); // the move
        Run(Command::EditUndo);
        EXPECT_EQ(BitmapRows(Area().Image), BitmapRows(beforeStroke)) << "undo of the stroke";
        Run(Command::EditRedo);
        EXPECT_EQ(BitmapRows(Area().Image), BitmapRows(afterStroke)) << "redo of the stroke";
    }
}

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // The number of paint events seen, and the region of the last one.
    int Count = 0;
    QRegion Last;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++Count;
            Last = static_cast<QPaintEvent*>(event)->region();
        }
        // Returning false lets every paint event still reach the widget.
        return false;
    }
};

} // namespace

TEST_F(SelectionClipboardTest, MarchingFrameRepaintsItselfWhileASelectionFloats) {
    TChildForm* a = OpenCanvas(Canvas(false), "a.bmp");
    TakeCell(a);
    PaintCounter counter;
    AreaBox()->installEventFilter(&counter);
    // A quiet period first, to count the paints that happen with no selection.
    QTest::qWait(300);
    const int idle = counter.Count;
    Run(Command::EditSelectAll);
    QApplication::processEvents();
    // Paints caused by Select All itself are left out; only the later ones count.
    counter.Count = 0;
    // The frame's own timer keeps repainting it, nothing else happening.
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.Count >= 3; }, WaitLimitMs));
    // Only the frame's outline is repainted, not the whole picture.
    long long painted = 0;
    for (const QRect& r : counter.Last)
        painted += static_cast<long long>(r.width()) * r.height();
    const QRect box = AreaBox()->rect();
    // The last repaint must cover less than a quarter of the box, so only the outline is redrawn.
    EXPECT_LT(painted, static_cast<long long>(box.width()) * box.height() / 4);
    EXPECT_LE(idle, 1) << "without a selection nothing crawls";
    AreaBox()->removeEventFilter(&counter);
}

TEST_F(SelectionClipboardTest, PrepareShadowRunsDuringADrag) {
    TChildForm* a = OpenCanvas(Canvas(false), "a.bmp");
    TakeCell(a);
    form->ToolPanel()->findChild<QAbstractButton*>(QStringLiteral("MenuButtonTool4"))->click();
    ASSERT_EQ(Area().Tool(), ToolPen);
    const IndexedBitmap before = Area().Image;
    QTest::mouseMove(AreaBox(), Centre(1, 1));
    QTest::mousePress(AreaBox(), Qt::LeftButton, {}, Centre(1, 1));
    ASSERT_TRUE(Area().Dragging);
    // Ctrl+Q while the pen is down.
    QTest::keyClick(form.get(), Qt::Key_Q, Qt::ControlModifier);
    const ColorIndex ink = Area().DrawColor(), back = Area().BackColor();
    // Every pixel of the cell must now be either the drawing colour or the background colour.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const ColorIndex v = Area().Image.Row(y)[x];
            ASSERT_TRUE(v == ink || v == back) << x << "," << y << ": " << int(v);
        }
    QTest::mouseRelease(AreaBox(), Qt::LeftButton, {}, Centre(1, 1));
    EXPECT_FALSE(Area().Dragging);
    // The stroke's record holds the cell from before the press, shadow and all.
    Run(Command::EditUndo);
    EXPECT_EQ(BitmapRows(Area().Image), BitmapRows(before));
}
