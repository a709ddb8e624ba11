// The image list: glyphs cut from a stacked strip, each transparent where it has the colour of
// its own bottom-left pixel; icons joining a normal and a disabled list.
#include "widgets/ImageList.h"
#include "widgets/MenuButton.h"

#include <gtest/gtest.h>

namespace gf {
namespace {

constexpr QRgb kMagenta = 0xFFFF00FF;
constexpr QRgb kTeal = 0xFF008080;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlack = 0xFF000000;

// Two 16 x 16 glyphs: the first keyed magenta with a red dot, the second keyed teal with a
// black dot and a magenta dot (opaque there, because magenta is not the second glyph's key).
QImage TwoGlyphStrip(int height = 32) {
    QImage strip(16, height, QImage::Format_RGB32);
    strip.fill(kMagenta);
    for (int y = 16; y < std::min(32, height); ++y)
        for (int x = 0; x < 16; ++x)
            strip.setPixel(x, y, kTeal);
    strip.setPixel(3, 4, kRed);
    if (height >= 32) {
        strip.setPixel(5, 16 + 6, kBlack);
        strip.setPixel(7, 16 + 8, kMagenta);
    }
    return strip;
}

TEST(ImageList, BottomLeftPixelOfEachGlyphIsTransparent) {
    TImageList list;
    EXPECT_EQ(list.Width(), 16);
    EXPECT_EQ(list.Height(), 16);
    ASSERT_EQ(list.Load(TwoGlyphStrip()), 2);
    ASSERT_EQ(list.Count(), 2);

    const QImage first = list.Image(0);
    EXPECT_EQ(first.size(), QSize(16, 16));
    EXPECT_EQ(first.pixel(3, 4), kRed);
    EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(first.pixel(0, 15)), 0);

    const QImage second = list.Image(1);
    EXPECT_EQ(second.pixel(5, 6), kBlack);
    EXPECT_EQ(second.pixel(7, 8), kMagenta);
    EXPECT_EQ(qAlpha(second.pixel(10, 10)), 0);

    const QPixmap pixmap = list.Pixmap(1);
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_TRUE(pixmap.hasAlphaChannel());
    EXPECT_EQ(pixmap.toImage().convertToFormat(QImage::Format_ARGB32).pixel(5, 6), kBlack);
}

TEST(ImageList, OddStripsAndIndices) {
    TImageList list;
    // A partial glyph at the bottom is left out.
    EXPECT_EQ(list.Load(TwoGlyphStrip(40)), 2);
    EXPECT_EQ(list.Load(TwoGlyphStrip(15)), 0);
    EXPECT_EQ(list.Load(QImage()), 0);
    EXPECT_EQ(list.Count(), 0);

    list.Load(TwoGlyphStrip());
    for (int index : {-1, 2, 1000}) {
        EXPECT_TRUE(list.Image(index).isNull()) << index;
        EXPECT_TRUE(list.Pixmap(index).isNull()) << index;
    }

    // A strip narrower than the glyphs: the missing columns are transparent.
    QImage narrow(6, 16, QImage::Format_RGB32);
    narrow.fill(kTeal);
    narrow.setPixel(2, 2, kRed);
    ASSERT_EQ(list.Load(narrow), 1);
    EXPECT_EQ(list.Image(0).pixel(2, 2), kRed);
    EXPECT_EQ(qAlpha(list.Image(0).pixel(12, 2)), 0);
}

TEST(ImageList, OtherGlyphSizes) {
    TImageList list(8, 4);
    QImage strip(8, 12, QImage::Format_RGB32);
    strip.fill(kTeal);
    strip.setPixel(1, 4 + 1, kRed);
    ASSERT_EQ(list.Load(strip), 3);
    EXPECT_EQ(list.Image(1).size(), QSize(8, 4));
    EXPECT_EQ(list.Image(1).pixel(1, 1), kRed);
    list.SetGlyphSize(16, 16); // a new size empties the list
    EXPECT_EQ(list.Count(), 0);
    list.SetGlyphSize(0, -3);
    EXPECT_EQ(list.Width(), 1);
    EXPECT_EQ(list.Height(), 1);
}

TEST(ImageList, MakeIconCarriesTheDisabledGlyph) {
    TImageList normal;
    TImageList disabled;
    normal.Load(TwoGlyphStrip());
    QImage grey(16, 16, QImage::Format_RGB32);
    grey.fill(kMagenta);
    grey.setPixel(3, 4, 0xFF808080);
    disabled.Load(grey);

    const QIcon icon = MakeIcon(normal, disabled, 0);
    const QImage on =
        icon.pixmap(QSize(16, 16), QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage off = icon.pixmap(QSize(16, 16), QIcon::Disabled)
                           .toImage()
                           .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(on.pixel(3, 4), kRed);
    EXPECT_EQ(off.pixel(3, 4), 0xFF808080u);
    EXPECT_EQ(qAlpha(off.pixel(0, 0)), 0);

    // Without a disabled glyph Qt greys the normal one itself; without a glyph there is no icon.
    EXPECT_FALSE(MakeIcon(normal, disabled, 1).isNull());
    EXPECT_TRUE(MakeIcon(normal, disabled, 2).isNull());

    TMenuButton button;
    button.SetGlyph(normal, &disabled, 0);
    EXPECT_FALSE(button.icon().isNull());
}

} // namespace
} // namespace gf
