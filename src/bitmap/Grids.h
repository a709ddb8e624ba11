#pragma once
// Grid lines over the magnified display buffer. The line colours are the document palette's
// entries nearest to pure black and pure white.
#include "bitmap/IndexedBitmap.h"
#include "bitmap/Types.h"

#include <array>

namespace gf {

// Lines along the right and bottom edge of every image pixel shown cellSize x cellSize: nothing
// below 4, solid black at 4, black with white crossings above 4.
void DrawPixelGrid(IndexedBitmap& display, const std::array<PaletteEntry, 256>& palette,
                   int cellSize);

// Dotted lines after every columnStep-th image column and rowStep-th image row, counted from the
// image origin: firstRow and firstColumn are the image row and column shown at display (0, 0).
// A step below 1 draws no line in that direction.
void DrawSubGrid(IndexedBitmap& display, const std::array<PaletteEntry, 256>& palette, int cellSize,
                 int firstRow, int firstColumn, int rowStep, int columnStep);

} // namespace gf
