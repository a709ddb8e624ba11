/*
 * Saves the palette as a raw Act file by handing the entries to WritePaletteFile.
 */
#include "palette/PaletteFile.h"

#include "palette/PaletteFormats.h"

namespace gf {

void SavePaletteFile(const std::array<PaletteEntry, 256>& entries, const std::string& path) {
    WritePaletteFile(entries, path, TPaletteFormat::Act);
}

} // namespace gf
