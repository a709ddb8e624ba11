/*
 * Checks FloodFillIndex, which recolours the 4-connected region of one colour index around a seed
 * and returns how many pixels it changed. Small pictures are written as strings of digits, one
 * character per index, and FromRows and ToRows turn them into bitmaps and back so whole pictures
 * can be compared. Hand-made cases pin down which pixels count as connected. A breadth-first
 * ReferenceFill is compared against the fill on random pictures. Further tests cover seeds that
 * cannot fill, and areas large enough to need a fill without deep recursion.
 */
#include "drawing/FloodFill.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

namespace gf {
namespace {

// Each character '0'..'9' becomes that index. The width comes from the first string, so the rows
// must be non-empty and all of the same length.
IndexedBitmap FromRows(const std::vector<std::string>& rows) {
    IndexedBitmap b(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>(
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] - '0');
    return b;
}

// Reverses FromRows, but only indices 0 to 9 map back to single digits.
std::vector<std::string> ToRows(const IndexedBitmap& b) {
    std::vector<std::string> rows;
    for (int y = 0; y < b.Height(); ++y) {
        std::string r;
        for (int x = 0; x < b.Width(); ++x)
            r += static_cast<char>('0' + b.Row(y)[x]);
        rows.push_back(r);
    }
    return rows;
}

// Every case fills index 0 with 2 from a seed that holds 0, so any 0 left in an after picture was
// not 4-connected to the seed.
TEST(FloodFill, FillsTheFourConnectedRegionOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        Point seed;
        std::vector<std::string> after;
    };
    // In the first case the two blocks of 0 touch only at the corner between (1, 1) and (2, 2), so
    // the lower right block keeps its 0s.
    const std::vector<Case> cases = {
        {"diagonal contact does not connect",
         {"0011", "0011", "1100", "1100"},
         {0, 0},
         {"2211", "2211", "1100", "1100"}},
        {"a winding corridor is followed around its bends",
         {"00000", "11110", "00010", "01110", "00000"},
         {0, 0},
         {"22222", "11112", "22212", "21112", "22222"}},
        {"a ring's inside stays apart from its outside",
         {"00000", "01110", "01010", "01110", "00000"},
         {2, 2},
         {"00000", "01110", "01210", "01110", "00000"}},
        {"seeding the outside fills around the ring",
         {"00000", "01110", "01010", "01110", "00000"},
         {4, 4},
         {"22222", "21112", "21012", "21112", "22222"}},
        {"a comb's teeth are reached through the spine",
         {"0101010", "0101010", "0000000", "1111111"},
         {6, 0},
         {"2121212", "2121212", "2222222", "1111111"}},
    };
    for (const auto& c : cases) {
        IndexedBitmap b = FromRows(c.before);
        FloodFillIndex(b, c.seed, 0, 2);
        EXPECT_EQ(ToRows(b), c.after) << c.name;
    }
}

// A plain breadth-first fill to compare with.
void ReferenceFill(IndexedBitmap& b, Point seed, ColorIndex from, ColorIndex to) {
    // Each pixel is recoloured as it is queued, so no pixel is queued twice and a recoloured pixel
    // no longer matches from. This needs an in-bounds seed holding from, and a to that differs
    // from from; the random test always passes both.
    std::deque<Point> todo{seed};
    b.Row(seed.Y)[seed.X] = to;
    while (!todo.empty()) {
        const Point p = todo.front();
        todo.pop_front();
        const Point next[] = {{p.X - 1, p.Y}, {p.X + 1, p.Y}, {p.X, p.Y - 1}, {p.X, p.Y + 1}};
        for (const Point n : next)
            if (n.X >= 0 && n.Y >= 0 && n.X < b.Width() && n.Y < b.Height() &&
                b.Row(n.Y)[n.X] == from) {
                b.Row(n.Y)[n.X] = to;
                todo.push_back(n);
            }
    }
}

TEST(FloodFill, MatchesABreadthFirstFillOnRandomPictures) {
    // The fixed seed makes every run draw the same 400 pictures, so a failing round number can be
    // replayed.
    std::mt19937 rng(12345);
    for (int round = 0; round < 400; ++round) {
        const int w = 1 + static_cast<int>(rng() % 40);
        const int h = 1 + static_cast<int>(rng() % 40);
        // Two or three colours give regions of many shapes. Index 9 is never drawn, so after the
        // fill the 9s are exactly the filled pixels, and their count must equal the returned
        // count.
        const int colours = 2 + static_cast<int>(rng() % 2);
        IndexedBitmap b(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                b.Row(y)[x] = static_cast<std::uint8_t>(rng() % static_cast<unsigned>(colours));
        const Point seed{static_cast<int>(rng() % static_cast<unsigned>(w)),
                         static_cast<int>(rng() % static_cast<unsigned>(h))};
        const ColorIndex from = b.Row(seed.Y)[seed.X];
        IndexedBitmap expected = b;
        ReferenceFill(expected, seed, from, 9);
        const long long changed = FloodFillIndex(b, seed, from, 9);
        ASSERT_EQ(ToRows(b), ToRows(expected)) << "round " << round;
        long long nines = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                nines += b.Row(y)[x] == 9;
        ASSERT_EQ(changed, nines) << "round " << round;
    }
}

TEST(FloodFill, IgnoresSeedsThatCannotFill) {
    const std::vector<std::string> rows = {"001", "010", "100"};
    // The first four seeds lie outside the 3 x 3 bitmap. (2, 0) holds 1, not the 0 being replaced,
    // so nothing matches.
    for (Point seed : {Point{-1, 0}, Point{3, 0}, Point{0, 3}, Point{0, -1}, Point{2, 0}}) {
        IndexedBitmap b = FromRows(rows);
        EXPECT_EQ(FloodFillIndex(b, seed, 0, 2), 0);
        EXPECT_EQ(ToRows(b), rows);
    }
    IndexedBitmap b = FromRows(rows);
    EXPECT_EQ(FloodFillIndex(b, {0, 0}, 0, 0), 0); // from == to would never end otherwise
    EXPECT_EQ(ToRows(b), rows);
}

TEST(FloodFill, LargeSingleColourAreaFillsWithoutDeepRecursion) {
    IndexedBitmap b(4096, 4096);
    // A new bitmap is expected to hold index 0 everywhere, so all 4096 x 4096 = 16,777,216 pixels
    // change, and the corners and edges sampled below must all be reached.
    EXPECT_EQ(FloodFillIndex(b, {2048, 2048}, 0, 7), 4096LL * 4096LL);
    for (int y : {0, 2047, 4095})
        for (int x : {0, 1, 4094, 4095})
            ASSERT_EQ(b.Row(y)[x], 7);

    // A serpentine wall makes one long path of many short spans.
    IndexedBitmap maze(513, 513);
    // Odd rows are walls. A wall row with y / 2 even opens only at x = 512, and the others open
    // only at x = 0; for example, row 1 opens at the right and row 3 at the left. The open rows
    // therefore join into one zigzag path.
    for (int y = 1; y < 513; y += 2)
        for (int x = 0; x < 513; ++x)
            maze.Row(y)[x] = (y / 2) % 2 == 0 ? (x == 512 ? 0 : 1) : (x == 0 ? 0 : 1);
    const long long open = 513LL * 257 + 256; // open rows plus one gap per wall row
    EXPECT_EQ(FloodFillIndex(maze, {0, 0}, 0, 5), open);
    // The last wall row, 511, opens at x = 0, so this pixel is the far end of the path from the
    // seed.
    EXPECT_EQ(maze.Row(512)[0], 5);
}

} // namespace
} // namespace gf
