// The palette editor and the palette loader dialogs on the real widgets, driven with Qt Test's
// mouse and key events.
#include "app/EditorFixture.h"
#include "app/RemapProgress.h"
#include "bitmap/PaletteOps.h"
#include "palette/Remap.h"
#include "palette/ui/EditPal.h"
#include "palette/ui/LoadPal.h"
#include "platform/Registry.h"
#include "toolpanel/ui/UIntegrator.h"
#include "widgets/DashBox.h"
#include "widgets/DialEdit.h"
#include "widgets/MenuButton.h"
#include "widgets/OpaquePaintBox.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QClipboard>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace gf;
using namespace gf::test;

namespace {

// Entry i is (i, 255 - i, (7 i) mod 256).
IndexedBitmap DistinctColours(int width, int height) {
    IndexedBitmap b(width, height);
    // Pixel (x, y) gets index (x + y * width) mod 256, so the 32 x 8 picture that SetUp opens uses
    // each of the 256 indices exactly once, in reading order. Larger pictures wrap around.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>((x + y * width) % 256);
    // The member set to 255 - i differs for every i, so each table entry has its own colour and a
    // test can tell entries apart after they move.
    for (int i = 0; i < 256; ++i)
        b.ColorTable()[i] = {static_cast<std::uint8_t>(7 * i % 256),
                             static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i), 0};
    return b;
}

// A radio button or check box reacts to clicks on its indicator and caption only.
void ClickIndicator(QAbstractButton* button) {
    // Without a position, QTest clicks the widget's centre, which can miss a short caption. This
    // clicks 6 pixels from the left edge, at half height.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Only the three channels are used, so the colour is opaque and the entry's fourth member never
// takes part in a comparison against grabbed pixels.
QColor EntryColor(const PaletteEntry& e) {
    return QColor(e.Red, e.Green, e.Blue);
}

// The point in the middle of the gap before sequence position p.
QPoint Gap(int p) {
    // TCaretPos::At turns a position in the 256-entry sequence into a grid row and column. The
    // point uses the same cell size and origin as the box, moved 8 pixels down so it lies inside
    // the row rather than on its top edge.
    const TCaretPos c = TCaretPos::At(p);
    return QPoint(EditPalCell * c.Col + EditPalOrigin, EditPalCell * c.Row + EditPalOrigin + 8);
}

// Every test starts from a fresh 32 x 8 canvas, an empty clipboard and no saved loader settings.
class PaletteDialogsTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        doc = OpenCanvas(DistinctColours(32, 8), "colours.bmp");
        // An empty clipboard makes the editor's Paste start disabled. Deleting the key makes each
        // loader come up with its built-in defaults rather than choices an earlier test saved.
        QApplication::clipboard()->clear();
        TRegistry().DeleteKey(QStringLiteral("Load Palette"));
    }
    // This is a reference into the live document, so reading it after a command shows the palette
    // that command installed.
    const std::array<PaletteEntry, 256>& DocPalette() { return doc->Doc.LogPalette.Entries; }

    // The pointer returned by OpenCanvas; UseTwoColours points it at another document.
    TChildForm* doc = nullptr;
};

// ---------------------------------------------------------------- the palette editor

class EditPaletteTest : public PaletteDialogsTest {
protected:
    void SetUp() override {
        PaletteDialogsTest::SetUp();
        // The editor gets the document itself, but its edits land in EditPalette. The tests below
        // check that the document stays as it was until a command applies the result.
        dialog = std::make_unique<TFormEditPalette>(form.get(), doc->Doc);
        dialog->show();
        // Key events go to the focused widget of the active window. The dialog is made active and
        // the box focused before any arrow or Ctrl key test, and processEvents lets both take
        // effect.
        QApplication::setActiveWindow(dialog.get());
        dialog->PaintBox()->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override {
        // Deleting the dialog first takes it out of its parent's children, so the form's teardown
        // does not delete it a second time.
        dialog.reset();
        PaletteDialogsTest::TearDown();
    }
    QWidget* Box() { return dialog->PaintBox(); }
    // DragGaps(3, 7) selects entries 3 to 6. SelEnd is the last selected entry, not the gap after
    // it.
    void DragGaps(int from, int to) {
        QTest::mousePress(Box(), Qt::LeftButton, {}, Gap(from));
        QTest::mouseMove(Box(), Gap(to));
        QTest::mouseRelease(Box(), Qt::LeftButton, {}, Gap(to));
    }
    QImage Shot() {
        // Pending updates are painted before the grab; otherwise the image may not show the last
        // change.
        QApplication::processEvents();
        return Box()->grab().toImage();
    }
    std::unique_ptr<TFormEditPalette> dialog;
};

TEST_F(EditPaletteTest, TheBoxShowsGridFramesSwatchesAndCaretWhereTheyBelong) {
    // The blink timer is stopped so it cannot hide the caret between forcing it visible and
    // grabbing the box.
    dialog->Timer1()->stop();
    DragGaps(3, 7); // entries 3..6 selected, caret before 7
    dialog->Model.CaretVisible = true;
    Box()->update();
    const QImage shot = Shot();
    // The probes below go up to pixel 259, so the coordinates only mean something at this exact
    // size.
    ASSERT_EQ(shot.size(), QSize(EditPalBoxSize, EditPalBoxSize));
    const QColor face = dialog->palette().color(QPalette::Button);
    const QColor highlight = dialog->palette().color(QPalette::Highlight);
    auto at = [&](int x, int y) { return shot.pixelColor(x, y); };
    // Border strips and grid lines in the button face.
    for (QPoint p : {QPoint(0, 0), QPoint(1, 100), QPoint(259, 259), QPoint(100, 258),
                     QPoint(2, 50), QPoint(50, 18), QPoint(242, 130)})
        EXPECT_EQ(at(p.x(), p.y()), face) << p.x() << "," << p.y();
    // Cell i starts at (16 * (i mod 16), 16 * (i / 16)). Its white frame is at offsets 3 and 17,
    // and its swatch fills offsets 4 to 16. For entry 17 the cell starts at (16, 16), the frame
    // has pixels (19, 19) and (33, 33), and the swatch runs from (20, 20) to (32, 32).
    for (int i : {0, 2, 7, 17, 100, 255}) {
        const int x = 16 * (i % 16), y = 16 * (i / 16);
        EXPECT_EQ(at(x + 3, y + 3), QColor(Qt::white)) << "frame of " << i;
        EXPECT_EQ(at(x + 17, y + 17), QColor(Qt::white)) << "frame of " << i;
        EXPECT_EQ(at(x + 4, y + 4), EntryColor(DocPalette()[i])) << "swatch of " << i;
        EXPECT_EQ(at(x + 16, y + 16), EntryColor(DocPalette()[i])) << "swatch of " << i;
    }
    // Selected cells swap the white frame for the highlight colour but keep their swatch. For
    // entry 3 the frame pixel is (51, 3) and the swatch centre is (58, 10).
    for (int i : {3, 4, 5, 6}) {
        EXPECT_EQ(at(16 * i + 3, 3), highlight) << "selected frame of " << i;
        EXPECT_EQ(at(16 * i + 10, 10), EntryColor(DocPalette()[i]));
    }
    // The caret: a black line in the grid column before entry 7, rows 3..17.
    for (int y = 3; y < 18; ++y)
        EXPECT_EQ(at(16 * 7 + 2, y), QColor(Qt::black)) << y;
    // One pixel above and one below the caret's run the column is grid again, so the caret covers
    // exactly rows 3 to 17 at x = 114.
    EXPECT_EQ(at(16 * 7 + 2, 2), face);
    EXPECT_EQ(at(16 * 7 + 2, 18), face);
}

TEST_F(EditPaletteTest, TheCaretBlinksEvery150ms) {
    EXPECT_EQ(dialog->Timer1()->interval(), 150);
    EXPECT_TRUE(dialog->Timer1()->isActive());
}

TEST_F(EditPaletteTest, AMouseDragSelectsAndTheButtonsFollowTheSelection) {
    // Buttons 1, 2 and 4 wait for a selection, and button 5 (Reset) waits for a change, so all
    // four start disabled.
    for (int b : {1, 2, 4, 5})
        EXPECT_FALSE(dialog->Button(b)->isEnabled()) << b;
    DragGaps(3, 7);
    EXPECT_EQ(dialog->Model.SelStart, 3);
    EXPECT_EQ(dialog->Model.SelEnd, 6);
    for (int b : {1, 2, 4})
        EXPECT_TRUE(dialog->Button(b)->isEnabled()) << b;
    EXPECT_FALSE(dialog->Button(5)->isEnabled()) << "nothing changed yet";

    // Deleting entries 3 to 6 moves everything after them up by four, so the former entry 7 is now
    // at 3. The selection is gone, which disables Delete, and the palette now differs, which
    // enables Reset.
    QTest::mouseClick(dialog->Button(4), Qt::LeftButton); // Delete
    EXPECT_EQ(dialog->EditPalette()[3], DocPalette()[7]);
    EXPECT_FALSE(dialog->Button(4)->isEnabled());
    EXPECT_TRUE(dialog->Button(5)->isEnabled());

    // Reset copies the document's palette back into the editor; with nothing changed, it disables
    // itself again.
    QTest::mouseClick(dialog->Button(5), Qt::LeftButton); // Reset
    EXPECT_EQ(dialog->EditPalette(), DocPalette());
    EXPECT_FALSE(dialog->Button(5)->isEnabled());

    // A click without a drag selects nothing.
    QTest::mouseClick(Box(), Qt::LeftButton, {}, Gap(20));
    EXPECT_FALSE(dialog->Model.HasSelection());
    // The caret lands on the gap that was clicked, here position 20.
    EXPECT_EQ(dialog->Model.Caret.Position(), 20);
}

TEST_F(EditPaletteTest, ShiftArrowsSelectOnlyWhileTheBoxHasTheFocus) {
    // From gap 10, three Shift+Right presses select entries 10, 11 and 12 and leave the caret at
    // 13.
    QTest::mouseClick(Box(), Qt::LeftButton, {}, Gap(10));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(Box(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(dialog->Model.SelStart, 10);
    EXPECT_EQ(dialog->Model.SelEnd, 12);
    // A plain Down moves the caret one row of 16, from 13 to 29, and drops the selection.
    QTest::keyClick(Box(), Qt::Key_Down);
    EXPECT_FALSE(dialog->Model.HasSelection());
    EXPECT_EQ(dialog->Model.Caret.Position(), 29);

    // With the focus on Cancel, the arrow key goes to that button, so the caret must stay at 29.
    dialog->ButtonCancel()->setFocus();
    QTest::keyClick(dialog->ButtonCancel(), Qt::Key_Right);
    EXPECT_EQ(dialog->Model.Caret.Position(), 29) << "the arrows belong to the box";
}

TEST_F(EditPaletteTest, CopyOffersTheBlockAndTextAndPasteInsertsIt) {
    // SetUp cleared the clipboard, so there is nothing to paste yet.
    EXPECT_FALSE(dialog->ActionPaste()->isEnabled());
    DragGaps(10, 13);
    QTest::keyClick(Box(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    ASSERT_NE(clip, nullptr);
    const QByteArray block = clip->data(QString::fromLatin1(PaletteMimeType));
    // The block is a two-byte entry count, low byte first, followed by room for 256 triples: 2 +
    // 256 * 3 = 770 bytes, whatever the count. Here the count is 3 and byte 2 is the red of entry
    // 10.
    ASSERT_EQ(block.size(), 770);
    EXPECT_EQ(block[0], 3);
    EXPECT_EQ(block[1], 0);
    EXPECT_EQ(static_cast<std::uint8_t>(block[2]), DocPalette()[10].Red);
    // The text form has one QColor::name() line (#rrggbb) per copied entry.
    const QStringList lines = clip->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], EntryColor(DocPalette()[10]).name());
    EXPECT_EQ(lines[2], EntryColor(DocPalette()[12]).name());
    // Copying drops the selection, and the new clipboard content enables both Paste and button 3.
    EXPECT_FALSE(dialog->Model.HasSelection());
    EXPECT_TRUE(dialog->ActionPaste()->isEnabled());
    EXPECT_TRUE(dialog->Button(3)->isEnabled());

    // With the caret at gap 0, the three copied entries go into slots 0 to 2 and the former entry
    // 0 moves to 3. The caret ends just after the pasted block.
    QTest::mouseClick(Box(), Qt::LeftButton, {}, Gap(0));
    QTest::keyClick(Box(), Qt::Key_V, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ColorOf(dialog->EditPalette()[i]), ColorOf(DocPalette()[10 + i])) << i;
    EXPECT_EQ(dialog->EditPalette()[3], DocPalette()[0]);
    EXPECT_EQ(dialog->Model.Caret, (TCaretPos{3, 0}));
    // ColorOf leaves out the fourth member, so that member is compared on its own.
    EXPECT_EQ(dialog->EditPalette()[0].Flags, DocPalette()[0].Flags);
}

TEST_F(EditPaletteTest, CutTakesTheEntriesOutAndPasteOnlyTrustsAWellFormedBlock) {
    // Cutting entries 40 and 41 moves the former entry 42 to 40 and puts a full 770-byte block on
    // the clipboard.
    DragGaps(40, 42);
    QTest::keyClick(Box(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(dialog->EditPalette()[40], DocPalette()[42]);
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data(PaletteMimeType).size(), 770);

    // Text that is not a list of colours cannot be pasted.
    QApplication::clipboard()->setText(QStringLiteral("white"));
    // Clipboard changes reach the dialog as events, so they are processed before Paste's state is
    // read.
    QApplication::processEvents();
    EXPECT_FALSE(dialog->ActionPaste()->isEnabled());

    // A block under our name that claims more records than it holds pastes nothing.
    auto* bad = new QMimeData;
    // A zeroed block of the right size whose count, read low byte first, is 0x012C = 300. That is
    // more than the 256 records the block can hold.
    QByteArray bytes(770, 0);
    bytes[0] = 0x2C;
    bytes[1] = 0x01; // 300 entries
    bad->setData(QString::fromLatin1(PaletteMimeType), bytes);
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    QApplication::clipboard()->setMimeData(bad);
    QApplication::processEvents();
    // The format alone enables Paste. The count is only checked when pasting, and then the palette
    // is left as it was.
    EXPECT_TRUE(dialog->ActionPaste()->isEnabled());
    const auto before = dialog->EditPalette();
    QTest::keyClick(Box(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dialog->EditPalette(), before);
}

TEST_F(EditPaletteTest, TheRebuildingButtonsWorkOnTheCopyOnly) {
    // Button 7 clears the low three bits of every channel, leaving 5 significant bits each, and
    // the change enables Reset.
    QTest::mouseClick(dialog->Button(7), Qt::LeftButton); // 15-bit colorize
    for (const PaletteEntry& e : dialog->EditPalette())
        ASSERT_EQ((e.Red | e.Green | e.Blue) & 7, 0);
    EXPECT_TRUE(dialog->ActionReset()->isEnabled());
    QTest::mouseClick(dialog->Button(6), Qt::LeftButton); // unused colours
    // The 32 x 8 picture uses every index once: nothing is dropped, the colours come back.
    EXPECT_EQ(dialog->EditPalette(), DocPalette());
    // Neither button touched the document, so its Modified flag is still clear.
    EXPECT_FALSE(doc->Doc.Modified);
}

TEST_F(EditPaletteTest, CancelLeavesTheDocumentAsItWas) {
    const LogPaletteBlock before = doc->Doc.LogPalette;
    // The palette and the undo list's length are recorded first, so Cancel can be checked against
    // both.
    const std::size_t undo = form->UndoManager().UndoList().size();
    // Dragging from gap 0 to gap 100 selects entries 0 to 99, and Delete removes them from the
    // editor's copy.
    DragGaps(0, 100);
    QTest::keyClick(Box(), Qt::Key_Delete);
    QTest::mouseClick(dialog->Button(7), Qt::LeftButton);
    QTest::mouseClick(dialog->ButtonCancel(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(doc->Doc.LogPalette, before);
    EXPECT_EQ(form->UndoManager().UndoList().size(), undo);
    EXPECT_FALSE(doc->Doc.Modified);
}

// ---------------------------------------------------------------- the palette loader

class LoadPaletteTest : public PaletteDialogsTest {
protected:
    // Each call builds a fresh loader, which comes up with whatever is saved under the registry
    // key. Tests open a second one to see what the first saved.
    std::unique_ptr<TFormLoadPalette> Open() {
        auto d = std::make_unique<TFormLoadPalette>(form.get(), doc->Doc);
        d->show();
        QApplication::processEvents();
        return d;
    }
    // A palette file of n bytes: byte k is (k * 5 + 1) mod 256.
    QString PaletteFile(const std::string& name, int n) {
        // For example, PaletteFile("short.act", 300) writes 300 bytes, enough for 100 whole
        // entries.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k)
            bytes[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>((k * 5 + 1) % 256);
        WriteFileBytes(dir.File(name), bytes);
        return QString::fromStdString(dir.File(name));
    }
    // This is the entry made by the file's bytes 3i, 3i + 1 and 3i + 2. FileEntry(99) is (206,
    // 211, 216), from bytes 297 to 299.
    static PaletteEntry FileEntry(int i) {
        auto b = [](int k) { return static_cast<std::uint8_t>((k * 5 + 1) % 256); };
        return {b(3 * i), b(3 * i + 1), b(3 * i + 2), 0};
    }
};

TEST_F(LoadPaletteTest, StartsWithTheDescribedDefaults) {
    auto d = Open();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Reading of the palette"));
    // Buttons 1 and 4 are checked together, so they belong to separate groups.
    EXPECT_TRUE(d->RadioButton(1)->isChecked());
    EXPECT_TRUE(d->RadioButton(4)->isChecked());
    EXPECT_TRUE(d->CheckBox1()->isChecked());
    EXPECT_TRUE(d->CheckBox2()->isChecked());
    EXPECT_EQ(d->DialEdit(1)->Value(), 0);
    EXPECT_EQ(d->DialEdit(2)->Value(), 256);
    EXPECT_EQ(d->DialEdit(3)->Value(), 0);
    EXPECT_EQ(d->DashBox1()->Text(), QString());
    // No file has been read, so the file palette is all zero.
    EXPECT_EQ(d->FilePalette(), (std::array<PaletteEntry, 256>{}));
    // With a null owner, the .act filter must come first and the other patterns must appear
    // somewhere in the list.
    const QStringList filters = PaletteOpenFilters(nullptr);
    EXPECT_EQ(filters.first(), QStringLiteral("Palette File (*.act)"));
    for (const char* pattern : {"*.gpl", "*.pal", "*.hex", "*.png", "*.bmp"})
        EXPECT_TRUE(filters.join(QLatin1Char(' ')).contains(QLatin1String(pattern))) << pattern;
}

TEST_F(LoadPaletteTest, ControlsAreEnabledByTheRadioButtons) {
    auto d = Open();
    // The three dial edits are enabled only while radio button 2 is checked.
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(d->DialEdit(i)->isEnabled()) << i;
    ClickIndicator(d->RadioButton(2));
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(d->DialEdit(i)->isEnabled()) << i;
    ClickIndicator(d->RadioButton(1));
    EXPECT_FALSE(d->DialEdit(2)->isEnabled());

    // Box 2 is cleared first so the test can show that disabling keeps each box's own state,
    // checked or not.
    d->CheckBox2()->setChecked(false);
    ClickIndicator(d->RadioButton(3));
    EXPECT_FALSE(d->CheckBox1()->isEnabled());
    EXPECT_FALSE(d->CheckBox2()->isEnabled());
    EXPECT_TRUE(d->CheckBox1()->isChecked()) << "disabled boxes keep their state";
    EXPECT_FALSE(d->CheckBox2()->isChecked());
    // Radio button 5 enables the boxes again and selects the Diffuse mode.
    ClickIndicator(d->RadioButton(5));
    EXPECT_TRUE(d->CheckBox1()->isEnabled());
    EXPECT_EQ(d->Mode(), TRemapMode::Diffuse);
}

TEST_F(LoadPaletteTest, AShortFilePreviewsItsEntriesAndBlackForTheRest) {
    // 300 bytes hold entries 0 to 99, so the rest of the file palette stays zero.
    const QString file = PaletteFile("short.act", 300);
    auto d = Open();
    QString askedWith = QStringLiteral("-");
    // ChooseFile gets the owner and the current file name and returns the path to read. An empty
    // return leaves the file as it is.
    d->ChooseFile = [&](QWidget* owner, const QString& current) {
        EXPECT_EQ(owner, d.get());
        askedWith = current;
        return file;
    };
    // With no file read yet, the current name passed is empty. Afterwards the box shows only the
    // file's name, not its folder.
    QTest::mouseClick(d->DashBox1(), Qt::LeftButton);
    EXPECT_EQ(askedWith, QString());
    EXPECT_EQ(d->DashBox1()->Text(), QStringLiteral("short.act"));
    EXPECT_EQ(d->FileName(), file);
    EXPECT_EQ(d->FilePalette()[99], FileEntry(99));
    EXPECT_EQ(d->FilePalette()[100], PaletteEntry{});

    QApplication::processEvents();
    QImage shot = d->PaintBox()->grab().toImage();
    // The preview is 16 cells of 10 pixels each way. Entry 99 = 6 * 16 + 3 sits in column 3, row
    // 6, centred at (35, 65); entry 100 beside it, at (45, 65), is black.
    ASSERT_EQ(shot.size(), QSize(160, 160));
    EXPECT_EQ(shot.pixelColor(3 * 10 + 5, 6 * 10 + 5), EntryColor(FileEntry(99)));
    EXPECT_EQ(shot.pixelColor(4 * 10 + 5, 6 * 10 + 5), QColor(Qt::black));
    // The other tab shows the document's colours.
    d->TabControl2()->setCurrentIndex(1);
    QApplication::processEvents();
    shot = d->PaintBox()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(3 * 10 + 5, 6 * 10 + 5), EntryColor(DocPalette()[99]));

    // Cancelling the file dialog keeps the file.
    d->ChooseFile = [&](QWidget*, const QString& current) {
        askedWith = current;
        return QString();
    };
    // This time the current file is passed in, and the empty answer keeps that file.
    QTest::mouseClick(d->DashBox1(), Qt::LeftButton);
    EXPECT_EQ(askedWith, file);
    EXPECT_EQ(d->FileName(), file);
}

TEST_F(LoadPaletteTest, OkComposesTheResultAndRemembersTheChoices) {
    // 768 bytes give all 256 entries.
    const QString file = PaletteFile("full.act", 768);
    auto d = Open();
    d->SetFileName(file);
    ClickIndicator(d->RadioButton(2));
    // The run starts at file entry 250 and asks for 10 entries, but only 250 to 255 exist before
    // the file's end.
    d->DialEdit(1)->SetValue(250);
    d->DialEdit(2)->SetValue(10);
    d->DialEdit(3)->SetValue(0);
    // Radio button 3 is in the other group, so button 2 stays checked. Box 1 is cleared while
    // disabled, which setChecked still allows.
    ClickIndicator(d->RadioButton(3));
    d->CheckBox1()->setChecked(false);
    QTest::mouseClick(d->ButtonOk(), Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // Slots 0 to 5 take file entries 250 to 255. Slots 6 onward keep the document's colours.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(d->ResultPalette()[i], FileEntry(250 + i)) << i;
    for (int i = 6; i < 256; ++i)
        ASSERT_EQ(d->ResultPalette()[i], DocPalette()[i]) << i;

    // A new dialog comes up with the remembered file, mode and options.
    auto again = Open();
    EXPECT_EQ(again->FileName(), file);
    EXPECT_EQ(again->DashBox1()->Text(), QStringLiteral("full.act"));
    EXPECT_EQ(again->FilePalette()[255], FileEntry(255));
    EXPECT_TRUE(again->RadioButton(3)->isChecked());
    EXPECT_FALSE(again->CheckBox1()->isChecked());
    EXPECT_TRUE(again->CheckBox2()->isChecked());
    EXPECT_FALSE(again->CheckBox1()->isEnabled());
}

// A refused file changes nothing: with no file read yet, OK stays off and the preview shows no
// colours at all; with one read, it stays with its colours. Only files that were read are
// remembered.
TEST_F(LoadPaletteTest, ARefusedFileLeavesTheDialogAsItWas) {
    std::vector<QString> errors;
    // Every error box is recorded in errors and answered with OK, so no one has to click it.
    SetMessageBoxHook([&](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
        errors.push_back(text);
        return QMessageBox::Ok;
    });
    WriteFileBytes(dir.File("empty.pal"), {});
    // A file holding only the word GIMP and a newline is refused, just like the zero-byte .pal
    // file.
    WriteFileBytes(dir.File("bad.gpl"), {'G', 'I', 'M', 'P', '\n'});
    const QString good = PaletteFile("good.act", 768);
    auto d = Open();
    const QColor face = d->palette().color(QPalette::Window);
    auto previewAt = [&](int i) {
        QApplication::processEvents();
        return d->PaintBox()->grab().toImage().pixelColor((i % 16) * 10 + 5, (i / 16) * 10 + 5);
    };
    // If the window colour were black, the check that an empty preview is not a black palette
    // would prove nothing.
    ASSERT_NE(face, QColor(Qt::black));
    EXPECT_FALSE(d->ButtonOk()->isEnabled());
    EXPECT_EQ(previewAt(0), face) << "no file: no black palette";

    struct Step {
        QString File;
        bool Refused;
        QString Shown; // the file the dialog shows after the step
    };
    // The steps run in order on one dialog: two refusals with nothing read, the good file, then
    // two refusals that must keep it. missing.act is never written.
    const Step steps[] = {
        {QString::fromStdString(dir.File("empty.pal")), true, QString()},
        {QString::fromStdString(dir.File("bad.gpl")), true, QString()},
        {good, false, good},
        {QString::fromStdString(dir.File("empty.pal")), true, good},
        {QString::fromStdString(dir.File("missing.act")), true, good},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.File.toStdString());
        errors.clear();
        // s refers to an element of steps, which outlives the click, so capturing it by reference
        // is enough.
        d->ChooseFile = [&](QWidget*, const QString&) { return s.File; };
        QTest::mouseClick(d->DashBox1(), Qt::LeftButton);
        EXPECT_EQ(errors.size(), s.Refused ? 1u : 0u);
        EXPECT_EQ(d->FileName(), s.Shown);
        // OK is enabled exactly when a file has been read.
        EXPECT_EQ(d->ButtonOk()->isEnabled(), !s.Shown.isEmpty());
        EXPECT_EQ(d->DashBox1()->Text(), s.Shown.isEmpty() ? QString() : QFileInfo(s.Shown).fileName());
        if (s.Shown.isEmpty()) {
            EXPECT_EQ(previewAt(37), face);
            // OK does nothing while there is no file: no 256 black entries for the picture.
            QTest::keyClick(d.get(), Qt::Key_Return);
            EXPECT_TRUE(d->isVisible());
        } else {
            EXPECT_EQ(d->FilePalette()[37], FileEntry(37));
            EXPECT_EQ(previewAt(37), EntryColor(FileEntry(37)));
        }
    }
    // Cancel remembers nothing; OK remembers the file that was read, never the refused one.
    QTest::mouseClick(d->ButtonOk(), Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->ResultPalette()[200], FileEntry(200));
    // The new loader comes up with the good file, the last one read, not with missing.act, the
    // last one chosen.
    auto again = Open();
    EXPECT_EQ(again->FileName(), good);
    EXPECT_TRUE(again->ButtonOk()->isEnabled());
    // The hook captures errors by reference, so it is removed before that vector goes out of
    // scope.
    SetMessageBoxHook({});
}

// The remembered file was spoilt since: the dialog comes up without it and without an error.
TEST_F(LoadPaletteTest, ARememberedFileThatCannotBeReadIsDroppedQuietly) {
    std::vector<QString> errors;
    SetMessageBoxHook([&](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
        errors.push_back(text);
        return QMessageBox::Ok;
    });
    // The remembered file has zero bytes, which the loader cannot read.
    const QString file = PaletteFile("later-empty.hex", 0);
    {
        // This TRegistry is destroyed at the end of the block, before the loader opens the same
        // key.
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(QStringLiteral("Load Palette"), true));
        r.WriteString(QStringLiteral("FileName"), file);
    }
    // The loader drops the file: no message, no name, and OK off.
    auto d = Open();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(d->FileName(), QString());
    EXPECT_EQ(d->DashBox1()->Text(), QString());
    EXPECT_FALSE(d->ButtonOk()->isEnabled());
    // Removed before errors goes out of scope, as in the test above.
    SetMessageBoxHook({});
}

TEST_F(LoadPaletteTest, CancelWritesNoSettings) {
    auto d = Open();
    d->SetFileName(PaletteFile("x.act", 768));
    ClickIndicator(d->RadioButton(5));
    QTest::mouseClick(d->ButtonCancel(), Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Rejected);
    // SetUp deleted the key, so its absence shows Cancel saved nothing, even though a file was
    // read and radio button 5 chosen.
    EXPECT_FALSE(TRegistry().KeyExists(QStringLiteral("Load Palette")));
}

TEST_F(LoadPaletteTest, SettingsAreReadInOrderUntilTheFirstBadValue) {
    const QString file = PaletteFile("kept.act", 768);
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(QStringLiteral("Load Palette"), true));
        r.WriteString(QStringLiteral("FileName"), file);
        // LoadType 2 checks radio button 5, that is, 3 plus the value.
        r.WriteInteger(QStringLiteral("LoadType"), 2);
        // Option2's false is never applied, because reading stops at this string.
        r.WriteString(QStringLiteral("Option1"), QStringLiteral("no")); // mistyped: reading ends
        r.WriteBool(QStringLiteral("Option2"), false);
    }
    auto d = Open();
    EXPECT_EQ(d->FileName(), file);
    EXPECT_TRUE(d->RadioButton(5)->isChecked());
    EXPECT_TRUE(d->CheckBox1()->isChecked());
    EXPECT_TRUE(d->CheckBox2()->isChecked()) << "read no further than the bad value";
    // This loader closes without OK, so it saves nothing over the values written next.
    d.reset();

    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(QStringLiteral("Load Palette"), true));
        // Only LoadType and Option1 are rewritten; FileName and Option2 = false stay from the
        // first block. The out-of-range type leaves radio button 4 checked, yet reading goes on,
        // so both booleans now apply.
        r.WriteInteger(QStringLiteral("LoadType"), 7); // out of range: no radio button changes
        r.WriteBool(QStringLiteral("Option1"), false);
    }
    d = Open();
    EXPECT_TRUE(d->RadioButton(4)->isChecked());
    EXPECT_FALSE(d->CheckBox1()->isChecked());
    EXPECT_FALSE(d->CheckBox2()->isChecked());
}

// ---------------------------------------------------------------- the commands

// The palette and the pixels of a document, to compare before and after.
struct Snapshot {
    // The defaulted == compares the palette block and every pixel row, so one check covers palette
    // and picture.
    LogPaletteBlock Palette;
    std::vector<std::vector<int>> Pixels;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Derived from the loader fixture to reuse PaletteFile and FileEntry.
class PaletteCommandsTest : public LoadPaletteTest {
protected:
    Snapshot Take() { return {doc->Doc.LogPalette, BitmapRows(doc->Doc.Image)}; }
    void SetUp() override {
        LoadPaletteTest::SetUp();
        // Actions are enabled from the current state, so they are refreshed once the canvas is
        // open.
        form->UpdateActions();
    }
    // As a menu click does: the enabling is up to date, then the command runs.
    void Run(Command command) {
        form->UpdateActions();
        // The test stops here if the command is disabled, since a menu would not offer it.
        // Afterwards processEvents lets queued work from the command finish.
        ASSERT_TRUE(form->Action(command)->isEnabled());
        form->Action(command)->trigger();
        QApplication::processEvents();
    }
    // The messages the program showed.
    QStringList messages;
    void CollectMessages() {
        // Every message box text is stored in messages and answered with OK.
        SetMessageBoxHook(
            [this](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
                messages.push_back(text);
                return QMessageBox::Ok;
            });
    }
    // A picture that uses only indices 5 and 200.
    void UseTwoColours() {
        // DistinctColours supplies a 256-colour table, then every pixel is overwritten: a nonzero
        // (x + y) mod 3 gives 5 and zero gives 200. So (0, 0) is 200 and (1, 0) is 5.
        IndexedBitmap b = DistinctColours(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                b.Row(y)[x] = (x + y) % 3 ? 5 : 200;
        // doc now points at the new document.
        doc = OpenCanvas(b, "two.bmp");
    }
};

TEST_F(PaletteCommandsTest, BothCommandsAndTheirPanelButtonsNeedADocument) {
    // With the canvas open, both commands are offered.
    for (Command c : {Command::PaletteLoad, Command::PaletteEdit})
        EXPECT_TRUE(form->Action(c)->isEnabled());
    // Closing every child window leaves no document, but the actions only notice once
    // UpdateActions runs.
    form->MdiArea()->closeAllSubWindows();
    QApplication::processEvents();
    form->UpdateActions();
    for (Command c : {Command::PaletteLoad, Command::PaletteEdit})
        EXPECT_FALSE(form->Action(c)->isEnabled());
    // The tool panel's buttons for the two commands follow the actions' state.
    for (const char* name : {"MenuButton2", "MenuButton4"}) {
        auto* b = form->ToolPanel()->findChild<TMenuButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_FALSE(b->isEnabled()) << name;
    }
}

TEST_F(PaletteCommandsTest, KeysAndPanelButtonsOpenTheDialogs) {
    // Each dialog is reached once by its Shift shortcut and once by its panel button.
    struct Case {
        QKeyCombination Key;
        const char* Button;
        const char* Caption;
    } cases[] = {{Qt::SHIFT | Qt::Key_E, "MenuButton4", "Editing of the palette"},
                 {Qt::SHIFT | Qt::Key_L, "MenuButton2", "Reading of the palette"}};
    for (const Case& c : cases) {
        for (bool byKey : {true, false}) {
            QString seen;
            // The zero-delay timer fires once the modal dialog's event loop runs. It records the
            // title and rejects the dialog so the command returns. If no modal dialog opened, seen
            // stays empty and the check fails.
            QTimer::singleShot(0, [&] {
                if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    seen = d->windowTitle();
                    d->reject();
                }
            });
            form->UpdateActions();
            if (byKey) {
                // The shortcuts work where the main window has the keyboard.
                form->activateWindow();
                QApplication::setActiveWindow(form.get());
                QTest::keyClick(form.get(), c.Key.key(), c.Key.keyboardModifiers());
            } else {
                auto* b = form->ToolPanel()->findChild<QWidget*>(QString::fromLatin1(c.Button));
                ASSERT_NE(b, nullptr);
                QTest::mouseClick(b, Qt::LeftButton);
            }
            EXPECT_EQ(seen, QString::fromLatin1(c.Caption)) << (byKey ? "key" : c.Button);
        }
    }
}

TEST_F(PaletteCommandsTest, EditorOkRemapsToThePackedColoursAndUndoBringsAllBack) {
    // The picture uses only indices 5 and 200, so dropping unused colours leaves two entries.
    UseTwoColours();
    const Snapshot before = Take();
    // The drawing colour is index 0, so after the remap the sliders must show the new entry 0, the
    // former 5.
    form->Session().SetDrawColor(0);
    form->Session().SetDrawColorActive(true);
    // Pixels floating in the drawing area are stamped down before the picture moves.
    form->Session().PlaceSelection({1, 1}, MakeBitmap({{5, 5}, {5, 200}}));
    // The selection must be floating for the stamping to be tested.
    ASSERT_TRUE(form->Session().Cell().IsFloating());
    // Button 6 drops the unused colours, then OK applies the result to the document.
    OnNextModal<TFormEditPalette>([](TFormEditPalette& d) {
        QTest::mouseClick(d.Button(6), Qt::LeftButton); // Un-use color deletion
        QTest::mouseClick(d.ButtonOk(), Qt::LeftButton);
    });
    Run(Command::PaletteEdit);
    const auto& p = DocPalette();
    // The used entries are packed in index order: 5 becomes 0, 200 becomes 1, every other slot
    // becomes zero, and the pixels are renumbered to match.
    EXPECT_EQ(p[0], before.Palette.Entries[5]);
    EXPECT_EQ(p[1], before.Palette.Entries[200]);
    for (int i = 2; i < 256; ++i)
        ASSERT_EQ(p[i], PaletteEntry{}) << i;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(doc->Doc.Image.Row(y)[x], before.Pixels[y][x] == 5 ? 0 : 1) << x << "," << y;
    EXPECT_TRUE(doc->Doc.Modified);
    // The command stamped the floating pixels down, so nothing floats afterwards.
    EXPECT_FALSE(form->Session().Cell().IsFloating());
    // The sliders show the drawing colour's new entry without being told.
    EXPECT_EQ(form->ToolPanel()->SliderPositions(),
              SliderPositions(ColorOf(p[0]), form->DrawArea()->Model.ColorModel));

    // One undo gives back the snapshot taken before the selection was placed, palette and pixels
    // both. The sliders follow the old entry 0 again.
    Run(Command::EditUndo);
    EXPECT_EQ(Take(), before);
    EXPECT_EQ(
        form->ToolPanel()->SliderPositions(),
        SliderPositions(ColorOf(before.Palette.Entries[0]), form->DrawArea()->Model.ColorModel));
}

TEST_F(PaletteCommandsTest, CancellingEitherDialogChangesNothing) {
    const Snapshot before = Take();
    const std::size_t undo = form->UndoManager().UndoList().size();
    // The editor's 15-bit change is made and then cancelled, so no undo step appears.
    OnNextModal<TFormEditPalette>([](TFormEditPalette& d) {
        QTest::mouseClick(d.Button(7), Qt::LeftButton);
        QTest::mouseClick(d.ButtonCancel(), Qt::LeftButton);
    });
    Run(Command::PaletteEdit);
    EXPECT_FALSE(form->Action(Command::EditUndo)->isEnabled());
    // The loader is cancelled without reading a file.
    OnNextModal<TFormLoadPalette>(
        [](TFormLoadPalette& d) { QTest::mouseClick(d.ButtonCancel(), Qt::LeftButton); });
    Run(Command::PaletteLoad);
    EXPECT_EQ(Take(), before);
    EXPECT_EQ(form->UndoManager().UndoList().size(), undo);
    EXPECT_FALSE(doc->Doc.Modified);
}

// Each remap mode through the loader: the palette becomes the file's, the pixels follow as the
// mode says, and one undo brings back palette and pixels.
TEST_F(PaletteCommandsTest, LoaderAppliesEachModeAndUndoRestoresPaletteAndPixels) {
    // A file palette of greys, quite unlike the document's colours.
    std::vector<std::uint8_t> bytes(768);
    // File entry i is the grey 255 - i, far from the document's colours, so Nearest and Diffuse
    // must move pixels.
    for (int i = 0; i < 256; ++i)
        bytes[3 * i] = bytes[3 * i + 1] = bytes[3 * i + 2] = static_cast<std::uint8_t>(255 - i);
    WriteFileBytes(dir.File("greys.act"), bytes);
    const QString file = QString::fromStdString(dir.File("greys.act"));
    // The palette the document must hold after each load.
    PaletteEntries greys{};
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(255 - i);
        greys[i] = {v, v, v, 0};
    }
    const Snapshot before = Take();
    // Each mode starts from the same picture, because every round ends with an undo.
    for (TRemapMode mode : {TRemapMode::Keep, TRemapMode::Nearest, TRemapMode::Diffuse}) {
        SCOPED_TRACE(static_cast<int>(mode));
        OnNextModal<TFormLoadPalette>([&](TFormLoadPalette& d) {
            d.SetFileName(file);
            // The radio button is 3 plus the mode's numeric value.
            ClickIndicator(d.RadioButton(3 + static_cast<int>(mode)));
            d.CheckBox1()->setChecked(false); // all 256 entries may be chosen
            d.CheckBox2()->setChecked(true);
            QTest::mouseClick(d.ButtonOk(), Qt::LeftButton);
        });
        Run(Command::PaletteLoad);
        EXPECT_EQ(DocPalette(), greys);
        // The copy only supplies the size; its pixels are reset to the picture before the load,
        // because the document's pixels are already remapped.
        IndexedBitmap expected = doc->Doc.Image;
        for (int y = 0; y < expected.Height(); ++y)
            for (int x = 0; x < expected.Width(); ++x)
                expected.Row(y)[x] = static_cast<std::uint8_t>(before.Pixels[y][x]);
        // The library remap runs on the old pixels and palette, and the command's result must
        // match it pixel for pixel.
        RemapToPalette(expected, greys, before.Palette.Entries, mode, false, true);
        EXPECT_EQ(BitmapRows(doc->Doc.Image), BitmapRows(expected));
        // Keep may leave the pixels as they were, so only the other modes must change them.
        if (mode != TRemapMode::Keep) {
            EXPECT_NE(BitmapRows(doc->Doc.Image), before.Pixels);
        }
        Run(Command::EditUndo);
        EXPECT_EQ(Take(), before);
    }
}

TEST_F(PaletteCommandsTest, AnUnreadableFileIsReportedAndTheLoaderStaysUsable) {
    CollectMessages();
    // A header line, then a second line whose middle field is not a number.
    WriteFileBytes(dir.File("bad.gpl"), {'G', 'I', 'M',  'P', ' ', 'P', 'a', 'l', 'e', 't',
                                         't', 'e', '\n', '1', '2', ' ', 'x', ' ', '3', '\n'});
    const QString bad = QString::fromStdString(dir.File("bad.gpl"));
    const QString good = PaletteFile("good.act", 768);
    // Inside the loader: the bad file is refused, the file palette stays zero and the dialog stays
    // open. Then the good file is read and applied with radio button 3.
    OnNextModal<TFormLoadPalette>([&](TFormLoadPalette& d) {
        d.ChooseFile = [&](QWidget*, const QString&) { return bad; };
        QTest::mouseClick(d.DashBox1(), Qt::LeftButton);
        EXPECT_EQ(d.FilePalette(), PaletteEntries{});
        EXPECT_TRUE(d.isVisible());
        d.ChooseFile = [&](QWidget*, const QString&) { return good; };
        QTest::mouseClick(d.DashBox1(), Qt::LeftButton);
        ClickIndicator(d.RadioButton(3));
        QTest::mouseClick(d.ButtonOk(), Qt::LeftButton);
    });
    Run(Command::PaletteLoad);
    // Exactly one message, naming the bad file and the line where reading failed.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("bad.gpl"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("line 2"))) << messages[0].toStdString();
    EXPECT_EQ(DocPalette()[255], FileEntry(255));
}

// A GIMP palette of 300 colours, as Inkscape and GIMP ship them: the first 256 are installed and
// the dialog says how many were left out.
TEST_F(PaletteCommandsTest, ALongGimpPaletteInstallsItsFirst256WithANote) {
    std::string text = "GIMP Palette\nName: Big\n#\n";
    PaletteEntries first{};
    // Colour i is (i mod 256, i / 3, 99), so colours past 255 differ from earlier ones in their
    // second channel: colour 256 is (0, 85, 99), while colour 0 is (0, 0, 99).
    for (int i = 0; i < 300; ++i) {
        const PaletteEntry e{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>(i / 3),
                             static_cast<std::uint8_t>(99), 0};
        if (i < 256)
            first[i] = e;
        text += std::to_string(e.Red) + " " + std::to_string(e.Green) + " " +
                std::to_string(e.Blue) + "\tColour\n";
    }
    WriteFileBytes(dir.File("big.gpl"), std::vector<std::uint8_t>(text.begin(), text.end()));
    const QString file = QString::fromStdString(dir.File("big.gpl"));
    QString note;
    bool noteShown = false;
    OnNextModal<TFormLoadPalette>([&](TFormLoadPalette& d) {
        d.ChooseFile = [&](QWidget*, const QString&) { return file; };
        QTest::mouseClick(d.DashBox1(), Qt::LeftButton);
        note = d.Note();
        auto* label = d.findChild<QLabel*>(QStringLiteral("LabelNote"));
        // The note must appear, word for word, on the visible LabelNote label.
        noteShown = label && label->isVisible() && label->text() == note;
        ClickIndicator(d.RadioButton(3)); // keep the pixels' indices
        QTest::mouseClick(d.ButtonOk(), Qt::LeftButton);
    });
    Run(Command::PaletteLoad);
    // 300 - 256 = 44 colours are left out.
    EXPECT_EQ(note, QStringLiteral("The file holds 300 colours: the first 256 are read, 44 left out."));
    EXPECT_TRUE(noteShown);
    // With radio button 3, the first 256 colours become the palette as they stand.
    EXPECT_EQ(DocPalette(), first);
}

// The palette editor pastes a list of "#rrggbb" colours another program put on the clipboard.
TEST_F(EditPaletteTest, PastesATextListOfColours) {
    // Colours may be separated by commas, spaces, tabs, semicolons or newlines, and hex digits may
    // be in either case. An eight-digit value keeps only its first six, so #0000ffcc reads as (0,
    // 0, 255).
    QApplication::clipboard()->setText(QStringLiteral("#ff0000, #00FF80\n#0000ffcc;\t#123456\n"));
    // Clipboard changes arrive as events, so the test waits up to 5 seconds for Paste to be
    // enabled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->ActionPaste()->isEnabled(); }, 5000));
    EXPECT_EQ(ClipboardPalette(), (std::vector<RGBColor>{{255, 0, 0}, {0, 255, 128}, {0, 0, 255},
                                                         {0x12, 0x34, 0x56}}));
    const auto before = dialog->EditPalette();
    // The four colours go into slots 2 to 5: entry 1 is untouched and the old entry 2 moves to 6.
    QTest::mouseClick(Box(), Qt::LeftButton, {}, Gap(2)); // the caret before entry 2
    QTest::keyClick(Box(), Qt::Key_V, Qt::ControlModifier);
    const auto after = dialog->EditPalette();
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(ColorOf(after[2]), (RGBColor{255, 0, 0}));
    EXPECT_EQ(ColorOf(after[5]), (RGBColor{0x12, 0x34, 0x56}));
    EXPECT_EQ(after[6], before[2]) << "the entries after the caret move up";
    // Text that is not only colours is not a palette.
    for (const char* text : {"hello", "#ff0000 and more", "ff0000", "#ff00", ""}) {
        QApplication::clipboard()->setText(QString::fromLatin1(text));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->ActionPaste()->isEnabled(); }, 5000))
            << text;
        EXPECT_TRUE(ClipboardPalette().empty()) << text;
    }
}

TEST_F(PaletteCommandsTest, DiffusionOfABigPictureShowsItsProgress) {
    // The reporter alone: the bar only above a million pixels, the text every call, both gone
    // when the run is over.
    QStatusBar* bar = form->statusBar();
    {
        // 1000 pixels get no bar: only the text is shown, and Finished clears it.
        TRemapProgress small(bar, 1000);
        EXPECT_EQ(small.Bar(), nullptr);
        small.Progress(10, 25);
        EXPECT_EQ(bar->currentMessage(), QString::fromStdString(DiffusionStatusText(10, 25)));
        small.Finished();
        EXPECT_EQ(bar->currentMessage(), QString());
    }
    // 1.2 million pixels get a bar. Progress sets its value and maximum and shows it; Finished
    // hides it and clears the message.
    TRemapProgress big(bar, 1200 * 1000);
    ASSERT_NE(big.Bar(), nullptr);
    big.Progress(500, 1000);
    EXPECT_TRUE(big.Bar()->isVisible());
    EXPECT_EQ(big.Bar()->value(), 500);
    EXPECT_EQ(big.Bar()->maximum(), 1000);
    big.Finished();
    EXPECT_FALSE(big.Bar()->isVisible());
    EXPECT_EQ(bar->currentMessage(), QString());
}

} // namespace
