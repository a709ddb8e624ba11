#pragma once
// Sprite sheets for game engines: frames cut from the document's cells packed into one indexed
// picture with the document's palette, and a JSON atlas in the "hash" form (frames keyed by name,
// each with its rectangle in the picture, where it sat in its cell and its duration). A cell used
// by several frames is placed once and every frame using it points at the same rectangle.
#include "animation/FrameExport.h"
#include "bitmap/IndexedBitmap.h"

#include <array>
#include <string>
#include <vector>

namespace gf {

// Transparent pixels between and around the frames, at most.
inline constexpr int MaxSheetPadding = 64;

struct TSheetOptions {
    int Columns = 0; // frames per row; 0 picks the count that makes the picture nearest a square
    int Padding = 0; // 0..MaxSheetPadding
    bool Trim = false;
    std::string NamePrefix = "frame";
};

struct TSheetRect {
    int X = 0, Y = 0, W = 0, H = 0;
    friend bool operator==(const TSheetRect&, const TSheetRect&) = default;
};

struct TAtlasFrame {
    std::string Name;
    TSheetRect Frame;        // where the frame's pixels are in the packed picture
    bool Trimmed = false;    // Frame holds less than the whole cell
    TSheetRect SpriteSource; // the part of the cell that Frame holds
    int SourceW = 0, SourceH = 0;
    int Duration = 0; // milliseconds
};

struct TSpriteSheet {
    IndexedBitmap Image; // 8 bits, the document's colours
    std::vector<TAtlasFrame> Frames;
    int Placed = 0; // distinct pictures in Image
    std::uint8_t TransparentIndex = 0;
};

// The index that counts as empty for padding and trimming.
std::uint8_t SheetTransparentIndex(const IndexedBitmap& document);

// prefix followed by "_%03d" of n (n counts from 0).
std::string SheetFrameName(const std::string& prefix, int n);

// Packs the frames left to right, in the given colours, top to bottom. Raises Exception with a
// message naming the problem when a frame's cell lies outside the sheet, the padding or column
// count is out of range or there are no frames.
TSpriteSheet PackSpriteSheet(const TFrameSheet& sheet, const std::vector<TFrame>& frames,
                             const std::array<RGBQuad, 256>& colors, const TSheetOptions& options);

// The atlas; imageName is meta.image, the picture's name as the JSON file reaches it.
std::string SpriteAtlasJson(const TSpriteSheet& sheet, const std::string& imageName);

// The PNG's path relative to the JSON file's folder.
std::string SheetImageReference(const std::string& pngPath, const std::string& jsonPath);

// The JSON file written beside a PNG: its name with ".json" for a ".png" ending (or added).
std::string SheetJsonPathFor(const std::string& pngPath);

// Writes the PNG, with its transparent index marked (tRNS), and the JSON file, each through a
// temporary file. When either fails, neither
// target is left half written and a PNG that did not exist before is not left without its atlas.
void SaveSpriteSheet(const TSpriteSheet& sheet, const std::string& pngPath,
                     const std::string& jsonPath);

// What a save wrote, for the user.
std::string SheetSaveReport(const TSpriteSheet& sheet, const std::string& pngPath,
                            const std::string& jsonPath);

} // namespace gf
