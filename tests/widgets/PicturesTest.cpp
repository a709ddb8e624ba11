// The program's own pictures come from indexed PNG files in the resource file: each loads at its
// size, holds the pixels it was first drawn with, keeps its disabled look derived from it, and
// grows on high-density screens by whole multiples only.
#include "formats/ImageIO.h"
#include "support/TestSupport.h"
#include "widgets/Cursors.h"
#include "widgets/Glyphs.h"
#include "widgets/ImageList.h"
#include "widgets/ToolGlyphs.h"

#include <QCryptographicHash>
#include <QSet>

#include <array>

#include <gtest/gtest.h>

namespace gf {
namespace {

struct PictureCase {
    const char* path;
    QSize size;
    bool glyphStrip; // 16 x 16 glyphs with a disabled look
    // SHA-1 of the RGB32 pixels: the pictures as they were converted from the drawings that
    // used to live in the code. Update it when a picture is edited on purpose.
    const char* digest;
};

const std::array<PictureCase, 6> kPictures = {{
    {":/glyphs/toolbar.png",
     {16, 16 * kToolbarGlyphCount},
     true,
     "a4e58bac50610cd2e59e017486f8393629894640"},
    {":/glyphs/tools.png",
     {16, 16 * kToolGlyphCount},
     true,
     "1086365b6cb53280d0ba9962a70ad4d9cf5071a6"},
    {":/glyphs/tones.png",
     {16, 16 * kToneGlyphCount},
     false,
     "57c1881ead685e0e0ee5277694ce60900217cf1c"},
    {":/glyphs/transforms.png",
     {16, 16 * kTransformGlyphCount},
     true,
     "81103cee92101b3d34cb0c586a63c048784d7849"},
    {":/pointers/pointers.png",
     {32, 32 * kProgramCursorCount},
     false,
     "f969c642d617194efb5648116ee9754924f93d09"},
    {":/icon.png", {16, 16}, false, "eca628852809007ea4d7b2ab1e560b85008586bd"},
}};

QByteArray Digest(const QImage& image) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)),
                                    image.width() * 4));
    return hash.result().toHex();
}

QSet<QRgb> Colours(const QImage& image) {
    QSet<QRgb> colours;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            colours.insert(argb.pixel(x, y));
    return colours;
}

TEST(Pictures, EachIsAnIndexedFileWithTheFirstDrawnPixels) {
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.path);
        const QImage file(QString::fromLatin1(c.path));
        ASSERT_FALSE(file.isNull());
        EXPECT_EQ(file.format(), QImage::Format_Indexed8); // editable as a 256-colour image
        EXPECT_LE(file.colorCount(), 256);
        const QImage picture = ResourcePicture(QString::fromLatin1(c.path));
        EXPECT_EQ(picture.size(), c.size);
        EXPECT_EQ(picture.format(), QImage::Format_RGB32);
        EXPECT_EQ(Digest(picture), QByteArray(c.digest));
        EXPECT_EQ(picture.pixel(0, picture.height() - 1), GlyphTransparentColor());
    }
    EXPECT_TRUE(ResourcePicture(QStringLiteral(":/glyphs/none.png")).isNull());
}

// The files are pictures the editor itself opens and saves without changing a pixel.
TEST(Pictures, EditorOpensAndSavesThemUnchanged) {
    test::TempDir dir;
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.path);
        const std::string source = GF_RESOURCES_DIR "/" + std::string(c.path + 2);
        LoadedImage image = ReadImageFile(source);
        ASSERT_EQ(image.Bitmap.Width(), c.size.width());
        ASSERT_EQ(image.Bitmap.Height(), c.size.height());
        const std::string saved = dir.File("saved.png");
        WriteImageFile(image.Bitmap, saved, SaveFormat::Png); // throws when it fails
        EXPECT_EQ(
            Digest(QImage(QString::fromStdString(saved)).convertToFormat(QImage::Format_RGB32)),
            QByteArray(c.digest));
    }
}

TEST(Pictures, DisabledLookIsDerivedFromTheFile) {
    for (const PictureCase& c : kPictures) {
        if (!c.glyphStrip)
            continue;
        SCOPED_TRACE(c.path);
        const QImage strip = ResourcePicture(QString::fromLatin1(c.path));
        const QImage disabled = DisabledGlyphStrip(strip);
        ASSERT_EQ(disabled.size(), strip.size());
        TImageList normal, grey;
        ASSERT_EQ(normal.Load(strip), c.size.height() / 16);
        grey.Load(disabled);
        for (int i = 0; i < normal.Count(); ++i) {
            const QIcon icon = MakeIcon(normal, grey, i);
            EXPECT_EQ(icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled)
                          .toImage()
                          .convertToFormat(QImage::Format_ARGB32),
                      grey.Image(i).convertToFormat(QImage::Format_ARGB32))
                << "glyph " << i;
            EXPECT_EQ(
                icon.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
                normal.Image(i).convertToFormat(QImage::Format_ARGB32))
                << "glyph " << i;
        }
    }
    EXPECT_EQ(DisabledGlyphStrip(), DisabledGlyphStrip(ToolbarGlyphStrip()));
}

// A toolbar glyph at device pixel ratios 2, 3 and 1.5: every pixel becomes an exact square
// block (2 x 2, 3 x 3; at 1.5 the largest whole multiple that fits, 1), and no colour appears
// that is not in the source picture.
TEST(Pictures, GlyphIconsGrowByWholeMultiples) {
    TImageList normal, disabled, tones;
    normal.Load(ToolbarGlyphStrip());
    disabled.Load(DisabledGlyphStrip());
    tones.Load(ToneButtonGlyphStrip());
    struct IconCase {
        const char* what;
        const TImageList& list;
        int index;
        QIcon icon;
    };
    const std::array<IconCase, 5> icons = {{
        {"toolbar 0", normal, 0, MakeIcon(normal, disabled, 0)},
        {"toolbar 2", normal, 2, MakeIcon(normal, disabled, 2)},
        {"toolbar 8", normal, 8, MakeIcon(normal, disabled, 8)},
        {"toolbar 27", normal, 27, MakeIcon(normal, disabled, 27)},
        {"tone 3, no disabled look of its own", tones, 3, MakeIcon(tones, 3)},
    }};
    for (const IconCase& c : icons) {
        const QImage source = c.list.Image(c.index).convertToFormat(QImage::Format_ARGB32);
        const QSet<QRgb> allowed = Colours(source) | QSet<QRgb>{0};
        for (qreal dpr : {2.0, 3.0, 1.5}) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << dpr);
            const QPixmap pixmap = c.icon.pixmap(QSize(16, 16), dpr);
            const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(image.size(), QSize(16, 16) * dpr);
            EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), dpr);
            for (QRgb colour : Colours(image))
                EXPECT_TRUE(allowed.contains(colour)) << std::hex << colour;
            const int scale = WholeScale(dpr);
            const int offset = (image.width() - 16 * scale) / 2;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const int sx = (x - offset) / scale, sy = (y - offset) / scale;
                    const bool inside = x >= offset && y >= offset && sx < 16 && sy < 16;
                    const QRgb expected = inside ? source.pixel(sx, sy) : 0u;
                    ASSERT_EQ(image.pixel(x, y), expected) << x << "," << y;
                }
        }
    }
    // Without a disabled look of its own the disabled picture is the style's greyed one.
    const QImage toneNormal = icons[4].icon.pixmap(QSize(16, 16)).toImage();
    const QImage toneDisabled = icons[4].icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage();
    EXPECT_EQ(toneDisabled.size(), QSize(16, 16));
    EXPECT_NE(toneDisabled.convertToFormat(QImage::Format_ARGB32),
              toneNormal.convertToFormat(QImage::Format_ARGB32));
}

TEST(Pictures, PointersGrowByWholeMultiples) {
    const QImage source = ProgramCursorImage(kCursorPen);
    for (int scale : {1, 2, 3}) {
        const QPixmap pixmap = ScaledPixmap(source, scale);
        EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), scale);
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), source.size() * scale);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(image.pixel(x, y), source.pixel(x / scale, y / scale)) << x << "," << y;
    }
    EXPECT_EQ(WholeScale(1.0), 1);
    EXPECT_EQ(WholeScale(1.5), 1);
    EXPECT_EQ(WholeScale(2.0), 2);
    EXPECT_EQ(WholeScale(2.75), 2);
    EXPECT_EQ(WholeScale(0.5), 1);
}

// The installed icons in the hicolor sizes are the program's icon enlarged pixel for pixel, with
// its transparent colour made transparent (scripts/make-icons.py draws them).
TEST(Pictures, DesktopIconsAreTheIconByWholeMultiples) {
    const QImage icon = ProgramIconPicture();
    const QRgb key = icon.pixel(0, icon.height() - 1);
    for (int size : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage file =
            QImage(QStringLiteral(GF_RESOURCES_DIR "/icons/hicolor/%1x%1/apps/" GF_APP_ID ".png")
                       .arg(size))
                .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(file.size(), QSize(size, size));
        const int scale = size / icon.width();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb c = icon.pixel(x / scale, y / scale);
                const QRgb expected = c == key ? 0u : c;
                const QRgb got = qAlpha(file.pixel(x, y)) == 0 ? 0u : file.pixel(x, y);
                ASSERT_EQ(got, expected) << x << "," << y;
            }
    }
}

} // namespace
} // namespace gf
