/*
 * Tests drawing a pixel grid and the finer sub-grid onto a display bitmap. Each display starts
 * filled with background index 50. Picture turns the result into strings, with '?' for any index
 * that is neither background, black nor white, so a stray index fails visibly. Grid colours are
 * chosen as the palette entries nearest to black and white.
 */
#include "bitmap/Grids.h"
#include "bitmap/PixelOps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gf {
namespace {

// Back is one of the grey entries, so it is not a grid colour.
constexpr ColorIndex Back = 50;
constexpr ColorIndex Black = 9;
constexpr ColorIndex White = 200;

// Grey everywhere, pure black at 9 and pure white at 200, with near misses at lower indices so
// an exact match has to beat a lower index.
std::array<PaletteEntry, 256> GridPalette() {
    std::array<PaletteEntry, 256> p;
    p.fill({128, 128, 128, 0});
    // Entries 3 and 100 are one step from black and white. The exact entries at 9 and 200 must
    // still win over them even though 3 is the lower index.
    p[3] = {0, 0, 1, 0};
    p[Black] = {0, 0, 0, 0};
    p[100] = {255, 255, 254, 0};
    p[White] = {255, 255, 255, 0};
    return p;
}

// '.' background, 'B' black, 'W' white.
std::vector<std::string> Picture(const IndexedBitmap& b) {
    std::vector<std::string> rows;
    for (int y = 0; y < b.Height(); ++y) {
        std::string row;
        for (int x = 0; x < b.Width(); ++x) {
            const ColorIndex v = b.Row(y)[x];
            row += v == Black ? 'B' : v == White ? 'W' : v == Back ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

IndexedBitmap Display(int w, int h) {
    IndexedBitmap b(w, h);
    FillBitmap(b, Back);
    return b;
}

TEST(Grids, PixelGridBySize) {
    struct Case {
        int cellSize;
        int w, h;
        std::vector<std::string> expected;
    };
    // Cell sizes 3, 0 and −4 draw nothing. From size 4 up, a line falls on the last pixel of every
    // cell, at x and y equal to k × cell − 1. The crossings are white at sizes 5 and 8 but black
    // at size 4.
    const std::vector<Case> cases = {
        {3, 7, 5, {".......", ".......", ".......", ".......", "......."}},
        {0, 3, 2, {"...", "..."}},
        {-4, 3, 2, {"...", "..."}},
        {4, 9, 6, {"...B...B.", "...B...B.", "...B...B.", "BBBBBBBBB", "...B...B.", "...B...B."}},
        {5, 6, 6, {"....B.", "....B.", "....B.", "....B.", "BBBBWB", "....B."}},
        {8,
         17,
         9,
         {".......B.......B.", ".......B.......B.", ".......B.......B.", ".......B.......B.",
          ".......B.......B.", ".......B.......B.", ".......B.......B.", "BBBBBBBWBBBBBBBWB",
          ".......B.......B."}},
    };
    const auto palette = GridPalette();
    for (const auto& c : cases) {
        IndexedBitmap display = Display(c.w, c.h);
        DrawPixelGrid(display, palette, c.cellSize);
        EXPECT_EQ(Picture(display), c.expected) << "cell size " << c.cellSize;
    }
    // An empty bitmap is accepted and left empty.
    IndexedBitmap empty;
    DrawPixelGrid(empty, palette, 8);
    EXPECT_TRUE(empty.Empty());
}

TEST(Grids, SubGridCountsFromTheImageOrigin) {
    struct Case {
        const char* name;
        int cellSize, w, h, firstRow, firstColumn, rowStep, columnStep;
        std::vector<std::string> expected;
    };
    // Lines are counted in image pixels from image pixel 0, even though the display begins at
    // firstColumn and firstRow. White dots sit on the lines at every fourth display pixel in these
    // cases.
    const std::vector<Case> cases = {
        // Column 1 is shown first, so the line after image column 2 is after display column 1.
        {"cell 4, dots every 4",
         4,
         12,
         8,
         0,
         1,
         2,
         3,
         {".......B....", ".......B....", ".......B....", ".......W....", ".......B....",
          ".......B....", ".......B....", "BBBWBBBWBBBW"}},
        {"cell 8, dots every 4 (half a cell)",
         8,
         16,
         16,
         1,
         0,
         2,
         2,
         {"...............B", "...............B", "...............B", "...............W",
          "...............B", "...............B", "...............B", "BBBWBBBWBBBWBBBW",
          "...............B", "...............B", "...............B", "...............W",
          "...............B", "...............B", "...............B", "...............W"}},
        {"column step 0 draws no vertical line",
         8,
         16,
         16,
         1,
         0,
         2,
         0,
         {"................", "................", "................", "................",
          "................", "................", "................", "BBBWBBBWBBBWBBBW",
          "................", "................", "................", "................",
          "................", "................", "................", "................"}},
        {"cell 2, every pixel", 2, 6, 4, 0, 0, 1, 1, {".B.B.B", "BWBWBW", ".B.B.B", "BWBWBW"}},
        {"no steps",
         4,
         8,
         8,
         0,
         0,
         0,
         0,
         {"........", "........", "........", "........", "........", "........", "........",
          "........"}},
        {"cell size 0", 0, 4, 2, 0, 0, 1, 1, {"....", "...."}},
    };
    const auto palette = GridPalette();
    for (const auto& c : cases) {
        IndexedBitmap display = Display(c.w, c.h);
        DrawSubGrid(display, palette, c.cellSize, c.firstRow, c.firstColumn, c.rowStep,
                    c.columnStep);
        EXPECT_EQ(Picture(display), c.expected) << c.name;
    }
}

// Without pure black or white, the grid takes the nearest entries instead.
TEST(Grids, ColoursAreTheNearestPaletteEntries) {
    // Without pure black or white the closest entries are used.
    std::array<PaletteEntry, 256> palette;
    palette.fill({128, 128, 128, 0});
    palette[40] = {10, 20, 0, 0};
    // Both entries are a squared distance of 500 from black (100 + 400), so the tie goes to the
    // lower index, 40.
    palette[41] = {20, 10, 0, 0}; // same distance to black as 40: the lower index wins
    palette[77] = {250, 250, 240, 0};
    IndexedBitmap display(4, 4);
    FillBitmap(display, 1);
    DrawPixelGrid(display, palette, 4);
    EXPECT_EQ(display.Row(3)[0], 40);
    EXPECT_EQ(display.Row(0)[3], 40);

    FillBitmap(display, 1);
    DrawSubGrid(display, palette, 2, 0, 0, 1, 1);
    EXPECT_EQ(display.Row(1)[0], 40);
    // In the sub-grid, (1, 0) is a line pixel and gets the near-black 40. The crossing at (1, 1)
    // gets 77, the entry nearest to white.
    EXPECT_EQ(display.Row(1)[1], 77);
}

} // namespace
} // namespace gf
