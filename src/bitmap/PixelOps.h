#pragma once
// Stateless pixel operations on 8-bit indexed bitmaps: fills, frames, single pixels, index
// replacement, rectangle copies (plain and scaled) and a few coordinate helpers.
//
// Every operation that takes a bitmap requires BitCount() == 8 and throws std::invalid_argument
// otherwise (GetPixelIndex/SetPixelIndex only assert, they sit in the innermost loops).
// Rectangles are clipped to the bitmap; an empty or fully outside rectangle does nothing.
#include "bitmap/ColorChoice.h"
#include "bitmap/IndexedBitmap.h"
#include "bitmap/Types.h"

namespace gf {

// No transparent index for CopyIndexRect/StretchIndexRect.
constexpr int NoTransparentIndex = -1;

void FillBitmap(IndexedBitmap& bitmap, ColorIndex index);
void FillRectIndex(IndexedBitmap& bitmap, const Rect& rect, ColorIndex index);
// One-pixel outline along the inside of rect.
void FrameRectIndex(IndexedBitmap& bitmap, const Rect& rect, ColorIndex index);

// The caller guarantees 0 <= x < width and 0 <= y < height.
ColorIndex GetPixelIndex(const IndexedBitmap& bitmap, int x, int y);
void SetPixelIndex(IndexedBitmap& bitmap, int x, int y, ColorIndex index);

// Every pixel equal to a becomes b.
void ReplaceIndex(IndexedBitmap& bitmap, ColorIndex a, ColorIndex b);
// Pixels equal to a become b and pixels equal to b become a, in one pass.
void SwapIndices(IndexedBitmap& bitmap, ColorIndex a, ColorIndex b);

// Copies sourceRect of source to (destX, destY) of dest, clipped against both bitmaps.
// Source pixels equal to transparentIndex (a ColorIndex, or NoTransparentIndex) are skipped;
// with a mask given as protect, destination pixels whose colour it protects keep their value.
// dest and source may be the same bitmap: the source is then read as it was before the call.
void CopyIndexRect(IndexedBitmap& dest, int destX, int destY, const TColorMask* protect,
                   int transparentIndex, const Rect& sourceRect, const IndexedBitmap& source);

// Nearest-neighbour scaling of sourceRect of source onto destRect of dest; both rectangles are
// clipped proportionally. Each destination pixel takes the top-left source pixel of its cell.
// Transparency and protection as in CopyIndexRect; dest and source may be the same bitmap.
void StretchIndexRect(IndexedBitmap& dest, const Rect& destRect, const IndexedBitmap& source,
                      const TColorMask* protect, int transparentIndex, const Rect& sourceRect);

// The smallest rectangle holding both points (right and bottom exclusive).
Rect PointsToRect(Point p, Point q);

// Largest pixel value present; 0 for an empty bitmap.
ColorIndex MaxColorIndex(const IndexedBitmap& bitmap);

// Auto-scroll speed for a pointer that is distance pixels beyond the trigger line:
// half the distance, kept within 0..20.
int AutoScrollStep(int distance);

} // namespace gf
