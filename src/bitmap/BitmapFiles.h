#pragma once
// File-side helpers of the indexed bitmap: widening 16-colour pictures after reading, and
// reading 768-byte palette files.
#include "bitmap/IndexedBitmap.h"
#include "bitmap/Types.h"

#include <array>
#include <string>

namespace gf {

// Turns a 4-bit bitmap into an 8-bit one of the same size in place: every pixel keeps its nibble
// value as its index, colour-table entries 0..15 stay, 16..255 become black. An 8-bit bitmap is
// left as it is.
void Expand4BitTo8Bit(IndexedBitmap& bitmap);

// Reads up to 256 red/green/blue records from path into colors. Every entry is zeroed first;
// reading stops silently at the first failure (missing file, short file), keeping the entries
// read so far. Never throws.
void ReadPaletteFile(std::array<RGBColor, 256>& colors, const std::string& path) noexcept;

} // namespace gf
