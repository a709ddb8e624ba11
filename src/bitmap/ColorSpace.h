#pragma once
// Conversions between packed RGB and the editor's HSV model (hue 0..255 for one full turn,
// saturation and value 0..255).
#include "bitmap/Types.h"

namespace gf {

// Red, green, blue in bits 0-7, 8-15, 16-23 -> hue, saturation, value in the same bits.
PackedHSV RGBToHSV(PackedColor rgb);
// Hue, saturation, value -> red, green, blue.
PackedColor HSVToRGB(PackedHSV hsv);

// The same conversions on typed colours.
HSVColor ToHSV(RGBColor rgb);
RGBColor ToRGB(HSVColor hsv);

constexpr PackedHSV MakePackedHSV(int h, int s, int v) {
    return MakePackedColor(h, s, v);
}

} // namespace gf
