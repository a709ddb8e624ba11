// Palette file reader on arbitrary file contents.
#include "bitmap/BitmapFiles.h"

#include <array>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The reader takes a file name: hand it an in-memory file.
    static int fd = ::memfd_create("palette", 0);
    if (fd < 0)
        return 0;
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    std::array<gf::RGBColor, 256> entries{};
    gf::ReadPaletteFile(entries, "/proc/self/fd/" + std::to_string(fd));
    return 0;
}
