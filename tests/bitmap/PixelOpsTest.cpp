/*
 * Tests index-level pixel operations on 8-bit IndexedBitmaps: fills and frames, replacing and
 * swapping indices, and copying and stretching rectangles. The copy and stretch tests check
 * clipping, transparency and protection masks, and source and destination being the same bitmap.
 * Rects are left, top, right, bottom, with right and bottom exclusive. INT_MIN and INT_MAX rects
 * test the clipping arithmetic. Most cases compare BitmapRows with expected rows. Also covered are
 * copy-on-write sharing between bitmap copies, small helpers, and the refusal of 4-bit bitmaps.
 */
#include "bitmap/PixelOps.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

namespace gf {
namespace {

using test::BitmapRows;
using test::MakeBitmap;
using Rows = std::vector<std::vector<int>>;

// The protected copies take the mask they obey; tests build their own.
class PixelOps : public ::testing::Test {
protected:
    // The copy and stretch calls are given this mask to protect destination indices. A flag of
    // exactly 1 protects that index, and each test sets the flags it needs.
    TColorMask mask;
};

IndexedBitmap Filled(int w, int h, int value) {
    IndexedBitmap b(w, h);
    FillBitmap(b, static_cast<ColorIndex>(value));
    return b;
}

// ---- fills and frames ---------------------------------------------------------------------

TEST_F(PixelOps, FillRectIndexClipsToTheBitmap) {
    struct Case {
        const char* name;
        Rect rect;
        Rows expected;
    };
    // "Inside" {1, 1, 3, 2} fills columns 1 and 2 of row 1. "Overhanging" {3, −2, 9, 2} is clipped
    // to columns 3 and 4 of rows 0 and 1. Equal or reversed edges fill nothing.
    const std::vector<Case> cases = {
        {"inside", {1, 1, 3, 2}, {{0, 0, 0, 0, 0}, {0, 4, 4, 0, 0}, {0, 0, 0, 0, 0}}},
        {"overhanging", {3, -2, 9, 2}, {{0, 0, 0, 4, 4}, {0, 0, 0, 4, 4}, {0, 0, 0, 0, 0}}},
        {"covering everything",
         {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
         {{4, 4, 4, 4, 4}, {4, 4, 4, 4, 4}, {4, 4, 4, 4, 4}}},
        {"empty", {2, 1, 2, 3}, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
        {"reversed", {3, 2, 1, 0}, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
        {"far outside", {100, 100, 200, 200}, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        IndexedBitmap b(5, 3);
        FillRectIndex(b, c.rect, 4);
        EXPECT_EQ(BitmapRows(b), c.expected) << c.name;
    }
}

TEST_F(PixelOps, FrameRectIndexDrawsTheFourStrips) {
    struct Case {
        const char* name;
        Rect rect;
        Rows expected;
    };
    // The frame's edges are one-pixel strips along the rect's border. For {−2, 1, 3, 9}, the left
    // edge at x −2 and the bottom at y 8 fall outside, leaving the top row and the right edge at x
    // 2. At zero width, {4, 1, 4, 3} draws columns 4 and 3 on rows 1 and 2.
    const std::vector<Case> cases = {
        {"inside",
         {1, 0, 5, 4},
         {{0, 1, 1, 1, 1, 0}, {0, 1, 0, 0, 1, 0}, {0, 1, 0, 0, 1, 0}, {0, 1, 1, 1, 1, 0}}},
        {"partly outside: only the visible edges",
         {-2, 1, 3, 9},
         {{0, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0}, {0, 0, 1, 0, 0, 0}, {0, 0, 1, 0, 0, 0}}},
        {"one pixel",
         {2, 2, 3, 3},
         {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
        // The side strips (left, left+1) and (right-1, right) do not depend on the width.
        {"zero width",
         {4, 1, 4, 3},
         {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 1, 0}, {0, 0, 0, 1, 1, 0}, {0, 0, 0, 0, 0, 0}}},
        {"extreme edges",
         {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
         {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        IndexedBitmap b(6, 4);
        FrameRectIndex(b, c.rect, 1);
        EXPECT_EQ(BitmapRows(b), c.expected) << c.name;
    }
}

TEST_F(PixelOps, ReplaceAndSwapTouchEveryPixelOfAnOddWidth) {
    const Rows start = {{1, 2, 3, 1, 2}, {2, 2, 1, 9, 1}, {3, 1, 2, 1, 1}};
    IndexedBitmap b = MakeBitmap(start);
    // Only 1s change; 2, 3 and 9 stay where they are.
    ReplaceIndex(b, 1, 7);
    EXPECT_EQ(BitmapRows(b), (Rows{{7, 2, 3, 7, 2}, {2, 2, 7, 9, 7}, {3, 7, 2, 7, 7}}));

    b = MakeBitmap(start);
    SwapIndices(b, 1, 2);
    EXPECT_EQ(BitmapRows(b), (Rows{{2, 1, 3, 2, 1}, {1, 1, 2, 9, 2}, {3, 2, 1, 2, 2}}));

    b = MakeBitmap(start);
    // Swapping an index with itself leaves the bitmap as it was.
    SwapIndices(b, 3, 3);
    EXPECT_EQ(BitmapRows(b), start);
}

TEST_F(PixelOps, GetAndSetPixelIndex) {
    IndexedBitmap b(3, 2);
    // The arguments are x and then y, so this writes column 2 of row 1.
    SetPixelIndex(b, 2, 1, 77);
    EXPECT_EQ(GetPixelIndex(b, 2, 1), 77);
    EXPECT_EQ(BitmapRows(b), (Rows{{0, 0, 0}, {0, 0, 77}}));
}

// ---- CopyIndexRect --------------------------------------------------------------------------

// Source 4 x 4 whose pixel (x, y) is 10 y + x + 10, so every value tells where it came from.
IndexedBitmap NumberedSource() {
    return MakeBitmap({{10, 11, 12, 13}, {20, 21, 22, 23}, {30, 31, 32, 33}, {40, 41, 42, 43}});
}

TEST_F(PixelOps, CopyIndexRectCopiesExactlyTheOverlap) {
    struct Case {
        const char* name;
        int dx, dy;
        Rect source;
        Rows expected; // destination 3 x 3 that started all 0
    };
    // Values are placed at (dx, dy) plus their offset within the clipped source rect. For example,
    // "source above and left" keeps only source (0, 0) = 10 and (0, 1) = 20, moved by (2, 1). A
    // source clipped by INT_MIN moves the destination point by the same amount: at dx = INT_MIN it
    // returns to 0, and at dx = 0 it lands far outside.
    const std::vector<Case> cases = {
        {"inside", 1, 1, {2, 2, 4, 4}, {{0, 0, 0}, {0, 32, 33}, {0, 42, 43}}},
        // Source clipped on the left (sx -1 -> 0 moves dx right), then the destination point
        // (-2 + 1 = -1) clipped, which moves sx along; bottom cut by both bitmaps.
        {"both partly outside", -2, 1, {-1, 1, 3, 6}, {{0, 0, 0}, {21, 22, 0}, {31, 32, 0}}},
        {"source above and left", 0, 0, {-2, -1, 2, 2}, {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}},
        {"destination beyond the right edge",
         3,
         0,
         {0, 0, 4, 4},
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"source beyond the bottom", 0, 0, {0, 4, 4, 8}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"empty source rect", 0, 0, {1, 1, 1, 3}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"huge coordinates",
         INT_MIN,
         INT_MAX,
         {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"whole plane source at the origin",
         0,
         0,
         {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"whole plane source at its own offset",
         INT_MIN,
         INT_MIN,
         {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
         {{10, 11, 12}, {20, 21, 22}, {30, 31, 32}}},
    };
    const IndexedBitmap source = NumberedSource();
    for (const auto& c : cases) {
        IndexedBitmap dest(3, 3);
        CopyIndexRect(dest, c.dx, c.dy, nullptr, NoTransparentIndex, c.source, source);
        EXPECT_EQ(BitmapRows(dest), c.expected) << c.name;
    }
}

TEST_F(PixelOps, CopyIndexRectTransparencyAndProtection) {
    const IndexedBitmap source = MakeBitmap({{5, 1, 5, 2}, {3, 5, 4, 5}});
    const IndexedBitmap target = MakeBitmap({{7, 9, 9, 7}, {9, 7, 7, 9}});
    struct Case {
        const char* name;
        bool protect;
        int transparent;
        int flagOf7;
        Rows expected;
    };
    // Transparent 5 leaves the destination wherever the source holds 5. Protection leaves every
    // destination pixel that holds a flagged 7. With both rules the two effects add up. A
    // transparent index beyond 255, such as 261, acts as none.
    const std::vector<Case> cases = {
        {"plain copy", false, NoTransparentIndex, 1, {{5, 1, 5, 2}, {3, 5, 4, 5}}},
        {"transparent 5 keeps the destination", false, 5, 1, {{7, 1, 9, 2}, {3, 7, 4, 9}}},
        {"protected 7 never changes", true, NoTransparentIndex, 1, {{7, 1, 5, 7}, {3, 7, 7, 5}}},
        {"both rules", true, 5, 1, {{7, 1, 9, 7}, {3, 7, 7, 9}}},
        {"only flag value 1 protects", true, NoTransparentIndex, 2, {{5, 1, 5, 2}, {3, 5, 4, 5}}},
        {"mask ignored without protect",
         false,
         NoTransparentIndex,
         1,
         {{5, 1, 5, 2}, {3, 5, 4, 5}}},
        {"out-of-range transparent index means none", false, 261, 1, {{5, 1, 5, 2}, {3, 5, 4, 5}}},
    };
    for (const auto& c : cases) {
        mask = {};
        mask.Flags[7] = static_cast<std::uint8_t>(c.flagOf7);
        IndexedBitmap dest = target;
        CopyIndexRect(dest, 0, 0, c.protect ? &mask : nullptr, c.transparent, {0, 0, 4, 2}, source);
        EXPECT_EQ(BitmapRows(dest), c.expected) << c.name;
    }
}

TEST_F(PixelOps, CopyIndexRectOntoItselfReadsTheOldPixels) {
    IndexedBitmap b = MakeBitmap({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}});
    // A copy one pixel to the right within the same row must read the old values. Copying left to
    // right in place would repeat 1 all along the row.
    CopyIndexRect(b, 1, 0, nullptr, NoTransparentIndex, {0, 0, 4, 2}, b);
    EXPECT_EQ(BitmapRows(b), (Rows{{1, 1, 2, 3, 4}, {6, 6, 7, 8, 9}}));

    b = MakeBitmap({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    // Rows 0 and 1 move down by one and 2 is transparent. So row 1 becomes 1, the old 5 kept under
    // the 2, and 3, while row 2 takes the old row 1 = {4, 5, 6}.
    CopyIndexRect(b, 0, 1, nullptr, 2, {0, 0, 3, 2}, b);
    EXPECT_EQ(BitmapRows(b), (Rows{{1, 2, 3}, {1, 5, 3}, {4, 5, 6}}));
}

// ---- StretchIndexRect -----------------------------------------------------------------------

TEST_F(PixelOps, StretchIndexRectMagnifiesAndReduces) {
    IndexedBitmap big(6, 6);
    // Magnifying 2 × 2 to 6 × 6 turns each source pixel into a 3 × 3 block.
    StretchIndexRect(big, {0, 0, 6, 6}, MakeBitmap({{1, 2}, {3, 4}}), nullptr, NoTransparentIndex,
                     {0, 0, 2, 2});
    EXPECT_EQ(BitmapRows(big), (Rows{{1, 1, 1, 2, 2, 2},
                                     {1, 1, 1, 2, 2, 2},
                                     {1, 1, 1, 2, 2, 2},
                                     {3, 3, 3, 4, 4, 4},
                                     {3, 3, 3, 4, 4, 4},
                                     {3, 3, 3, 4, 4, 4}}));

    Rows numbered(6, std::vector<int>(6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            numbered[y][x] = 10 * y + x + 1;
    IndexedBitmap small(2, 2);
    StretchIndexRect(small, {0, 0, 2, 2}, MakeBitmap(numbered), nullptr, NoTransparentIndex,
                     {0, 0, 6, 6});
    // Pixels (0, 0), (3, 0), (0, 3), (3, 3): the top-left of each 3 x 3 cell.
    EXPECT_EQ(BitmapRows(small), (Rows{{1, 4}, {31, 34}}));

    // A non-integer factor, 3 -> 7, and an offset destination rect.
    IndexedBitmap odd(9, 1);
    // Destination column i of the rect takes source column i × 3 div 7, which gives 0, 0, 0, 1, 1,
    // 2, 2. Columns 0 and 8 lie outside the rect and stay 0.
    StretchIndexRect(odd, {1, 0, 8, 1}, MakeBitmap({{5, 6, 7}}), nullptr, NoTransparentIndex,
                     {0, 0, 3, 1});
    EXPECT_EQ(BitmapRows(odd), (Rows{{0, 5, 5, 5, 6, 6, 7, 7, 0}}));
}

TEST_F(PixelOps, StretchIndexRectWholeFactorsMatchTheColumnRule) {
    // Whole magnifications take 16-byte stores; every factor and a width on either side of 16
    // must still give dst[i] = src[i / k], and nothing past the rect may be written.
    for (int k : {1, 2, 3, 4, 5, 8, 12, 15, 16, 17}) {
        for (int w : {1, 7, 16, 17, 33}) {
            IndexedBitmap source(w, 1);
            for (int x = 0; x < w; ++x)
                source.Row(0)[x] = static_cast<std::uint8_t>(x * 5 + 1);
            // The destination is three pixels wider than the stretched row, and the rect starts at
            // column 1. Column 0 and the two columns past the rect must keep 250 on both rows.
            IndexedBitmap dest(w * k + 3, 2);
            FillBitmap(dest, 250);
            StretchIndexRect(dest, {1, 0, 1 + w * k, 2}, source, nullptr, NoTransparentIndex,
                             {0, 0, w, 1});
            bool same = dest.Row(0)[0] == 250 && dest.Row(1)[0] == 250;
            for (int y = 0; y < 2; ++y) {
                for (int i = 0; i < w * k; ++i)
                    same = same && dest.Row(y)[1 + i] == source.Row(0)[i / k];
                same = same && dest.Row(y)[1 + w * k] == 250 && dest.Row(y)[2 + w * k] == 250;
            }
            EXPECT_TRUE(same) << "factor " << k << ", width " << w;
        }
    }
}

TEST_F(PixelOps, CopiesShareUntilWrittenThenStandAlone) {
    IndexedBitmap a = MakeBitmap({{1, 2}, {3, 4}});
    IndexedBitmap b = a;
    // A copy shares its pixels with the original until either of them is written.
    EXPECT_TRUE(a.SharesPixels());
    const IndexedBitmap& readOnly = b;
    // Both sides are read through const references and give the same row pointer, so reading does
    // not split the shared pixels.
    EXPECT_EQ(readOnly.Row(0), static_cast<const IndexedBitmap&>(a).Row(0)); // reading shares
    b.Row(1)[0] = 9; // the written copy gets pixels of its own
    EXPECT_FALSE(a.SharesPixels());
    EXPECT_EQ(BitmapRows(a), (Rows{{1, 2}, {3, 4}}));
    EXPECT_EQ(BitmapRows(b), (Rows{{1, 2}, {9, 4}}));
    IndexedBitmap c = a;
    a.Row(0)[1] = 7; // and so does the original
    EXPECT_EQ(BitmapRows(c), (Rows{{1, 2}, {3, 4}}));
    EXPECT_EQ(BitmapRows(a), (Rows{{1, 7}, {3, 4}}));
    // Resizing a sharing copy leaves the other alone.
    IndexedBitmap d = c;
    // Resizing d must give it new pixels and leave c's rows intact.
    d.SetSize(1, 1);
    EXPECT_EQ(BitmapRows(c), (Rows{{1, 2}, {3, 4}}));
}

// One-dimensional clipping cases, each run along x (one row) and along y (one column), so both
// axis pairs of the clipping are exercised with the same numbers.
struct StretchCase {
    // Each case runs along one axis: the source row or column, the source rect span, the
    // destination bitmap length and the destination rect. Expected values are given as a
    // destination that started all 0.
    const char* name;
    std::vector<int> source;
    int sourceStart, sourceLength;
    int destLength;
    int destStart, destSpan;
    std::vector<int> expected; // destination, started all 0
};

const std::vector<StretchCase>& StretchClipCases() {
    static const std::vector<StretchCase> cases = {
        // Source starts 2 pixels left of the bitmap: width 6 -> 4, destination width 12 -> 8,
        // destination moved right by 2 x 8 / 4 = 4.
        {"source left of the bitmap",
         {1, 2, 3, 4},
         -2,
         6,
         12,
         0,
         12,
         {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4}},
        // Destination starts 4 left: width 16 -> 12, source 4 -> 3 moved by 4 x 3 / 12 = 1;
        // then cut at the right edge: 12 -> 8, source 3 -> 2.
        {"destination left of the bitmap", {1, 2, 3, 4}, 0, 4, 8, -4, 16, {2, 2, 2, 2, 3, 3, 3, 3}},
        // Integer steps lose the fraction: source 2 -> 2 x 9 div 12 = 1, offset -3 x 1 div 9 = 0;
        // the right cut rounds the source width to 0, which becomes 1.
        {"coarse proportional clip", {5, 6}, 0, 2, 6, -3, 12, {5, 5, 5, 5, 5, 5}},
        // Cut at the right: destination 6 -> 3, source 3 -> 3 x 3 div 6 = 1 column.
        {"destination cut on the right", {1, 2, 3}, 0, 3, 5, 2, 6, {0, 0, 1, 1, 1}},
        {"destination wholly right", {1, 2}, 0, 2, 4, 4, 4, {0, 0, 0, 0}},
        {"destination wholly left", {1, 2}, 0, 2, 4, -8, 4, {0, 0, 0, 0}},
        // Wholly outside the source: nothing is drawn, even though the later cut of the
        // destination would otherwise round the source width back up to one pixel.
        {"source wholly left", {1, 2}, -5, 5, 4, 0, 8, {0, 0, 0, 0}},
        {"source wholly right", {1, 2}, 2, 3, 4, 0, 8, {0, 0, 0, 0}},
        {"empty destination rect", {1, 2}, -1, 3, 4, 0, 0, {0, 0, 0, 0}},
        {"empty source rect", {1, 2}, 0, 0, 4, -2, 8, {0, 0, 0, 0}},
    };
    return cases;
}

TEST_F(PixelOps, StretchIndexRectClipsProportionallyAlongX) {
    for (const auto& c : StretchClipCases()) {
        IndexedBitmap dest(c.destLength, 1);
        StretchIndexRect(dest, {c.destStart, 0, c.destStart + c.destSpan, 1},
                         MakeBitmap({c.source}), nullptr, NoTransparentIndex,
                         {c.sourceStart, 0, c.sourceStart + c.sourceLength, 1});
        // Along x, the source is a single row and the destination a one-row bitmap.
        EXPECT_EQ(BitmapRows(dest)[0], c.expected) << c.name;
    }
}

TEST_F(PixelOps, StretchIndexRectClipsProportionallyAlongY) {
    for (const auto& c : StretchClipCases()) {
        // Along y, the same numbers become a single column, so the top and bottom clipping uses
        // the same arithmetic as left and right.
        Rows column;
        for (int v : c.source)
            column.push_back({v});
        IndexedBitmap dest(1, c.destLength);
        StretchIndexRect(dest, {0, c.destStart, 1, c.destStart + c.destSpan}, MakeBitmap(column),
                         nullptr, NoTransparentIndex,
                         {0, c.sourceStart, 1, c.sourceStart + c.sourceLength});
        std::vector<int> got;
        for (const auto& row : BitmapRows(dest))
            got.push_back(row[0]);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(PixelOps, StretchIndexRectSurvivesExtremeRects) {
    const IndexedBitmap source = MakeBitmap({{7, 8}, {8, 7}});
    const std::vector<std::pair<Rect, Rect>> cases = {
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 2, 2}},
        {{0, 0, 5, 5}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
        {{INT_MIN, 0, INT_MAX, 5}, {-1, INT_MIN, 1, INT_MAX}},
        {{INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX}, {0, 0, 2, 2}},
    };
    for (const auto& [destRect, sourceRect] : cases) {
        IndexedBitmap dest(5, 5);
        StretchIndexRect(dest, destRect, source, nullptr, NoTransparentIndex, sourceRect);
        // Only the values are checked, not their places: each pixel must be 0 or one of the source
        // values 7 and 8. The call must also return normally with these rects.
        for (const auto& row : BitmapRows(dest))
            for (int v : row)
                EXPECT_TRUE(v == 0 || v == 7 || v == 8);
    }
}

TEST_F(PixelOps, StretchIndexRectTransparencyAndProtection) {
    // Index 7 is protected in the destination. Source {5, 1} stretches to 5, 5, 1, 1 on each row.
    // In row 1 the 5s fall on 7 and 9 and leave both, the first 1 lands on 9 and writes, and the
    // second 1 lands on a protected 7.
    mask.Flags[7] = 1;
    const IndexedBitmap source = MakeBitmap({{5, 1}});
    IndexedBitmap dest = MakeBitmap({{9, 9, 7, 7}, {7, 9, 9, 7}});
    StretchIndexRect(dest, {0, 0, 4, 2}, source, &mask, 5, {0, 0, 2, 1});
    EXPECT_EQ(BitmapRows(dest), (Rows{{9, 9, 7, 7}, {7, 9, 1, 7}}));

    // Repeated rows are built the same way as the first one under masking.
    dest = MakeBitmap({{7, 9, 9, 7}, {9, 7, 7, 9}});
    StretchIndexRect(dest, {0, 0, 4, 2}, source, &mask, NoTransparentIndex, {0, 0, 2, 1});
    EXPECT_EQ(BitmapRows(dest), (Rows{{7, 5, 1, 7}, {5, 7, 7, 1}}));
}

TEST_F(PixelOps, StretchIndexRectOntoItselfReadsTheOldPixels) {
    IndexedBitmap b = MakeBitmap({{1, 2, 0, 0}, {3, 4, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    // The source is the top-left 2 × 2 of the same bitmap, and the result must use only its old
    // values even after those pixels are overwritten.
    StretchIndexRect(b, {0, 0, 4, 4}, b, nullptr, NoTransparentIndex, {0, 0, 2, 2});
    EXPECT_EQ(BitmapRows(b), (Rows{{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}}));
}

// ---- small helpers --------------------------------------------------------------------------

TEST_F(PixelOps, PointsToRectIsInclusiveOfBothPoints) {
    // The rect runs from the smaller corner to one past the larger. A coordinate of INT_MAX gives
    // a right or bottom edge of INT_MAX rather than one past it.
    EXPECT_EQ(PointsToRect({5, 1}, {2, 7}), (Rect{2, 1, 6, 8}));
    EXPECT_EQ(PointsToRect({3, 3}, {3, 3}), (Rect{3, 3, 4, 4}));
    EXPECT_EQ(PointsToRect({-4, -1}, {-6, -9}), (Rect{-6, -9, -3, 0}));
    EXPECT_EQ(PointsToRect({INT_MAX, 0}, {0, INT_MAX}), (Rect{0, 0, INT_MAX, INT_MAX}));
}

TEST_F(PixelOps, MaxColorIndex) {
    // An empty bitmap or one of zero width gives 0.
    EXPECT_EQ(MaxColorIndex(IndexedBitmap()), 0);
    EXPECT_EQ(MaxColorIndex(IndexedBitmap(0, 5)), 0);
    EXPECT_EQ(MaxColorIndex(MakeBitmap({{1, 2, 3}, {0, 0, 0}})), 3);
    // The largest value sits in the last column of the last row of an odd width.
    EXPECT_EQ(MaxColorIndex(MakeBitmap({{1, 2, 3, 4, 5}, {0, 0, 0, 0, 200}})), 200);
    EXPECT_EQ(MaxColorIndex(Filled(7, 3, 255)), 255);
}

TEST_F(PixelOps, AutoScrollStep) {
    // The table fits half the distance rounded down, never below 0 and never above 20. For
    // example, 3 gives 1, 41 gives 20 and any distance of 1 or less gives 0.
    const std::vector<std::pair<int, int>> cases = {{INT_MIN, 0}, {-7, 0},      {-1, 0}, {0, 0},
                                                    {1, 0},       {3, 1},       {8, 4},  {40, 20},
                                                    {41, 20},     {INT_MAX, 20}};
    for (auto [distance, step] : cases)
        EXPECT_EQ(AutoScrollStep(distance), step) << distance;
}

TEST_F(PixelOps, FourBitBitmapsAreRefused) {
    IndexedBitmap nibbles(4, 2, 4);
    const IndexedBitmap source(2, 2);
    // Each of these 8-bit operations rejects a 4-bit bitmap with invalid_argument rather than
    // reading nibbles as bytes.
    EXPECT_THROW(FillBitmap(nibbles, 1), std::invalid_argument);
    EXPECT_THROW(FillRectIndex(nibbles, {0, 0, 1, 1}, 1), std::invalid_argument);
    EXPECT_THROW(ReplaceIndex(nibbles, 1, 2), std::invalid_argument);
    EXPECT_THROW(MaxColorIndex(nibbles), std::invalid_argument);
    EXPECT_THROW(CopyIndexRect(nibbles, 0, 0, nullptr, -1, {0, 0, 2, 2}, source),
                 std::invalid_argument);
    EXPECT_THROW(StretchIndexRect(nibbles, {0, 0, 4, 2}, source, nullptr, -1, {0, 0, 2, 2}),
                 std::invalid_argument);
}

} // namespace
} // namespace gf
