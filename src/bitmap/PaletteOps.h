#pragma once
// Nearest-colour search over document palette entries (red, green, blue, flags) and the index
// remapping built on it.
#include "bitmap/IndexedBitmap.h"
#include "bitmap/Types.h"

#include <array>
#include <cstdint>
#include <span>

namespace gf {

constexpr int NoPreferredIndex = -1;

using RemapTable = std::array<std::uint8_t, 256>;

// The index in [first, first + count) whose colour has the smallest squared red/green/blue
// distance to color; ties go to the lowest index unless preferred is among them. The range is
// cut to the entries that exist; an empty range returns first.
int NearestColorIndex(std::span<const PaletteEntry> palette, int first, int count, RGBColor color,
                      int preferred);

// table[i] := NearestColorIndex(palette, first, count, colour of colors[i], preferred i).
// first must be a valid index (0..255), else std::invalid_argument.
void BuildRemapTable(RemapTable& table, std::span<const PaletteEntry> palette, int first, int count,
                     const std::array<PaletteEntry, 256>& colors);

// Every pixel p := table[p].
void RemapPixels(IndexedBitmap& bitmap, const RemapTable& table);

// Moves every pixel to the nearest of the bitmap's own colour-table entries 0..n-1 (an index
// below n keeps itself) and blackens entries n..255. n is taken within 0..256.
void ReduceColors(IndexedBitmap& bitmap, int n);

} // namespace gf
