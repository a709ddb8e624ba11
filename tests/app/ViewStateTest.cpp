// The drawing area's settings in the main window: saved view states, the character size
// command, the "Drawing Area" key, zoom and grid commands.
#include "app/CharaSize.h"
#include "app/CommandHandlers.h"
#include "app/FormHelpers.h"
#include "app/MainUnit.h"
#include "drawing/ui/UDrawArea.h"
#include "formats/DvDIB.h"
#include "platform/Registry.h"
#include "support/TestSupport.h"
#include "toolpanel/ui/UIntegrator.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace gf;
using namespace gf::test;

namespace {

// Tests of how the main window keeps and restores the drawing area's view settings: saved view
// states, the unsaved-slot defaults, the "Drawing Area" key, the colour controls with no document,
// and undo for the character size dialog. Each test starts from an empty settings tree, with every
// message box answered No, then calls Start to build and show the main form. OpenPicture then
// writes a 64 x 64 bitmap into the temporary folder and loads it as a document. TearDown clears
// every document's modified flag before closing the form, so the close meets no unsaved document.
class ViewStateTest : public testing::Test {
protected:
    void SetUp() override {
        TRegistry reg;
        // Deleting from the root empties all settings, and Flush stores that, so no value from an
        // earlier test reaches the form built in Start.
        reg.DeleteKey(QString());
        reg.Flush();
        // Every prompt answers No at once, so nothing modal waits for a user in the middle of a
        // test.
        SetMessageBoxHook([](const QString&, QMessageBox::Icon, QMessageBox::StandardButtons) {
            return QMessageBox::No;
        });
    }
    void TearDown() override {
        if (form) {
            for (TChildForm* d : form->Documents())
                form->Session().SetModified(d->DocumentID(), false);
            form->close();
            form.reset();
        }
        // The hook is removed so it does not outlive this fixture.
        SetMessageBoxHook({});
    }
    TGlyphforgeMainForm& Start() {
        form = std::make_unique<TGlyphforgeMainForm>();
        form->show();
        QApplication::processEvents();
        return *form;
    }
    // Pixel (x, y) holds x + y, at most 126, so the picture is not uniform; UpdateActions lets the
    // document-dependent commands take effect straight after loading.
    TChildForm* OpenPicture() {
        IndexedBitmap b(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                b.Row(y)[x] = static_cast<std::uint8_t>(x + y);
        TDvDIB dib;
        dib.Assign(b);
        dib.SaveToFile(dir.File("p.bmp"));
        TChildForm* doc = form->LoadImageFile(nullptr, QString::fromStdString(dir.File("p.bmp")));
        form->UpdateActions();
        return doc;
    }
    TDrawAreaModel& Area() { return form->DrawArea()->Model; }

    std::unique_ptr<TGlyphforgeMainForm> form;
    TempDir dir;
};

} // namespace

TEST_F(ViewStateTest, SaveAndLoadAViewState) {
    Start();
    OpenPicture();
    // A 48 x 48 cell with a 12-pixel grid, which State2 must later hold.
    form->ApplyCharaSettings(48, 48, 12, 12, 1, false, false);
    Area().SetZoom(6);
    // Ctrl+2 writes the current settings into section State2, as the three reads below check.
    QTest::keyClick(form.get(), Qt::Key_2, Qt::ControlModifier);
    TRegIniFile ini;
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("State2"), QStringLiteral("CharaWidth"), 0), 48);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("State2"), QStringLiteral("GridHeight"), 0), 12);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("State2"), QStringLiteral("ZoomSize"), 0), 6);

    form->ApplyCharaSettings(20, 24, 8, 8, 1, true, false);
    Area().SetZoom(2);
    // The pixel is changed after saving so undo can be shown to bring back this image, not the
    // saved one.
    Area().Image.Row(0)[0] = 77;
    // Shift+2 loads State2 back: cell and grid size, half cursor, zoom and the checked zoom
    // command.
    QTest::keyClick(form.get(), Qt::Key_2, Qt::ShiftModifier);
    EXPECT_EQ(Area().CharaWidth(), 48);
    EXPECT_EQ(Area().CharaHeight(), 48);
    EXPECT_EQ(Area().GridWidth(), 12);
    EXPECT_FALSE(Area().UseHalfCursor());
    EXPECT_EQ(Area().ZoomSize(), 6);
    EXPECT_TRUE(form->Action(Command::ViewZoom6)->isChecked());
    // Undo brings back the drawing area's image from before the load.
    form->UpdateActions();
    // The load is one undo step; the 20-pixel width and the 77 show the image from just before it.
    form->Action(Command::EditUndo)->trigger();
    EXPECT_EQ(Area().Image.Width(), 20);
    EXPECT_EQ(Area().Image.Row(0)[0], 77);
}

TEST_F(ViewStateTest, NeverSavedSlotAndTextValues) {
    {
        TRegIniFile ini;
        // Only CharaWidth is written to State1, and as text; the load below still reads it as 64.
        ini.WriteString(QStringLiteral("State1"), QStringLiteral("CharaWidth"),
                        QStringLiteral("64"));
    }
    Start();
    OpenPicture();
    form->ApplyCharaSettings(20, 20, 8, 8, 1, true, true);
    Area().SetZoom(2);
    // Slot 3 was never saved, so loading it gives the defaults: a 32-pixel cell, a 16-pixel grid,
    // zoom 8, chara zoom 1 and no half cursor.
    LoadViewState(form->Commands(), 3);
    EXPECT_EQ(Area().CharaWidth(), 32);
    EXPECT_EQ(Area().GridWidth(), 16);
    EXPECT_EQ(Area().ZoomSize(), 8);
    EXPECT_EQ(Area().CharaZoom(), 1);
    EXPECT_FALSE(Area().UseHalfCursor());
    LoadViewState(form->Commands(), 1);
    EXPECT_EQ(Area().CharaWidth(), 64);
}

TEST_F(ViewStateTest, DrawingAreaSettingsReadUntilTheFirstMissingValue) {
    {
        // Only the first value is written; reading stops at the first missing one, so the height,
        // zoom and grid keep their defaults (32, 8, off).
        TKeyWriter w(QStringLiteral("Drawing Area"));
        w.Integer(QStringLiteral("CharaWidth"), 48);
    }
    Start();
    EXPECT_EQ(Area().CharaWidth(), 48);
    EXPECT_EQ(Area().CharaHeight(), 32);
    EXPECT_EQ(Area().ZoomSize(), 8);
    EXPECT_FALSE(Area().MainGrid());
    // Settings are written back at the end, grids included.
    form->Action(Command::ViewMainGrid)->setEnabled(true);
    form->Action(Command::ViewMainGrid)->trigger();
    EXPECT_TRUE(Area().MainGrid());
    // Closing the form writes the key; the reads are chained with &&, so the check passes only if
    // every value was written.
    form->close();
    form.reset();
    TKeyReader r(QStringLiteral("Drawing Area"));
    int w = 0, h = 0, gw = 0, gh = 0, z = 0, zoom = 0;
    bool mainGrid = false;
    EXPECT_TRUE(
        r.Integer(QStringLiteral("CharaWidth"), w) && r.Integer(QStringLiteral("CharaHeight"), h) &&
        r.Integer(QStringLiteral("GridWidth"), gw) && r.Integer(QStringLiteral("GridHeight"), gh) &&
        r.Integer(QStringLiteral("CharaZoom"), z) && r.Integer(QStringLiteral("ZoomSize"), zoom) &&
        r.Bool(QStringLiteral("MainGrid"), mainGrid));
    EXPECT_EQ(w, 48);
    EXPECT_TRUE(mainGrid);
}

// Without a document the colour controls are off: the sliders cannot be moved, their labels
// show "---" and the model button is captioned with the saved colour model; so at start-up as
// after the last document closes.
TEST_F(ViewStateTest, ColourControlsAreOffWithoutADocument) {
    struct Case {
        int colorModel;
        const char* caption;
    };
    for (const Case c : {Case{0, "R    G    B"}, Case{1, "H    S    V"}}) {
        SCOPED_TRACE(c.caption);
        {
            // Every value before ColorModel is written, because reading stops at the first missing
            // value and would never reach the colour model otherwise.
            TKeyWriter w(QStringLiteral("Drawing Area"));
            w.Integer(QStringLiteral("CharaWidth"), 32);
            w.Integer(QStringLiteral("CharaHeight"), 32);
            w.Integer(QStringLiteral("GridWidth"), 16);
            w.Integer(QStringLiteral("GridHeight"), 16);
            w.Integer(QStringLiteral("CharaZoom"), 1);
            w.Integer(QStringLiteral("ZoomSize"), 8);
            w.Bool(QStringLiteral("MainGrid"), false);
            w.Bool(QStringLiteral("SubGrid"), false);
            w.Integer(QStringLiteral("ColorModel"), c.colorModel);
        }
        Start();
        TIntegrator* panel = form->ToolPanel();
        auto expectOff = [&](const char* when) {
            EXPECT_EQ(panel->ColorModelButton()->text(), QString::fromUtf8(c.caption)) << when;
            for (int i = 0; i < 3; ++i) {
                QScrollBar* slider = panel->Slider(i);
                EXPECT_FALSE(slider->isEnabled()) << when << ", slider " << i;
                EXPECT_EQ(panel->SliderLabel(i)->text(), QStringLiteral("---")) << when;
                // A drag along the slider leaves it where it is.
                const int before = slider->value();
                // A drag up a vertical slider from y 100 to y 20, which would move an enabled
                // slider.
                QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(8, 100));
                QTest::mouseMove(slider, QPoint(8, 20));
                QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(8, 20));
                EXPECT_EQ(slider->value(), before) << when << ", slider " << i;
            }
        };
        expectOff("at start-up");
        TChildForm* doc = OpenPicture();
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(panel->Slider(0)->isEnabled());
        EXPECT_NE(panel->SliderLabel(0)->text(), QStringLiteral("---"));
        // Cleared so FileClose closes the document without a prompt.
        form->Session().SetModified(doc->DocumentID(), false);
        form->Action(Command::FileClose)->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(form->Documents().isEmpty());
        expectOff("after the last document closed");
        // The form is dropped each pass so the next Start reads the key written for the next case.
        form->close();
        form.reset();
    }
}

TEST_F(ViewStateTest, CharacterSizeRecordsUndoOnlyForSizeChanges) {
    Start();
    OpenPicture();
    // Cleared so CanUndo shows only what the two dialogs below record.
    form->UndoManager().ClearAll();
    auto answer = [](int width, int gridWidth) {
        // A zero-delay timer runs once the dialog's own event loop is going, because
        // CharaSizeDialog does not return until the dialog closes.
        QTimer::singleShot(0, [=] {
            auto* d = qobject_cast<TFormCharaSize*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->ComboBox1()->setEditText(QString::number(width));
            d->ComboBox3()->setEditText(QString::number(gridWidth));
            d->ButtonOk()->click();
        });
    };
    // The width stays at the default 32 and only the grid changes, so no undo step is recorded.
    answer(32, 8); // grid only
    CharaSizeDialog(form->Commands());
    EXPECT_EQ(Area().GridWidth(), 8);
    EXPECT_FALSE(form->UndoManager().CanUndo());
    // A width of 16 shrinks the cell image to 16 pixels wide, and that records an undo step.
    answer(16, 8); // the cell shrinks: one undo step
    CharaSizeDialog(form->Commands());
    EXPECT_EQ(Area().CharaWidth(), 16);
    EXPECT_EQ(Area().Image.Width(), 16);
    EXPECT_TRUE(form->UndoManager().CanUndo());
}
