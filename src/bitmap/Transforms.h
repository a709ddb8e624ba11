#pragma once
// Whole-bitmap rearrangements: flips, mirrors, quarter and free rotations, wrapping shifts and
// resizing by nearest neighbour. All need 8 bits per pixel (std::invalid_argument otherwise).
#include "bitmap/IndexedBitmap.h"
#include "bitmap/Types.h"

namespace gf {

void FlipHorizontal(IndexedBitmap& bitmap);
void FlipVertical(IndexedBitmap& bitmap);
// Copies the left half onto the right half mirrored; an odd middle column stays.
void MirrorLeftToRight(IndexedBitmap& bitmap);
// Copies the top half onto the bottom half mirrored; an odd middle row stays.
void MirrorTopToBottom(IndexedBitmap& bitmap);

// Quarter turns; the bitmap becomes height x width.
void RotateRight90(IndexedBitmap& bitmap); // clockwise on screen
void RotateLeft90(IndexedBitmap& bitmap);  // counter-clockwise on screen

// Turns the picture by angle degrees (positive = clockwise on screen) about
// (width div 2, height div 2), keeping the size; pixels no source pixel maps to become fill.
// A multiple of 90 degrees is the exact turn: the quarter turn (centred, cropped to the size when
// the picture is not square), a double flip for 180, and no change for whole turns.
void RotateFree(IndexedBitmap& bitmap, int angle, ColorIndex fill);

enum class ShiftDirection : int { Up = 0, Left = 1, Right = 2, Down = 3 };

// Moves the picture by amount pixels; what leaves one edge re-enters at the opposite edge.
// Any direction value outside 0..3 leaves the bitmap unchanged.
void ShiftWrap(IndexedBitmap& bitmap, ShiftDirection direction, int amount);

// Resizes to newWidth x newHeight and scales the old picture onto it (nearest neighbour).
// An empty old picture leaves the new one filled with index 0.
void StretchBitmap(IndexedBitmap& bitmap, int newWidth, int newHeight);

} // namespace gf
