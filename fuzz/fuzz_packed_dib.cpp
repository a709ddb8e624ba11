// Packed DIB from a memory block (what the clipboard carries).
#include "bitmap/IndexedBitmap.h"
#include "formats/DvDIB.h"
#include "formats/Exceptions.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
