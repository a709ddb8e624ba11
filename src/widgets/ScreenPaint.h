#pragma once
// Painting indexed pixels and the decorations around them on the screen.
#include "bitmap/IndexedBitmap.h"

#include <QRect>

#include <array>

class QPainter;

namespace gf {

// Fills rect with the hatch that marks the empty area around magnified images.
void FillHatch(QPainter& painter, const QRect& rect);

// Copies the bitmap's pixels from (0, 0), rect-sized and unscaled, to rect's top-left corner,
// shown through the given colour table (blue, green, red, reserved).
void BlitWithColorTable(QPainter& painter, const QRect& rect, const IndexedBitmap& bitmap,
                        const std::array<RGBQuad, 256>& colors);

} // namespace gf
