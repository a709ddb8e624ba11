/*
 * Reads picture files into the editor's 8-bit form and writes them back as BMP or PNG. The
 * extension picks the reader: ".png" goes to the PNG reader, and everything else goes to the BMP
 * reader and the import plug-ins, in an order set by whether the name ends in ".bmp".
 * ReadWholeImage converts what was read, ReadImageFile turns memory failures into
 * ENotEnoughMemory, and ReadImageFileInfo takes the same paths but reads only headers. When every
 * reader refuses and plug-ins are present, all refusals become one EInvalidGraphic that starts
 * with UnknownFormat.
 */
#include "formats/ImageIO.h"

#include "bitmap/BitmapFiles.h"
#include "bitmap/PaletteOps.h"
#include "bitmap/PixelOps.h"
#include "formats/AlphaIndexing.h"
#include "formats/Exceptions.h"
#include "formats/PictureLimits.h"
#include "formats/ZentilPng.h"

#include <algorithm>
#include <cctype>

namespace gf {

namespace {

constexpr const char* UnknownFormat = "認識できない画像形式です";

// With import plug-ins in play, one message covers every reader's refusal; a file named as a
// BMP also says what the BMP reader found wrong.
[[noreturn]] void ThrowUnrecognised(const std::string& path, const Exception& bmpError) {
    // For example, "photo.BMP" gives ".bmp", so the message gains ": " and the BMP reader's own
    // text. Any other name gets the bare message.
    if (LowerExtension(path) == ".bmp")
        throw EInvalidGraphic(std::string(UnknownFormat) + ": " + bmpError.what());
    throw EInvalidGraphic(UnknownFormat);
}

// Reads a non-PNG file: the BMP reader first for ".bmp" names, the importers first otherwise.
// Returns the colour table index an importer marks transparent, or -1.
int ReadDib(const std::string& path, const std::vector<ImageImporter*>& importers, TDvDIB& dib) {
    // An importer may set this and still decline, so it is reset to -1 once every importer has
    // declined.
    int transparentIndex = -1;
    auto tryImporters = [&] {
        for (ImageImporter* importer : importers)
            if (importer && importer->Import(path, dib, transparentIndex))
                return true;
        transparentIndex = -1;
        return false;
    };
    // For a ".bmp" name, open failures and oversized headers end the read at once. A truncated
    // file gives the importers a chance but keeps its own error. Any other failure is rethrown as
    // it is when there are no importers, and otherwise becomes the combined refusal.
    if (LowerExtension(path) == ".bmp") {
        try {
            dib.LoadFromFile(path);
        } catch (const EFOpenError&) {
            throw;
        } catch (const EPictureTooLarge&) {
            throw; // a BMP header claiming too much: no other reader makes it smaller
        } catch (const ETruncatedFile&) {
            // A BMP that ends early says more than "no reader knows it".
            if (!tryImporters())
                throw;
        } catch (const Exception& e) {
            if (!tryImporters()) {
                if (importers.empty())
                    throw;
                ThrowUnrecognised(path, e);
            }
        }
    } else if (!tryImporters()) {
        // Importers declined, so the BMP reader is the last resort. A truncated file or an
        // oversized header keeps its specific error rather than the combined refusal.
        try {
            dib.LoadFromFile(path);
        } catch (const EFOpenError&) {
            throw;
        } catch (const ETruncatedFile&) {
            throw;
        } catch (const EPictureTooLarge&) {
            throw;
        } catch (const Exception& e) {
            if (importers.empty())
                throw;
            ThrowUnrecognised(path, e);
        }
    }
    return transparentIndex;
}

void DescribeBmp(const std::string& path, ImageFileInfo& info);

} // namespace

std::string LowerExtension(const std::string& path) {
    // For example, "x/Pic.PNG" gives ".png" and "a.tar.gz" gives ".gz". In "/a.b/c" the last dot
    // comes before the last slash, so the result is "". A leading-dot name such as "dir/.hidden"
    // returns ".hidden".
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

void RequireRegularFile(const std::string& path) {
    // Opening the stream is the whole check: whatever its constructor throws reaches the caller,
    // and nothing is read.
    TFileStream probe(path, TFileStream::Mode::OpenRead);
}

namespace {

LoadedImage ReadWholeImage(const std::string& path, const std::vector<ImageImporter*>& importers) {
    TDvDIB dib;
    int transparentIndex = -1;    // the PNG reader puts transparent pixels on 0 itself
    int importedTransparent = -1; // an importer's, in the picture's own colour table
    if (LowerExtension(path) == ".png") {
        transparentIndex = LoadPngFromFile(dib, path).TransparentIndex;
        // PNGs always end as 8 bits. Other files keep 4 bits (RLE4 is unpacked first) and
        // everything else becomes 8 bits, so the result is either 4 or 8 bits.
        if (dib.GetPixelFormat() != TDvPixelFormat::dvpf8Bit)
            dib.SetPixelFormat(TDvPixelFormat::dvpf8Bit);
    } else {
        importedTransparent = ReadDib(path, importers, dib);
        if (dib.GetPixelFormat() == TDvPixelFormat::dvpf4BitRLE)
            dib.SetPixelFormat(TDvPixelFormat::dvpf4Bit);
        if (dib.GetPixelFormat() != TDvPixelFormat::dvpf4Bit)
            dib.SetPixelFormat(TDvPixelFormat::dvpf8Bit);
    }
    LoadedImage result;
    dib.MoveTo(result.Bitmap); // no second full copy of the picture
    // Checked after the move because the DIB no longer holds the pixels.
    if (result.Bitmap.Empty())
        throw EInvalidGraphic("The image holds no pixels");
    // A 4-bit picture is widened to 8 bits for editing, and Is16Colors remembers its origin so
    // SaveFormatFor can choose Bmp4 again.
    if (result.Bitmap.BitCount() == 4) {
        result.Is16Colors = true;
        Expand4BitTo8Bit(result.Bitmap);
    }
    if (importedTransparent >= 0) {
        // An imported picture's transparent entry moves to index 0, as a PNG's does.
        std::array<std::uint8_t, 256> alpha;
        // Only the importer's entry is marked clear. For example, an importer reporting index 7
        // gives alpha[7] = 0 and every other entry 255.
        alpha.fill(255);
        alpha[static_cast<std::size_t>(importedTransparent)] = 0;
        transparentIndex = MoveTransparentEntries(alpha, result.Bitmap);
    }
    result.TransparentIndex = transparentIndex;
    return result;
}

std::string CompressionName(std::uint32_t compression) {
    switch (compression) {
    case BI_RLE8:
        return "rle8";
    case BI_RLE4:
        return "rle4";
    case BI_BITFIELDS:
        return "bitfields";
    default:
        return "none";
    }
}

// Out of memory while reading or converting: the message names the picture's size, which the
// headers tell without any large allocation.
[[noreturn]] void ThrowNotEnoughMemory(const std::string& path,
                                       const std::vector<ImageImporter*>& importers) {
    // If the headers cannot be read either, that failure is dropped and the message shows "(0 x
    // 0)".
    int width = 0, height = 0;
    try {
        ImageFileInfo info = ReadImageFileInfo(path, importers);
        width = info.Width;
        height = info.Height;
    } catch (const std::exception&) {
    }
    throw ENotEnoughMemory(path, width, height);
}

void DescribeBmp(const std::string& path, ImageFileInfo& info) {
    TFileStream in(path, TFileStream::Mode::OpenRead);
    BmpHeadInfo head = ReadBmpHeadInfo(in);
    info.Width = head.Width;
    info.Height = head.Height;
    info.BitCount = head.BitCount;
    info.Colors = head.Colors;
    info.Compression = CompressionName(head.Compression);
}

} // namespace

LoadedImage ReadImageFile(const std::string& path, const std::vector<ImageImporter*>& importers) {
    // Import plug-ins open the file themselves: a FIFO or a device must not reach them.
    RequireRegularFile(path);
    // Other exceptions, including EFOpenError and ETruncatedFile, pass through unchanged.
    try {
        return ReadWholeImage(path, importers);
    } catch (const std::bad_alloc&) {
        ThrowNotEnoughMemory(path, importers);
    } catch (const EOutOfResources&) {
        ThrowNotEnoughMemory(path, importers);
    } catch (const ENotEnoughMemory&) {
        // This must stay ahead of the EOutOfMemory handler: ENotEnoughMemory derives from
        // EOutOfMemory and already carries the size.
        throw;
    } catch (const EOutOfMemory&) {
        ThrowNotEnoughMemory(path, importers);
    }
}

ImageFileInfo ReadImageFileInfo(const std::string& path,
                                const std::vector<ImageImporter*>& importers) {
    ImageFileInfo info;
    const std::string ext = LowerExtension(path);
    // PNGs skip RequireRegularFile because only the stream opened here reads them. A short header
    // becomes ETruncatedFile, like a BMP's.
    if (ext == ".png") {
        TFileStream in(path, TFileStream::Mode::OpenRead);
        PngInfo png;
        try {
            png = ReadPngInfo(in);
        } catch (const EEndOfData&) {
            throw ETruncatedFile(path);
        }
        info.Width = png.Width;
        info.Height = png.Height;
        info.BitCount = png.BitCount;
        info.Colors = png.PaletteEntries;
        info.Compression = "none";
        return info;
    }
    RequireRegularFile(path);
    // Only headers are read, for the plug-ins' formats too: the order is the one of reading.
    auto tryImporters = [&] {
        for (ImageImporter* importer : importers)
            if (importer && importer->ImportInfo(path, info))
                return true;
        return false;
    };
    // importersTried stops the importers from running twice for a non-".bmp" name that reached the
    // BMP reader only after every importer had declined.
    auto bmp = [&](bool importersTried) {
        try {
            DescribeBmp(path, info);
        } catch (const EFOpenError&) {
            throw;
        } catch (const EEndOfData&) {
            throw ETruncatedFile(path);
        } catch (const Exception& e) {
            if (importers.empty())
                throw;
            if (importersTried || !tryImporters())
                ThrowUnrecognised(path, e);
        }
    };
    if (ext == ".bmp")
        bmp(false);
    else if (!tryImporters())
        bmp(true);
    return info;
}

bool ImageImporter::ImportInfo(const std::string& path, ImageFileInfo& info) {
    // This default decodes the whole picture, so its cost matches Import's, not a header read.
    TDvDIB dib;
    int transparentIndex = -1;
    if (!Import(path, dib, transparentIndex))
        return false;
    const TDvInternalDIB& storage = dib.Internal();
    info.Width = storage.Width;
    info.Height = storage.Height;
    info.BitCount = storage.Source.BitCount;
    // ClrUsed is reported as stored, so 0 stays 0 rather than becoming the table size implied by
    // BitCount.
    info.Colors = static_cast<int>(storage.Infos.Header.ClrUsed);
    info.Compression = CompressionName(storage.Source.Compression);
    return true;
}

SaveFormat SaveFormatFor(const std::string& path, bool sixteenColors, bool fewestBits) {
    // For example, "a.PNG" with sixteenColors set still gives Png, because the colour count
    // matters only for BMPs.
    if (LowerExtension(path) == ".png")
        return fewestBits ? SaveFormat::PngFewestBits : SaveFormat::Png;
    return sixteenColors ? SaveFormat::Bmp4 : SaveFormat::Bmp8;
}

bool WriteImageFile(IndexedBitmap& image, const std::string& path, SaveFormat format,
                    int transparentIndex) {
    switch (format) {
    case SaveFormat::Png:
    case SaveFormat::PngFewestBits:
        SavePngToFile(image, path, {transparentIndex, format == SaveFormat::PngFewestBits});
        return false;
    case SaveFormat::Bmp4: {
        // Pixels that already fit in 16 colours are written straight from the image, which is left
        // untouched, so false is returned.
        if (MaxColorIndex(image) <= 15) {
            Save4BitBitmap(image, path);
            return false;
        }
        // Reduced into a copy: the image changes only once the file was written.
        IndexedBitmap reduced = image;
        // If ReduceColors or the write throws, the copy is discarded and the caller's image is
        // unchanged.
        ReduceColors(reduced, 16);
        Save4BitBitmap(reduced, path);
        image = std::move(reduced);
        return true;
    }
    case SaveFormat::Bmp8:
    default: {
        TDvDIB dib;
        dib.Assign(image);
        dib.SaveToFile(path);
        return false;
    }
    }
}

void Save4BitBitmap(const IndexedBitmap& image, const std::string& path) {
    // Only 8-bit input is accepted. An index above 15 throws partway through, before anything is
    // written.
    if (image.BitCount() != 8)
        throw EDvDIBInvalidDIBPara("Save4BitBitmap: Invalid BitCount");
    IndexedBitmap packed(image.Width(), image.Height(), 4);
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* src = image.Row(y);
        std::uint8_t* dst = packed.Row(y);
        for (int x = 0; x < image.Width(); ++x) {
            if (src[x] > 15)
                throw EDvDIBInvalidDIBPara("Save4BitBitmap: Colour Index Above 15");
            // Even columns go to the high nibble and odd ones are ORed into the low nibble. Pixels
            // 3 and 10 pack into 0x3A. In an odd-width row the last byte keeps a zero low nibble
            // from the assignment.
            if (x & 1)
                dst[x >> 1] |= src[x];
            else
                dst[x >> 1] = static_cast<std::uint8_t>(src[x] << 4);
        }
    }
    // The 16-entry table takes only the first 16 entries of the source palette, which matches the
    // check that no index exceeds 15.
    std::copy_n(image.ColorTable().begin(), 16, packed.ColorTable().begin());
    TDvDIB dib;
    dib.Assign(packed);
    dib.SaveToFile(path);
}

} // namespace gf
