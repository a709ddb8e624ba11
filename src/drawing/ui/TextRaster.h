#pragma once
// Lettering for the text tool: lines of text in a font, rasterised without anti-aliasing into a
// mask of 0 (ground) and 1 (letter) that the drawing area turns into a floating selection.
#include "bitmap/IndexedBitmap.h"

#include <QFont>
#include <QStringList>

namespace gf {

// The largest raster either way; text beyond it is cut off.
inline constexpr int MaxTextRasterSize = 8192;

// One line is the height of "A" in the font; the mask is as high as all lines together and as
// wide as the widest line, plus |pixel height| div 4 for an italic font (its slant reaches past
// the advance). Line i is drawn with its top at i x line height. Underline and strike-out are
// part of the lines.
IndexedBitmap RasterTextMask(const QFont& font, const QStringList& lines);

// The font's character height in pixels (its pixel size, or what its point size comes to).
int FontPixelHeight(const QFont& font);

} // namespace gf
