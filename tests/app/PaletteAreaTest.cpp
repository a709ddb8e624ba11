// The palette area and the colour controls on the real windows.
#include "app/EditorFixture.h"
#include "app/FormHelpers.h"
#include "app/MainUnit.h"
#include "documents/ui/ChildWin.h"
#include "drawing/ui/UDrawArea.h"
#include "formats/DvDIB.h"
#include "palette/ui/UPaletteArea.h"
#include "support/TestSupport.h"
#include "toolpanel/ui/UIntegrator.h"
#include "widgets/MdiArea.h"
#include "widgets/OpaquePaintBox.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace gf;
using namespace gf::test;

namespace {

// Tests the palette grid and colour controls on the real main window: each test opens a 64 x 64
// canvas with a known colour table, clicks or drags on palette cells, and checks the session's
// colours, palette entries, mask flags, canvas pixels and undo list. Cells sit 16 to a row, each
// 17 pixels wide and 11 high, so this returns a cell's middle; index 20 is column 4, row 1, giving
// (4 * 17 + 8, 1 * 11 + 5) = (76, 16).
QPoint CellCentre(int index) {
    return QPoint((index % 16) * 17 + 8, (index / 16) * 11 + 5);
}

// The fixture's canvas is built from 8 x 8 blocks whose colour is (x / 8 + y / 8) % 40; pixel (20,
// 9), for example, is 2 + 1 = 3.
class PaletteAreaTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        IndexedBitmap b(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                b.Row(y)[x] = static_cast<std::uint8_t>((x / 8 + y / 8) % 40);
        for (int i = 0; i < 256; ++i)
            b.ColorTable()[i] = {static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(i),
                                 static_cast<std::uint8_t>(255 - i), 0};
        doc = OpenCanvas(b, "p.bmp");
        // Actions and colour controls are refreshed, and pending events run, so that tests start
        // from controls that already reflect the opened document.
        form->UpdateActions();
        form->UpdateColorControls();
        QApplication::processEvents();
    }
    QWidget* Grid() { return form->PaletteArea()->PaintBox(); }
    // Compares what the canvas looks like, not its indices, so a palette change that also remaps
    // pixels reads as no change.
    std::vector<std::uint8_t> CanvasRgb() { return RgbBytes(doc->Doc.Image); }

    TChildForm* doc = nullptr;
};

} // namespace

// A left click sets the drawing colour and makes it the active one; a right click sets the
// background colour and makes that active.
TEST_F(PaletteAreaTest, LeftClickChoosesTheDrawingColourRightClickTheBackground) {
    QTest::mouseClick(Grid(), Qt::LeftButton, {}, CellCentre(20));
    EXPECT_EQ(form->Session().Colors().DrawColor, 20);
    EXPECT_TRUE(form->Session().Colors().DrawColorActive);
    QTest::mouseClick(Grid(), Qt::RightButton, {}, CellCentre(35));
    EXPECT_EQ(form->Session().Colors().BackColor, 35);
    EXPECT_FALSE(form->Session().Colors().DrawColorActive);
    // The sliders follow the active (background) colour: red of entry 35 is 255 - 35.
    EXPECT_EQ(form->ToolPanel()->SliderLabel(0)->text(), QStringLiteral("220"));
}

TEST_F(PaletteAreaTest, ShiftDropSwapsTwoEntriesAndTheCanvasLooksTheSame) {
    const auto before = CanvasRgb();
    const PaletteEntry e5 = doc->Doc.GetPaletteEntry(5), e9 = doc->Doc.GetPaletteEntry(9);
    QTest::mousePress(Grid(), Qt::LeftButton, {}, CellCentre(5));
    // Waiting past the drag delay makes the following move count as a drag rather than a click.
    WaitPastPaletteDragDelay();
    QTest::mouseEvent(QTest::MouseMove, Grid(), Qt::NoButton, Qt::ShiftModifier, CellCentre(9));
    QTest::mouseRelease(Grid(), Qt::LeftButton, Qt::ShiftModifier, CellCentre(9));
    EXPECT_EQ(doc->Doc.GetPaletteEntry(5), e9);
    EXPECT_EQ(doc->Doc.GetPaletteEntry(9), e5);
    // The swap also exchanges indices 5 and 9 in the pixels, which is why the canvas's RGB bytes
    // are unchanged.
    EXPECT_EQ(CanvasRgb(), before);
    // One undo step brings both back.
    form->UpdateActions();
    form->Action(Command::EditUndo)->trigger();
    EXPECT_EQ(doc->Doc.GetPaletteEntry(5), e5);
    EXPECT_EQ(CanvasRgb(), before);
}

TEST_F(PaletteAreaTest, MaskRectangleCancelledWithARightPressRestoresEveryFlag) {
    form->Session().SetMaskFlag(3, 1);
    form->Session().SetMaskFlag(40, 1);
    const auto flags = form->Session().Mask().Flags;
    form->ToolPanel()->MaskButton()->setChecked(true);
    ASSERT_TRUE(form->PaletteArea()->Model.MaskMode());
    // The rectangle runs from cell 1 to cell 3 * 16 + 5 = 53, which covers the preset flags 3 and
    // 40, so a restore must put both back.
    QTest::mousePress(Grid(), Qt::LeftButton, {}, CellCentre(1));
    WaitPastPaletteDragDelay();
    QTest::mouseMove(Grid(), CellCentre(3 * 16 + 5));
    EXPECT_NE(form->Session().Mask().Flags, flags); // the rectangle is being toggled
    // A right press while the left drag is still held cancels the rectangle.
    QTest::mousePress(Grid(), Qt::RightButton, Qt::NoModifier, CellCentre(3 * 16 + 5));
    QTest::mouseRelease(Grid(), Qt::RightButton, {}, CellCentre(3 * 16 + 5));
    QTest::mouseRelease(Grid(), Qt::LeftButton, {}, CellCentre(3 * 16 + 5));
    EXPECT_EQ(form->Session().Mask().Flags, flags);
}

TEST_F(PaletteAreaTest, ThickPenLeavesMaskedColoursAlone) {
    TakeCell(doc); // cell (0, 0)
    ASSERT_EQ(form->TakenFrom(), doc);
    const IndexedBitmap cell = Area().Image;
    form->Session().SetMaskFlag(2, 1); // the band of colour 2
    Area().SetTool(5);
    form->Session().SetDrawColor(200);
    QWidget* box = form->DrawArea()->PaintBox();
    const int s = Area().PixelSize();
    // Maps an image pixel to the middle of its screen square, using the current scroll position
    // and magnification.
    auto at = [&](int x, int y) {
        return QPoint((x - Area().HorzPos()) * s + s / 2, (y - Area().VertPos()) * s + s / 2);
    };
    QTest::mousePress(box, Qt::LeftButton, {}, at(0, 20));
    QTest::mouseMove(box, at(31, 20));
    QTest::mouseRelease(box, Qt::LeftButton, {}, at(31, 20));
    // In rows 19 to 21, columns 0 to 7 have colour (0 + 19 / 8) % 40 = 2, so those stay masked;
    // the other 24 columns by 3 rows give 72 pixels, of which more than 40 must turn to 200.
    int painted = 0;
    for (int y = 19; y <= 21; ++y)
        for (int x = 0; x < 32; ++x) {
            if (cell.Row(y)[x] == 2)
                EXPECT_EQ(Area().Image.Row(y)[x], 2) << x << "," << y;
            else
                painted += Area().Image.Row(y)[x] == 200;
        }
    EXPECT_GT(painted, 40);
}

TEST_F(PaletteAreaTest, SliderToTheTopGivesTwoFiftyFiveInOneUndoStep) {
    QTest::mouseClick(Grid(), Qt::LeftButton, {}, CellCentre(10));
    // The undo list is emptied first so that the count below counts only the slider's steps.
    form->UndoManager().ClearAll();
    QScrollBar* red = form->ToolPanel()->Slider(0);
    red->setValue(100);
    red->setValue(0); // the top end
    // The top end reads back as 1 and gives red 255; the value 256 at the bottom end gives 0.
    EXPECT_EQ(red->value(), 1);
    EXPECT_EQ(doc->Doc.GetPaletteEntry(10).Red, 255);
    EXPECT_EQ(form->ToolPanel()->SliderLabel(0)->text(), QStringLiteral("255"));
    EXPECT_EQ(form->UndoManager().UndoList().size(), 1u);
    EXPECT_TRUE(doc->Doc.Modified);
    red->setValue(256); // the bottom end
    EXPECT_EQ(doc->Doc.GetPaletteEntry(10).Red, 0);
    // Further moves on the same entry are merged into the existing undo step rather than adding a
    // new one.
    EXPECT_EQ(form->UndoManager().UndoList().size(), 1u); // still the same drag on one entry
}

TEST_F(PaletteAreaTest, ChoosingACellRepaintsSingleCellsOnly) {
    form->PaletteArea()->RecordPaintedRects(true);
    Grid()->repaint();
    QApplication::processEvents();
    // Discards the rectangles from the full repaint so that only those caused by the click are
    // kept.
    form->PaletteArea()->TakePaintedRects();
    QTest::mouseClick(Grid(), Qt::LeftButton, {}, CellCentre(77));
    QApplication::processEvents(); // the pending repaints
    const auto rects = form->PaletteArea()->TakePaintedRects();
    ASSERT_FALSE(rects.empty());
    // The grid is 16 cells of 17 pixels by 16 rows of 11, 272 x 176, so each repainted rectangle
    // must stay under a quarter of it.
    for (const QRect& r : rects)
        EXPECT_LT(r.width() * r.height(), 272 * 176 / 4)
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

TEST_F(PaletteAreaTest, ColourModelSwitchChangesCaptionsNotThePalette) {
    const auto palette = doc->Doc.LogPalette;
    QToolButton* model = form->ToolPanel()->ColorModelButton();
    EXPECT_EQ(model->text(), QStringLiteral("R    G    B"));
    model->click();
    EXPECT_EQ(model->text(), QStringLiteral("H    S    V"));
    EXPECT_EQ(model->statusTip(),
              QStringLiteral("ここをクリックするとRGBモードに切り替わります。"));
    model->click();
    EXPECT_EQ(model->text(), QStringLiteral("R    G    B"));
    EXPECT_EQ(doc->Doc.LogPalette, palette);
    // Switching the model only relabels the controls, so the document stays unmodified.
    EXPECT_FALSE(doc->Doc.Modified);
}

TEST_F(PaletteAreaTest, GradationFillsBetweenTheTwoColours) {
    form->Session().SetPaletteEntry(doc->DocumentID(), 3, {0, 0, 0, 0});
    form->Session().SetPaletteEntry(doc->DocumentID(), 7, {255, 255, 255, 0});
    QTest::mouseClick(Grid(), Qt::LeftButton, {}, CellCentre(3));
    QTest::mouseClick(Grid(), Qt::RightButton, {}, CellCentre(7));
    form->UpdateActions();
    QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
    // Entries 4 to 6 take the quarters of 255 rounded down: 63, 127 and 191.
    EXPECT_EQ(doc->Doc.GetPaletteEntry(4), (PaletteEntry{0x3F, 0x3F, 0x3F, 0}));
    EXPECT_EQ(doc->Doc.GetPaletteEntry(5), (PaletteEntry{0x7F, 0x7F, 0x7F, 0}));
    EXPECT_EQ(doc->Doc.GetPaletteEntry(6), (PaletteEntry{0xBF, 0xBF, 0xBF, 0}));
}

TEST_F(PaletteAreaTest, BrightnessKeysMoveTheDrawingColourOrThePixels) {
    // A grey ramp: each key step finds a neighbouring entry.
    for (int i = 1; i < 256; ++i)
        form->Session().SetPaletteEntry(
            doc->DocumentID(), i,
            EntryOf({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                     static_cast<std::uint8_t>(i)}));
    QTest::mouseClick(Grid(), Qt::LeftButton, {}, CellCentre(100));
    form->UpdateActions();
    // With the grey ramp, darker means a lower index and lighter a higher one.
    QTest::keyClick(form.get(), Qt::Key_2); // darker
    EXPECT_LT(form->Session().Colors().DrawColor, 100);
    const int darker = form->Session().Colors().DrawColor;
    QTest::keyClick(form.get(), Qt::Key_1); // lighter
    EXPECT_GT(form->Session().Colors().DrawColor, darker);
    // Key 4 darkens every pixel of the cell in one undo step; the palette stays.
    QTest::mouseClick(doc->PaintBox(), Qt::RightButton, {}, QPoint(20, 20));
    const IndexedBitmap cell = Area().Image;
    const auto palette = doc->Doc.LogPalette;
    form->UndoManager().ClearAll();
    QTest::keyClick(form.get(), Qt::Key_4);
    EXPECT_EQ(doc->Doc.LogPalette, palette);
    EXPECT_NE(BitmapRows(Area().Image), BitmapRows(cell));
    EXPECT_EQ(form->UndoManager().UndoList().size(), 1u);
    form->UpdateActions();
    form->Action(Command::EditUndo)->trigger();
    EXPECT_EQ(BitmapRows(Area().Image), BitmapRows(cell));
}
