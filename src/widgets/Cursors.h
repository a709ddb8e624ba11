#pragma once
// The program's own mouse pointers, numbered 1..8: 32 x 32 pictures (black outline, white fill,
// transparent background) stacked in resources/pointers/pointers.png.
#include <QCursor>
#include <QImage>
#include <QPoint>

namespace gf {

inline constexpr int kCursorCross = 1;      // thin cross-hair with an open centre
inline constexpr int kCursorZoom = 2;       // magnifying glass
inline constexpr int kCursorFill = 3;       // paint bucket
inline constexpr int kCursorPen = 4;        // pencil
inline constexpr int kCursorMove = 5;       // four-way arrow
inline constexpr int kCursorPick = 6;       // pipette
inline constexpr int kCursorHand = 7;       // open hand
inline constexpr int kCursorArrowCross = 8; // arrow with a small cross
inline constexpr int kProgramCursorCount = 8;
inline constexpr int kProgramCursorSize = 32;

// Pointer number 1..8, built on first use and kept until the application ends; any other number
// gives the normal arrow. Needs a QGuiApplication (without one: the normal arrow). On a screen
// whose device pixel ratio is 2 or more the picture is enlarged by the whole part of that ratio,
// each pixel a square block, never smoothed.
QCursor ProgramCursor(int number);
// The picture of pointer 1..8, 32 x 32 ARGB32 with transparent background; null otherwise.
QImage ProgramCursorImage(int number);
// The hot spot of pointer 1..8 in picture coordinates; (0, 0) otherwise.
QPoint ProgramCursorHotSpot(int number);

} // namespace gf
