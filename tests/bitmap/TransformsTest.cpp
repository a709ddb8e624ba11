/*
 * Tests the in-place bitmap transforms: flips, mirrors, quarter turns, wrapping shifts, free
 * rotation and stretching. Each test builds a small indexed bitmap with MakeBitmap, applies one
 * operation and compares the rows BitmapRows reads back. The expected rows are either traced by
 * hand or produced by plain reference loops written here. Small numbered pictures with an odd,
 * padded width show orientation and cropping, and larger ones reach the tiled and fixed-point
 * paths. Other checks cover the colour table, empty and zero-sized bitmaps, argument errors, and
 * 4-bit bitmaps, which must throw std::invalid_argument.
 */
#include "bitmap/Transforms.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace gf {
namespace {

using test::BitmapRows;
using test::MakeBitmap;
using Rows = std::vector<std::vector<int>>;

// 5 x 3: an odd width whose rows are padded to 8 bytes, and not square.
const Rows Odd = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}};

// Each case starts from a fresh copy of Odd, so operations never compound. For RotateRight90 the
// expected 3 x 5 result begins {11, 6, 1}: the old left column read from bottom to top.
// MirrorLeftToRight keeps columns 1 to 3 and reflects them around the middle value 3.
TEST(Transforms, FlipsMirrorsAndQuarterTurns) {
    struct Case {
        const char* name;
        std::function<void(IndexedBitmap&)> op;
        Rows expected;
    };
    const std::vector<Case> cases = {
        {"FlipHorizontal",
         FlipHorizontal,
         {{5, 4, 3, 2, 1}, {10, 9, 8, 7, 6}, {15, 14, 13, 12, 11}}},
        {"FlipVertical", FlipVertical, {{11, 12, 13, 14, 15}, {6, 7, 8, 9, 10}, {1, 2, 3, 4, 5}}},
        {"MirrorLeftToRight",
         MirrorLeftToRight,
         {{1, 2, 3, 2, 1}, {6, 7, 8, 7, 6}, {11, 12, 13, 12, 11}}},
        {"MirrorTopToBottom",
         MirrorTopToBottom,
         {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {1, 2, 3, 4, 5}}},
        {"RotateRight90",
         RotateRight90,
         {{11, 6, 1}, {12, 7, 2}, {13, 8, 3}, {14, 9, 4}, {15, 10, 5}}},
        {"RotateLeft90",
         RotateLeft90,
         {{5, 10, 15}, {4, 9, 14}, {3, 8, 13}, {2, 7, 12}, {1, 6, 11}}},
    };
    for (const auto& c : cases) {
        IndexedBitmap b = MakeBitmap(Odd);
        // An entry set before the operation and checked after it shows that the pixels move while
        // the palette stays as it was.
        b.ColorTable()[3] = {1, 2, 3, 0};
        c.op(b);
        EXPECT_EQ(BitmapRows(b), c.expected) << c.name;
        EXPECT_EQ(b.ColorTable()[3], (RGBQuad{1, 2, 3, 0})) << c.name;
    }
}

TEST(Transforms, EvenSizesAndEmptyBitmaps) {
    IndexedBitmap b = MakeBitmap({{1, 2, 3, 4}, {5, 6, 7, 8}});
    // With an even width there is no middle column, so the whole left half is reflected: {1, 2, 3,
    // 4} becomes {1, 2, 2, 1}.
    MirrorLeftToRight(b);
    EXPECT_EQ(BitmapRows(b), (Rows{{1, 2, 2, 1}, {5, 6, 6, 5}}));
    b = MakeBitmap({{1, 2, 3, 4}, {5, 6, 7, 8}});
    FlipVertical(b);
    EXPECT_EQ(BitmapRows(b), (Rows{{5, 6, 7, 8}, {1, 2, 3, 4}}));

    // A turn one way and back restores the picture.
    b = MakeBitmap(Odd);
    RotateRight90(b);
    RotateLeft90(b);
    EXPECT_EQ(BitmapRows(b), Odd);

    // Width 0 and height 3. After RotateRight90 the width is 3 and the height 0, so the turn swaps
    // the sizes even with no pixels. The calls after it have no assertion and only have to return.
    IndexedBitmap empty(0, 3);
    RotateRight90(empty);
    EXPECT_EQ(empty.Width(), 3);
    EXPECT_EQ(empty.Height(), 0);
    FlipHorizontal(empty);
    MirrorTopToBottom(empty);
    RotateFree(empty, 30, 1);
    ShiftWrap(empty, ShiftDirection::Right, 1);
}

// The direction is an int cast to ShiftDirection, and the case names give 0 as up, 1 left, 2 right
// and 3 down. Amounts wrap modulo the size: INT_MAX is 3 mod 4, so left 3 equals right 1 and gives
// {4, 1, 2, 3}. INT_MIN is 0 mod 4 and leaves the row unchanged.
TEST(Transforms, ShiftWrap) {
    struct Case {
        const char* name;
        int direction;
        int amount;
        Rows start;
        Rows expected;
    };
    const Rows abcd = {{1, 2, 3, 4}};
    const Rows square = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    const std::vector<Case> cases = {
        {"right 1", 2, 1, abcd, {{4, 1, 2, 3}}},
        {"left 1", 1, 1, abcd, {{2, 3, 4, 1}}},
        {"right by more than the width", 2, 5, abcd, {{4, 1, 2, 3}}},
        {"right by the width", 2, 4, abcd, {{1, 2, 3, 4}}},
        {"right -1 is left 1", 2, -1, abcd, {{2, 3, 4, 1}}},
        {"left INT_MAX", 1, INT_MAX, abcd, {{4, 1, 2, 3}}},
        {"left INT_MIN", 1, INT_MIN, abcd, {{1, 2, 3, 4}}},
        {"right INT_MIN", 2, INT_MIN, abcd, {{1, 2, 3, 4}}},
        {"up on one row", 0, 1, abcd, {{1, 2, 3, 4}}},
        {"down 1", 3, 1, square, {{7, 8, 9}, {1, 2, 3}, {4, 5, 6}}},
        {"up 1", 0, 1, square, {{4, 5, 6}, {7, 8, 9}, {1, 2, 3}}},
        {"up 4", 0, 4, square, {{4, 5, 6}, {7, 8, 9}, {1, 2, 3}}},
        {"down -2", 3, -2, square, {{7, 8, 9}, {1, 2, 3}, {4, 5, 6}}},
        {"right 2 of three columns", 2, 2, square, {{2, 3, 1}, {5, 6, 4}, {8, 9, 7}}},
        {"unknown direction 4", 4, 1, square, square},
        {"unknown direction -1", -1, 1, square, square},
    };
    // The cases with directions 4 and -1 expect their start rows back, so values outside the four
    // directions must be ignored.
    for (const auto& c : cases) {
        IndexedBitmap b = MakeBitmap(c.start);
        ShiftWrap(b, static_cast<ShiftDirection>(c.direction), c.amount);
        EXPECT_EQ(BitmapRows(b), c.expected) << c.name;
    }
    // A bitmap with width 4 and no rows, shifted vertically, must return and keep its width.
    IndexedBitmap flat(4, 0);
    ShiftWrap(flat, ShiftDirection::Down, 3);
    EXPECT_EQ(flat.Width(), 4);
}

// Values run from 1 to 250 and are distinct for up to 250 pixels, so a pixel that is moved or
// dropped shows in the comparison. For example, w = 7 gives pixel (3, 2) the value 2 * 7 + 3 + 1 =
// 18.
Rows Numbered(int w, int h) {
    Rows rows(h, std::vector<int>(w));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rows[y][x] = (y * w + x) % 250 + 1; // never 0 or the fill index
    return rows;
}

// Both 0 and 360, including on a 1 x 1 picture, must leave every pixel in place, with no fill
// value 255 appearing.
TEST(Transforms, RotateFreeByWholeTurnsIsTheIdentity) {
    for (int angle : {0, 360}) {
        for (auto [w, h] : {std::pair{7, 5}, std::pair{32, 16}, std::pair{1, 1}}) {
            IndexedBitmap b = MakeBitmap(Numbered(w, h));
            RotateFree(b, angle, 255);
            EXPECT_EQ(BitmapRows(b), Numbered(w, h)) << angle << " on " << w << "x" << h;
        }
    }
}

TEST(Transforms, RotateFreeByMultiplesOf90IsTheExactTurn) {
    // The general path's rounding moved a quarter turn by one pixel and a half turn off the
    // double flip; every multiple of 90, either sign, must equal the exact operations.
    const auto quarter = [](bool clockwise) {
        return [clockwise](IndexedBitmap& b) { clockwise ? RotateRight90(b) : RotateLeft90(b); };
    };
    const auto half = [](IndexedBitmap& b) {
        FlipVertical(b);
        FlipHorizontal(b);
    };
    const auto none = [](IndexedBitmap&) {};
    const std::vector<std::pair<int, std::function<void(IndexedBitmap&)>>> cases = {
        {90, quarter(true)}, {-270, quarter(true)}, {450, quarter(true)},
        {-90, quarter(false)}, {270, quarter(false)}, {180, half},
        {-180, half}, {360, none}, {-720, none},
    };
    // The pictures are square, so a quarter turn keeps the size and nothing is cropped. The angles
    // -270 and 450 must give the same result as 90.
    for (const auto& [angle, exact] : cases) {
        for (int side : {4, 5, 32}) {
            IndexedBitmap got = MakeBitmap(Numbered(side, side));
            IndexedBitmap expected = got;
            RotateFree(got, angle, 255);
            exact(expected);
            EXPECT_EQ(BitmapRows(got), BitmapRows(expected)) << angle << " on " << side;
        }
    }
}

TEST(Transforms, RotateFreeQuarterTurnOfAnOblongIsCentredAndCropped) {
    // 5 x 3 turned right is 3 x 5, placed one column in ((5 - 3) / 2) and one row up
    // ((3 - 5) / 2): its top and bottom rows are cut, the outer columns are fill.
    IndexedBitmap b = MakeBitmap(Odd);
    RotateFree(b, 90, 0);
    // The full right turn has rows {11,6,1} {12,7,2} {13,8,3} {14,9,4} {15,10,5}. Rows 1 to 3 are
    // kept and each gains a fill column 0 on both sides.
    EXPECT_EQ(BitmapRows(b), (Rows{{0, 12, 7, 2, 0}, {0, 13, 8, 3, 0}, {0, 14, 9, 4, 0}}));
    b = MakeBitmap(Odd);
    RotateFree(b, -90, 0);
    EXPECT_EQ(BitmapRows(b), (Rows{{0, 4, 9, 14, 0}, {0, 3, 8, 13, 0}, {0, 2, 7, 12, 0}}));
}

// Every pixel holds 5, so after the 45 degree turn each pixel must be either a source pixel or the
// fill 99, never a blend of the two. The corners lie outside the turned square, and (8, 8) and (1,
// 8) lie inside it.
TEST(Transforms, RotateFreeFillsWhereNoSourceLands) {
    IndexedBitmap b(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            b.Row(y)[x] = 5;
    RotateFree(b, 45, 99);
    std::set<int> values;
    for (const auto& row : BitmapRows(b))
        values.insert(row.begin(), row.end());
    EXPECT_EQ(values, (std::set<int>{5, 99}));
    for (auto [x, y] : {std::pair{0, 0}, std::pair{15, 0}, std::pair{0, 15}, std::pair{15, 15}})
        EXPECT_EQ(b.Row(y)[x], 99) << x << "," << y;
    EXPECT_EQ(b.Row(8)[8], 5);
    EXPECT_EQ(b.Row(8)[1], 5);
}

TEST(Transforms, StretchBitmap) {
    IndexedBitmap b = MakeBitmap({{1, 2}, {3, 4}});
    b.ColorTable()[4] = {9, 8, 7, 0};
    // Growing 2 x 2 to 4 x 6 repeats each source column twice and each source row three times.
    StretchBitmap(b, 4, 6);
    EXPECT_EQ(
        BitmapRows(b),
        (Rows{{1, 1, 2, 2}, {1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}, {3, 3, 4, 4}}));
    EXPECT_EQ(b.ColorTable()[4], (RGBQuad{9, 8, 7, 0}));

    b = MakeBitmap({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    // The shrunk result holds the source values 1 and 2 unchanged, not averages of them.
    StretchBitmap(b, 2, 1);
    EXPECT_EQ(BitmapRows(b), (Rows{{1, 2}}));

    IndexedBitmap empty;
    // A default-constructed bitmap stretched to 3 x 2 comes back filled with zeros.
    StretchBitmap(empty, 3, 2);
    EXPECT_EQ(BitmapRows(empty), (Rows{{0, 0, 0}, {0, 0, 0}}));

    b = MakeBitmap({{1, 2}});
    StretchBitmap(b, 0, 0);
    EXPECT_TRUE(b.Empty());

    b = MakeBitmap({{1, 2}});
    // A negative size throws before anything changes, so the bitmap keeps its pixels.
    EXPECT_THROW(StretchBitmap(b, -1, 2), std::invalid_argument);
    EXPECT_EQ(BitmapRows(b), (Rows{{1, 2}}));
}

// Every transform, including those that need extra arguments through the lambdas, must refuse a
// bitmap constructed with 4 as its third argument.
TEST(Transforms, FourBitBitmapsAreRefused) {
    const std::vector<std::function<void(IndexedBitmap&)>> ops = {
        FlipHorizontal,
        FlipVertical,
        MirrorLeftToRight,
        MirrorTopToBottom,
        RotateRight90,
        RotateLeft90,
        [](IndexedBitmap& b) { RotateFree(b, 10, 0); },
        [](IndexedBitmap& b) { ShiftWrap(b, ShiftDirection::Up, 1); },
        [](IndexedBitmap& b) { StretchBitmap(b, 2, 2); },
    };
    for (const auto& op : ops) {
        // A fresh bitmap for each operation, so one throw cannot affect the next case.
        IndexedBitmap nibbles(3, 3, 4);
        EXPECT_THROW(op(nibbles), std::invalid_argument);
    }
}

// The horizontal flip reverses rows 16 bytes at a time: widths around those blocks, in place
// and with the pixels shared by a copy (the flip then writes fresh pixels), against the plain
// reversal; the copy keeps its pixels.
TEST(Transforms, FlipHorizontalAtEveryWidthAroundItsBlocks) {
    // Widths 1 to 70 pass below, at and past 16, 32, 48 and 64, so every remainder after the
    // 16-byte blocks occurs. Adding 101 per row keeps the rows apart, so a row mix-up is caught.
    for (int w = 1; w <= 70; ++w) {
        SCOPED_TRACE(w);
        auto pixel = [](int x, int y) { return static_cast<std::uint8_t>(x * 3 + y * 101); };
        IndexedBitmap numbered(w, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < w; ++x)
                numbered.Row(y)[x] = pixel(x, y);
        const IndexedBitmap old = numbered;
        for (bool shared : {false, true}) {
            SCOPED_TRACE(shared ? "shared" : "own");
            IndexedBitmap b = old;
            if (!shared)
                b.Row(0)[0] = old.Row(0)[0]; // writing takes the bitmap's own pixels
            FlipHorizontal(b);
            bool same = true;
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < w; ++x)
                    same = same && std::as_const(b).Row(y)[x] == pixel(w - 1 - x, y) &&
                           old.Row(y)[x] == pixel(x, y);
            EXPECT_TRUE(same);
        }
    }
}

// Pictures larger than the tiles and the fixed-point steps of the fast paths, against the plain
// definitions: new pixel (H-1-y, x) := old (x, y) clockwise, (y, W-1-x) := old (x, y)
// counter-clockwise; for free rotation every pixel of the bounding box read back through the
// 16.16 steps, fill elsewhere.
TEST(Transforms, LargePicturesMatchThePlainDefinitions) {
    // Values stay between 0 and 250, so they never equal the fill 255 used below.
    auto numbered = [](int w, int h) {
        IndexedBitmap b(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                b.Row(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 13) % 251);
        return b;
    };
    // Both orientations of an oblong, a square, a single column and a single row.
    for (auto [w, h] : {std::pair{131, 70}, std::pair{70, 131}, std::pair{64, 64},
                        std::pair{1, 200}, std::pair{129, 1}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const IndexedBitmap old = numbered(w, h);
        IndexedBitmap right = old, left = old;
        RotateRight90(right);
        RotateLeft90(left);
        ASSERT_EQ(right.Width(), h);
        ASSERT_EQ(left.Height(), w);
        bool same = true;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                same = same && right.Row(x)[h - 1 - y] == old.Row(y)[x] &&
                       left.Row(w - 1 - x)[y] == old.Row(y)[x];
        EXPECT_TRUE(same);
    }
    // Free rotation against the plain loop of its definition: every pixel filled first, the
    // bounding box of the turned corners, and each of its rows read back through 16.16 steps
    // from its left end.
    auto plainFree = [](const IndexedBitmap& old, int angle, std::uint8_t fill) {
        using Real = long double;
        IndexedBitmap out(old.Width(), old.Height());
        for (int y = 0; y < out.Height(); ++y)
            std::fill(out.Row(y), out.Row(y) + out.Width(), fill);
        const std::int64_t w = old.Width(), h = old.Height(), cx = w / 2, cy = h / 2;
        const Real r = static_cast<Real>(angle) * std::numbers::pi_v<Real> / 180;
        const Real s = std::sin(r), c = std::cos(r);
        auto t = [](Real v) { return static_cast<std::int64_t>(std::trunc(v)); };
        const std::int64_t x0 = t(cx - (cx * c - cy * s)), y0 = t(cy - (cx * s + cy * c));
        const std::int64_t xA = t(w * c + x0), yA = t(w * s + y0);
        const std::int64_t xB = t(x0 - h * s), yB = t(h * c + y0);
        const std::int64_t xC = t(w * c + xB), yC = t(w * s + yB);
        const std::int64_t xmin = std::max<std::int64_t>(std::min({x0, xA, xB, xC}), 0);
        const std::int64_t ymin = std::max<std::int64_t>(std::min({y0, yA, yB, yC}), 0);
        const std::int64_t xmax = std::min(std::max({x0, xA, xB, xC}), w);
        const std::int64_t ymax = std::min(std::max({y0, yA, yB, yC}), h);
        for (std::int64_t y = ymin; y < ymax; ++y) {
            auto u = static_cast<std::uint32_t>(t(((xmin - cx) * c + (y - cy) * s + cx) * 65536));
            auto v = static_cast<std::uint32_t>(t((-(xmin - cx) * s + (y - cy) * c + cy) * 65536));
            for (std::int64_t x = xmin; x < xmax; ++x) {
                const std::uint32_t col = u >> 16, row = v >> 16;
                if (col < w && row < h)
                    out.Row(static_cast<int>(y))[x] = old.Row(static_cast<int>(row))[col];
                u += static_cast<std::uint32_t>(t(c * 65536));
                v += static_cast<std::uint32_t>(t(-s * 65536));
            }
        }
        return out;
    };
    // Tiles cut rows at 64 pixels; pictures up to 16384 a side copy runs found in advance,
    // wider ones test each pixel: both against the definition.
    for (auto [w, h] : {std::pair{131, 71}, std::pair{65, 130}, std::pair{16384, 3},
                        std::pair{16400, 3}}) {
        // The angles 1, 89, 181 and 359 lie just beside quarter and whole turns, and -30 checks a
        // negative angle. The widths 16384 and 16400 fall on either side of the limit named above.
        for (int angle : {1, 30, 45, 89, 135, 181, 200, 269, 300, 359, -30}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " by " +
                         std::to_string(angle));
            IndexedBitmap b = numbered(w, h);
            const IndexedBitmap expected = plainFree(b, angle, 255);
            RotateFree(b, angle, 255);
            EXPECT_EQ(BitmapRows(b), BitmapRows(expected));
        }
    }
    // A 45 degree turn: the corners are fill, the middle row is all picture.
    IndexedBitmap b = numbered(131, 71);
    RotateFree(b, 45, 255);
    EXPECT_EQ(b.Row(0)[0], 255);
    EXPECT_EQ(b.Row(70)[130], 255);
    // The picture never holds 255, so any 255 in columns 40 to 89 of row 35 would be fill.
    EXPECT_EQ(std::count(b.Row(35) + 40, b.Row(35) + 90, 255), 0);
}

} // namespace
} // namespace gf
