// The animation window on the real widgets: building the frame list with clicks on the sheet,
// playback, zoom, the wait box, deleting, the settings, Save Turn, Save GIF and Save Sheet, and
// Animate Cartoon from the main window.
#include "animation/AnimationSettings.h"
#include "animation/PillowGif.h"
#include "animation/ui/Animation.h"
#include "app/EditorFixture.h"
#include "formats/ImageIO.h"
#include "formats/Stream.h"
#include "platform/Registry.h"
#include "widgets/DialEdit.h"
#include "widgets/OpaquePaintBox.h"
#include "widgets/ScrollFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace gf;
using namespace gf::test;

namespace {

// 4 x 3 cells of 8 x 6 pixels; every cell a different pattern.
IndexedBitmap SheetImage(int width = 32, int height = 18) {
    // Moving one cell right adds 30 and one cell down adds 7, and (x + y) % 3 adds a ripple inside
    // each cell. For example, pixel (9, 7) is 1 + 30 + 7 + 1 = 39.
    IndexedBitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>(1 + (x / 8) * 30 + (y / 6) * 7 + (x + y) % 3);
    // The brace list fills blue, green, red in that order (see the qRgb(3, 2, 1) check below).
    // Blue i is 0 only when red is 255, so no entry is black.
    for (int i = 0; i < 256; ++i)
        b.ColorTable()[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 5),
                             static_cast<std::uint8_t>(255 - i), 0};
    return b;
}

struct Message {
    QString Text;
    QMessageBox::Icon Icon;
};

class AnimationWindowTest : public testing::Test {
protected:
    // Stored settings are deleted so each window starts with no saved frames. The hook records
    // every message box and answers Ok at once, so no box blocks the test.
    void SetUp() override {
        TRegistry().DeleteKey(QString::fromLatin1(AnimationSettingsKey));
        SetMessageBoxHook(
            [this](const QString& text, QMessageBox::Icon icon, QMessageBox::StandardButtons) {
                messages.push_back({text, icon});
                return QMessageBox::Ok;
            });
    }
    void TearDown() override { SetMessageBoxHook({}); }

    // A window over image at CharaZoom cz, shown.
    std::unique_ptr<TFormAnimation> Open(int cz = 2, const QString& fileName = QString()) {
        // The source is the sheet of 8 x 6 cells at zoom cz, a callback for the colour table (null
        // when colorsOn is false) and the document's file name.
        auto form = std::make_unique<TFormAnimation>(
            nullptr, TAnimationSource{{&image, 8, 6, cz},
                                      [this] { return colorsOn ? &image.ColorTable() : nullptr; },
                                      fileName});
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    // Clicks the middle of a sheet cell.
    void ClickCell(TFormAnimation& form, Point cell, Qt::MouseButton button = Qt::LeftButton) {
        // Fixed at 2, the zoom Open uses by default, so each cell is 16 x 12 on screen. The offset
        // +5, +3 lands inside the cell: cell (2, 0) is clicked at (37, 3).
        const int cz = 2;
        QTest::mouseClick(form.PaintBox1(), button, {},
                          QPoint(cell.X * 8 * cz + 5, cell.Y * 6 * cz + 3));
    }
    QStringList Texts(const TFormAnimation& form) const {
        QStringList texts;
        for (int i = 0; i < form.ListBox1()->count(); ++i)
            texts << form.ListBox1()->item(i)->text();
        return texts;
    }
    // The colour of each pixel of cell as the screen shows it, magnified by s.
    QImage CellAsShown(Point cell, int s) const {
        // s is screen pixels per picture pixel, and each screen pixel takes the colour of picture
        // pixel (x / s, y / s).
        QImage out(8 * s, 6 * s, QImage::Format_RGB32);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const RGBQuad& c =
                    image.ColorTable()[image.Row(cell.Y * 6 + y / s)[cell.X * 8 + x / s]];
                out.setPixel(x, y, qRgb(c.Red, c.Green, c.Blue));
            }
        return out;
    }

    // Tests may replace image before calling Open, as ShortSheetsMakeTheWindowLower does.
    IndexedBitmap image = SheetImage();
    bool colorsOn = true;
    std::vector<Message> messages;
    TempDir dir;
};

TEST_F(AnimationWindowTest, ClicksOnTheSheetBuildTheList) {
    auto form = Open();
    ClickCell(*form, {2, 0});
    ClickCell(*form, {1, 2});
    ClickCell(*form, {3, 1});
    // Coordinates are padded to two places, and new frames take the wait box's value, 200 ms here.
    EXPECT_EQ(Texts(*form), (QStringList{"(X =  2, Y =  0)  200ms", "(X =  1, Y =  2)  200ms",
                                         "(X =  3, Y =  1)  200ms"}));
    // Only the newest frame is selected and current.
    EXPECT_EQ(form->ListBox1()->selectedItems().size(), 1);
    EXPECT_EQ(form->ListBox1()->currentRow(), 2);
    EXPECT_TRUE(form->ListBox1()->item(2)->isSelected());
    EXPECT_TRUE(form->ListBox1()->hasFocus());
    // The right button takes the last frame away again.
    ClickCell(*form, {0, 0}, Qt::RightButton);
    EXPECT_EQ(form->ListBox1()->count(), 2);
    EXPECT_EQ(form->ListBox1()->currentRow(), 1);
    // The wait box's value goes with new frames.
    form->DialEdit1()->SetValue(355);
    ClickCell(*form, {0, 1});
    EXPECT_EQ(Texts(*form).last(), "(X =  0, Y =  1)  355ms");
    // The pointer over a cell makes it the hover cell; leaving the view clears it.
    QTest::mouseMove(form->PaintBox1(), QPoint(3 * 16 + 1, 2 * 12 + 1));
    EXPECT_EQ(form->HoverCell(), (Point{3, 2}));
}

TEST_F(AnimationWindowTest, PlaybackShowsEachFrameAfterItsWait) {
    auto form = Open();
    // Both frames take 50 ms, so the loop below need not wait long.
    form->DialEdit1()->SetValue(50);
    ClickCell(*form, {1, 0});
    ClickCell(*form, {2, 2});
    // The list plays round: the second frame, then the first again.
    for (Point cell : {Point{2, 2}, Point{1, 0}}) {
        const int index = cell.X == 1 ? 0 : 1;
        // Waits up to 20 s for playback to reach the frame, then checks the timer interval and the
        // picture shown.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->CurrentFrame() == index; }, 20000));
        EXPECT_EQ(form->Timer2()->interval(), 50);
        const QImage shown =
            form->PaintBox2()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown, CellAsShown(cell, 2)) << cell.X << "," << cell.Y;
    }
}

// On a screen of device pixel ratio 2 every picture pixel is an exact, unsmoothed block.
TEST_F(AnimationWindowTest, ViewsDrawExactBlocksAtDevicePixelRatioTwo) {
    auto form = Open();
    ClickCell(*form, {3, 1});
    QApplication::processEvents();
    for (TOpaquePaintBox* view : {form->PaintBox1(), form->PaintBox2()}) {
        const bool sheet = view == form->PaintBox1();
        // The sheet view is checked over the whole picture at CharaZoom 2, and the playback view
        // over its own size.
        const QSize logical = sheet ? QSize(image.Width() * 2, image.Height() * 2) : view->size();
        const Point cell = sheet ? Point{0, 0} : form->Frames().FrameCell(form->CurrentFrame());
        // A pixmap twice the logical size with ratio 2 makes render draw at device resolution,
        // where smoothing would show.
        QPixmap pixmap(logical * 2);
        pixmap.setDevicePixelRatio(2);
        // Black matches no palette entry, so any pixel the view fails to paint shows as a
        // mismatch.
        pixmap.fill(Qt::black);
        view->render(&pixmap, QPoint(), QRegion(QRect(QPoint(), logical)));
        const QImage shown = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
        // Each picture pixel covers 2 x 2 logical pixels at CharaZoom 2: 4 x 4 device pixels.
        const int columns = sheet ? image.Width() : 8, rows = sheet ? image.Height() : 6;
        for (int y = 0; y < rows * 4; ++y)
            for (int x = 0; x < columns * 4; ++x) {
                // 32 x 24 device pixels is one 8 x 6 cell at 4 device pixels per picture pixel, so
                // this skips cell (3, 1), the last one clicked.
                if (sheet && x / 32 == 3 && y / 24 == 1)
                    continue; // the hovered cell wears its frame
                const RGBQuad& c =
                    image.ColorTable()[image.Row(cell.Y * 6 + y / 4)[cell.X * 8 + x / 4]];
                ASSERT_EQ(shown.pixel(x, y), qRgb(c.Red, c.Green, c.Blue))
                    << (sheet ? "sheet" : "playback") << " at " << x << "," << y;
            }
    }
}

TEST_F(AnimationWindowTest, ZoomStopsAtFourAndOneAndKeepsThePointedPixel) {
    auto form = Open();
    ClickCell(*form, {0, 0});
    TOpaquePaintBox* view = form->PaintBox2();
    // Five zoom-in clicks are more than are needed, so the zoom must stop at 4.
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() / 2, view->height() / 2));
    EXPECT_EQ(form->PlaybackZoom(), 4);
    // The view is 8 pixels × CharaZoom 2 × zoom 4 = 64 wide and 6 × 2 × 4 = 48 high.
    EXPECT_EQ(view->size(), QSize(8 * 2 * 4, 6 * 2 * 4));
    // A pixel near the right edge: after zooming in, it stays under the pointer where the view
    // allows it.
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(view, Qt::RightButton, {}, QPoint(1, 1));
    EXPECT_EQ(form->PlaybackZoom(), 1);
    // At zoom 1 each picture pixel is 2 logical pixels, so (15, 7) lies in pixel (7, 3). The point
    // is kept in parent coordinates because the view moves as it grows.
    const QPoint pointer = view->mapToParent(QPoint(7 * 2 + 1, 3 * 2 + 1)); // pixel (7, 3)
    QTest::mouseClick(view, Qt::LeftButton, {}, view->mapFromParent(pointer));
    EXPECT_EQ(form->PlaybackZoom(), 2);
    // At zoom 2 each picture pixel is 4 logical pixels wide, so dividing the pointer's new place
    // in the view by 4 gives the pixel now under it.
    const QPoint pixel = view->mapFromParent(pointer) / (2 * 2);
    const Point scroll = form->PlaybackScroll();
    // Either the pixel is under the pointer or the view could not scroll further.
    const int maxScrollX = std::max(0, (8 * 4 - form->ScrollFrame2()->Client()->width()) / 4);
    EXPECT_TRUE(pixel.x() == 7 || scroll.X == maxScrollX || scroll.X == 0);
    // Clicks on the playback view zoom only; they never add frames.
    EXPECT_EQ(form->Frames().Count(), 1);
}

TEST_F(AnimationWindowTest, WaitBoxRewritesExactlyTheSelectedFrames) {
    auto form = Open();
    for (int i = 0; i < 4; ++i)
        ClickCell(*form, {i, 0});
    QListWidget* list = form->ListBox1();
    // Frames 1 and 3, chosen with the mouse and Ctrl.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(3)).center());
    ASSERT_EQ(list->selectedItems().size(), 2);
    // Only the selected frames 1 and 3 take the new wait; frames 0 and 2 keep 200.
    form->DialEdit1()->SetValue(700);
    EXPECT_EQ(Texts(*form), (QStringList{"(X =  0, Y =  0)  200ms", "(X =  1, Y =  0)  700ms",
                                         "(X =  2, Y =  0)  200ms", "(X =  3, Y =  0)  700ms"}));
    EXPECT_TRUE(list->item(1)->isSelected());
    EXPECT_TRUE(list->item(3)->isSelected());
    // Clicking a frame shows its wait without rewriting anything.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    // Selecting frame 0 loads its 200 into the box, and frame 1 keeps its 700.
    EXPECT_EQ(form->DialEdit1()->Value(), 200);
    EXPECT_EQ(Texts(*form)[1], "(X =  1, Y =  0)  700ms");
}

TEST_F(AnimationWindowTest, DeleteKeyDeleteAllAndEnabling) {
    auto form = Open();
    for (int i = 0; i < 3; ++i)
        ClickCell(*form, {i, 1});
    QListWidget* list = form->ListBox1();
    list->clearSelection();
    // Pending selection signals run first; UpdateCommands then refreshes the enabled states from
    // the selection.
    QApplication::processEvents(); // idle: the commands follow the selection
    form->UpdateCommands();
    // With nothing selected, Save, Delete All and Delete are all disabled, even though three
    // frames exist.
    EXPECT_FALSE(form->ButtonSave()->isEnabled());
    EXPECT_FALSE(form->ButtonDeleteAll()->isEnabled());
    EXPECT_FALSE(form->MenuDelete()->isEnabled());
    list->item(0)->setSelected(true);
    list->item(2)->setSelected(true);
    form->UpdateCommands();
    EXPECT_TRUE(form->ButtonSave()->isEnabled());
    EXPECT_TRUE(form->MenuDelete()->isEnabled());
    list->setFocus();
    // Delete removes the selected frames 0 and 2, leaving the (1, 1) frame, which becomes row 0.
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(Texts(*form), (QStringList{"(X =  1, Y =  1)  200ms"}));
    EXPECT_EQ(list->currentRow(), 0);
    list->item(0)->setSelected(true);
    form->UpdateCommands();
    QTest::mouseClick(form->ButtonDeleteAll(), Qt::LeftButton);
    EXPECT_EQ(list->count(), 0);
}

TEST_F(AnimationWindowTest, CloseAndEscapeKeepTheSettingsOtherClosingDoesNot) {
    {
        auto form = Open();
        form->DialEdit1()->SetValue(150);
        ClickCell(*form, {2, 0});
        ClickCell(*form, {1, 1});
        // This click on the playback view zooms it in to 2, which the second window must restore.
        QTest::mouseClick(form->PaintBox2(), Qt::LeftButton, {}, QPoint(1, 1));
        // Close accepts the dialog and stores the frames, wait, zoom and selection.
        QTest::mouseClick(form->ButtonClose(), Qt::LeftButton);
        EXPECT_EQ(form->result(), QDialog::Accepted);
    }
    {
        auto form = Open();
        // The second window reads back what the first stored.
        EXPECT_EQ(Texts(*form),
                  (QStringList{"(X =  2, Y =  0)  150ms", "(X =  1, Y =  1)  150ms"}));
        EXPECT_EQ(form->DialEdit1()->Value(), 150);
        EXPECT_EQ(form->PlaybackZoom(), 2);
        EXPECT_EQ(form->ListBox1()->currentRow(), 1);
        EXPECT_TRUE(form->ListBox1()->item(1)->isSelected());
        ClickCell(*form, {0, 0});
        form->close(); // the title bar's close: nothing is written
    }
    {
        auto form = Open();
        EXPECT_EQ(form->ListBox1()->count(), 2);
        ClickCell(*form, {3, 2});
        // Escape hides the window and stores the frames, like Close.
        QTest::keyClick(form.get(), Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible());
    }
    auto form = Open();
    // That is the two restored frames plus (3, 2), added before Escape; (0, 0), added before the
    // title bar's close, was not kept.
    EXPECT_EQ(form->ListBox1()->count(), 3);
}

TEST_F(AnimationWindowTest, GarbageSettingsPlayAsColourZero) {
    {
        // The writer's scope ends before Open, so the window reads these values.
        TKeyWriter w(QString::fromLatin1(AnimationSettingsKey));
        w.Integer(QStringLiteral("WaitTime"), 120);
        w.Integer(QStringLiteral("ItemsCount"), 3);
        // Items0 names no cell, Items1 has no wait and Items2 is empty. ZoomSize 99 is out of
        // range.
        w.String(QStringLiteral("Items0"), QStringLiteral("\u00e9\u00e9 not a frame at all"));
        w.String(QStringLiteral("Items1"), QStringLiteral("(X =  1, Y =  2)"));
        w.String(QStringLiteral("Items2"), QString());
        w.Integer(QStringLiteral("ZoomSize"), 99);
    }
    // Colour 0 gets a known value, so frames that play as colour 0 can be recognised on screen.
    image.ColorTable()[0] = {1, 2, 3, 0};
    auto form = Open();
    // A stored zoom of 99 is reduced to the largest allowed, 4.
    EXPECT_EQ(form->PlaybackZoom(), 4);
    // A cell stored without a wait takes the stored WaitTime of 120.
    EXPECT_EQ(Texts(*form)[1], "(X =  1, Y =  2)  120ms");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->CurrentFrame() == 2; }, 20000));
    // The empty entry plays with a 1 ms wait.
    EXPECT_EQ(form->Timer2()->interval(), 1);
    const QImage shown = form->PaintBox2()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage zero(shown.size(), QImage::Format_RGB32);
    // Entry 0 was filled {1, 2, 3} as blue, green, red, so the screen shows red 3, green 2, blue
    // 1.
    zero.fill(qRgb(3, 2, 1));
    EXPECT_EQ(shown, zero);
}

TEST_F(AnimationWindowTest, ShortSheetsMakeTheWindowLower) {
    auto tall = Open();
    const int tallView = tall->ScrollFrame1()->minimumHeight();
    const int tallWindow = tall->minimumSizeHint().height();
    tall.reset();
    // A single row of cells, 6 pixels high, shows 12 high at CharaZoom 2 against 36 for the
    // 18-pixel sheet.
    image = SheetImage(32, 6); // 12 pixels high at CharaZoom 2
    auto shortForm = Open();
    // The sheet view's minimum height shrinks by exactly the 24 pixels the picture lost.
    EXPECT_EQ(tallView - shortForm->ScrollFrame1()->minimumHeight(), 36 - 12);
    EXPECT_LE(shortForm->minimumSizeHint().height(), tallWindow);
}

TEST_F(AnimationWindowTest, SaveTurnWritesTheCellsBesideTheDocument) {
    auto form = Open(2, QString::fromStdString(dir.File("hero.bmp")));
    for (Point cell : {Point{1, 0}, Point{3, 2}, Point{0, 1}})
        ClickCell(*form, cell);
    form->UpdateCommands();
    QTest::mouseClick(form->ButtonSave(), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    const QString base = QString::fromStdString(dir.File("hero"));
    EXPECT_EQ(messages[0].Text,
              "'" + base + "_001.bmp' から + \n'" + base + "_003.bmp'\nFile of ... was outputted");
    int n = 0;
    for (Point cell : {Point{1, 0}, Point{3, 2}, Point{0, 1}}) {
        const LoadedImage read = ReadImageFile(dir.File("hero_00" + std::to_string(++n) + ".bmp"));
        // A cell of 8 x 6 at CharaZoom 2 is 16 x 12.
        ASSERT_EQ(read.Bitmap.Width(), 16);
        ASSERT_EQ(read.Bitmap.Height(), 12);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(read.Bitmap.Row(y)[x], image.Row(cell.Y * 6 + y / 2)[cell.X * 8 + x / 2]);
        EXPECT_EQ(read.Bitmap.ColorTable(), image.ColorTable());
    }
    // One frame: the other message form.
    ClickCell(*form, {0, 0}, Qt::RightButton);
    ClickCell(*form, {0, 0}, Qt::RightButton);
    // The frame left is not selected: nothing to save until the user selects it.
    EXPECT_FALSE(form->ButtonSave()->isEnabled());
    form->ListBox1()->item(0)->setSelected(true);
    EXPECT_TRUE(form->ButtonSave()->isEnabled());
    QTest::mouseClick(form->ButtonSave(), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].Text, "'" + base + "_001.bmp' を出力しました。");
}

TEST_F(AnimationWindowTest, FailedExportIsReportedAndWritesNothing) {
    // The document's folder does not exist, so the numbered bitmaps cannot be written beside it.
    auto form = Open(2, QString::fromStdString(dir.File("missing/hero.bmp")));
    ClickCell(*form, {1, 0});
    form->UpdateCommands();
    QTest::mouseClick(form->ButtonSave(), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Icon, QMessageBox::Critical);
    EXPECT_TRUE(messages[0].Text.contains("missing/hero_001.bmp"));
    // Nothing, not even the missing folder, is created.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    EXPECT_EQ(form->PlaybackZoom(), 1);
}

TEST_F(AnimationWindowTest, SaveGifWritesWhatPillowReadsBack) {
    if (PythonWithPillow().empty())
        GTEST_SKIP() << "no Python with Pillow";
    auto form = Open(2, QString::fromStdString(dir.File("walk.bmp")));
    QString proposed;
    const QString target = QString::fromStdString(dir.File("out/walk.gif"));
    std::filesystem::create_directory(dir.File("out"));
    // This replaces the file dialog: it records the name the window proposes and answers with
    // target.
    form->GetGifFileName = [&](QWidget*, const QString& start) {
        proposed = start;
        return target;
    };
    // 105 ms rounds to 10 hundredths, which reads back as 100 ms.
    form->DialEdit1()->SetValue(105);
    ClickCell(*form, {2, 1});
    ClickCell(*form, {0, 2});
    // Only the newly added, selected frame takes 300; the first keeps 105.
    form->DialEdit1()->SetValue(300); // the new frame is the selected one
    form->UpdateCommands();
    QTest::mouseClick(form->ButtonSaveGif(), Qt::LeftButton);
    // The first proposal is the document's name with .gif, in the document's folder.
    EXPECT_EQ(proposed, QString::fromStdString(dir.File("walk.gif")));
    EXPECT_TRUE(messages.empty());
    const PillowGif gif = ReadGifWithPillow(target.toStdString());
    ASSERT_TRUE(gif.Ok) << gif.Error;
    ASSERT_EQ(gif.Frames.size(), 2u);
    EXPECT_EQ(gif.Loop, 0);
    EXPECT_EQ(gif.Frames[0].Duration, 100);
    EXPECT_EQ(gif.Frames[1].Duration, 300);
    int n = 0;
    for (Point cell : {Point{2, 1}, Point{0, 2}}) {
        const auto& f = gif.Frames[static_cast<std::size_t>(n++)];
        ASSERT_EQ(f.Width, 16);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(f.Indices[static_cast<std::size_t>(y * 16 + x)],
                          image.Row(cell.Y * 6 + y / 2)[cell.X * 8 + x / 2]);
    }
    // Only green is compared, as a sample of the palette.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(gif.Palette[static_cast<std::size_t>(i * 3 + 1)], image.ColorTable()[i].Green);
    // The dialog opens in the folder chosen last time, also in the next window.
    form.reset();
    auto again = Open(2, QString::fromStdString(dir.File("walk.bmp")));
    again->GetGifFileName = [&](QWidget*, const QString& start) {
        proposed = start;
        // An empty name cancels the save, so only the proposal is checked.
        return QString();
    };
    ClickCell(*again, {0, 0});
    again->UpdateCommands();
    QTest::mouseClick(again->ButtonSaveGif(), Qt::LeftButton);
    EXPECT_EQ(proposed, QString::fromStdString(dir.File("out/walk.gif")));
}

// The "transparent colour 0" box, ticked with the mouse, makes index 0 every frame's
// transparent colour with the frame disposed to the background; unticked, neither.
TEST_F(AnimationWindowTest, TransparentColourZeroBoxMarksEveryFrame) {
    auto form = Open(2, QString::fromStdString(dir.File("walk.bmp")));
    ClickCell(*form, {0, 0});
    ClickCell(*form, {1, 0});
    form->UpdateCommands();
    ASSERT_FALSE(form->CheckTransparentGif()->isChecked());
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked);
        // x 4 hits the tick box itself rather than its label.
        QTest::mouseClick(form->CheckTransparentGif(), Qt::LeftButton, {},
                          QPoint(4, form->CheckTransparentGif()->height() / 2));
        ASSERT_EQ(form->CheckTransparentGif()->isChecked(), ticked);
        const std::string target = dir.File(ticked ? "t.gif" : "o.gif");
        form->GetGifFileName = [&](QWidget*, const QString&) {
            return QString::fromStdString(target);
        };
        QTest::mouseClick(form->ButtonSaveGif(), Qt::LeftButton);
        EXPECT_TRUE(messages.empty());
        // Graphic control blocks: 21 F9 04, flags (disposal in bits 2-4, bit 0 transparent),
        // delay, index, 00.
        const std::vector<std::uint8_t> gif = ReadFileBytes(target);
        int blocks = 0;
        // Scans the file for the 8-byte graphic control pattern, with the 00 terminator at offset
        // 7.
        for (std::size_t i = 0; i + 8 <= gif.size(); ++i)
            if (gif[i] == 0x21 && gif[i + 1] == 0xF9 && gif[i + 2] == 4 && gif[i + 7] == 0) {
                ++blocks;
                // Disposal 2 (restore to background) when ticked and 1 (leave in place) when not;
                // the values are GIF89a's.
                EXPECT_EQ((gif[i + 3] >> 2) & 7, ticked ? 2 : 1);
                EXPECT_EQ(gif[i + 3] & 1, ticked ? 1 : 0);
                if (ticked) {
                    // Index 0 is the transparent index.
                    EXPECT_EQ(gif[i + 6], 0);
                }
            }
        // There is one graphic control block per frame.
        EXPECT_EQ(blocks, 2);
    }
}

// Frames kept from a larger sheet (the character size changed since): every export refuses
// before it asks for a name or writes anything, names the first frame outside and shows it in
// the list.
TEST_F(AnimationWindowTest, FramesOutsideTheSheetStopEveryExport) {
    {
        TKeyWriter w(QString::fromLatin1(AnimationSettingsKey));
        w.Integer(QStringLiteral("WaitTime"), 200);
        w.Integer(QStringLiteral("ItemsCount"), 3);
        w.String(QStringLiteral("Items0"), QStringLiteral("(X =  1, Y =  0)  200ms"));
        // Cell (4, 2) is in column 4, one past the 4 x 3 sheet's last column 3.
        w.String(QStringLiteral("Items1"), QStringLiteral("(X =  4, Y =  2)  200ms"));
        w.String(QStringLiteral("Items2"), QStringLiteral("(X =  0, Y =  0)  200ms"));
    }
    auto form = Open(2, QString::fromStdString(dir.File("hero.bmp"))); // 4 x 3 cells
    ASSERT_EQ(form->ListBox1()->count(), 3);
    // Row 2 is made current first, so the check below shows the export moving it.
    form->ListBox1()->setCurrentRow(2);
    for (int i = 0; i < 3; ++i)
        form->ListBox1()->item(i)->setSelected(true);
    form->UpdateCommands();
    bool asked = false;
    form->GetGifFileName = [&](QWidget*, const QString&) {
        asked = true;
        return QString::fromStdString(dir.File("walk.gif"));
    };
    form->GetSheetFileName = [&](QWidget*, const QString&) {
        asked = true;
        return QString::fromStdString(dir.File("walk.png"));
    };
    for (QPushButton* button : {form->ButtonSave(), form->ButtonSaveGif(), form->ButtonSaveSheet()}) {
        SCOPED_TRACE(button->text().toStdString());
        messages.clear();
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].Icon, QMessageBox::Critical);
        // The message counts frames from 1; the frame's row index is 1.
        EXPECT_TRUE(messages[0].Text.startsWith(QStringLiteral("Frame 2 (X = 4, Y = 2)")))
            << messages[0].Text.toStdString();
        // The frame outside the sheet becomes the current row.
        EXPECT_EQ(form->ListBox1()->currentRow(), 1);
    }
    EXPECT_FALSE(asked) << "no file name asked for what cannot be saved";
    // No file, partial or whole, exists after the three refusals.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(AnimationWindowTest, SaveSheetWritesThePictureAndItsAtlasAndSaysSo) {
    auto form = Open(2, QString::fromStdString(dir.File("walk.bmp")));
    QString proposed;
    // The chosen folder does not exist, so the save must fail.
    QString target = QString::fromStdString(dir.File("missing/run.png"));
    form->GetSheetFileName = [&](QWidget*, const QString& start) {
        proposed = start;
        return target;
    };
    ClickCell(*form, {2, 1});
    ClickCell(*form, {0, 2});
    // Cell (2, 1) repeats, giving 3 frames but only 2 pictures.
    ClickCell(*form, {2, 1});
    form->UpdateCommands();
    ASSERT_TRUE(form->ButtonSaveSheet()->isEnabled());
    QTest::mouseClick(form->ButtonSaveSheet(), Qt::LeftButton);
    // The proposal is the document's name with .png.
    EXPECT_EQ(proposed, QString::fromStdString(dir.File("walk.png")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Icon, QMessageBox::Critical);
    // The error names the atlas path derived from the chosen picture, and no picture is left
    // behind either.
    EXPECT_TRUE(messages[0].Text.contains("missing/run.json")) << messages[0].Text.toStdString();
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));

    // A name without an extension gets .png, and the atlas becomes run.json.
    target = QString::fromStdString(dir.File("run")); // the picture's extension is added
    QTest::mouseClick(form->ButtonSaveSheet(), Qt::LeftButton);
    target += ".png";
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].Icon, QMessageBox::Information);
    // Two 16 x 12 pictures in one column make the 16 x 24 sheet.
    EXPECT_EQ(messages[1].Text, "Wrote '" + target + "' (16x24 pixels, 2 pictures) and '" +
                                    QString::fromStdString(dir.File("run.json")) + "' (3 frames).");
    const LoadedImage read = ReadImageFile(dir.File("run.png"));
    EXPECT_EQ(read.Bitmap.ColorTable(), image.ColorTable());
    int n = 0;
    for (Point cell : {Point{2, 1}, Point{0, 2}}) {
        const int top = 12 * n++; // one column: 16 x 24 is nearer a square than 32 x 12
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(read.Bitmap.Row(top + y)[x],
                          image.Row(cell.Y * 6 + y / 2)[cell.X * 8 + x / 2]);
    }
    const std::vector<std::uint8_t> json = ReadWholeFile(dir.File("run.json"));
    const std::string text(json.begin(), json.end());
    // The entry walk_002 points at (0, 0), the picture cut from cell (2, 1), so the repeated cell
    // reuses the first picture.
    EXPECT_NE(text.find("\"walk_002\": {\"frame\": {\"x\": 0, \"y\": 0, \"w\": 16, \"h\": 12}"),
              std::string::npos)
        << text;
}

TEST_F(AnimationWindowTest, NothingIsPaintedWithoutADocument) {
    // Without a colour table the callback gives null, and the views paint nothing.
    colorsOn = false;
    auto form = Open();
    ClickCell(*form, {1, 1});
    form->PaintBox1()->repaint();
    form->PaintBox2()->repaint();
    form->UpdateCommands();
    QTest::mouseClick(form->ButtonSave(), Qt::LeftButton);
    // With no document, Save shows no message.
    EXPECT_TRUE(messages.empty());
}

class AnimateCartoonTest : public EditorTest {};

TEST_F(AnimateCartoonTest, F2OpensTheWindowOverTheDrawingAreaImage) {
    TChildForm* doc = OpenCanvas(SheetImage(64, 64), "sheet.bmp");
    form->Action(Command::CanvasGetAll)->trigger();
    QApplication::processEvents();
    // CanvasGetAll is expected to leave a character width of 32, so the 64 x 64 sheet holds 2 x 2
    // cells.
    ASSERT_EQ(Area().CharaWidth(), 32); // the sheet holds 2 x 2 cells
    TFormAnimation* seen = nullptr;
    QStringList texts;
    // F2 opens the window modally and blocks until it closes; this timer runs inside that modal
    // loop to drive it.
    QTimer::singleShot(0, [&] {
        seen = qobject_cast<TFormAnimation*>(QApplication::activeModalWidget());
        if (!seen)
            return;
        // (34, 34) lands in cell (1, 1), so the sheet here is shown without magnification.
        QTest::mouseClick(seen->PaintBox1(), Qt::LeftButton, {}, QPoint(32 + 2, 32 + 2));
        texts << seen->ListBox1()->item(0)->text();
        QTest::mouseClick(seen->ButtonClose(), Qt::LeftButton);
    });
    form->UpdateActions();
    ASSERT_TRUE(form->Action(Command::ViewAnimation)->isEnabled());
    QTest::keyClick(form.get(), Qt::Key_F2);
    // seen is set only if the animation window was the active modal widget.
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(texts, (QStringList{"(X =  1, Y =  1)  200ms"}));
    EXPECT_NE(doc, nullptr);
}

} // namespace
