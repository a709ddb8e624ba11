#pragma once
// The drawing area's pictures on the clipboard. A copy offers the floating selection as an 8-bit
// packed DIB (header, the document palette as a 256-entry colour table, rows bottom row first),
// as a BMP file holding that DIB, and as a palette PNG; a paste turns what another program
// offers into pixels of the document palette.
//
// Every reader treats its input as hostile: sizes are checked against the bytes present before
// anything is allocated, and a picture outside 1..8192 pixels a side is refused.
#include "bitmap/IndexedBitmap.h"
#include "bitmap/Types.h"
#include "formats/Exceptions.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace gf {

using DocumentPalette = std::array<PaletteEntry, 256>;

// Largest side of a pasted picture.
constexpr int MaxPasteSide = 8192;
// Bytes before the rows of the DIB a copy writes: the 40-byte header and 256 table entries.
constexpr std::size_t ClipboardDIBHeadSize = 40 + 256 * 4;

// "Data form in Clipboard is wrong": a picture the paste refuses.
class EClipboardDataWrong : public Exception {
public:
    EClipboardDataWrong();
};

// The packed DIB of a copy: 1064 + stride x height bytes, stride = (width + 3) div 4 x 4.
std::vector<std::uint8_t> MakeClipboardDIB(const IndexedBitmap& pixels,
                                           const DocumentPalette& palette);
// The same DIB behind a 14-byte BMP file header (what image/bmp carries).
std::vector<std::uint8_t> MakeClipboardBmpFile(const IndexedBitmap& pixels,
                                               const DocumentPalette& palette);
// The pixels as a palette PNG with the document palette as its 256 PLTE entries.
std::vector<std::uint8_t> MakeClipboardPng(const IndexedBitmap& pixels,
                                           const DocumentPalette& palette);

// A packed DIB, or a BMP file holding one. 4- and 8-bit pictures: every colour of the table
// goes to the nearest document colour, a colour the document holds at the same index keeping
// it. Other depths (1, 16, 24, 32 bits): every pixel's colour goes to the nearest document
// colour; empty when this reader cannot take such a picture (the caller then tries another form
// of it). Raises EClipboardDataWrong for a side outside 1..MaxPasteSide, planes other than 1,
// rows stored top first, a colour table above 256 entries, compression, or fewer bytes than the
// header promises.
std::optional<IndexedBitmap> PictureFromClipboardDIB(std::span<const std::uint8_t> data,
                                                     const DocumentPalette& palette);

// A PNG: palette images as 8-bit pictures, RGB images by nearest colour; a picture with
// transparent pixels as PictureFromRgbaRows takes it. Empty when this reader does not take the
// file (a form it does not decode); EClipboardDataWrong for a side outside 1..MaxPasteSide.
std::optional<IndexedBitmap> PictureFromPng(std::span<const std::uint8_t> data,
                                            const DocumentPalette& palette);

// A true-colour picture given row by row (red, green, blue per pixel, top row first), each pixel
// taking the nearest of all 256 document colours. EClipboardDataWrong for a side outside
// 1..MaxPasteSide.
using RgbRowSource = std::function<const std::uint8_t*(int y)>;
IndexedBitmap PictureFromRgbRows(int width, int height, const RgbRowSource& row,
                                 const DocumentPalette& palette);
// The same with red, green, blue, alpha per pixel. Pixels whose alpha is below 128 take entry 0,
// the transparent colour, and then no opaque pixel does (they take the nearest of entries
// 1..255); without such pixels alpha is ignored.
IndexedBitmap PictureFromRgbaRows(int width, int height, const RgbRowSource& row,
                                  const DocumentPalette& palette);

} // namespace gf
