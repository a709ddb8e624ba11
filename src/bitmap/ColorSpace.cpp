/*
 * Converts between 8-bit RGB and an HSV in which hue runs 0..255 over one turn, using integer
 * arithmetic except for the hue fraction, which is rounded half to even.
 */
#include "bitmap/ColorSpace.h"

#include <algorithm>
#include <cmath>

namespace gf {

namespace {

// Nearest integer, halves to the even neighbour (independent of the current rounding mode).
double RoundHalfEven(double x) {
    const double f = std::floor(x);
    const double diff = x - f;
    if (diff < 0.5)
        return f;
    if (diff > 0.5)
        return f + 1;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1;
}

} // namespace

HSVColor RGBToHSV(RGBColor rgb) {
    const int r = rgb.Red, g = rgb.Green, b = rgb.Blue;
    const int v = std::max({r, g, b});
    const int m = std::min({r, g, b});
    const int delta = v - m;
    // Saturation truncates: v = 200, m = 100 gives 100 * 255 / 200 = 127.
    const int s = v == 0 ? 0 : delta * 255 / v;
    int h = 0;
    if (s != 0) { // s > 0 implies delta > 0
        double x;
        if (r == v)
            x = static_cast<double>(g - b) / delta;
        else if (g == v)
            x = static_cast<double>(b - r) / delta + 2;
        else
            x = static_cast<double>(r - g) / delta + 4;
        // x runs from -1 to 5 sixths of a turn; pure blue gives x = 4, so 4 / 6 * 256 = 170.67
        // rounds to 171, and x = -1 gives -43, which wraps to 213.
        const int turns = static_cast<int>(RoundHalfEven(x / 6 * 256));
        h = ((turns % 256) + 256) % 256; // -1 wraps to 255
    }
    return {static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(s),
            static_cast<std::uint8_t>(v)};
}

namespace {

constexpr RGBColor Rgb(int r, int g, int b) {
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
            static_cast<std::uint8_t>(b)};
}

} // namespace

RGBColor HSVToRGB(HSVColor hsv) {
    const int h = hsv.Hue, s = hsv.Saturation, v = hsv.Value;
    if (s == 0)
        return Rgb(v, v, v);
    // c is the chroma and m the smallest channel; each sector raises or lowers one channel by x
    // between them.
    const int c = v * s / 255;
    const int m = v - c;
    const double t = h * 6 / 256.0; // exact: h * 6 is an integer, 256 a power of two
    // sector is 0..5 because h <= 255 keeps t below 6; h = 171 gives t = 4.0078, sector 4.
    const int sector = static_cast<int>(t);
    const int x = static_cast<int>(RoundHalfEven((t - sector) * c));
    switch (sector) {
    case 0:
        return Rgb(v, m + x, m);
    case 1:
        return Rgb(v - x, v, m);
    case 2:
        return Rgb(m, v, m + x);
    case 3:
        return Rgb(m, v - x, v);
    case 4:
        return Rgb(m + x, m, v);
    default:
        return Rgb(v, m, v - x);
    }
}

} // namespace gf
