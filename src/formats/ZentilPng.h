#pragma once
// PNG files of every colour type and bit depth, interlaced or not, read into a TDvDIB (8 bits with
// a 256-entry colour table, or 24 bits) and written from an 8-bit IndexedBitmap or a TDvDIB.
//
// Reading: palette images keep their indices and palette; greyscale images without transparency
// become indices through a grey ramp (16-bit samples by their high byte); every other image goes
// through red, green, blue and alpha and AlphaIndexing's rule (alpha below 128 is transparent):
// 256 colours or fewer give an 8-bit picture with exactly those colours, more a 24-bit one.
// Transparent pixels take index 0, the reported transparent index (a palette image's transparent
// entries, alpha below 128 in tRNS, are moved there; old entry 0 takes the first one's place).
//
// Failures: EInvalidGraphic "Invalid PNG Image" for damaged or inconsistent files (wrong
// signature or CRC, chunks out of order, missing image data, zlib data errors),
// EInvalidGraphic "Unsupported PNG Image" for a side above MaxImageSide, Exception "Zlib Error"
// when zlib itself fails, and the stream's errors (EReadError when the file ends early,
// EFOpenError / EFCreateError for files). A failed read leaves the DIB untouched.
#include "bitmap/IndexedBitmap.h"
#include "formats/DvDIB.h"
#include "formats/Stream.h"

#include <string>
#include <vector>

namespace gf {

// What the reader found besides the pixels.
struct PngInfo {
    int Width = 0;
    int Height = 0;
    int BitCount = 0;       // bits per pixel as stored: 8 palette, 24 RGB, 32 RGBA, 1 ...
    int PaletteEntries = 0; // entries in the PLTE chunk; 0 when there was none
    // The full reader: the index transparent pixels took (0), or -1 when the file has none.
    int TransparentIndex = -1;
};

// Reads one PNG from the stream's position. The DIB gets top-down rows (negative header height),
// 8 bits with ClrUsed 256 (entries beyond the colours black) or 24 bits in blue, green, red order
// with ClrUsed 0; its Source records the PNG (HeaderSize 0).
PngInfo LoadPngFromStream(TDvDIB& dib, TStream& stream);
// A file that ends before its pixels raises ETruncatedFile.
PngInfo LoadPngFromFile(TDvDIB& dib, const std::string& path);
// Reads the chunks up to the first IDAT only (header, palette, ancillary chunks, each checked):
// what the full reader would report (TransparentIndex aside), without decoding pixels.
PngInfo ReadPngInfo(TStream& stream);

// The picture as the file holds it: red, green, blue, alpha per pixel, top row first, 16-bit
// samples by their high byte.
struct PngRgba {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;
};
PngRgba LoadPngRgba(TStream& stream);

struct PngWriteOptions {
    // An index of the colour table written as the one transparent entry (tRNS); -1: none.
    int TransparentIndex = -1;
    // Fewer bits per pixel where the picture allows: when it uses 16 entries or fewer it is
    // written with 1, 2 or 4 bits and only as many PLTE entries as it needs. Entries keep their
    // indices when the highest fits; otherwise the used ones are numbered from 0 in their order.
    bool FewestBits = false;
};

// Writes an 8-bit bitmap (a 4-bit one is unpacked first) as a palette PNG: by default 8 bits with
// 256 PLTE entries.
void SavePngToStream(const IndexedBitmap& bitmap, TStream& stream,
                     const PngWriteOptions& options = {});
// Writes 1-, 4- and 8-bit DIBs (RLE data decoded first) as palette PNGs, 24-bit DIBs as RGB.
void SavePngToStream(const TDvDIB& dib, TStream& stream);
// Written through a temporary file renamed over the target: a failed save keeps the old file.
void SavePngToFile(const IndexedBitmap& bitmap, const std::string& path,
                   const PngWriteOptions& options = {});
void SavePngToFile(const TDvDIB& dib, const std::string& path);

} // namespace gf
