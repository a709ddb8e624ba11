#pragma once
// Painting indexed pixels and the decorations around them on the screen.
#include "bitmap/IndexedBitmap.h"

#include <QColor>
#include <QRect>

#include <cstdint>

#include <array>

class QPainter;

namespace gf {

// Fills rect with the hatch that marks the empty area around magnified images.
void FillHatch(QPainter& painter, const QRect& rect);

// Copies the bitmap's pixels from (0, 0), rect-sized and unscaled, to rect's top-left corner,
// shown through the given colour table (blue, green, red, reserved). Pixels of a transparent
// index (>= 0) show a grey and white checkerboard instead of their colour.
void BlitWithColorTable(QPainter& painter, const QRect& rect, const IndexedBitmap& bitmap,
                        const std::array<RGBQuad, 256>& colors, int transparentIndex = -1);

// A dotted frame whose dots crawl around the rectangle as the millisecond count grows: the
// offset is round(ticks x speed / 1024) mod 96. Dots in dotColor, gaps in gapColor; each line
// leaves out its end point; nothing is drawn outside rect.
void DrawMarchingFrame(QPainter& painter, std::int64_t ticks, int speed, QColor gapColor,
                       QColor dotColor, Qt::PenStyle style, const QRect& rect);

} // namespace gf
