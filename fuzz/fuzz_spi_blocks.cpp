// The host's checks on the blocks a plug-in returns: the first two bytes give the header block's
// length, the rest of the input is split into the header block and the rows block.
#include "bitmap/IndexedBitmap.h"
#include "formats/DvDIB.h"
#include "formats/Exceptions.h"
#include "plugins/SPIDvDIB.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    std::size_t infoSize = data[0] | (data[1] << 8);
    data += 2;
    size -= 2;
    if (infoSize > size)
        infoSize = size;
    // Separate buffers, so a read past either block is caught.
    std::vector<std::uint8_t> info(data, data + infoSize);
    std::vector<std::uint8_t> bits(data + infoSize, data + size);
    try {
        std::vector<std::uint8_t> dib = gf::CheckedPluginDIB(info, bits);
        gf::TDvDIB d;
        d.LoadFromClipboardFormat(gf::TDvDIB::CF_DIB, dib);
        if (static_cast<std::int64_t>(d.GetWidth()) * d.GetHeight() <= (1 << 20)) {
            if (d.GetPixelFormat() != gf::TDvPixelFormat::dvpf8Bit)
                d.SetPixelFormat(gf::TDvPixelFormat::dvpf8Bit);
            gf::IndexedBitmap b;
            d.AssignTo(b);
        }
    } catch (const gf::Exception&) {
    }
    return 0;
}
