// The canvas cursor's geometry.
#include "documents/CanvasCursor.h"

#include <gtest/gtest.h>

using namespace gf;

// The cases show the pointer's x halved and rounded down to a multiple of 32, or of 16 with
// UseHalfCursor. For example, 63 gives 31, which is left 0 for whole cells and 16 for half cells;
// 64 gives 32 either way. The cursor stays 32 wide in both modes.
TEST(CanvasCursor, SnapsToCellsAndHalfCells) {
    TCellGeometry g{32, 32, 2, false};
    TCanvasCursorSize size;
    struct Case {
        int px;
        bool half;
        int left;
    };
    for (Case c : {Case{0, false, 0}, Case{63, false, 0}, Case{64, false, 32}, Case{31, true, 0},
                   Case{32, true, 16}, Case{63, true, 16}, Case{64, true, 32}}) {
        g.UseHalfCursor = c.half;
        Rect r = CellRectAtPointer(c.px, 0, g, size);
        EXPECT_EQ(r.Left, c.left) << c.px << (c.half ? " half" : "");
        EXPECT_EQ(r.Width(), 32);
    }
}

TEST(CanvasCursor, RangeGrowsFromTheStartingCellAndKeepsItsPlaceAfterwards) {
    TCellGeometry g{32, 32, 1, false};
    TCanvasCursorSize size;
    const Rect anchor = CellRectAtPointer(70, 40, g, size); // the cell at (64, 32)
    EXPECT_EQ(anchor, (Rect{64, 32, 96, 64}));
    // The pointer's cell (0, 96) and the anchor (64, 32) to (96, 64) together span (0, 32) to (96,
    // 128).
    const Rect range = RangeRect(CellRectAtPointer(5, 100, g, size), anchor, 320, 240, g);
    EXPECT_EQ(range, (Rect{0, 32, 96, 128}));
    // After the take the 96 x 96 cursor hangs so the pointer sits in its bottom-left cell.
    size.CursorWidth = 96;
    size.CursorHeight = 96;
    // The offsets are how far the range reaches past the anchor's right and bottom edges: 96 - 96
    // = 0 and 128 - 64 = 64.
    size.CursorOffsetX = range.Right - anchor.Right;
    size.CursorOffsetY = range.Bottom - anchor.Bottom;
    EXPECT_EQ(size.CursorOffsetX, 0);
    EXPECT_EQ(size.CursorOffsetY, 64);
    const Rect later = CellRectAtPointer(10, 200, g, size);
    // Pointer (10, 200) lies in cell (0, 192); with the offset, the 96-high cursor ends at 192 +
    // 32 = 224 and starts at 128.
    EXPECT_EQ(later, (Rect{0, 128, 96, 224}));
    EXPECT_TRUE(10 >= later.Left && 10 < later.Left + 32 && 200 >= later.Bottom - 32);
}

TEST(CanvasCursor, RangeStopsAtTheImageRoundedUpToWholeCells) {
    TCellGeometry g{32, 32, 1, false};
    TCanvasCursorSize size;
    const Rect anchor{64, 32, 96, 64};
    // The 100 x 70 image rounds up to 128 x 96 in whole cells, so a pointer far outside stops the
    // range there, and a cell at negative coordinates stops at 0.
    EXPECT_EQ(RangeRect(CellRectAtPointer(500, 500, g, size), anchor, 100, 70, g),
              (Rect{64, 32, 128, 96}));
    EXPECT_EQ(RangeRect(Rect{-32, -32, 0, 0}, anchor, 100, 70, g), (Rect{0, 0, 96, 64}));
    EXPECT_EQ(RangeStatusText(Rect{0, 0, 32, 32}), " (0, 0) -> (32, 32) = (32 x 32)");
    // Each coordinate is multiplied by 2.
    EXPECT_EQ(CursorScreenRect(Rect{1, 2, 3, 4}, 2), (Rect{2, 4, 6, 8}));
}
