// The tool panel's button pictures: strips of distinct, non-empty 16 x 16 glyphs with a
// transparent bottom-left pixel, whose disabled look keeps a shape, and tone previews that show
// exactly the patterns the tones draw.
#include "widgets/ToolGlyphs.h"
#include "widgets/Glyphs.h"
#include "widgets/ImageList.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace gf {
namespace {

// Pairs a strip's factory with its glyph count. hasDisabledLook marks the strips that
// DisabledLookKeepsEveryShape checks; the tone strip is left out.
struct StripCase {
    const char* name;
    QImage (*make)();
    int count;
    bool hasDisabledLook;
};

const std::array<StripCase, 3> kStrips = {{
    {"tools", ToolButtonGlyphStrip, kToolGlyphCount, true},
    {"tones", ToneButtonGlyphStrip, kToneGlyphCount, false},
    {"transforms", TransformButtonGlyphStrip, kTransformGlyphCount, true},
}};

// Glyphs are stacked top to bottom, so glyph i spans rows i * kGlyphSize onwards; with a size of
// 16, glyph 2 spans rows 32 to 47.
QImage Glyph(const QImage& strip, int index) {
    return strip.copy(0, index * kGlyphSize, kGlyphSize, kGlyphSize);
}

// Compares the whole QRgb, alpha included, so any pixel that differs from colour in any channel is
// counted.
int CountNot(const QImage& glyph, QRgb colour) {
    int n = 0;
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            n += glyph.pixel(x, y) != colour;
    return n;
}

TEST(ToolGlyphs, StripsHoldDistinctNonEmptyGlyphs) {
    const QRgb key = GlyphTransparentColor();
    std::vector<std::pair<std::string, QImage>> all;
    for (const StripCase& c : kStrips) {
        SCOPED_TRACE(c.name);
        const QImage strip = c.make();
        ASSERT_EQ(strip.size(), QSize(kGlyphSize, kGlyphSize * c.count));
        for (int i = 0; i < c.count; ++i) {
            const QImage glyph = Glyph(strip, i);
            // The bottom-left pixel of each glyph must be the transparent key, and more than 10
            // pixels must differ from it. After loading, TImageList must have turned that key
            // pixel fully transparent.
            EXPECT_EQ(glyph.pixel(0, kGlyphSize - 1), key) << "glyph " << i;
            EXPECT_GT(CountNot(glyph, key), 10) << "glyph " << i;
            all.emplace_back(std::string(c.name) + " " + std::to_string(i), glyph);
        }
        TImageList list;
        EXPECT_EQ(list.Load(strip), c.count);
        EXPECT_EQ(qAlpha(list.Image(0).pixel(0, kGlyphSize - 1)), 0);
    }
    // Distinct across all strips, so no button shows another's picture by a copy slip.
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(all[i].second, all[j].second) << all[j].first << " and " << all[i].first;
}

TEST(ToolGlyphs, DisabledLookKeepsEveryShape) {
    for (const StripCase& c : kStrips) {
        if (!c.hasDisabledLook)
            continue;
        SCOPED_TRACE(c.name);
        const QImage disabled = DisabledGlyphStrip(c.make());
        ASSERT_EQ(disabled.height(), kGlyphSize * c.count);
        for (int i = 0; i < c.count; ++i) {
            const QImage glyph = Glyph(disabled, i);
            int grey = 0;
            for (int y = 0; y < kGlyphSize; ++y)
                for (int x = 0; x < kGlyphSize; ++x)
                    grey += glyph.pixel(x, y) == 0xFF808080u;
            EXPECT_GT(grey, 8) << "glyph " << i;
        }
    }
}

// The eight tone patterns, rows y = 0..3, columns x = 0..3; '1' is a drawn pixel.
constexpr std::array<std::array<const char*, 4>, 8> kTones = {{
    {"1111", "1111", "1111", "1111"},
    {"0111", "1111", "1101", "1111"},
    {"0101", "1111", "0101", "1111"},
    {"0101", "1011", "0101", "1110"},
    {"0101", "1010", "0101", "1010"},
    {"0101", "0010", "0101", "1000"},
    {"0101", "0000", "0101", "0000"},
    {"0001", "0000", "0100", "0000"},
}};

TEST(ToolGlyphs, TonePreviewsShowTheirPatterns) {
    const QImage strip = ToneButtonGlyphStrip();
    ASSERT_EQ(strip.height(), kGlyphSize * kToneGlyphCount);
    // A grey frame around a 12 x 12 field (pixels 2..13) anchored at the pattern's origin.
    for (int t = 0; t < 8; ++t) {
        const QImage glyph = Glyph(strip, t);
        int drawn = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                // The 12 x 12 field at (2, 2) repeats the 4 x 4 pattern three times each way, so y
                // % 4 and x % 4 pick the pattern cell.
                const bool on = kTones[t][y % 4][x % 4] == '1';
                EXPECT_EQ(glyph.pixel(2 + x, 2 + y), on ? 0xFF000000u : 0xFFFFFFFFu)
                    << "tone " << t + 1 << " at " << x << "," << y;
                drawn += on;
            }
        // Tone t has 16 - 2t drawn pixels per 4 x 4 tile, and the field holds 9 tiles: tone 0
        // gives 144 and tone 7 gives 9 * 2 = 18.
        EXPECT_EQ(drawn, 9 * (16 - 2 * t)) << "tone " << t + 1;
        // The grey frame covers pixels 1 to 14 along rows 1 and 14 and columns 1 and 14, just
        // around the field.
        for (int i = 1; i <= 14; ++i) {
            EXPECT_EQ(glyph.pixel(i, 1), 0xFF808080u) << "tone " << t + 1;
            EXPECT_EQ(glyph.pixel(1, i), 0xFF808080u) << "tone " << t + 1;
            EXPECT_EQ(glyph.pixel(i, 14), 0xFF808080u) << "tone " << t + 1;
            EXPECT_EQ(glyph.pixel(14, i), 0xFF808080u) << "tone " << t + 1;
        }
    }
}

} // namespace
} // namespace gf
