#pragma once
// Opening and saving image files the way the editor does, without any window: the file commands
// and the batch tool share these.
//
// Reading picks the reader by the file name's extension (".png": the PNG reader; anything else:
// the BMP reader, with import plug-ins joining through ImageImporter), then brings the picture to
// the editor's form: a 4-bit image stays a 16-colour image, everything else becomes 8 bits (true
// colour through the Low colour reduction). Writing gives an 8-bit BMP, a 4-bit BMP or a PNG.
#include "bitmap/IndexedBitmap.h"
#include "formats/DvDIB.h"

#include <string>
#include <vector>

namespace gf {

// What a file says about itself, before any conversion.
struct ImageFileInfo {
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
    int Colors = 0;
    std::string Compression; // "none", "rle4", "rle8" or "bitfields"
};

// Where import plug-ins join the reader: a source of pictures in formats of its own.
class ImageImporter {
public:
    virtual ~ImageImporter() = default;
    // Reads the file into dib and returns true, or returns false when the file is not in a format
    // this importer understands. A file it understands but cannot read raises an exception.
    // transparentIndex is set to the colour table index the picture marks transparent, or -1.
    virtual bool Import(const std::string& path, TDvDIB& dib, int& transparentIndex) = 0;
    // Describes the file and returns true, or returns false when the file is not in a format
    // this importer understands. Importers that can tell from a header alone override this; the
    // default reads the picture through Import.
    virtual bool ImportInfo(const std::string& path, ImageFileInfo& info);
};

struct LoadedImage {
    IndexedBitmap Bitmap; // 8 bits per pixel, its 256-entry colour table is the palette
    bool Is16Colors = false;
    // The index of the picture's transparent pixels (0), or -1: a PNG with tRNS or alpha, or a
    // picture an importer marks with a transparent index (a GIF's transparent colour).
    int TransparentIndex = -1;
};

// Lower-case extension of a path, with its dot ("" when there is none).
std::string LowerExtension(const std::string& path);

// Refuses with ENotRegularFile anything but a plain file (or a link to one), before reading.
void RequireRegularFile(const std::string& path);

// Reads a picture file into the form of a document. Raises EFOpenError when the file cannot be
// opened (ENotRegularFile for a FIFO, device, socket or folder), ETruncatedFile when it ends
// before its pixels, ENotEnoughMemory when memory runs out while reading or converting it, and
// another Exception for any other failure.
LoadedImage ReadImageFile(const std::string& path,
                          const std::vector<ImageImporter*>& importers = {});

// Reads only as far as needed to describe the file as it is stored: the headers and colour table
// of a BMP, the chunks before the first IDAT of a PNG (files for import plug-ins are read whole).
ImageFileInfo ReadImageFileInfo(const std::string& path,
                                const std::vector<ImageImporter*>& importers = {});

// PngFewestBits: a PNG of 1, 2 or 4 bits per pixel when 16 entries or fewer are used (otherwise
// the same file as Png).
enum class SaveFormat { Bmp8, Bmp4, Png, PngFewestBits };
// ".png" (in any case) gives PNG (with the fewest bits when asked); any other name a BMP, 4-bit
// for a 16-colour document.
SaveFormat SaveFormatFor(const std::string& path, bool sixteenColors, bool fewestBits = false);

// Writes an 8-bit bitmap as the format asks. For a 4-bit BMP whose pixels use indices above 15
// a copy of the image is reduced to its first 16 colours (ReduceColors) and written; only when
// the file was written is the image replaced by that copy, and the return value tells whether
// that happened, so the editor can record it. A failed write leaves the image as it was. The
// file is replaced only when the new one was written completely. A transparent index (>= 0) is
// written into PNG files (tRNS); BMP files have no place for it.
bool WriteImageFile(IndexedBitmap& image, const std::string& path, SaveFormat format,
                    int transparentIndex = -1);

// Writes an 8-bit bitmap whose pixels are all below 16 as a 4-bit BMP with the first 16 entries of
// its colour table.
void Save4BitBitmap(const IndexedBitmap& image, const std::string& path);

} // namespace gf
