// RLE4 and RLE8 decoders on arbitrary compressed data; the first bytes choose the picture.
#include "formats/DvRLE.h"
#include "formats/Exceptions.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const bool four = data[0] & 1;
    const int width = 1 + data[1] % 64;
    const int height = 1 + data[2] % 64;
    data += 3;
    size -= 3;
    gf::TDvDIBInfos source;
    source.Header.Width = width;
    source.Header.Height = height;
    source.Header.BitCount = four ? 4 : 8;
    source.Header.Compression = four ? gf::BI_RLE4 : gf::BI_RLE8;
    source.Header.ClrUsed = four ? 16 : 256;
    source.AllocateBits(size);
    if (size)
        std::memcpy(source.Bits(), data, size);
    gf::TDvDIBInfos plain;
    try {
        if (four)
            gf::Convert4BitRLETo4BitRGB(source, plain);
        else
            gf::Convert8BitRLETo8BitRGB(source, plain);
        // Whatever decodes must encode again (or report that it does not fit).
        gf::TDvDIBInfos packed;
        try {
            if (four)
                gf::Convert4BitRGBTo4BitRLE(plain, packed);
            else
                gf::Convert8BitRGBTo8BitRLE(plain, packed);
        } catch (const gf::EDvDIBCompressionFailed&) {
        }
    } catch (const gf::Exception&) {
    }
    return 0;
}
