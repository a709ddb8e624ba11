/*
 * Tests reading palette files and widening 4-bit bitmaps to 8 bits. ReadPaletteFile gets files of
 * many sizes built from a byte ramp, then paths it cannot read. Each case first fills the colours
 * with a marker, so any entry the call leaves untouched would show. Expand4BitTo8Bit runs on rows
 * built byte by byte, padding included, and on edge sizes.
 */
#include "bitmap/BitmapFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

namespace gf {
namespace {

using test::BitmapRows;
using test::TempDir;
using test::WriteFileBytes;
using Rows = std::vector<std::vector<int>>;

// Byte i is (7i + 1) mod 256, giving 1, 8, 15 and so on. Neighbouring bytes differ, so a record
// read at the wrong offset would fail the comparison.
std::vector<std::uint8_t> Ramp(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

TEST(BitmapFiles, ReadPaletteFileReadsWhateverIsThere) {
    struct Case {
        const char* name;
        std::size_t size;
        std::size_t entries;
    };
    // The number of entries read is the count of whole 3-byte records, capped at 256. For example,
    // 301 bytes give 100 records, 1000 bytes give 256, and 2 bytes give none.
    const std::vector<Case> cases = {
        {"300 bytes", 300, 100}, {"a partial last record is ignored", 301, 100},
        {"full file", 768, 256}, {"bytes beyond 768 are ignored", 1000, 256},
        {"empty file", 0, 0},    {"two bytes", 2, 0},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.File("pal.act");
        const auto bytes = Ramp(c.size);
        WriteFileBytes(path, bytes);
        std::array<RGBColor, 256> colors;
        colors.fill({0xDE, 0xAD, 0xBE});
        ReadPaletteFile(colors, path);
        for (std::size_t i = 0; i < 256; ++i) {
            // Entries past the file's records must end up zero rather than keep the marker, so the
            // call clears the whole array and then fills in what it read.
            const RGBColor expected =
                i < c.entries ? RGBColor{bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]}
                              : RGBColor{};
            ASSERT_EQ(colors[i], expected) << c.name << ", entry " << i;
        }
    }
}

TEST(BitmapFiles, ReadPaletteFileFailsSilently) {
    TempDir dir;
    // A FIFO is not read at all (reading it would wait for a writer forever).
    ASSERT_EQ(::mkfifo(dir.File("pipe.act").c_str(), 0666), 0);
    // The inputs are a missing file, a directory, an empty path, the root directory and a FIFO.
    // Every one of them must leave all 256 entries zero.
    for (const std::string& path : {dir.File("missing.act"), dir.Path().string(), std::string(),
                                    std::string("/"), dir.File("pipe.act")}) {
        std::array<RGBColor, 256> colors;
        colors.fill({0x56, 0x34, 0x12});
        ReadPaletteFile(colors, path);
        for (RGBColor c : colors)
            ASSERT_EQ(c, RGBColor{}) << path;
    }
}

// A 4-bit bitmap built byte by byte, padding included.
IndexedBitmap Nibbles(int w, const std::vector<std::vector<std::uint8_t>>& rowBytes) {
    // This makes a 4-bit bitmap. At most Stride bytes are copied into each row, so extra bytes in
    // a row's list are dropped.
    IndexedBitmap b(w, static_cast<int>(rowBytes.size()), 4);
    for (int y = 0; y < b.Height(); ++y)
        for (std::size_t k = 0; k < rowBytes[y].size() && k < b.Stride(); ++k)
            b.Row(y)[k] = rowBytes[y][k];
    return b;
}

TEST(BitmapFiles, Expand4BitTo8BitKeepsTheNibbleValues) {
    // Width 5: the last byte of each row holds one pixel; the rest is padding.
    IndexedBitmap b = Nibbles(5, {{0x12, 0x34, 0x5F, 0xAB}, {0xFE, 0xDC, 0xB0, 0x77}});
    for (int i = 0; i < 256; ++i)
        b.ColorTable()[i] = {7, 7, 7, 7};
    for (int i = 0; i < 16; ++i)
        b.ColorTable()[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(2 * i),
                             static_cast<std::uint8_t>(3 * i), 0};

    Expand4BitTo8Bit(b);
    EXPECT_EQ(b.BitCount(), 8);
    EXPECT_EQ(b.Width(), 5);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(BitmapRows(b), (Rows{{1, 2, 3, 4, 5}, {15, 14, 13, 12, 11}}));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(b.ColorTable()[i],
                  (RGBQuad{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(2 * i),
                           static_cast<std::uint8_t>(3 * i), 0}));
    // Entries 16 to 255 held {7, 7, 7, 7} and must come back zero, so only the first 16 colours
    // are kept.
    for (int i = 16; i < 256; ++i)
        EXPECT_EQ(b.ColorTable()[i], RGBQuad{}) << i;
}

TEST(BitmapFiles, Expand4BitTo8BitEdgeSizes) {
    // At width 1 only the high nibble of each row's byte is a pixel: 0x90 gives 9, 0x3C gives 3
    // and 0xF1 gives 15.
    IndexedBitmap one = Nibbles(1, {{0x90}, {0x3C}, {0xF1}});
    Expand4BitTo8Bit(one);
    EXPECT_EQ(BitmapRows(one), (Rows{{9}, {3}, {15}}));

    // At width zero the bitmap still becomes 8-bit and keeps its height.
    IndexedBitmap empty(0, 4, 4);
    Expand4BitTo8Bit(empty);
    EXPECT_EQ(empty.BitCount(), 8);
    EXPECT_EQ(empty.Height(), 4);

    // Already 8 bits: left alone.
    IndexedBitmap wide = test::MakeBitmap({{200, 17}});
    wide.ColorTable()[40] = {1, 2, 3, 0};
    Expand4BitTo8Bit(wide);
    EXPECT_EQ(BitmapRows(wide), (Rows{{200, 17}}));
    EXPECT_EQ(wide.ColorTable()[40], (RGBQuad{1, 2, 3, 0}));
}

} // namespace
} // namespace gf
