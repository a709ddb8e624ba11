#include "cli/Frames.h"

#include "animation/FrameExport.h"
#include "formats/ImageIO.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <optional>

namespace gf {

namespace {

constexpr int DefaultCellWait = 200;
constexpr int MaxCellWait = 655350; // the longest GIF delay

int FramesUsage(const std::string& problem) {
    std::fprintf(stderr, "glyphforge-cli: frames: %s\nTry 'glyphforge-cli --help'.\n",
                 problem.c_str());
    return 2;
}

// A whole non-negative number spanning all of text.
std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// "WxH", both within the cell sides the editor allows.
std::optional<std::pair<int, int>> CellSize(const std::string& text) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos)
        return std::nullopt;
    const auto w = Number(std::string_view(text).substr(0, x));
    const auto h = Number(std::string_view(text).substr(x + 1));
    auto allowed = [](int side) { return side >= MinCharaSide && side <= MaxCharaSide; };
    if (!w || !h || !allowed(*w) || !allowed(*h))
        return std::nullopt;
    return std::pair{*w, *h};
}

// "X,Y" or "X,Y:MS".
std::optional<TFrame> CellSpec(const std::string& text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos)
        return std::nullopt;
    const std::size_t colon = text.find(':', comma);
    const std::string_view s(text);
    const auto x = Number(s.substr(0, comma));
    const auto y =
        Number(s.substr(comma + 1, colon == std::string::npos ? s.npos : colon - comma - 1));
    std::optional<int> wait = DefaultCellWait;
    if (colon != std::string::npos)
        wait = Number(s.substr(colon + 1));
    if (!x || !y || !wait || *wait < 1 || *wait > MaxCellWait)
        return std::nullopt;
    return TFrame{{*x, *y}, *wait};
}

} // namespace

int FramesCommand(const std::vector<std::string>& args,
                  const std::vector<ImageImporter*>& importers) {
    std::string sheetPath, bmpBase, gifPath;
    std::optional<std::pair<int, int>> cell;
    int zoom = 1;
    std::vector<TFrame> frames;
    std::vector<std::string> specs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--cell" || a == "--zoom" || a == "--bmp" || a == "--gif") {
            if (!hasValue)
                return FramesUsage(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--cell" && !(cell = CellSize(v)))
                return FramesUsage("--cell wants WxH, each from " + std::to_string(MinCharaSide) +
                                   " to " + std::to_string(MaxCharaSide) + ", not '" + v + "'");
            if (a == "--zoom") {
                if (v != "1" && v != "2")
                    return FramesUsage("--zoom is 1 or 2, not '" + v + "'");
                zoom = v[0] - '0';
            }
            if (a == "--bmp")
                bmpBase = v;
            if (a == "--gif")
                gifPath = v;
        } else if (a.size() > 1 && a[0] == '-') {
            return FramesUsage("unknown option '" + a + "'");
        } else if (sheetPath.empty()) {
            sheetPath = a;
        } else {
            const auto frame = CellSpec(a);
            if (!frame)
                return FramesUsage("a cell is X,Y or X,Y:MS (MS 1.." + std::to_string(MaxCellWait) +
                                   "), not '" + a + "'");
            frames.push_back(*frame);
            specs.push_back(a);
        }
    }
    if (sheetPath.empty())
        return FramesUsage("no sheet given");
    if (!cell)
        return FramesUsage("--cell WxH is required");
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
    const TFrameSheet sheet{&sheetImage.Bitmap, cell->first, cell->second, zoom};
    for (std::size_t n = 0; n < frames.size(); ++n) {
        if (!sheet.HoldsCell(frames[n].Cell)) {
            std::fprintf(stderr, "%s: cell %s lies outside the sheet (%dx%d cells of %dx%d)\n",
                         sheetPath.c_str(), specs[n].c_str(), sheet.MaxCol() + 1,
                         sheet.MaxRow() + 1, cell->first, cell->second);
            return 1;
        }
    }
    const std::string& target = gifPath.empty() ? bmpBase : gifPath;
    try {
        if (!gifPath.empty())
            ExportFramesAsGif(sheet, frames, sheetImage.Bitmap.ColorTable(), gifPath);
        else
            ExportFrameBitmaps(sheet, frames, sheetImage.Bitmap.ColorTable(), bmpBase);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", target.c_str(), e.what());
        return 1;
    }
    return 0;
}

} // namespace gf
