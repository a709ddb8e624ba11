/*
 * Runs the remap subcommand. It parses the mode and flags and needs exactly three positional
 * words: the palette, the input and the output, in that order. It reads the palette file and then
 * the picture, remaps the pixels from the picture's own 256-entry colour table onto the palette's
 * entries, and replaces the table with that palette. It then writes the result in the format
 * SaveFormatFor picks for the output name. Usage problems return 2; read and write failures print
 * the path and return 1.
 */
#include "cli/Remap.h"

#include "palette/PaletteFormats.h"
#include "palette/Remap.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace gf {

namespace {

int RemapUsage(const std::string& problem) {
    std::fprintf(stderr, "glyphforge-cli: remap: %s\nTry 'glyphforge-cli --help'.\n",
                 problem.c_str());
    return 2;
}

int RemapFailure(const std::string& path, const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
    return 1;
}

// Any index above 15 on any row makes this false. A bitmap with no rows gives true.
bool AllBelowSixteen(const IndexedBitmap& b) {
    for (int y = 0; y < b.Height(); ++y) {
        const std::uint8_t* row = b.Row(y);
        if (std::any_of(row, row + b.Width(), [](std::uint8_t p) { return p > 15; }))
            return false;
    }
    return true;
}

} // namespace

int RemapCommand(const std::vector<std::string>& args,
                 const std::vector<ImageImporter*>& importers) {
    TRemapMode mode = TRemapMode::Nearest;
    bool excludeSystem = false, keepZero = false;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The last --mode given wins. Its value is taken even when it starts with '-'.
        if (a == "--mode") {
            if (i + 1 == args.size())
                return RemapUsage("--mode needs a value");
            const std::string& v = args[++i];
            if (v == "keep")
                mode = TRemapMode::Keep;
            else if (v == "nearest")
                mode = TRemapMode::Nearest;
            else if (v == "diffuse")
                mode = TRemapMode::Diffuse;
            else
                return RemapUsage("--mode is keep, nearest or diffuse, not '" + v + "'");
        } else if (a == "--exclude-system") {
            excludeSystem = true;
        } else if (a == "--keep-zero") {
            keepZero = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return RemapUsage("unknown option '" + a + "'");
        } else {
            paths.push_back(a);
        }
    }
    if (paths.size() != 3)
        return RemapUsage("needs PALETTE, IN and OUT");
    const std::string &palettePath = paths[0], &in = paths[1], &out = paths[2];

    // Every entry of the file, black where it has none, as "All is read." takes them.
    TPaletteFileData palette;
    try {
        palette = ReadPaletteFileAny(palettePath, importers);
    } catch (const std::exception& e) {
        return RemapFailure(palettePath, e);
    }
    // A non-empty note is only a warning: it is printed and the remap goes on.
    if (const std::string note = LeftOutNote(palette); !note.empty())
        std::fprintf(stderr, "%s: %s\n", palettePath.c_str(), note.c_str());
    LoadedImage image;
    try {
        image = ReadImageFile(in, importers);
    } catch (const std::exception& e) {
        return RemapFailure(in, e);
    }
    // Copies the picture's table into palette order. RGBQuad keeps blue first and PaletteEntry
    // keeps red first, so the bytes are swapped, and the reserved byte becomes flags 0.
    PaletteEntries old{};
    for (std::size_t i = 0; i < 256; ++i)
        old[i] = ToPaletteEntry(image.Bitmap.ColorTable()[i]);
    // Pixels are remapped before the table is replaced, so the written indices refer to the new
    // palette. ToRGBQuad then drops each entry's flags.
    RemapToPalette(image.Bitmap, palette.Entries, old, mode, excludeSystem, keepZero);
    for (std::size_t i = 0; i < 256; ++i)
        image.Bitmap.ColorTable()[i] = ToRGBQuad(palette.Entries[i]);
    // A 16-colour picture stays one while its pixels stay among the first 16 entries.
    const bool sixteen = image.Is16Colors && AllBelowSixteen(image.Bitmap);
    try {
        // The sixteen flag lets SaveFormatFor keep a 16-colour format when the output name allows
        // it.
        WriteImageFile(image.Bitmap, out, SaveFormatFor(out, sixteen));
    } catch (const std::exception& e) {
        return RemapFailure(out, e);
    }
    return 0;
}

} // namespace gf
