#include "palette/PaletteFile.h"

#include "formats/Stream.h"

namespace gf {

void SavePaletteFile(const std::array<PaletteEntry, 256>& entries, const std::string& path) {
    std::array<std::uint8_t, PaletteFileSize> bytes{};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        bytes[3 * i] = entries[i].Red;
        bytes[3 * i + 1] = entries[i].Green;
        bytes[3 * i + 2] = entries[i].Blue;
    }
    SaveFileAtomically(path, bytes);
}

} // namespace gf
