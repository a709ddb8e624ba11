// The pcx import plug-in's reading calls on hostile input.
#include "PluginHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return RunPlugin(data, size, "fuzz.pcx");
}
