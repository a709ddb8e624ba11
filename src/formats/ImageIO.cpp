#include "formats/ImageIO.h"

#include "bitmap/BitmapFiles.h"
#include "bitmap/PaletteOps.h"
#include "bitmap/PixelOps.h"
#include "formats/Exceptions.h"
#include "formats/ZentilPng.h"

#include <algorithm>
#include <cctype>

namespace gf {

namespace {

// Reads a non-PNG file: the BMP reader first for ".bmp" names, the importers first otherwise.
void ReadDib(const std::string& path, const std::vector<ImageImporter*>& importers, TDvDIB& dib) {
    auto tryImporters = [&] {
        for (ImageImporter* importer : importers)
            if (importer && importer->Import(path, dib))
                return true;
        return false;
    };
    if (LowerExtension(path) == ".bmp") {
        try {
            dib.LoadFromFile(path);
        } catch (const EFOpenError&) {
            throw;
        } catch (const Exception&) {
            if (!tryImporters()) {
                if (importers.empty())
                    throw;
                throw EInvalidGraphic("認識できない画像形式です");
            }
        }
    } else if (!tryImporters()) {
        try {
            dib.LoadFromFile(path);
        } catch (const EFOpenError&) {
            throw;
        } catch (const Exception&) {
            // With import plug-ins in play, one message covers every reader's refusal.
            if (importers.empty())
                throw;
            throw EInvalidGraphic("認識できない画像形式です");
        }
    }
}

} // namespace

std::string LowerExtension(const std::string& path) {
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

LoadedImage ReadImageFile(const std::string& path, const std::vector<ImageImporter*>& importers) {
    TDvDIB dib;
    if (LowerExtension(path) == ".png") {
        LoadPngFromFile(dib, path);
        if (dib.GetPixelFormat() != TDvPixelFormat::dvpf8Bit)
            dib.SetPixelFormat(TDvPixelFormat::dvpf8Bit);
    } else {
        ReadDib(path, importers, dib);
        if (dib.GetPixelFormat() == TDvPixelFormat::dvpf4BitRLE)
            dib.SetPixelFormat(TDvPixelFormat::dvpf4Bit);
        if (dib.GetPixelFormat() != TDvPixelFormat::dvpf4Bit)
            dib.SetPixelFormat(TDvPixelFormat::dvpf8Bit);
    }
    LoadedImage result;
    dib.AssignTo(result.Bitmap);
    if (result.Bitmap.Empty())
        throw EInvalidGraphic("The image holds no pixels");
    if (result.Bitmap.BitCount() == 4) {
        result.Is16Colors = true;
        Expand4BitTo8Bit(result.Bitmap);
    }
    return result;
}

ImageFileInfo ReadImageFileInfo(const std::string& path,
                                const std::vector<ImageImporter*>& importers) {
    ImageFileInfo info;
    TDvDIB dib;
    if (LowerExtension(path) == ".png") {
        PngInfo png = LoadPngFromFile(dib, path);
        info.Width = png.Width;
        info.Height = png.Height;
        info.BitCount = png.BitCount;
        info.Colors = png.PaletteEntries;
        info.Compression = "none";
        return info;
    }
    ReadDib(path, importers, dib);
    const TDvInternalDIB& storage = dib.Internal();
    info.Width = storage.Width;
    info.Height = storage.Height;
    info.BitCount = storage.Source.BitCount;
    info.Colors = static_cast<int>(storage.Infos.Header.ClrUsed);
    switch (storage.Source.Compression) {
    case BI_RLE8:
        info.Compression = "rle8";
        break;
    case BI_RLE4:
        info.Compression = "rle4";
        break;
    case BI_BITFIELDS:
        info.Compression = "bitfields";
        break;
    default:
        info.Compression = "none";
        break;
    }
    return info;
}

SaveFormat SaveFormatFor(const std::string& path, bool sixteenColors) {
    if (LowerExtension(path) == ".png")
        return SaveFormat::Png;
    return sixteenColors ? SaveFormat::Bmp4 : SaveFormat::Bmp8;
}

bool WriteImageFile(IndexedBitmap& image, const std::string& path, SaveFormat format) {
    switch (format) {
    case SaveFormat::Png:
        SavePngToFile(image, path);
        return false;
    case SaveFormat::Bmp4: {
        bool reduced = false;
        if (MaxColorIndex(image) > 15) {
            ReduceColors(image, 16);
            reduced = true;
        }
        Save4BitBitmap(image, path);
        return reduced;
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
    if (image.BitCount() != 8)
        throw EDvDIBInvalidDIBPara("Save4BitBitmap: Invalid BitCount");
    IndexedBitmap packed(image.Width(), image.Height(), 4);
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* src = image.Row(y);
        std::uint8_t* dst = packed.Row(y);
        for (int x = 0; x < image.Width(); ++x) {
            if (src[x] > 15)
                throw EDvDIBInvalidDIBPara("Save4BitBitmap: Colour Index Above 15");
            if (x & 1)
                dst[x >> 1] |= src[x];
            else
                dst[x >> 1] = static_cast<std::uint8_t>(src[x] << 4);
        }
    }
    std::copy_n(image.ColorTable().begin(), 16, packed.ColorTable().begin());
    TDvDIB dib;
    dib.Assign(packed);
    dib.SaveToFile(path);
}

} // namespace gf
