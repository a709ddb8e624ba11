#pragma once
// Palette files: 768 bytes, 256 times red, green, blue, no header.
#include "bitmap/Types.h"

#include <array>
#include <string>

namespace gf {

constexpr std::size_t PaletteFileSize = 768;

// Writes the 256 entries; the file is replaced only once it was written completely. Raises
// EFCreateError or EWriteError on failure.
void SavePaletteFile(const std::array<PaletteEntry, 256>& entries, const std::string& path);

} // namespace gf
