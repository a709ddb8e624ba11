// The text palette readers (GIMP, JASC, hex lists) and the RIFF palette reader on arbitrary
// contents. The first byte chooses the reader. A file that reads must write back and read
// again to the same colours.
#include "palette/PaletteFormats.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> body(data + 1, size - 1);
    const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    static const gf::TPaletteFormat formats[] = {gf::TPaletteFormat::Gimp, gf::TPaletteFormat::Jasc,
                                                 gf::TPaletteFormat::Hex};
    const unsigned choice = data[0] % 4;
    gf::TPaletteFileData palette;
    try {
        palette = choice == 3 ? gf::ParseRiffPalette(body, "fuzz")
                              : gf::ParseTextPalette(text, formats[choice], "fuzz");
    } catch (const gf::EPaletteFileError&) {
        return 0;
    }
    if (palette.Count < 0 || palette.Count > 256)
        std::abort();
    for (gf::TPaletteFormat format : formats) {
        const std::vector<std::uint8_t> written =
            gf::FormatPaletteFile(palette.Entries, palette.Count, format, "fuzz");
        const std::string_view again(reinterpret_cast<const char*>(written.data()), written.size());
        const gf::TPaletteFileData read = gf::ParseTextPalette(again, format, "fuzz");
        if (read.Count != palette.Count || read.Entries != palette.Entries)
            std::abort();
    }
    return 0;
}
