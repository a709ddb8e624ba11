// The editor and another program on a real X clipboard (xclip). These run only on the xcb
// platform with xclip present: tests/app/x-clipboard.sh starts an X server and runs them; on the
// offscreen platform they skip.
#include "app/EditorFixture.h"
#include "bitmap/PaletteOps.h"
#include "formats/ZentilPng.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest/QTest>

using namespace gf;
using namespace gf::test;

namespace {

// Every pixel is (7x + 13y) mod 256, so neighbours and rows differ; for example (1, 1) is 20 and
// (2, 0) is 14. Colour entry i holds i as its third component, so all 256 entries are distinct and
// a palette read back in the wrong order would show.
IndexedBitmap Canvas() {
    IndexedBitmap b(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 13) % 256);
    for (int i = 0; i < 256; ++i)
        b.ColorTable()[i] = {static_cast<std::uint8_t>((i * 5) & 0xFF),
                             static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i), 0};
    return b;
}

// Builds the editor only when the xcb platform is in use and xclip is on the path. The tests drive
// the editor's actions and read or write the clipboard through xclip.
class XClipboard : public EditorTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (tests/app/x-clipboard.sh)";
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            GTEST_SKIP() << "needs xclip";
        // GTEST_SKIP returns from SetUp, so this line is reached only when neither check skipped
        // the test.
        EditorTest::SetUp();
    }
    void TearDown() override {
        if (form) // a skipped test made no window
            EditorTest::TearDown();
    }
    // Runs xclip with the event loop turning, so this program can answer its requests.
    QByteArray Xclip(const QStringList& args, int* exitCode = nullptr) {
        // Waiting with qWaitFor turns the event loop while xclip runs. On a timeout the EXPECT
        // fails, but the exit code and whatever output was read are still handed back. EXPECT is
        // used rather than ASSERT because gtest's ASSERT macros need a function that returns void.
        QProcess p;
        p.start(QStringLiteral("xclip"), args);
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, WaitLimitMs))
            << "xclip did not finish";
        if (exitCode)
            *exitCode = p.exitCode();
        return p.readAllStandardOutput();
    }
};

} // namespace

TEST_F(XClipboard, CopiedSelectionReadsBackAsAPaletteImage) {
    const IndexedBitmap canvas = Canvas();
    TChildForm* doc = OpenCanvas(canvas, "a.bmp");
    TakeCell(doc);
    form->Action(Command::EditSelectAll)->trigger();
    // Refreshes the actions' enabled state after Select All, so the Copy action matches the new
    // selection before it is triggered.
    form->UpdateActions();
    form->Action(Command::EditCopy)->trigger();

    // Asking for TARGETS makes xclip print the formats that the clipboard owner offers, one per
    // line.
    const QByteArray targets =
        Xclip({QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"),
               QStringLiteral("-t"), QStringLiteral("TARGETS")});
    EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();
    EXPECT_TRUE(targets.contains("image/bmp")) << targets.toStdString();

    int code = -1;
    const QByteArray png =
        Xclip({QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"),
               QStringLiteral("-t"), QStringLiteral("image/png")},
              &code);
    // Exit code 0 and a non-empty output mean xclip received the PNG data from this program.
    ASSERT_EQ(code, 0);
    ASSERT_FALSE(png.isEmpty());
    const std::string path = dir.File("out.png");
    // The bytes go through a file so that the project's own PNG loader decodes them, not Qt's.
    WriteFileBytes(path, std::vector<std::uint8_t>(png.begin(), png.end()));
    TDvDIB dib;
    const PngInfo info = LoadPngFromFile(dib, path);
    // The copy must stay a palette image with the full 256-entry table, not be turned into true
    // colour.
    EXPECT_EQ(info.BitCount, 8);
    EXPECT_EQ(info.PaletteEntries, 256);
    IndexedBitmap back;
    dib.AssignTo(back);
    // The picture read back is 32 x 32 and is compared with the canvas's top-left 32 x 32 corner,
    // pixel by pixel.
    ASSERT_EQ(back.Width(), 32);
    ASSERT_EQ(back.Height(), 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(back.Row(y)[x], canvas.Row(y)[x]) << x << "," << y;
    // Each palette entry must match, so the colour table survives the trip through the clipboard
    // as well as the indices.
    for (std::size_t i = 0; i < 256; ++i)
        ASSERT_EQ(back.ColorTable()[i], canvas.ColorTable()[i]) << i;
}

TEST_F(XClipboard, PictureFromAnotherProgramPastesWithNearestColours) {
    TChildForm* doc = OpenCanvas(Canvas(), "a.bmp");
    TakeCell(doc);
    // Nothing of ours on the clipboard: xclip's parent ends before its child owns the selection,
    // so a picture this program copied earlier would turn Paste on before xclip's arrives.
    QApplication::clipboard()->clear();
    // With the clipboard cleared, Paste has to be off here. Paste turning on later can then only
    // come from xclip's picture.
    form->UpdateActions();
    ASSERT_FALSE(form->Action(Command::EditPaste)->isEnabled());
    // A true-colour PNG whose colours the palette does not hold exactly.
    QImage picture(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, y,
                             qRgb((x * 61 + 7) % 256, (y * 97 + 30) % 256, (x * y * 33) % 256));
    const QString path = QString::fromStdString(dir.File("in.png"));
    ASSERT_TRUE(picture.save(path, "PNG"));

    int code = -1;
    // With -i, xclip serves the file as image/png and its child keeps owning the selection after
    // the parent exits. That is why the exit code is checked before ownership arrives.
    Xclip({QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
           QStringLiteral("image/png"), QStringLiteral("-i"), path},
          &code);
    ASSERT_EQ(code, 0);
    // Ownership can arrive after the parent process has ended, so the actions are refreshed on
    // every poll until Paste turns on or the time limit runs out.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            form->UpdateActions();
            return form->Action(Command::EditPaste)->isEnabled();
        },
        WaitLimitMs))
        << "Paste never came on";
    form->Action(Command::EditPaste)->trigger();

    const TDrawAreaModel& area = Area();
    // The pasted picture lands as a floating selection that keeps its own 5 x 3 size.
    ASSERT_TRUE(area.Cell().IsFloating());
    const IndexedBitmap& pasted = area.SelectionImage();
    ASSERT_EQ(pasted.Width(), 5);
    ASSERT_EQ(pasted.Height(), 3);
    const auto& palette = doc->Doc.LogPalette.Entries;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const QRgb c = picture.pixel(x, y);
            // The expected index uses the same search the editor is expected to use: the
            // document's palette, the full range 0..255, and no preferred index. Each pasted pixel
            // must equal that result.
            const int nearest = NearestColorIndex(palette, 0, 256,
                                                  RGBColor{static_cast<std::uint8_t>(qRed(c)),
                                                           static_cast<std::uint8_t>(qGreen(c)),
                                                           static_cast<std::uint8_t>(qBlue(c))},
                                                  NoPreferredIndex);
            ASSERT_EQ(pasted.Row(y)[x], nearest) << x << "," << y;
        }
    // Taking the clipboard back lets xclip go.
    QApplication::clipboard()->clear();
}
