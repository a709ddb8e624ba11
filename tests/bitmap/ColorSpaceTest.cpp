/*
 * Table-driven checks of RGBToHSV and HSVToRGB, with every component held in 0..255. Hue maps the
 * colour circle onto 0..255, so red is 0, green 85 and blue 171. The cases pin rounding, the wrap
 * from -1 to 255, and integer saturation, then a round trip of a few colours.
 */
#include "bitmap/ColorSpace.h"

#include <gtest/gtest.h>

#include <vector>

namespace gf {
namespace {

// A plain triple lets one case table hold both RGB and HSV values as ints.
struct Triple {
    int a, b, c;
};

RGBColor Rgb(Triple t) {
    return {static_cast<std::uint8_t>(t.a), static_cast<std::uint8_t>(t.b),
            static_cast<std::uint8_t>(t.c)};
}
HSVColor Hsv(Triple t) {
    return {static_cast<std::uint8_t>(t.a), static_cast<std::uint8_t>(t.b),
            static_cast<std::uint8_t>(t.c)};
}

TEST(ColorSpace, RGBToHSV) {
    struct Case {
        Triple rgb;
        Triple hsv;
    };
    // Tracing {200, 100, 50}: max 200 gives V = 200, and delta is 150. The hue is (100 − 50) / 150
    // of a sixth of 255, that is 14.17, which rounds to 14. For {10, 20, 30}: blue is the max, so
    // 3.5 sixths of 255 is 148.75, which rounds to 149, and S = 20 × 255 div 30 = 170.
    const std::vector<Case> cases = {
        {{255, 0, 0}, {0, 255, 255}},     {{0, 255, 0}, {85, 255, 255}},
        {{0, 0, 255}, {171, 255, 255}},   {{255, 0, 1}, {0, 255, 255}}, // -0.17 rounds to 0
        {{255, 0, 3}, {255, 255, 255}}, // -0.50 rounds to -1, which wraps
        {{255, 255, 0}, {43, 255, 255}},  {{128, 128, 128}, {0, 0, 128}},
        {{0, 0, 0}, {0, 0, 0}},           {{255, 255, 255}, {0, 0, 255}},
        {{0, 255, 255}, {128, 255, 255}}, {{255, 0, 255}, {213, 255, 255}},
        {{200, 100, 50}, {14, 191, 200}}, // S = 150 x 255 div 200
        {{10, 20, 30}, {149, 170, 30}},
    };
    for (const auto& c : cases) {
        const HSVColor hsv = RGBToHSV(Rgb(c.rgb));
        EXPECT_EQ(hsv, Hsv(c.hsv))
            << c.rgb.a << "," << c.rgb.b << "," << c.rgb.c << " -> " << int{hsv.Hue} << ","
            << int{hsv.Saturation} << "," << int{hsv.Value};
    }
}

TEST(ColorSpace, HSVToRGB) {
    struct Case {
        Triple hsv;
        Triple rgb;
    };
    // In the X column the comments give the component that sits between the maximum and the
    // minimum within each hue sector.
    const std::vector<Case> cases = {
        {{0, 255, 255}, {255, 0, 0}},
        {{85, 255, 255}, {2, 255, 0}},     // t = 1.992: sector 1, X = round(0.992 x 255) = 253
        {{171, 255, 255}, {2, 0, 255}},    // sector 4, X = round(0.0078 x 255) = 2 -> m + X
        {{64, 1, 255}, {255, 255, 254}},   // C = 1: X = round(0.5) = 0
        {{64, 3, 255}, {253, 255, 252}},   // C = 3: X = round(1.5) = 2
        {{123, 0, 77}, {77, 77, 77}},      // no saturation: grey
        {{250, 255, 200}, {200, 0, 28}},   // sector 5, X = round(0.859375 x 200) = 172
        {{43, 255, 255}, {253, 255, 0}},   // t = 1.0078: sector 1, X = 2
        {{128, 128, 100}, {50, 100, 100}}, // sector 3, C = 50, X = 0
    };
    for (const auto& c : cases) {
        const RGBColor rgb = HSVToRGB(Hsv(c.hsv));
        EXPECT_EQ(rgb, Rgb(c.rgb)) << c.hsv.a << "," << c.hsv.b << "," << c.hsv.c << " -> "
                                   << int{rgb.Red} << "," << int{rgb.Green} << "," << int{rgb.Blue};
    }
}

TEST(ColorSpace, PureColoursSurviveTheRoundTrip) {
    // Only red, black, white and a grey are checked. Green does not round-trip, since hue 85 comes
    // back as {2, 255, 0}.
    for (RGBColor c :
         {RGBColor{255, 0, 0}, RGBColor{0, 0, 0}, RGBColor{255, 255, 255}, RGBColor{90, 90, 90}})
        EXPECT_EQ(HSVToRGB(RGBToHSV(c)), c);
}

} // namespace
} // namespace gf
