#pragma once
// PNG files: palette images and 8-bit RGB images, not interlaced, read into a TDvDIB (8 bits with
// a 256-entry colour table, or 24 bits) and written from an 8-bit IndexedBitmap or a TDvDIB.
//
// Failures: EInvalidGraphic "Invalid PNG Image" for damaged or inconsistent files (wrong
// signature or CRC, chunks out of order, missing image data, zlib data errors),
// EInvalidGraphic "Unsupported PNG Image" for valid files in a form this reader does not handle
// (other colour types or bit depths, interlacing, a side above MaxImageSide), Exception
// "Zlib Error" when zlib itself fails, and the stream's errors (EReadError when the file ends
// early, EFOpenError / EFCreateError for files). A failed read leaves the DIB untouched.
#include "bitmap/IndexedBitmap.h"
#include "formats/DvDIB.h"
#include "formats/Stream.h"

#include <string>

namespace gf {

// What the reader found besides the pixels.
struct PngInfo {
    int Width = 0;
    int Height = 0;
    int BitCount = 0;       // 8 (palette image) or 24 (RGB image)
    int PaletteEntries = 0; // entries in the PLTE chunk; 0 when there was none
};

// Reads one PNG from the stream's position. The DIB gets top-down rows (negative header height),
// 8 bits with ClrUsed 256 (entries beyond the PLTE chunk black) or 24 bits in blue, green, red
// order with ClrUsed 0; its Source records the PNG (HeaderSize 0).
PngInfo LoadPngFromStream(TDvDIB& dib, TStream& stream);
// A file that ends before its pixels raises ETruncatedFile.
PngInfo LoadPngFromFile(TDvDIB& dib, const std::string& path);
// Reads the chunks up to the first IDAT only (header, palette, ancillary chunks, each checked):
// what the full reader would report, without allocating or decoding pixels.
PngInfo ReadPngInfo(TStream& stream);

// Writes an 8-bit bitmap (a 4-bit one is unpacked first) as a palette PNG with 256 PLTE entries.
void SavePngToStream(const IndexedBitmap& bitmap, TStream& stream);
// Writes 1-, 4- and 8-bit DIBs (RLE data decoded first) as palette PNGs, 24-bit DIBs as RGB.
void SavePngToStream(const TDvDIB& dib, TStream& stream);
// Written through a temporary file renamed over the target: a failed save keeps the old file.
void SavePngToFile(const IndexedBitmap& bitmap, const std::string& path);
void SavePngToFile(const TDvDIB& dib, const std::string& path);

} // namespace gf
