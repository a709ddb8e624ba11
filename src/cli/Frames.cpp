/*
 * Runs the frames subcommand. One pass over the words sets the options and collects the sheet path
 * and cells, then the required pieces are checked. Next the sheet is read through the importers,
 * each cell is checked against a TFrameSheet built over that bitmap, and the frames go to either
 * the GIF or the BMP exporter with the image's colour table. Usage problems return 2 through
 * FramesUsage; read, range and write failures print the path concerned and return 1.
 */
#include "cli/Frames.h"

#include "animation/FrameExport.h"
#include "cli/CellArgs.h"
#include "formats/ImageIO.h"

#include <cstdio>
#include <exception>
#include <optional>

namespace gf {

namespace {

int FramesUsage(const std::string& problem) {
    std::fprintf(stderr, "glyphforge-cli: frames: %s\nTry 'glyphforge-cli --help'.\n",
                 problem.c_str());
    return 2;
}

} // namespace

int FramesCommand(const std::vector<std::string>& args,
                  const std::vector<ImageImporter*>& importers) {
    std::string sheetPath, bmpBase, gifPath;
    std::optional<std::pair<int, int>> cell;
    int zoom = 1;
    bool transparent = false;
    std::vector<TFrame> frames;
    std::vector<std::string> specs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // This is worked out before i is advanced, so it tells whether a word follows the option
        // itself.
        const bool hasValue = i + 1 < args.size();
        if (a == "--cell" || a == "--zoom" || a == "--bmp" || a == "--gif") {
            if (!hasValue)
                return FramesUsage(a + " needs a value");
            // The value is consumed by advancing i, so a value that starts with '-' is still taken
            // as the value and not as an option.
            const std::string& v = args[++i];
            // The cell sides the editor allows, so a sheet cut here is one it can cut too.
            auto allowed = [](int side) { return side >= MinCharaSide && side <= MaxCharaSide; };
            // The assignment inside the condition stores the parsed size before the sides are
            // checked. A rejected size returns at once, so only an allowed size remains in cell. A
            // repeated --cell replaces the earlier one.
            if (a == "--cell" &&
                (!(cell = ParseCellSize(v)) || !allowed(cell->first) || !allowed(cell->second)))
                return FramesUsage("--cell wants WxH, each from " + std::to_string(MinCharaSide) +
                                   " to " + std::to_string(MaxCharaSide) + ", not '" + v + "'");
            if (a == "--zoom") {
                if (v != "1" && v != "2")
                    return FramesUsage("--zoom is 1 or 2, not '" + v + "'");
                // Only "1" or "2" reach this line, so subtracting '0' gives 1 or 2.
                zoom = v[0] - '0';
            }
            if (a == "--bmp")
                bmpBase = v;
            if (a == "--gif")
                gifPath = v;
        } else if (a == "--transparent") {
            transparent = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return FramesUsage("unknown option '" + a + "'");
        } else if (const std::string why = TakeSheetOrCell(a, sheetPath, frames, specs);
                   !why.empty()) {
            return FramesUsage(why);
        }
    }
    if (sheetPath.empty())
        return FramesUsage("no sheet given");
    if (!cell)
        return FramesUsage("--cell WxH is required");
    // Both empty or both set fails. An empty value such as --gif "" counts as not given.
    if (bmpBase.empty() == gifPath.empty())
        return FramesUsage("give exactly one of --bmp BASE and --gif OUT.gif");
    if (frames.empty())
        return FramesUsage("no cells given");

    LoadedImage sheetImage;
    try {
        sheetImage = ReadImageFile(sheetPath, importers);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", sheetPath.c_str(), e.what());
        return 1;
    }
    // The sheet keeps a pointer to sheetImage's bitmap, so sheetImage must stay alive for as long
    // as the sheet and the exports use it.
    const TFrameSheet sheet{&sheetImage.Bitmap, cell->first, cell->second, zoom};
    if (const std::string outside = CellsOutsideSheet(sheetPath, sheet, frames, specs);
        !outside.empty()) {
        std::fprintf(stderr, "%s\n", outside.c_str());
        return 1;
    }
    // Names the output in any export error, matching the branch taken below.
    const std::string& target = gifPath.empty() ? bmpBase : gifPath;
    try {
        if (!gifPath.empty())
            ExportFramesAsGif(sheet, frames, sheetImage.Bitmap.ColorTable(), gifPath, transparent);
        else
            ExportFrameBitmaps(sheet, frames, sheetImage.Bitmap.ColorTable(), bmpBase);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", target.c_str(), e.what());
        return 1;
    }
    return 0;
}

} // namespace gf
