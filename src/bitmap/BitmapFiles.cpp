#include "bitmap/BitmapFiles.h"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace gf {

void Expand4BitTo8Bit(IndexedBitmap& bitmap) {
    if (bitmap.BitCount() == 8)
        return;
    if (bitmap.BitCount() != 4)
        throw std::invalid_argument("Expand4BitTo8Bit: bitmap must have 4 bits per pixel");
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    IndexedBitmap wide(w, h, 8);
    auto& colors = wide.ColorTable();
    for (std::size_t i = 0; i < 256; ++i)
        colors[i] = i < 16 ? bitmap.ColorTable()[i] : RGBQuad{};
    if (!bitmap.Empty()) {
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* src = bitmap.Row(y);
            std::uint8_t* dst = wide.Row(y);
            // High nibble first; an odd width leaves the last pixel alone in its byte.
            for (int x = 0; x < w; ++x) {
                const std::uint8_t packed = src[x >> 1];
                dst[x] = (x & 1) ? (packed & 0x0F) : (packed >> 4);
            }
        }
    }
    bitmap = std::move(wide);
}

void ReadPaletteFile(std::array<RGBColor, 256>& colors, const std::string& path) noexcept {
    colors.fill(RGBColor{});
    // Only a plain file is read: a FIFO or a device would block or never end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return;
    }
    // Bytes beyond the 256 records are ignored; a partial last record is not used.
    unsigned char data[256 * 3];
    std::size_t got = 0;
    while (got < sizeof data) {
        const std::size_t n = std::fread(data + got, 1, sizeof data - got, file);
        if (n == 0)
            break;
        got += n;
    }
    std::fclose(file);
    for (std::size_t i = 0; i < got / 3; ++i)
        colors[i] = {data[3 * i], data[3 * i + 1], data[3 * i + 2]};
}

} // namespace gf
