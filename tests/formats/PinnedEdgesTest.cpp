// Edges of the readers and reductions that a one-character change in the code would move:
// 16-bit row padding, the last valid colour index, rounding of palette means, and which side of
// a split a pixel on the threshold takes.
#include "formats/BmpFixture.h"
#include "formats/DibFixtures.h"
#include "formats/DvConvert.h"
#include "formats/DvDIB.h"
#include "formats/Exceptions.h"
#include "formats/ZentilPng.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace gf;
using namespace gf::test;

namespace {

// The RGB of pixel (x, y), top row first, of a 24-bit DIB.
Rgb PixelAt(const TDvDIBInfos& d, int x, int y) {
    const std::uint8_t* row = d.TopDownRow(y);
    return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
}

} // namespace

// 127 pixels of 2 bytes leave 2 bytes of padding on each of 64 rows: a reader that gets the row
// size wrong shears the picture. Compared with the suite's rendering at the channels' own
// precision (5 bits, or 6 for the green of 5-6-5: the rendering scales, the reader shifts).
TEST(PinnedEdges, SixteenBitRowsOfOddWidthMatchTheirRendering) {
    if (CorporaDir().empty())
        GTEST_SKIP() << "conformance suites not found";
    struct Case {
        const char* file;
        const char* reference;
        int greenBits;
    };
    const Case cases[] = {
        {"bmpsuite/g/rgb16.bmp", "bmpsuite/html/rgb16.png", 5},
        {"bmpsuite/g/rgb16bfdef.bmp", "bmpsuite/html/rgb16.png", 5},
        {"bmpsuite/g/rgb16-565.bmp", "bmpsuite/html/rgb16-565.png", 6},
        {"bmpsuite/g/rgb16-565pal.bmp", "bmpsuite/html/rgb16-565.png", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TDvDIB dib;
        dib.LoadFromFile((CorporaDir() / c.file).string());
        TDvDIB reference;
        LoadPngFromFile(reference, (CorporaDir() / c.reference).string());
        ASSERT_EQ(reference.GetBitCount(), 24);
        const TDvDIBInfos& got = dib.Infos();
        const TDvDIBInfos& want = reference.Infos();
        ASSERT_EQ(got.Width(), 127);
        ASSERT_EQ(got.AbsHeight(), 64);
        ASSERT_EQ(want.Width(), 127);
        int mismatches = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 127; ++x) {
                const Rgb g = PixelAt(got, x, y), w = PixelAt(want, x, y);
                const int greenShift = 8 - c.greenBits;
                mismatches += (g.R >> 3) != (w.R >> 3) || (g.B >> 3) != (w.B >> 3) ||
                              (g.G >> greenShift) != (w.G >> greenShift);
            }
        EXPECT_EQ(mismatches, 0);
    }
}

// The largest index a colour table of n entries allows is n - 1; n itself is refused, in every
// packed bit count.
TEST(PinnedEdges, AnIndexEqualToTheTableSizeIsRefused) {
    struct Case {
        int bitCount;
        int entries;
        std::vector<std::uint8_t> row; // one row of 4 pixels, stored
        bool valid;
    };
    const Case cases[] = {
        {8, 4, {0, 1, 2, 3}, true},       {8, 4, {0, 1, 4, 3}, false},
        {4, 3, {0x01, 0x22, 0, 0}, true}, {4, 3, {0x01, 0x23, 0, 0}, false},
        {1, 1, {0x00, 0, 0, 0}, true},    {1, 1, {0x10, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bitCount) + "-bit, " + std::to_string(c.entries) +
                     " entries, valid " + std::to_string(c.valid));
        BmpSpec spec;
        spec.Width = 4;
        spec.Height = 1;
        spec.BitCount = static_cast<std::uint16_t>(c.bitCount);
        spec.ClrUsed = static_cast<std::uint32_t>(c.entries);
        spec.Table = RampTable(c.entries);
        spec.Pixels = c.row;
        const auto bytes = BmpBytes(spec);
        TReadMemoryStream stream(bytes);
        TDvDIB dib;
        if (c.valid) {
            EXPECT_NO_THROW(dib.LoadFromStream(stream));
        } else {
            ExpectError<EDvDIBInvalidDIB>([&] { dib.LoadFromStream(stream); },
                                          "TDvInternalDIB.LoadFromStream: Invalid Colour Index");
        }
    }
}

// A palette entry is the mean of its pixels rounded to the nearest integer, halves to the even
// one: 4.5 -> 4, 2.5 -> 2, 1.5 -> 2. Both reductions; one split on red puts the first two pixels
// (in different 5-6-5 cells, so the Low histogram keeps them exactly) in one leaf.
TEST(PinnedEdges, PaletteMeansRoundHalvesToEven) {
    const Rgb far{60, 0, 0};
    const TDvDIBInfos source = MakeTrueColor({{{0, 0, 0}, {9, 5, 3}, far}});
    const std::vector<RGBQuad> expected = {Quad(far), Quad({4, 2, 2})};
    EXPECT_EQ(CreateLowPalette(source, 1, {}), expected);
    EXPECT_EQ(CreateHighPalette(source, 1, {}), expected);
    // And 0.5 -> 0, 3.5 -> 4, 6.5 -> 6 the other way round.
    const TDvDIBInfos other = MakeTrueColor({{{0, 0, 0}, {1, 7, 13}, far}});
    const std::vector<RGBQuad> otherExpected = {Quad(far), Quad({0, 4, 6})};
    EXPECT_EQ(CreateLowPalette(other, 1, {}), otherExpected);
    EXPECT_EQ(CreateHighPalette(other, 1, {}), otherExpected);
}

// High splits at the channel's mean: a pixel equal to it belongs to the lower part, both when the
// palette is built and when pixels are mapped through the tree.
TEST(PinnedEdges, HighSendsPixelsOnTheThresholdToTheLowerSide) {
    const Rgb low{0, 0, 0}, mid{30, 0, 0}, high{60, 0, 0}; // red mean 30
    const TDvDIBInfos source = MakeTrueColor({{low, mid, high}});
    // One split: upper part {60}, lower part {0, 30} with mean 15.
    EXPECT_EQ(CreateHighPalette(source, 1, {}),
              (std::vector<RGBQuad>{Quad(high), Quad({15, 0, 0})}));
    // Full depth: every colour is its own leaf, and each pixel maps to its own colour.
    TDvDIBInfos target;
    ConvertTrueColorTo4BitRGBHigh(source, target, {});
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(ColorOf(target.Colors[static_cast<std::size_t>(GetIndex(target, x, 0))]),
                  GetRgb(source, x, 0))
            << "pixel " << x;
}
