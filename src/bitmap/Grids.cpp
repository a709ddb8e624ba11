/*
 * Draws the pixel grid and the sub-grid onto an 8-bit display bitmap in which each picture pixel
 * is a cell of cellSize display pixels square. Black and white are the palette entries nearest to
 * pure black and pure white.
 */
#include "bitmap/Grids.h"

#include "bitmap/BitmapChecks.h"
#include "bitmap/PaletteOps.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace gf {

namespace {

constexpr RGBColor PureBlack{0, 0, 0};
constexpr RGBColor PureWhite{255, 255, 255};

ColorIndex NearestOf(const std::array<PaletteEntry, 256>& palette, RGBColor color) {
    return static_cast<ColorIndex>(NearestColorIndex(palette, 0, 256, color, NoPreferredIndex));
}

} // namespace

void DrawPixelGrid(IndexedBitmap& display, const std::array<PaletteEntry, 256>& palette,
                   int cellSize) {
    detail::RequireEightBit(display, "DrawPixelGrid");
    if (cellSize < 4)
        return;
    const ColorIndex black = NearestOf(palette, PureBlack);
    const ColorIndex white = NearestOf(palette, PureWhite);
    // 64-bit, so that c += s cannot overflow for widths near the int limit.
    const std::int64_t s = cellSize;
    const int w = display.Width();
    for (int r = 0; r < display.Height(); ++r) {
        std::uint8_t* row = display.Row(r);
        // The last display row and column of each cell carry the line: with cellSize 8, rows and
        // columns 7, 15, 23 and so on.
        const bool lineRow = r % s == s - 1;
        if (lineRow)
            std::memset(row, black, static_cast<std::size_t>(w));
        // The vertical lines come second, so above size 4 the crossings turn white.
        const ColorIndex v = (s > 4 && lineRow) ? white : black;
        for (std::int64_t c = s - 1; c < w; c += s)
            row[c] = v;
    }
}

void DrawSubGrid(IndexedBitmap& display, const std::array<PaletteEntry, 256>& palette, int cellSize,
                 int firstRow, int firstColumn, int rowStep, int columnStep) {
    detail::RequireEightBit(display, "DrawSubGrid");
    if (cellSize < 1)
        return;
    const ColorIndex black = NearestOf(palette, PureBlack);
    const ColorIndex white = NearestOf(palette, PureWhite);
    const std::int64_t s = cellSize;
    // Lines are dotted with a white dot every d pixels: cellSize 10 gives d = 5, white at offsets
    // 4 and 9 of each cell.
    const std::int64_t d = s <= 4 ? s : s / 2; // dot spacing
    const int w = display.Width();
    const int h = display.Height();

    // Display columns that carry a vertical line.
    std::vector<std::int64_t> columns;
    if (columnStep >= 1) {
        // Only whole cells count; cell k is number firstColumn + k overall, and it gets a line on
        // its right edge when that number ends a group of columnStep: with columnStep 4, cells 3,
        // 7 and 11.
        for (std::int64_t k = 0; k < w / s; ++k)
            if ((firstColumn + k) % columnStep == columnStep - 1)
                columns.push_back((k + 1) * s - 1);
    }
    if (!columns.empty()) {
        for (int r = 0; r < h; ++r) {
            std::uint8_t* row = display.Row(r);
            const ColorIndex v = r % d == d - 1 ? white : black;
            for (std::int64_t c : columns)
                row[c] = v;
        }
    }

    // Horizontal lines last: they decide the crossings.
    if (rowStep >= 1) {
        // Rows follow the same rule; each chosen row is filled black and then dotted white,
        // overwriting the vertical lines' pixels where they cross.
        for (std::int64_t k = 0; k < h / s; ++k) {
            if ((firstRow + k) % rowStep != rowStep - 1)
                continue;
            std::uint8_t* row = display.Row(static_cast<int>((k + 1) * s - 1));
            std::memset(row, black, static_cast<std::size_t>(w));
            for (std::int64_t x = d - 1; x < w; x += d)
                row[x] = white;
        }
    }
}

} // namespace gf
