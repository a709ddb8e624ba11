// Packing frames into a sprite sheet: the layout, the zoom, the file names the atlas uses and a
// save that fails half way.
#include "animation/SpriteSheet.h"
#include "animation/FrameList.h"
#include "formats/Exceptions.h"
#include "formats/Stream.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace gf;
using namespace gf::test;

namespace {

// cols x rows cells of w x h, every pixel of cell (cx, cy) the colour 1 + cx + cy * cols.
IndexedBitmap Cells(int cols, int rows, int w, int h) {
    // Colours start at 1, so no cell uses index 0. With 10 x 10 cells the largest value is 1 + 9 +
    // 90 = 100, which still fits a byte.
    IndexedBitmap b(cols * w, rows * h);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>(1 + x / w + (y / h) * cols);
    return b;
}

// Takes the first count cells in row order; with cols 10, frame 12 is cell (2, 1). Every frame
// waits 100 ms.
std::vector<TFrame> FirstCells(int count, int cols) {
    std::vector<TFrame> frames;
    for (int n = 0; n < count; ++n)
        frames.push_back({{n % cols, n / cols}, 100});
    return frames;
}

TEST(SpriteSheet, DefaultColumnsMakeTheNearestSquare) {
    struct Case {
        int W, H, Count, Padding;
        int SheetW, SheetH;
    };
    // Padding comes before each cell and after the last one. One 8 x 8 cell with padding 3 gives 3
    // + 8 + 3 = 14, and nine cells with padding 1 in 3 columns give 3 * 8 + 4 = 28.
    const Case cases[] = {
        {4, 16, 4, 0, 16, 16}, // tall cells side by side
        {16, 4, 4, 0, 16, 16}, // wide cells stacked
        {8, 8, 5, 0, 16, 24},  // 2 or 3 columns are as square; the smaller picture, then 2
        {8, 8, 1, 3, 14, 14},  {8, 8, 9, 1, 28, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " x" +
                     std::to_string(c.Count));
        // The 10 x 10 cell source ensures every frame FirstCells makes lies in the sheet.
        const IndexedBitmap image = Cells(10, 10, c.W, c.H);
        TSheetOptions options;
        options.Padding = c.Padding;
        const TSpriteSheet s = PackSpriteSheet({&image, c.W, c.H, 1}, FirstCells(c.Count, 10),
                                               image.ColorTable(), options);
        EXPECT_EQ(s.Image.Width(), c.SheetW);
        EXPECT_EQ(s.Image.Height(), c.SheetH);
        EXPECT_EQ(s.Placed, c.Count);
    }
}

TEST(SpriteSheet, FramesAreCutAtTheSheetsZoomInTheGivenColours) {
    // A 6 x 3 picture of three 2 x 3 cells coloured 1, 2 and 3.
    const IndexedBitmap image = Cells(3, 1, 2, 3);
    std::array<RGBQuad, 256> colors{};
    colors[3] = {1, 2, 3, 0};
    TSheetOptions options;
    options.Columns = 5; // more than there are pictures
    const TSpriteSheet s =
        PackSpriteSheet({&image, 2, 3, 2}, {{{2, 0}, 40}, {{0, 0}, 60}}, colors, options);
    EXPECT_EQ(s.Image.Width(), 8);
    EXPECT_EQ(s.Image.Height(), 6);
    EXPECT_EQ(s.Image.ColorTable(), colors);
    // Pixel (3, 5) is in the first picture, cut from cell (2, 0), which has colour 3. Pixel (4, 0)
    // is in the second picture, cut from cell (0, 0), which has colour 1.
    EXPECT_EQ(s.Image.Row(5)[3], 3);
    EXPECT_EQ(s.Image.Row(0)[4], 1);
    ASSERT_EQ(s.Frames.size(), 2u);
    // The second frame's rectangle starts at x 4 and is 4 x 6. SourceW is the zoomed width, not
    // the cell's 2.
    EXPECT_EQ(s.Frames[1].Frame, (TSheetRect{4, 0, 4, 6}));
    EXPECT_EQ(s.Frames[1].SourceW, 4);
    EXPECT_FALSE(s.Frames[1].Trimmed);
}

TEST(SpriteSheet, RefusesWhatCannotBePacked) {
    const IndexedBitmap image = Cells(2, 2, 4, 4);
    const TFrameSheet sheet{&image, 4, 4, 1};
    auto pack = [&](std::vector<TFrame> frames, int padding, int columns) {
        TSheetOptions options;
        options.Padding = padding;
        options.Columns = columns;
        return PackSpriteSheet(sheet, frames, image.ColorTable(), options);
    };
    // MaxSheetPadding is accepted, while one more, or a negative padding, is refused. Cell (2, 0)
    // lies outside the 2 x 2-cell sheet, and an empty frame list is refused too.
    EXPECT_NO_THROW(pack({{{1, 1}, 10}}, MaxSheetPadding, 0));
    EXPECT_THROW(pack({{{2, 0}, 10}}, 0, 0), Exception);
    EXPECT_THROW(pack({{NoFrameCell, 10}}, 0, 0), Exception);
    EXPECT_THROW(pack({{{0, 0}, 10}}, MaxSheetPadding + 1, 0), Exception);
    EXPECT_THROW(pack({{{0, 0}, 10}}, -1, 0), Exception);
    EXPECT_THROW(pack({}, 0, 0), Exception);
    // A picture no reader would open again; a duplicate takes no room.
    const IndexedBitmap wide = Cells(2, 1, 20000, 1);
    TSheetOptions twoColumns;
    twoColumns.Columns = 2;
    const TFrameSheet wideSheet{&wide, 20000, 1, 1};
    // Two 20000-wide pictures side by side would make a 40000-pixel-wide sheet, which is refused.
    EXPECT_THROW(
        PackSpriteSheet(wideSheet, {{{0, 0}, 1}, {{1, 0}, 1}}, wide.ColorTable(), twoColumns),
        Exception);
    // Two frames of the same cell share one picture, so one column of 20000 is all that is needed.
    EXPECT_EQ(PackSpriteSheet(wideSheet, {{{0, 0}, 1}, {{0, 0}, 1}}, wide.ColorTable(), twoColumns)
                  .Image.Width(),
              20000);
}

TEST(SpriteSheet, FileNamesTheAtlasUses) {
    // The picture is named relative to the atlas's folder, with "." and ".." resolved:
    // /a/./x/../walk.png seen from /a gives walk.png.
    const std::pair<std::pair<const char*, const char*>, const char*> references[] = {
        {{"/a/b/walk.png", "/a/b/walk.json"}, "walk.png"},
        {{"/a/b/img/walk.png", "/a/b/walk.json"}, "img/walk.png"},
        {{"/a/walk.png", "/a/b/walk.json"}, "../walk.png"},
        {{"/a/./x/../walk.png", "/a/walk.json"}, "walk.png"},
    };
    for (const auto& [paths, expected] : references)
        EXPECT_EQ(SheetImageReference(paths.first, paths.second), expected) << paths.first;
    // Only the file name's extension is swapped for .json; the dot in "/a.b" is a folder's. A name
    // that is only ".png" gets .json appended after it.
    EXPECT_EQ(SheetJsonPathFor("/a/walk.png"), "/a/walk.json");
    EXPECT_EQ(SheetJsonPathFor("/a.b/walk"), "/a.b/walk.json");
    EXPECT_EQ(SheetJsonPathFor("/a/.png"), "/a/.png.json");
    // Frame numbers are padded to three digits, but 1234 is kept whole, and an empty base still
    // gets its underscore.
    EXPECT_EQ(SheetFrameName("hero", 7), "hero_007");
    EXPECT_EQ(SheetFrameName("", 1234), "_1234");
}

TEST(SpriteSheet, AFailedAtlasLeavesThePictureAsItWas) {
    TempDir dir;
    const IndexedBitmap image = Cells(1, 1, 4, 4);
    const TSpriteSheet s =
        PackSpriteSheet({&image, 4, 4, 1}, {{{0, 0}, 10}}, image.ColorTable(), TSheetOptions{});
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    SaveFileAtomically(dir.File("walk.png"), old);
    // The atlas cannot be created in a missing folder, and walk.png must still hold its old three
    // bytes after that failure.
    EXPECT_THROW(SaveSpriteSheet(s, dir.File("walk.png"), dir.File("none/walk.json")),
                 EFCreateError);
    EXPECT_EQ(ReadWholeFile(dir.File("walk.png")), old);
    // With both folders present, the picture is replaced and the atlas is written.
    SaveSpriteSheet(s, dir.File("walk.png"), dir.File("walk.json"));
    EXPECT_NE(ReadWholeFile(dir.File("walk.png")), old);
    const std::vector<std::uint8_t> json = ReadWholeFile(dir.File("walk.json"));
    EXPECT_NE(std::string(json.begin(), json.end()).find("\"image\": \"walk.png\""),
              std::string::npos);
}

} // namespace
