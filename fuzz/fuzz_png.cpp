// PNG reader, then the 8-bit form the editor keeps; the picture as colours; and an indexed
// picture written back (fewest bits, with its transparent index) must read back the same.
#include "bitmap/IndexedBitmap.h"
#include "formats/DvDIB.h"
#include "formats/Exceptions.h"
#include "formats/ZentilPng.h"

#include <cstdint>
#include <cstdlib>

// Feeds the input to three PNG readers in turn: header info only, full RGBA decode, and the load
// into a DIB. Each reader gets its own try block, so an exception in one never skips the next. An
// 8-bit picture is then written back as PNG and read again. Any pixel whose colour differs, or a
// changed transparent index, aborts the run so the fuzzer reports it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        gf::TReadMemoryStream head(data, size);
        gf::ReadPngInfo(head);
    } catch (const gf::Exception&) {
    }
    try {
        gf::TReadMemoryStream in(data, size);
        gf::LoadPngRgba(in);
    } catch (const gf::Exception&) {
    }
    // A fresh stream, so this load starts at the first byte again.
    gf::TReadMemoryStream in(data, size);
    gf::TDvDIB dib;
    try {
        const gf::PngInfo info = gf::LoadPngFromStream(dib, in);
        // The 64-bit product avoids int overflow; 1024 x 1024 still runs, while 1025 x 1024
        // returns early.
        if (static_cast<std::int64_t>(dib.GetWidth()) * dib.GetHeight() > (1 << 20))
            return 0;
        if (dib.GetPixelFormat() == gf::TDvPixelFormat::dvpf8Bit) {
            gf::IndexedBitmap b;
            dib.AssignTo(b);
            gf::TMemoryStream out;
            gf::SavePngToStream(b, out, {info.TransparentIndex, true});
            gf::TReadMemoryStream back(out.Data());
            gf::TDvDIB again;
            const gf::PngInfo backInfo = gf::LoadPngFromStream(again, back);
            gf::IndexedBitmap c;
            again.AssignTo(c);
            // Pixels are compared by colour looked up through each picture's own table, not by raw
            // index.
            for (int y = 0; y < b.Height(); ++y)
                for (int x = 0; x < b.Width(); ++x)
                    if (b.ColorTable()[b.Row(y)[x]] != c.ColorTable()[c.Row(y)[x]])
                        std::abort();
            if (backInfo.TransparentIndex != info.TransparentIndex)
                std::abort();
        }
        if (dib.GetPixelFormat() != gf::TDvPixelFormat::dvpf8Bit)
            dib.SetPixelFormat(gf::TDvPixelFormat::dvpf8Bit);
        gf::IndexedBitmap b;
        dib.AssignTo(b);
    } catch (const gf::Exception&) {
    }
    return 0;
}
