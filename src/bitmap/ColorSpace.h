#pragma once
// Conversions between RGB and the editor's HSV model (hue 0..255 for one full turn, saturation
// and value 0..255).
#include "bitmap/Types.h"

namespace gf {

HSVColor RGBToHSV(RGBColor rgb);
RGBColor HSVToRGB(HSVColor hsv);

} // namespace gf
