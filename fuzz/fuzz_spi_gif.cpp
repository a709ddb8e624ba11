// The gif import plug-in's reading calls on hostile input, and its picture held to giflib's own
// decoder: wherever the plug-in reads a file, giflib reads the same pixels and palette from it.
#include "PluginHarness.h"

#include "../tests/plugins/GiflibReference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RunPlugin(data, size, "fuzz.gif");
    const std::vector<std::uint8_t> exact(data, data + size);
    GfSpiBlock* header = nullptr;
    GfSpiBlock* bits = nullptr;
    if (GetPicture(exact.data(), static_cast<long>(size), GF_SPI_INPUT_MEMORY, &header, &bits,
                   nullptr, 0) == GF_SPI_OK) {
        const giftest::Picture ours = giftest::FromBlocks(header, bits);
        if (!(ours == giftest::DecodeWithGiflib(data, size)))
            __builtin_trap();
    }
    std::free(header);
    std::free(bits);
    return 0;
}
