#pragma once
// What the palette loader installs: the document's palette with a block of the file's entries
// copied over it, and the remap the user chose for the pixels.
#include "bitmap/Types.h"

#include <array>

namespace gf {

// "Reading Position": everything (entry i of the file to entry i), or Count entries of the file
// from From on, placed from To on in the document's palette.
struct TReadingPosition {
    bool Design = false;
    int From = 0;    // 0..255
    int Count = 256; // 1..256
    int To = 0;      // 0..255
};

// The palette handed to ApplyPalette: the document's entries, with file entry From + k written to
// To + k for k below Count. The block is cut where it would run past entry 255 of either palette.
std::array<PaletteEntry, 256> ComposeLoadedPalette(const std::array<PaletteEntry, 256>& document,
                                                   const std::array<PaletteEntry, 256>& file,
                                                   const TReadingPosition& position);

} // namespace gf
