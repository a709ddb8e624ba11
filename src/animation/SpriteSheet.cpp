/*
 * Builds a sprite sheet from animation frames and writes it as a PNG and a JSON atlas.
 * PackSpriteSheet checks the frames and renders each distinct cell once. It can trim each cell to
 * its opaque pixels, picks a column count (given, or the one nearest a square) and copies every
 * picture into one padded indexed image. SpriteAtlasJson turns the result into the atlas text.
 * SaveSpriteSheet encodes the PNG in memory, then writes both files through temporary files so
 * that the picture lands before the atlas.
 */
#include "animation/SpriteSheet.h"

#include "formats/AlphaIndexing.h"
#include "formats/Exceptions.h"
#include "formats/JsonText.h"
#include "formats/Stream.h"
#include "formats/ZentilPng.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace gf {

namespace {

// One distinct cell as it will sit in the packed picture; several frames may share one through
// pictureOf.
struct TPlaced {
    IndexedBitmap Picture; // the cell, trimmed when asked
    TSheetRect Source;     // the part of the cell it holds
    Point At;              // top left corner in the packed picture
};

// At holds one position per picture, in the order of the pictures passed to Arrange.
struct TLayout {
    int Width = 0, Height = 0;
    std::vector<Point> At;
};

// Rows of `columns` pictures, each row as tall as its tallest picture, padding between and around.
TLayout Arrange(const std::vector<TPlaced>& pictures, int columns, int padding) {
    TLayout layout;
    int x = padding, y = padding, rowHeight = 0;
    // columns must be at least 1, since it is a modulus here; both callers ensure it. Width and
    // Height include the trailing padding. For example, three 10x8 pictures in 2 columns with
    // padding 1 sit at (1,1), (12,1) and (1,10), giving 23x19.
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (i > 0 && i % static_cast<std::size_t>(columns) == 0) {
            y += rowHeight + padding;
            x = padding;
            rowHeight = 0;
        }
        layout.At.push_back({x, y});
        x += pictures[i].Source.W + padding;
        rowHeight = std::max(rowHeight, pictures[i].Source.H);
        layout.Width = std::max(layout.Width, x);
    }
    layout.Height = y + rowHeight + padding;
    return layout;
}

// The column count whose picture is nearest a square; of equally square ones the smallest, then
// the one with fewer columns.
int SquarestColumns(const std::vector<TPlaced>& pictures, int padding) {
    const int count = static_cast<int>(pictures.size());
    int best = 1;
    double bestRatio = 0;
    long long bestArea = 0;
    // Every column count from 1 to the picture count is laid out in full. With four 10x10 pictures
    // and no padding, the ratios are 4, 1, 1.5 and 4, so 2 columns win.
    for (int c = 1; c <= count; ++c) {
        const TLayout l = Arrange(pictures, c, padding);
        // Guarded against 0 so that an empty side cannot divide by zero.
        const double ratio = static_cast<double>(std::max(l.Width, l.Height)) /
                             std::max(1, std::min(l.Width, l.Height));
        const long long area = static_cast<long long>(l.Width) * l.Height;
        // A tie on both ratio and area keeps the earlier, smaller count.
        if (c == 1 || ratio < bestRatio || (ratio == bestRatio && area < bestArea)) {
            best = c;
            bestRatio = ratio;
            bestArea = area;
        }
    }
    return best;
}

// The smallest rectangle holding every pixel that is not `empty`; a cell with none keeps one
// empty pixel at its corner, so every frame still has a rectangle to draw.
TSheetRect OpaqueBounds(const IndexedBitmap& cell, std::uint8_t empty) {
    // The starting bounds are inverted so that the first non-empty pixel sets all four. right
    // stays -1 only if no pixel counts.
    int left = cell.Width(), top = cell.Height(), right = -1, bottom = -1;
    for (int y = 0; y < cell.Height(); ++y) {
        const std::uint8_t* row = cell.Row(y);
        for (int x = 0; x < cell.Width(); ++x) {
            if (row[x] == empty)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return {0, 0, 1, 1};
    // Opaque pixels spanning x 2..5 on row 3 only give {2, 3, 4, 1}.
    return {left, top, right - left + 1, bottom - top + 1};
}

// part must lie inside from, and at plus part's size must lie inside to; Arrange's positions and
// the checked layout size keep this.
void CopyPixels(IndexedBitmap& to, Point at, const IndexedBitmap& from, const TSheetRect& part) {
    for (int y = 0; y < part.H; ++y)
        std::copy_n(from.Row(part.Y + y) + part.X, part.W, to.Row(at.Y + y) + at.X);
}

std::string Rect4(const TSheetRect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "{\"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d}", r.X, r.Y, r.W,
                  r.H);
    return text;
}

std::string Size2(int w, int h) {
    char text[64];
    std::snprintf(text, sizeof text, "{\"w\": %d, \"h\": %d}", w, h);
    return text;
}

// weakly_canonical resolves the part of each path that exists, so two spellings of one file, or a
// symbolic link to it, compare equal.
bool SameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
    if (ea || eb) // a folder we may not look into: the names as written
        return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
    return ca == cb;
}

} // namespace

std::uint8_t SheetTransparentIndex(const IndexedBitmap&) {
    // The editor's convention until documents carry their own transparent index.
    return TransparentIndexConvention;
}

std::string SheetFrameName(const std::string& prefix, int n) {
    char number[16];
    std::snprintf(number, sizeof number, "_%03d", n);
    return prefix + number;
}

// Checks come before any rendering, so a bad request throws with nothing built. Columns 0 is
// allowed and means the squarest layout.
TSpriteSheet PackSpriteSheet(const TFrameSheet& sheet, const std::vector<TFrame>& frames,
                             const std::array<RGBQuad, 256>& colors, const TSheetOptions& options) {
    if (frames.empty())
        throw Exception("There are no frames to put on the sheet.");
    if (options.Padding < 0 || options.Padding > MaxSheetPadding)
        throw Exception("The padding must be 0 to " + std::to_string(MaxSheetPadding) +
                        " pixels, not " + std::to_string(options.Padding) + ".");
    if (options.Columns < 0)
        throw Exception("The number of columns must be at least 1.");
    for (const TFrame& f : frames)
        if (!sheet.HoldsCell(f.Cell))
            throw Exception("Cell " + std::to_string(f.Cell.X) + "," + std::to_string(f.Cell.Y) +
                            " lies outside the sheet (" + std::to_string(sheet.MaxCol() + 1) + "x" +
                            std::to_string(sheet.MaxRow() + 1) + " cells).");

    TSpriteSheet out;
    out.TransparentIndex = SheetTransparentIndex(*sheet.Image);
    std::vector<TPlaced> pictures;
    // Keyed by cell, so a cell repeated in the frame list is rendered and placed only once.
    std::map<std::pair<int, int>, std::size_t> placedCell;
    std::vector<std::size_t> pictureOf;
    for (const TFrame& f : frames) {
        // The candidate index is pictures.size(), which is exactly where the push_back below puts
        // the new picture. A repeat gets the index stored on its first use.
        const auto [it, added] = placedCell.emplace(std::pair{f.Cell.X, f.Cell.Y}, pictures.size());
        pictureOf.push_back(it->second);
        if (!added)
            continue;
        TPlaced p;
        RenderFrame(sheet, f.Cell, 1, p.Picture);
        // Trimming treats the sheet's transparent index as empty.
        p.Source = options.Trim ? OpaqueBounds(p.Picture, out.TransparentIndex)
                                : TSheetRect{0, 0, p.Picture.Width(), p.Picture.Height()};
        pictures.push_back(std::move(p));
    }

    const int count = static_cast<int>(pictures.size());
    // A requested count above the number of distinct pictures is cut down to it, so no row is left
    // emptier than it needs to be.
    const int columns = options.Columns > 0 ? std::min(options.Columns, count)
                                            : SquarestColumns(pictures, options.Padding);
    const TLayout layout = Arrange(pictures, columns, options.Padding);
    // Checked before SetSize, so an oversized sheet is refused without allocating it.
    if (layout.Width > MaxImageSide || layout.Height > MaxImageSide)
        throw Exception("The sheet would be " + std::to_string(layout.Width) + "x" +
                        std::to_string(layout.Height) + " pixels, more than " +
                        std::to_string(MaxImageSide) + " on a side.");
    out.Image.SetSize(layout.Width, layout.Height);
    out.Image.ColorTable() = colors;
    // The whole image starts transparent, so padding and anything outside a trimmed picture read
    // as empty.
    for (int y = 0; y < layout.Height; ++y)
        std::fill_n(out.Image.Row(y), layout.Width, out.TransparentIndex);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        pictures[i].At = layout.At[i];
        CopyPixels(out.Image, pictures[i].At, pictures[i].Picture, pictures[i].Source);
    }
    out.Placed = count;

    const int cellW = sheet.CharaWidth * sheet.CharaZoom;
    const int cellH = sheet.CharaHeight * sheet.CharaZoom;
    // One atlas entry per frame, duplicates included, each numbered by its position in frames and
    // pointing at its shared picture.
    for (std::size_t n = 0; n < frames.size(); ++n) {
        const TPlaced& p = pictures[pictureOf[n]];
        TAtlasFrame a;
        a.Name = SheetFrameName(options.NamePrefix, static_cast<int>(n));
        a.Frame = {p.At.X, p.At.Y, p.Source.W, p.Source.H};
        a.SpriteSource = p.Source;
        // Also true for an untrimmed picture whose size differs from CharaWidth and CharaHeight
        // times CharaZoom.
        a.Trimmed = p.Source != TSheetRect{0, 0, cellW, cellH};
        a.SourceW = cellW;
        a.SourceH = cellH;
        a.Duration = frames[n].Wait;
        out.Frames.push_back(std::move(a));
    }
    return out;
}

std::string SpriteAtlasJson(const TSpriteSheet& sheet, const std::string& imageName) {
    std::string json = "{\"frames\": {";
    for (std::size_t i = 0; i < sheet.Frames.size(); ++i) {
        const TAtlasFrame& f = sheet.Frames[i];
        // Each entry after the first is preceded by a comma.
        json += i ? ",\n  " : "\n  ";
        json += JsonString(f.Name) + ": {\"frame\": " + Rect4(f.Frame) +
                ", \"rotated\": false, \"trimmed\": " + (f.Trimmed ? "true" : "false") +
                ", \"spriteSourceSize\": " + Rect4(f.SpriteSource) +
                ", \"sourceSize\": " + Size2(f.SourceW, f.SourceH) +
                ", \"duration\": " + std::to_string(f.Duration) + "}";
    }
    json += "\n},\n\"meta\": {\"app\": \"glyphforge\", \"image\": " + JsonString(imageName) +
            ", \"format\": \"I8\", \"size\": " + Size2(sheet.Image.Width(), sheet.Image.Height()) +
            ", \"scale\": \"1\"}\n}\n";
    return json;
}

std::string SheetImageReference(const std::string& pngPath, const std::string& jsonPath) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Errors from absolute are not checked. If the two paths share no root, lexically_relative
    // returns empty and the absolute PNG path is used. For example, /a/b/s.png against /a/c/s.json
    // gives ../b/s.png.
    const fs::path png = fs::absolute(pngPath, ec).lexically_normal();
    const fs::path folder = fs::absolute(jsonPath, ec).lexically_normal().parent_path();
    const fs::path relative = png.lexically_relative(folder);
    return relative.empty() ? png.generic_string() : relative.generic_string();
}

std::string SheetJsonPathFor(const std::string& pngPath) {
    const std::size_t slash = pngPath.rfind('/');
    const std::size_t dot = pngPath.rfind('.');
    // Any extension is replaced, not only .png: s.gif gives s.json. A leading dot in a file name
    // is not treated as one, so dir/.hidden gives dir/.hidden.json, and so does a dot found only
    // in a folder name.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        return pngPath.substr(0, dot) + ".json";
    return pngPath + ".json";
}

void SaveSpriteSheet(const TSpriteSheet& sheet, const std::string& pngPath,
                     const std::string& jsonPath) {
    // If both paths name one file, the atlas would overwrite the picture.
    if (SameFile(pngPath, jsonPath))
        throw EFCreateError("The picture and the atlas cannot both be \"" + pngPath + "\".");
    TMemoryStream png;
    PngWriteOptions pngOptions;
    pngOptions.TransparentIndex = sheet.TransparentIndex;
    // Encoding into memory first means an encoding failure stops the save before either file is
    // touched.
    SavePngToStream(sheet.Image, png, pngOptions);
    const std::string json = SpriteAtlasJson(sheet, SheetImageReference(pngPath, jsonPath));
    // Recorded before writing, so the cleanup below removes only a PNG this save created.
    const bool pngExisted = ::access(pngPath.c_str(), F_OK) == 0;
    bool pngWritten = false;
    try {
        // The atlas's temporary file is made first: a folder that cannot take it stops the save
        // before the picture is written. The atlas lands only after the picture did.
        SaveFileAtomically(jsonPath, [&](TStream& out) {
            SaveFileAtomically(pngPath, png.Data());
            pngWritten = true;
            out.WriteBuffer(json.data(), json.size());
        });
    } catch (...) {
        // A PNG that replaced an earlier one is not removed here; only one new to disk is.
        if (pngWritten && !pngExisted)
            ::unlink(pngPath.c_str());
        throw;
    }
}

// Placed counts distinct pictures, while the frame count includes repeats.
std::string SheetSaveReport(const TSpriteSheet& sheet, const std::string& pngPath,
                            const std::string& jsonPath) {
    return "Wrote '" + pngPath + "' (" + std::to_string(sheet.Image.Width()) + "x" +
           std::to_string(sheet.Image.Height()) + " pixels, " + std::to_string(sheet.Placed) +
           (sheet.Placed == 1 ? " picture" : " pictures") + ") and '" + jsonPath + "' (" +
           std::to_string(sheet.Frames.size()) + (sheet.Frames.size() == 1 ? " frame" : " frames") +
           ").";
}

} // namespace gf
