// The common body of the plug-in harnesses: the plug-in's reading calls on the input, then the
// host's checks on whatever came back, as the editor would run them.
#include "formats/DvDIB.h"
#include "formats/Exceptions.h"
#include "plugins/SPIDvDIB.h"

#include <glyphforge/spi.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::span<const std::uint8_t> BlockSpan(GfSpiBlock* b) {
    return {static_cast<const std::uint8_t*>(gf_spi_block_data(b)),
            static_cast<std::size_t>(b->size)};
}

int RunPlugin(const std::uint8_t* data, std::size_t size, const char* name) {
    // The host hands at least 2048 bytes to IsSupported and the true length to the others; they
    // get a copy of exactly that length, so that reading past it meets the address sanitizer.
    std::vector<std::uint8_t> head(data, data + size);
    if (head.size() < 2048)
        head.resize(2048, 0);
    (void)IsSupported(name, head.data());
    const std::vector<std::uint8_t> copy(data, data + size);
    const long len = static_cast<long>(size);
    GfSpiPictureInfo info{};
    if (GetPictureInfo(copy.data(), len, GF_SPI_INPUT_MEMORY, &info) == GF_SPI_OK)
        std::free(info.info_text);
    GfSpiBlock* header = nullptr;
    GfSpiBlock* bits = nullptr;
    if (GetPicture(copy.data(), len, GF_SPI_INPUT_MEMORY, &header, &bits, nullptr, 0) ==
        GF_SPI_OK) {
        try {
            gf::TDvDIB d;
            gf::CheckedPluginDIB(BlockSpan(header), BlockSpan(bits)).LoadInto(d);
        } catch (const gf::Exception&) {
        }
    }
    std::free(header);
    std::free(bits);
    return 0;
}

} // namespace
