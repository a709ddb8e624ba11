/*
 * Composes the installed palette: the document's entries, with a block of the file's entries
 * copied over them.
 */
#include "palette/LoadPalModel.h"

namespace gf {

std::array<PaletteEntry, 256> ComposeLoadedPalette(const std::array<PaletteEntry, 256>& document,
                                                   const std::array<PaletteEntry, 256>& file,
                                                   const TReadingPosition& position) {
    std::array<PaletteEntry, 256> result = document;
    const TReadingPosition p = position.Design ? position : TReadingPosition{};
    for (int k = 0; k < p.Count; ++k) {
        const int from = p.From + k, to = p.To + k;
        // Each source and target index is checked on its own, so a block running past 255 on
        // either side is cut rather than wrapped.
        if (from >= 0 && from < 256 && to >= 0 && to < 256)
            result[to] = file[from];
    }
    return result;
}

} // namespace gf
