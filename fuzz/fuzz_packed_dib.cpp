// Packed DIB from a memory block (what the clipboard carries): the DIB class's reader, and the
// drawing area's paste path, which reads the same bytes as a packed DIB or a BMP file and maps
// them into a document palette (and, for the PNG a paste may meet, as a PNG).
#include "bitmap/IndexedBitmap.h"
#include "formats/ClipboardPicture.h"
#include "formats/DvDIB.h"
#include "formats/Exceptions.h"

#include <cstdint>

namespace {

const gf::DocumentPalette& Palette() {
    static const gf::DocumentPalette palette = [] {
        gf::DocumentPalette p{};
        for (int i = 0; i < 256; ++i)
            p[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i),
                                              static_cast<std::uint8_t>(i * 3),
                                              static_cast<std::uint8_t>(255 - i), 0};
        return p;
    }();
    return palette;
}

void Paste(const std::uint8_t* data, std::size_t size) {
    try {
        if (auto picture = gf::PictureFromClipboardDIB({data, size}, Palette()))
            (void)gf::MakeClipboardDIB(*picture, Palette());
    } catch (const gf::Exception&) {
    }
    try {
        (void)gf::PictureFromPng({data, size}, Palette());
    } catch (const gf::Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Paste(data, size);
    gf::TDvDIB dib;
    try {
        dib.LoadFromClipboardFormat(gf::TDvDIB::CF_DIB, {data, size});
        if (static_cast<std::int64_t>(dib.GetWidth()) * dib.GetHeight() > (1 << 20))
            return 0;
        if (dib.GetPixelFormat() != gf::TDvPixelFormat::dvpf8Bit)
            dib.SetPixelFormat(gf::TDvPixelFormat::dvpf8Bit);
        gf::IndexedBitmap b;
        dib.AssignTo(b);
        unsigned format = 0;
        (void)dib.SaveToClipboardFormat(format);
    } catch (const gf::Exception&) {
    }
    return 0;
}
