// The toolbar pictures: one strip of distinct, non-empty glyphs with a transparent bottom-left
// pixel each, and the disabled strip made from it.
#include "widgets/Glyphs.h"
#include "widgets/ImageList.h"

#include <array>

#include <gtest/gtest.h>

namespace gf {
namespace {

QImage Glyph(const QImage& strip, int index) {
    return strip.copy(0, index * kGlyphSize, kGlyphSize, kGlyphSize);
}

TEST(Glyphs, ToolbarStripHoldsDistinctPictures) {
    const QImage strip = ToolbarGlyphStrip();
    ASSERT_EQ(strip.size(), QSize(16, 16 * 28));
    const QRgb key = GlyphTransparentColor();
    for (int i = 0; i < kToolbarGlyphCount; ++i) {
        const QImage glyph = Glyph(strip, i);
        EXPECT_EQ(glyph.pixel(0, 15), key) << "glyph " << i;
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += glyph.pixel(x, y) != key;
        EXPECT_GT(opaque, 16) << "glyph " << i;
        for (int j = 0; j < i; ++j)
            EXPECT_NE(glyph, Glyph(strip, j)) << "glyphs " << j << " and " << i;
    }
    TImageList list;
    EXPECT_EQ(list.Load(strip), kToolbarGlyphCount);
    EXPECT_EQ(qAlpha(list.Image(0).pixel(0, 0)), 0);
}

TEST(Glyphs, DisabledStripIsGreyWithAWhiteShadow) {
    const QImage strip = DisabledGlyphStrip();
    ASSERT_EQ(strip.size(), QSize(16, 16 * 28));
    const QRgb key = GlyphTransparentColor();
    for (int i = 0; i < kToolbarGlyphCount; ++i) {
        const QImage glyph = Glyph(strip, i);
        EXPECT_EQ(glyph.pixel(0, 15), key) << "glyph " << i;
        int grey = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QRgb c = glyph.pixel(x, y);
                EXPECT_TRUE(c == key || c == 0xFF808080 || c == 0xFFFFFFFF)
                    << "glyph " << i << " at " << x << "," << y;
                grey += c == 0xFF808080;
            }
        EXPECT_GT(grey, 8) << "glyph " << i;
    }
}

TEST(Glyphs, StripFromArtFollowsTheLegend) {
    const std::array<const char*, 3> art = {"kw.", "r?", nullptr};
    const QImage strip = GlyphStripFromArt(art);
    ASSERT_EQ(strip.size(), QSize(3, 3));
    const QRgb key = GlyphTransparentColor();
    EXPECT_EQ(strip.pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(strip.pixel(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(strip.pixel(2, 0), key);
    EXPECT_EQ(strip.pixel(0, 1), 0xFFFF0000u);
    EXPECT_EQ(strip.pixel(1, 1), key); // unknown character
    EXPECT_EQ(strip.pixel(2, 1), key); // short row
    EXPECT_EQ(strip.pixel(0, 2), key); // missing row
}

TEST(Glyphs, DisabledLookOfAnyStrip) {
    // Two 4 x 4 glyphs: black dots, a yellow and a red dot; then a grey bar at the right edge
    // and a light grey dot.
    const std::array<const char*, 8> art = {"....", ".k..", ".yr.", ".k..",
                                            "...g", "...g", ".l..", "...."};
    const QImage disabled = DisabledGlyphStrip(GlyphStripFromArt(art), 4);
    ASSERT_EQ(disabled.size(), QSize(4, 8));
    const QRgb key = GlyphTransparentColor();
    EXPECT_EQ(disabled.pixel(1, 1), 0xFF808080u); // the shape in grey
    EXPECT_EQ(disabled.pixel(2, 2), 0xFFFFFFFFu); // its shadow
    EXPECT_EQ(disabled.pixel(1, 2), key);         // bright colours drop out
    EXPECT_EQ(disabled.pixel(3, 3), key);         // red drops out too: no shadow of it
    EXPECT_EQ(disabled.pixel(1, 6), key);         // light grey drops out
    EXPECT_EQ(disabled.pixel(3, 4), 0xFF808080u);
    EXPECT_EQ(disabled.pixel(3, 5), 0xFF808080u); // the shape wins over its own shadow
    EXPECT_EQ(disabled.pixel(2, 4), key);         // no shadow spills into the next glyph
    EXPECT_EQ(disabled.pixel(0, 3), key);
    EXPECT_EQ(disabled.pixel(0, 7), key);
    EXPECT_TRUE(DisabledGlyphStrip(QImage()).isNull());
    EXPECT_TRUE(DisabledGlyphStrip(GlyphStripFromArt(art), 0).isNull());
}

} // namespace
} // namespace gf
