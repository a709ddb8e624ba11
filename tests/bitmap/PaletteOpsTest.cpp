/*
 * Tests palette searching and remapping. NearestColorIndex is checked for how it breaks ties, how
 * it honours a preferred index and how it clips its range. BuildRemapTable maps each old colour to
 * a new index and keeps an index wherever its colour is unchanged. RemapPixels is checked on odd
 * widths and large pictures, and ReduceColors on folding pixels into the first colours and
 * clearing the rest.
 */
#include "bitmap/PaletteOps.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace gf {
namespace {

using test::BitmapRows;
using test::MakeBitmap;
using Rows = std::vector<std::vector<int>>;

std::array<PaletteEntry, 256> GreyPalette() {
    std::array<PaletteEntry, 256> p;
    p.fill({128, 128, 128, 0});
    return p;
}

TEST(PaletteOps, NearestColorIndex) {
    // A grey palette with exact matches at 3 and 9, where 9 differs only in its flags byte, and a
    // near miss at 12.
    auto palette = GreyPalette();
    palette[3] = {10, 20, 30, 0};
    palette[9] = {10, 20, 30, 7}; // flags do not count
    palette[12] = {12, 20, 30, 0};
    const RGBColor exact{10, 20, 30};
    const RGBColor between{11, 20, 30}; // distance 1 to 3, 9 and 12
    struct Case {
        const char* name;
        int first, count;
        RGBColor color;
        int preferred;
        int expected;
    };
    // The range is clipped to 0..255, and when nothing lies inside it the first index is returned
    // unchanged. For example, first −3 with count 5 covers only 0 and 1, both grey, so the result
    // is 0. First 300 returns 300.
    const std::vector<Case> cases = {
        {"tie goes to the lowest index", 0, 256, exact, NoPreferredIndex, 3},
        {"unless the preferred index is tied", 0, 256, exact, 9, 9},
        {"a preferred index that is not tied has no say", 0, 256, exact, 12, 3},
        {"range starting after the first match", 4, 252, exact, NoPreferredIndex, 9},
        {"three-way tie", 0, 256, between, NoPreferredIndex, 3},
        {"three-way tie, preferred last", 0, 256, between, 12, 12},
        {"all grey: lowest of the range", 4, 5, exact, NoPreferredIndex, 4},
        {"all grey: preferred inside the range", 4, 5, exact, 7, 7},
        {"preferred outside the range", 4, 5, exact, 3, 4},
        {"empty range returns first", 17, 0, exact, NoPreferredIndex, 17},
        {"negative count returns first", 17, -5, exact, NoPreferredIndex, 17},
        {"range cut at the end of the palette", 250, 20, exact, NoPreferredIndex, 250},
        {"range cut at the start of the palette", -3, 5, exact, NoPreferredIndex, 0},
        {"range wholly beyond the palette", 300, 10, exact, NoPreferredIndex, 300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestColorIndex(palette, c.first, c.count, c.color, c.preferred), c.expected)
            << c.name;

    // A short span is searched only as far as it goes.
    const std::vector<PaletteEntry> four = {
        {0, 0, 0, 0}, {9, 9, 9, 0}, {200, 0, 0, 0}, {10, 10, 10, 0}};
    // A count of 256 is cut to the four entries given, so the exact match at 3 is found. With
    // count 3, {9, 9, 9} is the nearest at a squared distance of 3.
    EXPECT_EQ(NearestColorIndex(four, 0, 256, RGBColor{10, 10, 10}, -1), 3);
    EXPECT_EQ(NearestColorIndex(four, 0, 3, RGBColor{10, 10, 10}, -1), 1);
}

TEST(PaletteOps, BuildRemapTableKeepsIndicesWhereTheColourStays) {
    auto newPalette = GreyPalette();
    newPalette[0] = {0, 0, 0, 0};
    newPalette[2] = {255, 0, 0, 0};
    newPalette[5] = {255, 0, 0, 0};
    auto oldPalette = GreyPalette();
    oldPalette[0] = {0, 0, 0, 0};
    oldPalette[2] = {255, 0, 0, 0};
    oldPalette[5] = {255, 0, 0, 0};
    oldPalette[7] = {250, 0, 0, 0};
    oldPalette[8] = {5, 5, 5, 0};

    RemapTable table{};
    // Entry i of the table is the new-palette index nearest to old colour i, with i itself
    // preferred when tied. So 5 stays 5 although 2 has the same red, {250, 0, 0} at 7 goes to the
    // lower red at 2, and {5, 5, 5} at 8 goes to black.
    BuildRemapTable(table, newPalette, 0, 256, oldPalette);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[2], 2);
    EXPECT_EQ(table[5], 5);
    EXPECT_EQ(table[7], 2);
    EXPECT_EQ(table[8], 0);
    EXPECT_EQ(table[100], 100); // grey found at its own index among all the greys
    EXPECT_EQ(table[255], 255);

    // Entry 0 excluded: black goes to the nearest remaining colour, the first of the tied
    // greys, except where the index itself is one of them.
    BuildRemapTable(table, newPalette, 1, 255, oldPalette);
    EXPECT_EQ(table[0], 1);
    // Colour {5, 5, 5} is nearer to grey (squared distance 45387) than to red (62550). All greys
    // tie, so index 8 keeps itself.
    EXPECT_EQ(table[8], 8);
    EXPECT_EQ(table[5], 5);
    EXPECT_EQ(table[7], 2);

    // A first index of 256, or a negative one, is rejected with invalid_argument.
    EXPECT_THROW(BuildRemapTable(table, newPalette, 256, 0, oldPalette), std::invalid_argument);
    EXPECT_THROW(BuildRemapTable(table, newPalette, -1, 10, oldPalette), std::invalid_argument);
}

TEST(PaletteOps, RemapPixelsCoversAnOddWidth) {
    RemapTable table;
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<std::uint8_t>(255 - i);
    IndexedBitmap b = MakeBitmap({{0, 1, 2, 3, 4}, {250, 251, 252, 253, 255}});
    RemapPixels(b, table);
    EXPECT_EQ(BitmapRows(b), (Rows{{255, 254, 253, 252, 251}, {5, 4, 3, 2, 0}}));
}

TEST(PaletteOps, RemapPixelsOfALargePictureReachesEveryRow) {
    // Large enough to be shared between two threads; an odd height so the halves differ.
    RemapTable table;
    for (int i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + 3);
    // The second shape is a single column with 2^20 rows, so any split between threads has to fall
    // on rows.
    for (const auto& [w, h] : {std::pair{1027, 1025}, std::pair{1, 1 << 20}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        IndexedBitmap b(w, h, 8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                b.Row(y)[x] = static_cast<std::uint8_t>(x * 31 + y * 17);
        RemapPixels(b, table);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(b.Row(y)[x], table[static_cast<std::uint8_t>(x * 31 + y * 17)])
                    << x << ", " << y;
    }
}

TEST(PaletteOps, ReduceColorsTo16) {
    IndexedBitmap b = MakeBitmap({{0, 1, 2, 3, 200}, {5, 15, 100, 14, 20}, {255, 6, 11, 7, 200}});
    auto& table = b.ColorTable();
    for (int i = 0; i < 256; ++i)
        table[i] = {7, 7, 7, 7};
    // 0..15: a green ramp (as blue, green, red, reserved), with two reds and a duplicate.
    for (int i = 0; i < 16; ++i)
        table[i] = {0, static_cast<std::uint8_t>(i * 16), 0, 0};
    // Entries 6 and 11 are reds, and entry 5 duplicates 3, so the nearest search has ties to
    // break.
    table[6] = {0, 0, 100, 0};
    table[11] = {0, 0, 120, 0};
    table[5] = table[3];
    table[200] = {0, 0, 110, 0}; // as far from 6 as from 11: the first wins
    table[100] = table[3];       // exact match at 3 and 5: the lowest wins
    table[20] = table[2];
    table[255] = {5, 0, 0, 0}; // nearest to black at 0
    const auto before = table;

    // Pixels already below 16 keep their values. Higher ones move to the nearest of entries 0 to
    // 15: 200 goes to 6 on a tie with 11, 100 goes to 3 (the exact match, lower than 5), 20 goes
    // to 2, and 255 goes to 0 at a distance of 25.
    ReduceColors(b, 16);
    EXPECT_EQ(BitmapRows(b), (Rows{{0, 1, 2, 3, 6}, {5, 15, 3, 14, 2}, {0, 6, 11, 7, 6}}));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(table[i], before[i]) << i;
    for (int i = 16; i < 256; ++i)
        EXPECT_EQ(table[i], RGBQuad{}) << i;
}

TEST(PaletteOps, ReduceColorsLimits) {
    const Rows pixels = {{0, 17, 255}, {3, 3, 200}};
    IndexedBitmap b = MakeBitmap(pixels);
    for (int i = 0; i < 256; ++i)
        b.ColorTable()[i] = {static_cast<std::uint8_t>(i), 1, 2, 0};
    const auto colours = b.ColorTable();
    // Asking for more than 256 colours is treated as keeping all of them.
    ReduceColors(b, 300); // all 256 kept: nothing moves
    EXPECT_EQ(BitmapRows(b), pixels);
    EXPECT_EQ(b.ColorTable(), colours);

    // Keeping no colours sends every pixel to 0 and clears entry 0 as well.
    ReduceColors(b, 0);
    EXPECT_EQ(BitmapRows(b), (Rows{{0, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(b.ColorTable()[0], RGBQuad{});

    IndexedBitmap empty;
    ReduceColors(empty, 16);
    EXPECT_TRUE(empty.Empty());
}

} // namespace
} // namespace gf
