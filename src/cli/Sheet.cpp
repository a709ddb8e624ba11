/*
 * Runs the sheet command: reads its words, reads the sheet picture, packs the named cells into one
 * picture and saves it with its atlas. Checks run in a fixed order, and the sheet is not read
 * until every word has passed. Words that do not parse or are missing give status 2 through
 * SheetUsage. Words that parse but cannot make a sheet, a cell outside the picture or a packing
 * failure give status 1 through SheetRefusal. Packing starts only once every cell lies inside the
 * sheet.
 */
#include "cli/Sheet.h"

#include "animation/SpriteSheet.h"
#include "cli/CellArgs.h"

#include <cstdio>
#include <exception>
#include <optional>

namespace gf {

namespace {

// Status 2 with a pointer to --help, for words that do not parse or are missing.
int SheetUsage(const std::string& problem) {
    std::fprintf(stderr, "glyphforge-cli: sheet: %s\nTry 'glyphforge-cli --help'.\n",
                 problem.c_str());
    return 2;
}

// Status 1 with no help hint, for input that parses but cannot make a sheet.
int SheetRefusal(const std::string& problem) {
    std::fprintf(stderr, "glyphforge-cli: sheet: %s\n", problem.c_str());
    return 1;
}

// The file's name without its folder and extension.
std::string Stem(const std::string& path) {
    // Keeps only what follows the last '/' of ExportBaseName's result; a result with no '/' is
    // returned whole.
    const std::string base = ExportBaseName(path);
    const std::size_t slash = base.rfind('/');
    return slash == std::string::npos ? base : base.substr(slash + 1);
}

} // namespace

int SheetCommand(const std::vector<std::string>& args,
                 const std::vector<ImageImporter*>& importers) {
    std::string sheetPath, pngPath, jsonPath;
    std::optional<std::pair<int, int>> cell;
    std::optional<std::string> prefix;
    TSheetOptions options;
    std::vector<TFrame> frames;
    std::vector<std::string> specs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--trim") {
            options.Trim = true;
        } else if (a == "--cell" || a == "--png" || a == "--json" || a == "--columns" ||
                   a == "--padding" || a == "--name") {
            if (i + 1 >= args.size())
                return SheetUsage(a + " needs a value");
            // The pre-increment moves i past the value, so the loop does not read it again as a
            // cell or an option.
            const std::string& v = args[++i];
            // A failed parse leaves cell empty and returns at once; a second --cell replaces the
            // first.
            if (a == "--cell" && !(cell = ParseCellSize(v)))
                return SheetUsage("--cell wants WxH, not '" + v + "'");
            if (a == "--columns" || a == "--padding") {
                const auto n = WholeNumber(v);
                if (!n)
                    return SheetUsage(a + " wants a whole number, not '" + v + "'");
                (a == "--columns" ? options.Columns : options.Padding) = *n;
                if (a == "--columns" && options.Columns < 1)
                    return SheetRefusal("--columns must be at least 1, not " + v);
                if (a == "--padding" && (options.Padding < 0 || options.Padding > MaxSheetPadding))
                    return SheetRefusal("--padding must be 0 to " +
                                        std::to_string(MaxSheetPadding) + ", not " + v);
            }
            if (a == "--png")
                pngPath = v;
            if (a == "--json")
                jsonPath = v;
            if (a == "--name")
                prefix = v;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" is not taken as an option and falls through to TakeSheetOrCell.
            return SheetUsage("unknown option '" + a + "'");
        } else if (const std::string why = TakeSheetOrCell(a, sheetPath, frames, specs);
                   !why.empty()) {
            return SheetUsage(why);
        }
    }
    if (sheetPath.empty())
        return SheetUsage("no sheet given");
    if (!cell)
        return SheetUsage("--cell WxH is required");
    if (pngPath.empty() || jsonPath.empty())
        return SheetUsage("--png OUT.png and --json OUT.json are required");
    if (frames.empty())
        return SheetUsage("no cells given");
    // The size was parsed, so a 0x16 cell is refused with status 1 rather than reported as a usage
    // error.
    if (cell->first < 1 || cell->second < 1)
        return SheetRefusal("a cell must be at least 1x1 pixels, not " +
                            std::to_string(cell->first) + "x" + std::to_string(cell->second));
    // A --name given as an empty word still wins over the sheet's stem, since only its absence
    // falls back.
    options.NamePrefix = prefix ? *prefix : Stem(sheetPath);

    LoadedImage sheetImage;
    try {
        sheetImage = ReadImageFile(sheetPath, importers);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", sheetPath.c_str(), e.what());
        return 1;
    }
    // sheet holds a pointer into sheetImage.Bitmap, so sheetImage must stay alive through the
    // check and the packing below.
    const TFrameSheet sheet{&sheetImage.Bitmap, cell->first, cell->second, 1};
    if (const std::string outside = CellsOutsideSheet(sheetPath, sheet, frames, specs);
        !outside.empty())
        return SheetRefusal(outside);
    TSpriteSheet packed;
    try {
        packed = PackSpriteSheet(sheet, frames, sheetImage.Bitmap.ColorTable(), options);
    } catch (const std::exception& e) {
        // Packing errors get the command's prefix; saving errors below are printed exactly as
        // thrown.
        return SheetRefusal(e.what());
    }
    try {
        SaveSpriteSheet(packed, pngPath, jsonPath);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace gf
