// The picture dialogs: the open dialog's preview of a plug-in picture, its filter list, the
// centring rule; the status-bar progress of a plug-in read and its Esc; opening a plug-in format
// as a document.
#include "plugins/ui/PicDialog.h"
#include "EditorFixture.h"
#include "app/PluginProgress.h"
#include "plugins/SPIDvDIB.h"
#include "plugins/SPIs.h"

#include <QAbstractItemView>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <filesystem>

namespace gf {
namespace {

using test::TempDir;

const std::string GifFixture = std::string(GF_TEST_DATA_DIR) + "/tiny8.gif";

// Qt Test's QTRY macros report to Qt Test's log, which gtest never reads: wait and check here.
void ExpectLabelSoon(const TOpenPictureDialogEx& dialog, const QString& text) {
    (void)QTest::qWaitFor([&] { return dialog.PictureLabel()->text() == text; }, 20000);
    EXPECT_EQ(dialog.PictureLabel()->text(), text);
}

class PicDialogTest : public testing::Test {
protected:
    PicDialogTest() {
        host.AppDir = GF_PLUGIN_BUILD_DIR;
        host.OnPictureRegister = KeepPngForOwnReader;
        host.Search();
        std::filesystem::copy_file(GifFixture, dir.File("sprite.gif"));
        test::WriteFileBytes(dir.File("notes.gif"), {'n', 'o', 't', ' ', 'a', ' ', 'g', 'i', 'f'});
    }
    TSPIs host;
    TempDir dir;
};

TEST_F(PicDialogTest, PreviewShowsAPluginPictureWithItsSize) {
    TOpenPictureDialogEx dialog(nullptr, &host);
    dialog.setDirectory(QString::fromStdString(dir.Path().string()));
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.PictureLabel()->text(), QStringLiteral("??:"));

    // The preview follows a selection change 50 ms later, not at once.
    emit dialog.currentChanged(QString::fromStdString(dir.File("sprite.gif")));
    EXPECT_TRUE(dialog.PreviewTimer()->isActive());
    EXPECT_EQ(dialog.PreviewTimer()->interval(), 50);
    EXPECT_EQ(dialog.PictureLabel()->text(), QStringLiteral("??:"));
    ExpectLabelSoon(dialog, QStringLiteral("??: (12x7)"));

    // The picture is drawn centred at its size: its first pixel shows at the centred corner.
    TPreviewPaintBox* box = dialog.PaintBox();
    const QImage& picture = box->Picture();
    ASSERT_EQ(picture.size(), QSize(12, 7));
    const QImage shown = box->grab().toImage();
    const QRect where = TPreviewPaintBox::PictureRect(picture.size(), box->size());
    EXPECT_EQ(where.size(), QSize(12, 7));
    EXPECT_EQ(where.center().x(), box->width() / 2 - (box->width() % 2 == 0 ? 1 : 0));
    for (const QPoint p : {QPoint(0, 0), QPoint(11, 6), QPoint(5, 3)})
        EXPECT_EQ(shown.pixel(where.topLeft() + p), picture.pixel(p)) << p.x() << "," << p.y();

    // A file no reader understands, chosen in the dialog: the caption alone and an empty box.
    // (Made current in the file list, as a click or an arrow key does.)
    auto* model = dialog.findChild<QFileSystemModel*>();
    auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(model && list);
    const QString notes = QString::fromStdString(dir.File("notes.gif"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->index(notes).isValid(); }, 20000));
    list->setCurrentIndex(model->index(notes));
    ExpectLabelSoon(dialog, QStringLiteral("??:"));
    EXPECT_TRUE(box->Picture().isNull());
    dialog.reject();
}

TEST_F(PicDialogTest, FilterListsEveryReadableFormat) {
    const QStringList filters = TOpenPictureDialogEx::PictureFilters(&host);
    ASSERT_GE(filters.size(), 4);
    const QString all = filters.first();
    EXPECT_TRUE(all.startsWith(QStringLiteral("All pictures (*.bmp *.dib *.png")));
    for (const char* ext : {"*.gif", "*.pcx", "*.tga", "*.tpic", "*.lbm"})
        EXPECT_TRUE(all.contains(QLatin1String(ext))) << ext;
    EXPECT_EQ(all.count(QStringLiteral("*.png")), 1);
    EXPECT_TRUE(filters.contains(QStringLiteral("GIF (Graphics Interchange Format) (*.gif)")));
    EXPECT_TRUE(filters.contains(QStringLiteral("TGA (Truevision Targa) (*.tga *.tpic)")));
    EXPECT_EQ(filters.last(), QStringLiteral("All files (*)"));
}

TEST(PicDialogGeometry, PreviewFitsOrScalesFromTheCorner) {
    const QSize box(141, 153);
    const struct {
        QSize Picture;
        QRect Expected;
    } cases[] = {
        {{100, 50}, {20, 51, 100, 50}}, // fits: centred
        {{141, 153}, {0, 0, 141, 153}}, // exactly fits
        {{300, 100}, {0, 0, 141, 47}},  // wide: full width
        {{100, 300}, {0, 0, 51, 153}},  // tall: full height
        {{4096, 1}, {0, 0, 141, 1}},    // never thinner than a pixel
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPreviewPaintBox::PictureRect(c.Picture, box), c.Expected)
            << c.Picture.width() << "x" << c.Picture.height();
}

TEST(PicDialogGeometry, DialogsCentreOverTheirOwnerAndStayOnScreen) {
    const QRect screen(0, 0, 1280, 1024);
    const QRect belowPanel(0, 30, 1280, 994); // a panel along the top edge
    const QSize dialog(400, 300);
    const struct {
        QRect Owner;
        QSize Frame;
        QRect Available;
        QRect Expected;
        const char* What;
    } cases[] = {
        {{100, 100, 800, 600}, dialog, screen, {300, 250, 400, 300}, "centred"},
        {{1000, 900, 800, 600}, dialog, screen, {880, 724, 400, 300}, "kept off the far edges"},
        {{-500, -400, 200, 100}, dialog, screen, {0, 0, 400, 300}, "kept off the near edges"},
        {{-500, -400, 200, 100},
         dialog,
         belowPanel,
         {0, 30, 400, 300},
         "title bar below the panel"},
        // Wider than the 800-pixel owner: still centred, not pushed into the corner.
        {{0, 0, 800, 600}, {1000, 500}, screen, {0, 50, 1000, 500}, "wider than its owner"},
        {{240, 200, 800, 600}, {1000, 500}, screen, {140, 250, 1000, 500}, "wider, owner inside"},
        {{0, 0, 800, 600}, {1400, 1100}, belowPanel, {0, 30, 1280, 994}, "shrunk to the area"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CenteredDialogFrame(c.Owner, c.Frame, c.Available), c.Expected) << c.What;
}

TEST_F(PicDialogTest, OpenDialogStaysInsideTheScreenOverASmallOwner) {
    QMainWindow owner;
    owner.resize(800, 600);
    owner.move(0, 0);
    owner.show();
    const QRect available = owner.screen()->availableGeometry();
    TOpenPictureDialogEx dialog(&owner, &host);
    dialog.setDirectory(QString::fromStdString(dir.Path().string()));
    dialog.show();
    // The dialog settles its size after it is shown and places itself again from a call the
    // show posted: let that call run.
    QApplication::processEvents();
    const QRect frame = dialog.frameGeometry();
    EXPECT_TRUE(available.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    // Centred over the owner on each side where the screen leaves room for it.
    const QRect ownerFrame = owner.frameGeometry();
    if (frame.width() < available.width()) {
        EXPECT_LE(std::abs(frame.center().x() - ownerFrame.center().x()), 1);
    }
    dialog.reject();
}

TEST_F(PicDialogTest, PreviewFollowsANameTypedIntoTheNameBox) {
    TOpenPictureDialogEx dialog(nullptr, &host);
    dialog.setDirectory(QString::fromStdString(dir.Path().string()));
    dialog.show();
    QApplication::processEvents();
    // A picture the filter hides from the list: only the typed name can bring it to the preview.
    std::filesystem::copy_file(GifFixture, dir.File("sprite.dat"));
    auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nameEdit, nullptr);
    nameEdit->setFocus();
    // A part of a name previews nothing; the whole name previews the picture.
    QTest::keyClicks(nameEdit, QStringLiteral("sprite"));
    QTest::qWait(100);
    EXPECT_EQ(dialog.PictureLabel()->text(), QStringLiteral("??:"));
    QTest::keyClicks(nameEdit, QStringLiteral(".dat"));
    ExpectLabelSoon(dialog, QStringLiteral("??: (12x7)"));
    // Another existing file typed over it follows too.
    nameEdit->selectAll();
    QTest::keyClicks(nameEdit, QStringLiteral("notes.gif"));
    ExpectLabelSoon(dialog, QStringLiteral("??:"));
    EXPECT_TRUE(dialog.PaintBox()->Picture().isNull());
    dialog.reject();
}

TEST(PluginProgressBar, ShowsWhileReadingAndEscStops) {
    QMainWindow window;
    TPluginProgress progress(window.statusBar());
    window.show();
    TDvDIB::ProgressHandler report = progress.Handler();
    report(TDvDIB::ProgressStage::Starting, 0, {});
    EXPECT_TRUE(progress.Bar()->isVisible());
    report(TDvDIB::ProgressStage::Running, 40, {});
    EXPECT_EQ(progress.Bar()->value(), 40);
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
    EXPECT_THROW(report(TDvDIB::ProgressStage::Running, 60, {}), EAbort);
    report(TDvDIB::ProgressStage::Ending, 100, {});
    EXPECT_FALSE(progress.Bar()->isVisible());
    // After the read, Esc is an ordinary key again.
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
    QApplication::processEvents();
    report(TDvDIB::ProgressStage::Starting, 0, {});
    EXPECT_NO_THROW(report(TDvDIB::ProgressStage::Running, 10, {}));
    report(TDvDIB::ProgressStage::Ending, 100, {});
}

// The editor with the shipped plug-ins running.
class EditorWithPlugins : public test::EditorTest {
protected:
    EditorWithPlugins() {
        host.AppDir = GF_PLUGIN_BUILD_DIR;
        host.OnPictureRegister = KeepPngForOwnReader;
        host.Search();
    }
    TSPIs host;
};

TEST_F(EditorWithPlugins, OpensAPluginPictureAsADocument) {
    EXPECT_EQ(form->SPIs(), &host);
    std::filesystem::copy_file(GifFixture, dir.File("sprite.gif"));
    TChildForm* doc = form->LoadImageFile(nullptr, QString::fromStdString(dir.File("sprite.gif")));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Doc.Image.Width(), 12);
    EXPECT_EQ(doc->Doc.Image.Height(), 7);
    // The progress bar is gone once the read is over.
    auto* bar = form->statusBar()->findChild<QProgressBar*>(QStringLiteral("PluginProgressBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
}

} // namespace
} // namespace gf
