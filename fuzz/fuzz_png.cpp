// PNG reader, then the 8-bit form the editor keeps.
#include "bitmap/IndexedBitmap.h"
#include "formats/DvDIB.h"
#include "formats/Exceptions.h"
#include "formats/ZentilPng.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gf::TReadMemoryStream in(data, size);
    gf::TDvDIB dib;
    try {
        gf::LoadPngFromStream(dib, in);
        if (static_cast<std::int64_t>(dib.GetWidth()) * dib.GetHeight() > (1 << 20))
            return 0;
        if (dib.GetPixelFormat() != gf::TDvPixelFormat::dvpf8Bit)
            dib.SetPixelFormat(gf::TDvPixelFormat::dvpf8Bit);
        gf::IndexedBitmap b;
        dib.AssignTo(b);
    } catch (const gf::Exception&) {
    }
    return 0;
}
