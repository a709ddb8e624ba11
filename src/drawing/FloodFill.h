#pragma once
// Four-connected flood fill on an 8-bit bitmap.
#include "bitmap/IndexedBitmap.h"
#include "bitmap/Types.h"

namespace gf {

// Every pixel of value from that is connected to seed through pixels of value from (left,
// right, up, down; diagonal neighbours do not connect) becomes to. Works row span by row span
// with an explicit stack on the heap, so a region of any size fills without deep recursion.
// Nothing happens when seed lies outside the bitmap, its pixel is not from, or from == to.
// Returns the number of pixels changed.
long long FloodFillIndex(IndexedBitmap& bitmap, Point seed, ColorIndex from, ColorIndex to);

} // namespace gf
