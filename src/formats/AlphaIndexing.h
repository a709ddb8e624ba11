#pragma once
// Pictures with an alpha channel brought to indexed form. A pixel whose alpha is below
// OpaqueAlpha (128) is transparent and takes the transparent index, 0; any other pixel is opaque
// and keeps its colour as stored, its alpha dropped. The transparent entry's colour is kept apart
// from every other entry, so no search by colour ever lands on it for an opaque colour.
#include "bitmap/IndexedBitmap.h"
#include "bitmap/Types.h"
#include "formats/DvDIBInfos.h"

#include <array>
#include <cstdint>
#include <span>

namespace gf {

constexpr int OpaqueAlpha = 128;
constexpr int TransparentIndexConvention = 0;

inline bool IsTransparentAlpha(std::uint8_t alpha) {
    return alpha < OpaqueAlpha;
}

struct IndexedRgba {
    TDvDIBInfos Infos; // 8 bits with 256 entries, or 24 bits (more than 256 colours, opaque)
    int TransparentIndex = -1; // 0 when a pixel is transparent, else -1
};

// `rgba`: width x height pixels of red, green, blue, alpha, top row first. Without transparent
// pixels: 256 colours or fewer give an 8-bit picture with exactly those colours, in the order they
// first appear; more give the picture as 24 bits for the caller to reduce. With transparent
// pixels: index 0 is transparent and the opaque colours follow it, reduced to 255 when there are
// more (the Low reduction, the least used colour then merged into its nearest).
IndexedRgba IndexRgba(int width, int height, std::span<const std::uint8_t> rgba);

// An empty picture of top-down rows (negative height), zero-filled; 8 bits with ClrUsed 256.
TDvDIBInfos TopDownInfos(int width, int height, int bitCount);

// A palette picture's transparent entries (alpha below 128) become index 0: every one of them
// maps there, the old entry 0, when opaque, takes the first one's slot, and entry 0 is kept apart
// from every opaque colour. Returns the transparent index, 0, or -1 when no entry is transparent
// (the picture is left as it is). `infos` is 8 bits per pixel.
int MoveTransparentEntries(const std::array<std::uint8_t, 256>& alpha, TDvDIBInfos& infos);
int MoveTransparentEntries(const std::array<std::uint8_t, 256>& alpha, IndexedBitmap& bitmap);

// Gives colors[index] a colour no other entry of the table holds; `wanted` is kept when it is
// already apart.
void SetApartColor(std::array<RGBQuad, 256>& colors, int index, RGBQuad wanted);

} // namespace gf
