// The views of the editor's state on the real windows: after every palette-changing operation the
// sliders, both colour boxes and every swatch of the palette grid show exactly the active
// document's palette and colours, as read back from what was painted on the screen.
#include "app/CommandHandlers.h"
#include "app/EditorFixture.h"
#include "app/FileNew.h"
#include "palette/ui/UPaletteArea.h"
#include "toolpanel/ui/UIntegrator.h"
#include "widgets/Guard.h"
#include "widgets/OpaquePaintBox.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <cstdlib>
#include <functional>
#include <string>

using namespace gf;
using namespace gf::test;

namespace {

QPoint CellCentre(int index) {
    return QPoint((index % 16) * 17 + 8, (index / 16) * 11 + 5);
}

// A 64 x 64 canvas of bands of the first 40 colours, with a palette whose entries all differ.
IndexedBitmap Canvas(int seed) {
    IndexedBitmap b(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>((x / 8 + y / 8) % 40);
    for (int i = 0; i < 256; ++i)
        b.ColorTable()[i] = {static_cast<std::uint8_t>((i * 3 + seed) & 0xFF),
                             static_cast<std::uint8_t>((i + seed * 5) & 0xFF),
                             static_cast<std::uint8_t>((255 - i + seed) & 0xFF), 0};
    return b;
}

class SessionViewsTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Qt Test remembers held buttons across tests; start with none held.
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton})
            QTest::mouseRelease(form->statusBar(), b);
        doc = OpenCanvas(Canvas(0), "a.bmp");
        Settle();
    }
    QWidget* Grid() { return form->PaletteArea()->PaintBox(); }
    QAction* Action(const char* name) { return form->findChild<QAction*>(QString::fromUtf8(name)); }
    // Let pending repaints reach the screen.
    static void Settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // What is on the screen for widget w: the window's flushed picture, not a fresh paint, so
    // a view that missed a change shows its old content here.
    static QImage Shown(QWidget* w) {
        const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
        return w->screen()
            ->grabWindow(w->window()->winId(), at.x(), at.y(), w->width(), w->height())
            .toImage();
    }
    static QColor ColorOf(const PaletteEntry& e) { return QColor(e.Red, e.Green, e.Blue); }
    void ChooseColours(int draw, int back) {
        QTest::mouseClick(Grid(), Qt::RightButton, {}, CellCentre(back));
        QTest::mouseClick(Grid(), Qt::LeftButton, {}, CellCentre(draw));
        Settle();
    }
    // A colour drag from cell source to cell target, released with the modifiers.
    void DragColour(int source, int target, Qt::KeyboardModifiers keys) {
        QTest::mousePress(Grid(), Qt::LeftButton, {}, CellCentre(source));
        WaitPastPaletteDragDelay();
        QTest::mouseEvent(QTest::MouseMove, Grid(), Qt::NoButton, keys, CellCentre(target));
        QTest::mouseRelease(Grid(), Qt::LeftButton, keys, CellCentre(target));
        Settle();
    }
    void Trigger(const char* name) {
        form->UpdateActions();
        Action(name)->trigger();
        Settle();
    }
    // The sliders' labels, both colour boxes and all 256 swatches show the active document's
    // palette and the session's colours.
    void ExpectViewsShowThePalette(const std::string& when) {
        Settle();
        const TCanvasDocument* d = form->Session().ActiveDocument();
        ASSERT_NE(d, nullptr) << when;
        const TColorChoice c = form->Session().Colors();
        const PaletteEntry active = d->LogPalette.Entries[c.Active()];
        TIntegrator* panel = form->ToolPanel();
        ASSERT_EQ(form->DrawArea()->Model.ColorModel, 0);
        EXPECT_EQ(panel->SliderLabel(0)->text(), QString::number(active.Red)) << when;
        EXPECT_EQ(panel->SliderLabel(1)->text(), QString::number(active.Green)) << when;
        EXPECT_EQ(panel->SliderLabel(2)->text(), QString::number(active.Blue)) << when;
        EXPECT_EQ(panel->Slider(0)->value(), RaiseSliderPosition(SliderPosition(active.Red)))
            << when;
        for (bool drawBox : {true, false}) {
            const QImage box = Shown(panel->ColorBox(drawBox));
            const PaletteEntry e = d->LogPalette.Entries[drawBox ? c.DrawColor : c.BackColor];
            EXPECT_EQ(box.pixelColor(3, 3), ColorOf(e))
                << when << (drawBox ? ": drawing" : ": background") << " colour box";
        }
        const QImage grid = Shown(Grid());
        int wrong = 0;
        std::string first;
        for (int i = 0; i < 256; ++i) {
            const Rect r = CellRect(i);
            if (grid.pixelColor(r.Left + 3, r.Top + 3) != ColorOf(d->LogPalette.Entries[i])) {
                if (wrong++ == 0)
                    first = " (first: cell " + std::to_string(i) + ")";
            }
        }
        EXPECT_EQ(wrong, 0) << when << ": swatches that show another colour" << first;
    }

    TChildForm* doc = nullptr;
};

// The table: each operation that may change the palette or the colours, applied in turn; after
// each, every view must agree with the session.
TEST_F(SessionViewsTest, EveryPaletteChangeReachesEveryView) {
    struct Case {
        const char* name;
        std::function<void()> apply;
    };
    TChildForm* second = nullptr;
    const Case cases[] = {
        {"choosing colours", [&] { ChooseColours(10, 20); }},
        {"opening a file",
         [&] {
             second = OpenCanvas(Canvas(77), "b.bmp");
             Settle();
         }},
        {"switching documents",
         [&] {
             form->MdiArea()->setActiveSubWindow(doc->SubWindow());
             Settle();
         }},
        {"copy drop (Ctrl)", [&] { DragColour(10, 12, Qt::ControlModifier); }},
        {"undo of the copy", [&] { Trigger("Action_EditUndo"); }},
        {"redo of the copy", [&] { Trigger("Action_EditRedo"); }},
        {"exchange drop (Shift) onto the background colour",
         [&] { DragColour(10, 20, Qt::ShiftModifier); }},
        {"undo of the exchange", [&] { Trigger("Action_EditUndo"); }},
        {"replace drop", [&] { DragColour(10, 3, Qt::NoModifier); }},
        {"gradation",
         [&] {
             form->ToolPanel()->GradationButton()->click();
             Settle();
         }},
        {"undo of the gradation", [&] { Trigger("Action_EditUndo"); }},
        {"key 1", [&] { Trigger("Action_FullKey1"); }},
        {"key 2", [&] { Trigger("Action_FullKey2"); }},
        {"key 3", [&] { Trigger("Action_FullKey3"); }},
        {"key 4", [&] { Trigger("Action_FullKey4"); }},
        {"slider drag",
         [&] {
             form->ToolPanel()->Slider(1)->setValue(100);
             form->ToolPanel()->Slider(1)->setValue(90);
             Settle();
         }},
        {"undo of the slider drag", [&] { Trigger("Action_EditUndo"); }},
        {"colour picking in the drawing area",
         [&] {
             TakeCell(doc, QPoint(20, 20));
             EXPECT_EQ(form->TakenFrom(), doc);
             QWidget* area = form->DrawArea()->PaintBox();
             QTest::mousePress(area, Qt::RightButton, {}, QPoint(area->width() - 5, 5));
             QTest::mouseRelease(area, Qt::RightButton, {}, QPoint(area->width() - 5, 5));
             Settle();
         }},
        {"switching to the second document",
         [&] {
             form->MdiArea()->setActiveSubWindow(second->SubWindow());
             Settle();
         }},
        {"New",
         [&] {
             OnNextModal<TFormFileNew>([](TFormFileNew& d) { d.ButtonOk()->click(); });
             FileNew(form->Commands());
             Settle();
         }},
        {"closing the active document",
         [&] {
             form->MdiArea()->activeSubWindow()->close();
             Settle();
         }},
    };
    for (const Case& c : cases) {
        c.apply();
        ExpectViewsShowThePalette(c.name);
    }
}

// A stroke, a slider drag, undo, one slider click, undo: the second undo takes back the slider
// click alone and the stroke stays.
TEST_F(SessionViewsTest, UndoAfterASliderClickTakesBackOnlyTheClick) {
    TakeCell(doc); // cell (0, 0)
    ASSERT_EQ(form->TakenFrom(), doc);
    ChooseColours(30, 0);
    const PaletteEntry before = doc->Doc.LogPalette.Entries[30];
    TDrawAreaModel& area = Area();
    QWidget* box = form->DrawArea()->PaintBox();
    const int s = area.PixelSize();
    auto at = [&](int x, int y) {
        return QPoint((x - area.HorzPos()) * s + s / 2, (y - area.VertPos()) * s + s / 2);
    };
    area.SetTool(ToolPen);
    QTest::mousePress(box, Qt::LeftButton, {}, at(2, 2));
    QTest::mouseMove(box, at(9, 2));
    QTest::mouseRelease(box, Qt::LeftButton, {}, at(9, 2));
    ASSERT_EQ(area.Image.Row(2)[5], 30) << "the stroke";

    QScrollBar* green = form->ToolPanel()->Slider(1);
    green->setValue(40); // the drag
    green->setValue(50);
    Trigger("Action_EditUndo");
    EXPECT_EQ(doc->Doc.LogPalette.Entries[30], before);
    green->triggerAction(QAbstractSlider::SliderSingleStepAdd); // one click on an arrow
    EXPECT_NE(doc->Doc.LogPalette.Entries[30], before);
    Trigger("Action_EditUndo");
    EXPECT_EQ(doc->Doc.LogPalette.Entries[30], before);
    EXPECT_EQ(area.Image.Row(2)[5], 30) << "the stroke must survive";
}

// In mask mode a right double click clears the mask, whatever the presses did on the way.
TEST_F(SessionViewsTest, RightDoubleClickInMaskModeClearsEveryFlag) {
    form->ToolPanel()->MaskButton()->setChecked(true);
    form->Session().SetMaskFlag(7, 1);
    QTest::mouseDClick(Grid(), Qt::RightButton, {}, CellCentre(40));
    Settle();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(form->Session().Mask().Flags[static_cast<std::size_t>(i)], 0) << i;
}

// The mask marks are drawn inside their own cells only: after a mask rectangle is dragged out and
// back, the screen matches a fresh painting of the grid.
TEST_F(SessionViewsTest, MaskMarksLeaveNoDotsBehind) {
    form->ToolPanel()->MaskButton()->setChecked(true);
    for (int i : {17, 18, 33})
        form->Session().SetMaskFlag(static_cast<std::size_t>(i), 1);
    Grid()->repaint();
    QTest::mousePress(Grid(), Qt::LeftButton, {}, CellCentre(17));
    WaitPastPaletteDragDelay();
    for (int target : {18, 19, 35, 51, 35, 18, 17}) {
        QTest::mouseMove(Grid(), CellCentre(target));
        Settle();
    }
    QTest::mouseRelease(Grid(), Qt::LeftButton, {}, CellCentre(17));
    Settle();
    // Each mark's pixels lie inside its cell: a picture with the flags of one cell painted
    // into an otherwise unmasked grid differs from the unmasked picture only inside that cell.
    form->Session().SetMask({});
    const QImage plain = Grid()->grab().toImage();
    for (int i : {0, 16, 17, 100, 255}) {
        form->Session().SetMask({});
        form->Session().SetMaskFlag(static_cast<std::size_t>(i), 1);
        const QImage marked = Grid()->grab().toImage();
        const Rect cell = CellRect(i);
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                const bool inside =
                    x >= cell.Left && x < cell.Right && y >= cell.Top && y < cell.Bottom;
                if (!inside) {
                    ASSERT_EQ(marked.pixel(x, y), plain.pixel(x, y))
                        << "cell " << i << " marks (" << x << ", " << y << ")";
                }
            }
    }
    form->Session().SetMask({});
}

// The palette drag's status texts are gone once the drag ends, by a drop or by a cancel.
TEST_F(SessionViewsTest, DragStatusTextsEndWithTheDrag) {
    QStatusBar* bar = form->statusBar();
    QTest::mousePress(Grid(), Qt::LeftButton, {}, CellCentre(5));
    WaitPastPaletteDragDelay();
    QTest::mouseEvent(QTest::MouseMove, Grid(), Qt::NoButton, Qt::ControlModifier, CellCentre(9));
    EXPECT_EQ(bar->currentMessage(), QStringLiteral(" [5] >> [9]"));
    QTest::mouseRelease(Grid(), Qt::LeftButton, Qt::ControlModifier, CellCentre(9));
    EXPECT_FALSE(form->PaletteArea()->Model.Dragging);
    EXPECT_EQ(bar->currentMessage(), QString()) << "right after the drop";
    Settle();
    EXPECT_EQ(bar->currentMessage(), QString()) << "after a drop";

    QTest::mousePress(Grid(), Qt::LeftButton, {}, CellCentre(5));
    WaitPastPaletteDragDelay();
    QTest::mouseMove(Grid(), CellCentre(60));
    EXPECT_FALSE(bar->currentMessage().isEmpty());
    QTest::mousePress(Grid(), Qt::RightButton, {}, CellCentre(60)); // cancel
    QTest::mouseRelease(Grid(), Qt::RightButton, {}, CellCentre(60));
    QTest::mouseRelease(Grid(), Qt::LeftButton, {}, CellCentre(60));
    Settle();
    EXPECT_EQ(bar->currentMessage(), QString()) << "after a cancel";
}

// The drawing area's cursor frame goes when the pointer leaves the picture, to the hatched
// background or out of the area: the screen then matches a fresh painting without a frame.
TEST_F(SessionViewsTest, CursorFrameLeavesWithThePointer) {
    QTest::mouseClick(doc->PaintBox(), Qt::RightButton, {}, QPoint(5, 5)); // take cell (0, 0)
    form->DrawArea()->Model.SetZoom(2); // zoom 2: the 32 x 32 cell leaves background around it
    Settle();
    QWidget* box = form->DrawArea()->PaintBox();
    QWidget* background = form->DrawArea()->Background();
    ASSERT_LT(box->width(), background->width());
    for (int way = 0; way < 2; ++way) {
        QTest::mouseMove(box, QPoint(box->width() - 3, 3)); // the last column's first cell
        Settle();
        ASSERT_NE(Area().CursorCell.X, NoCursorCell);
        const QImage withFrame = Shown(box);
        if (way == 0) {
            QTest::mouseMove(background, box->geometry().topRight() + QPoint(6, 2));
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(box, &leave);
        }
        Settle();
        EXPECT_EQ(Area().CursorCell.X, NoCursorCell) << "way " << way;
        // A fresh painting has no frame; the screen must show the same.
        const QImage fresh = box->grab().toImage();
        EXPECT_NE(fresh, withFrame);
        EXPECT_EQ(Shown(box), fresh) << "a stale frame stays on the screen, way " << way;
    }
}

// The wheel over a slider steps its value by one per notch. Notches on the same entry are one
// undo step however slowly they come and over whichever slider, as arrow clicks are; so ten
// notches never push an earlier edit out of the history. Another colour starts a new step.
TEST_F(SessionViewsTest, WheelNotchesOnOneEntryAreOneUndoStep) {
    ChooseColours(10, 0);
    form->UndoManager().ClearAll();
    const PaletteEntry start10 = doc->Doc.LogPalette.Entries[10];
    const PaletteEntry start11 = doc->Doc.LogPalette.Entries[11];
    ulong time = 5000;
    auto notches = [&](int slider, int count, int pauseMs) {
        QScrollBar* bar = form->ToolPanel()->Slider(slider);
        for (int n = 0; n < std::abs(count); ++n) {
            time += static_cast<ulong>(pauseMs);
            const QPoint at(8, 50);
            QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(),
                              QPoint(0, count > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            wheel.setTimestamp(time);
            QApplication::sendEvent(bar, &wheel);
        }
        Settle();
    };
    notches(1, 3, 30); // up: a higher value
    EXPECT_EQ(doc->Doc.LogPalette.Entries[10].Green, start10.Green + 3);
    EXPECT_EQ(form->ToolPanel()->SliderLabel(1)->text(), QString::number(start10.Green + 3));
    notches(1, 5, 1000);  // slow notches
    notches(2, -2, 1000); // another slider, same entry
    EXPECT_EQ(doc->Doc.LogPalette.Entries[10].Green, start10.Green + 8);
    EXPECT_EQ(doc->Doc.LogPalette.Entries[10].Blue, start10.Blue - 2);
    EXPECT_EQ(form->UndoManager().UndoList().size(), 1u) << "one entry, one step";
    ChooseColours(11, 0);
    notches(0, 2, 30);
    EXPECT_EQ(doc->Doc.LogPalette.Entries[11].Red, start11.Red + 2);
    EXPECT_EQ(form->UndoManager().UndoList().size(), 2u) << "another entry, another step";
    Trigger("Action_EditUndo");
    EXPECT_EQ(doc->Doc.LogPalette.Entries[11], start11);
    EXPECT_NE(doc->Doc.LogPalette.Entries[10], start10);
    Trigger("Action_EditUndo");
    EXPECT_EQ(doc->Doc.LogPalette.Entries[10], start10);
    ExpectViewsShowThePalette("after undoing the wheel notches");
}

// The grid records the rectangles it paints only while a test asks for them.
TEST_F(SessionViewsTest, PaintRecorderIsOffUnlessAskedFor) {
    TPaletteArea* palette = form->PaletteArea();
    Grid()->repaint();
    EXPECT_TRUE(palette->TakePaintedRects().empty());
    palette->RecordPaintedRects(true);
    Grid()->repaint();
    EXPECT_FALSE(palette->TakePaintedRects().empty());
    palette->RecordPaintedRects(false);
    Grid()->repaint();
    EXPECT_TRUE(palette->TakePaintedRects().empty());
}

} // namespace

namespace {

// A command that fails reports its error in the error box and the editor goes on.
TEST_F(SessionViewsTest, FailingCommandReportsItsErrorAndTheEditorGoesOn) {
    QString shown;
    SetMessageBoxHook([&](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
        shown = text;
        return QMessageBox::Ok;
    });
    EXPECT_FALSE(RunGuarded([] { throw std::bad_alloc(); }));
    EXPECT_EQ(shown, QStringLiteral("Not enough memory to finish the operation."));
    shown.clear();
    Trigger("Action_EditUndo"); // an ordinary command still runs, with nothing to report
    EXPECT_TRUE(shown.isEmpty());
}

} // namespace
