// BMP reader, then the conversions the editor applies to what it read.
#include "bitmap/IndexedBitmap.h"
#include "formats/DvDIB.h"
#include "formats/Exceptions.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gf::TReadMemoryStream in(data, size);
    gf::TDvDIB dib;
    try {
        dib.LoadFromStream(in);
        // Keep each run short: convert only pictures of modest size.
        if (static_cast<std::int64_t>(dib.GetWidth()) * dib.GetHeight() > (1 << 20))
            return 0;
        if (dib.GetPixelFormat() == gf::TDvPixelFormat::dvpf4BitRLE)
            dib.SetPixelFormat(gf::TDvPixelFormat::dvpf4Bit);
        if (dib.GetPixelFormat() != gf::TDvPixelFormat::dvpf4Bit)
            dib.SetPixelFormat(gf::TDvPixelFormat::dvpf8Bit);
        gf::IndexedBitmap b;
        dib.AssignTo(b);
        gf::TMemoryStream out;
        dib.SaveToStream(out);
    } catch (const gf::Exception&) {
    }
    return 0;
}
