// Pixel-format conversions: unpacking and widening, the exact-colour 1-bit conversions, the Low
// and High colour reductions, 8 to 4 bits, the halftone forms, progress, and the chains a held
// DIB runs to change its pixel format.
#include "formats/DvConvert.h"

#include "formats/DibFixtures.h"
#include "formats/DvDIB.h"
#include "formats/DvRLE.h"
#include "formats/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace gf {
namespace {

using test::ColorOf;
using test::ExpectError;
using test::GetIndex;
using test::GetRgb;
using test::MakeDib;
using test::MakeTrueColor;
using test::Quad;
using test::Rgb;
using test::SetIndex;
using test::SetRgb;

// Counts the storage rows. A negative header height marks top-down storage, so the magnitude is
// taken: -3 and 3 both give 3 rows.
int Rows(const TDvDIBInfos& d) {
    return d.Header.Height < 0 ? -d.Header.Height : d.Header.Height;
}

// The colour a plain DIB shows at column x of storage row `row`.
Rgb ColorAt(const TDvDIBInfos& d, int x, int row) {
    // Only 24-bit data holds colours directly. Plain 1-, 4- and 8-bit data holds indices, and the
    // colour comes from the table entry at that index. RLE data must be unpacked before it is read
    // this way.
    if (d.Header.BitCount == 24)
        return GetRgb(d, x, row);
    return ColorOf(d.Colors[static_cast<std::size_t>(GetIndex(d, x, row))]);
}

// Checks what every conversion promises about the target's layout.
void ExpectPlainTarget(const TDvDIBInfos& source, const TDvDIBInfos& target, int bitCount) {
    // Both the signed height and the width must come through unchanged, so a top-down source stays
    // top-down. BitsSize must be exactly one padded row per storage row, with no slack bytes and
    // no compression.
    EXPECT_EQ(target.Header.BitCount, bitCount);
    EXPECT_EQ(target.Header.Compression, BI_RGB);
    EXPECT_EQ(target.Header.SizeImage, 0u);
    EXPECT_EQ(target.Header.Width, source.Header.Width);
    EXPECT_EQ(target.Header.Height, source.Header.Height);
    EXPECT_EQ(target.BitsSize, static_cast<std::int64_t>(DibRowSize(source.Header.Width, bitCount) *
                                                         static_cast<std::size_t>(Rows(source))));
}

// An indexed DIB of random pixels and a random colour table.
TDvDIBInfos RandomIndexed(std::mt19937& rng, int width, int height, int bitCount) {
    // Every table entry, including entry 0, gets a random colour. This way a conversion that
    // ignored the table would show up as wrong colours.
    TDvDIBInfos d = MakeDib(width, height, bitCount);
    for (auto& c : d.Colors)
        c = RGBQuad{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                    static_cast<std::uint8_t>(rng()), 0};
    // Masks the random value into the index range of the depth. For example, 4 bits gives 15 and 1
    // bit gives 1, so every pixel indexes a real table entry.
    const int maxIndex = (1 << bitCount) - 1;
    for (int y = 0; y < Rows(d); ++y)
        for (int x = 0; x < width; ++x)
            SetIndex(d, x, y, static_cast<int>(rng()) & maxIndex);
    return d;
}

// Each channel is masked to 0..255 separately, so all three channels are independent random bytes.
TDvDIBInfos RandomTrueColor(std::mt19937& rng, int width, int height) {
    TDvDIBInfos d = MakeDib(width, height, 24);
    for (int y = 0; y < Rows(d); ++y)
        for (int x = 0; x < width; ++x)
            SetRgb(d, x, y,
                   Rgb{static_cast<int>(rng() & 255), static_cast<int>(rng() & 255),
                       static_cast<int>(rng() & 255)});
    return d;
}

// A true-colour image of one colour; height < 0 gives top-down rows.
TDvDIBInfos Uniform(int width, int height, Rgb color) {
    TDvDIBInfos d = MakeDib(width, height, 24);
    for (int y = 0; y < Rows(d); ++y)
        for (int x = 0; x < width; ++x)
            SetRgb(d, x, y, color);
    return d;
}

// Reads only the first ClrUsed entries. A reduction that leaves the rest of the table filled still
// compares equal here.
std::vector<Rgb> PaletteOf(const TDvDIBInfos& d) {
    std::vector<Rgb> colors;
    for (std::uint32_t i = 0; i < d.Header.ClrUsed; ++i)
        colors.push_back(ColorOf(d.Colors[i]));
    return colors;
}

using StepConversion = void (*)(const TDvDIBInfos&, TDvDIBInfos&, const StepFunction&);

// --- Unpacking and widening ---------------------------------------------------------------

TEST(ConvertPlain, UnpackAndWidenKeepColoursRowsAndTable) {
    using Routine = void (*)(const TDvDIBInfos&, TDvDIBInfos&);
    // From and To are bit counts. To equal to 24 switches the check from indices to colours.
    struct Case {
        const char* Name;
        Routine Convert;
        int From, To;
    };
    const Case cases[] = {
        {"1 to 4", Convert1BitRGBTo4BitRGB, 1, 4},
        {"1 to 8", Convert1BitRGBTo8BitRGB, 1, 8},
        {"4 to 8", Convert4BitRGBTo8BitRGB, 4, 8},
        {"1 to 24", Convert1BitRGBToTrueColor, 1, 24},
        {"4 to 24", Convert4BitRGBToTrueColor, 4, 24},
        {"8 to 24", Convert8BitRGBToTrueColor, 8, 24},
    };
    // A fixed seed keeps the random pictures, and so any failure, reproducible.
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        // Each conversion runs on a bottom-up and a top-down source. Width 13 leaves a partial
        // last byte at 1 and 4 bits, plus row padding.
        for (int height : {3, -3}) {
            SCOPED_TRACE(std::string(c.Name) + (height < 0 ? " top-down" : " bottom-up"));
            const TDvDIBInfos source = RandomIndexed(rng, 13, height, c.From);
            TDvDIBInfos target;
            c.Convert(source, target);
            ExpectPlainTarget(source, target, c.To);
            EXPECT_EQ(target.Header.ClrUsed, source.Header.ClrUsed);
            // The source table is carried over whole, even into a true-colour target that no
            // longer needs it.
            EXPECT_EQ(target.Colors, source.Colors);
            for (int y = 0; y < Rows(source); ++y) {
                for (int x = 0; x < 13; ++x) {
                    // A widened indexed target must keep the same index per pixel. A true-colour
                    // target must hold the colour that index had in the source table.
                    if (c.To == 24)
                        EXPECT_EQ(GetRgb(target, x, y), ColorAt(source, x, y));
                    else
                        EXPECT_EQ(GetIndex(target, x, y), GetIndex(source, x, y));
                }
            }
        }
    }
}

TEST(ConvertPlain, ToOneBitKeepsOnlyTheExactMonochromeColour) {
    // Only pixels exactly equal to this colour become bit 1. Every other pixel, however close,
    // becomes bit 0.
    const RGBColor white{255, 255, 255};
    // 24 bits: near-white stays black.
    const TDvDIBInfos trueColor = MakeTrueColor(
        {{{255, 255, 255}, {255, 255, 254}, {254, 255, 255}, {0, 0, 0}, {255, 255, 255}}});
    TDvDIBInfos target;
    ConvertTrueColorTo1BitRGB(trueColor, target, white);
    ExpectPlainTarget(trueColor, target, 1);
    // Bits are packed from the most significant bit down. Pixels 0 and 4 set give 1000 1000, which
    // is 0x88.
    EXPECT_EQ(target.Bits()[0], 0x88); // pixels 0 and 4
    EXPECT_EQ(target.Header.ClrUsed, 2u);
    // The target table always holds black at index 0 and the chosen colour at index 1.
    EXPECT_EQ(ColorOf(target.Colors[0]), (Rgb{0, 0, 0}));
    EXPECT_EQ(ColorOf(target.Colors[1]), (Rgb{255, 255, 255}));

    // Another monochrome colour.
    ConvertTrueColorTo1BitRGB(trueColor, target, RGBColor{254, 255, 255});
    // Only pixel 2 is exactly {254,255,255}. Its bit gives 0010 0000, which is 0x20.
    EXPECT_EQ(target.Bits()[0], 0x20);

    // Indexed sources go through the colour table; two entries of the same colour both count.
    TDvDIBInfos indexed8 = MakeDib(10, -2, 8);
    indexed8.Colors[3] = Quad({10, 20, 30});
    indexed8.Colors[200] = Quad({10, 20, 30});
    // Differs from the monochrome colour by one in blue, so pixels using index 4 must map to 0.
    indexed8.Colors[4] = Quad({10, 20, 31});
    for (int x = 0; x < 10; ++x)
        SetIndex(indexed8, x, 1, x % 3 == 0 ? 3 : x % 3 == 1 ? 200 : 4);
    Convert8BitTo1BitRGB(indexed8, target, RGBColor{10, 20, 30});
    ExpectPlainTarget(indexed8, target, 1);
    std::vector<int> bits;
    for (int x = 0; x < 10; ++x)
        bits.push_back(GetIndex(target, x, 1));
    // Columns with x % 3 of 0 or 1 use index 3 or 200, which both match. Only x % 3 == 2 (index 4)
    // gives 0.
    EXPECT_EQ(bits, (std::vector<int>{1, 1, 0, 1, 1, 0, 1, 1, 0, 1}));
    EXPECT_EQ(GetIndex(target, 0, 0), 0); // index 0 is black, not the monochrome colour

    // Only pixel 1 uses index 15, which is white. Its bit gives 0100 0000, which is 0x40.
    TDvDIBInfos indexed4 = MakeDib(3, 1, 4);
    indexed4.Colors[15] = Quad({255, 255, 255});
    SetIndex(indexed4, 1, 0, 15);
    Convert4BitRGBTo1BitRGB(indexed4, target, white);
    EXPECT_EQ(target.Bits()[0], 0x40);
    EXPECT_EQ(target.Header.ClrUsed, 2u);
}

TEST(Convert, RejectsWrongInputWithItsMessage) {
    using Plain = void (*)(const TDvDIBInfos&, TDvDIBInfos&);
    using Mono = void (*)(const TDvDIBInfos&, TDvDIBInfos&, RGBColor);
    // Kind picks which exception type must be thrown along with the exact message.
    struct Case {
        std::function<void(const TDvDIBInfos&, TDvDIBInfos&)> Convert;
        int BitCount;
        std::uint32_t Compression;
        const char* Message;
        int Kind; // 0 EDvDIBBadDIBType, 1 EDvDIBAssert
    };
    // The plain, mono and stepped adapters wrap three routine signatures into one callable. The
    // mono adapter always passes white, and the stepped adapter always passes an empty
    // StepFunction.
    auto plain = [](Plain f) { return [f](const TDvDIBInfos& s, TDvDIBInfos& t) { f(s, t); }; };
    auto mono = [](Mono f) {
        return [f](const TDvDIBInfos& s, TDvDIBInfos& t) { f(s, t, RGBColor{255, 255, 255}); };
    };
    auto stepped = [](StepConversion f) {
        return [f](const TDvDIBInfos& s, TDvDIBInfos& t) { f(s, t, {}); };
    };
    // Each case gives a source its routine rejects. Either the bit count is wrong for it, or the
    // bit count is right but RLE compression is set.
    const Case cases[] = {
        {plain(Convert1BitRGBTo4BitRGB), 4, 0,
         "Convert1BitRGBTo4BitRGB: Invalid Bitcount & Compression Combination", 0},
        {plain(Convert1BitRGBTo8BitRGB), 8, 0,
         "Convert1BitRGBTo8BitRGB: Invalid Bitcount & Compression Combination", 0},
        {plain(Convert4BitRGBTo8BitRGB), 4, BI_RLE4,
         "Convert4BitRGBTo8BitRGB: Invalid Bitcount & Compression Combination", 0},
        {plain(Convert1BitRGBToTrueColor), 24, 0,
         "Convert1BitRGBToTrueColor: Invalid Bitcount & Compression Combination", 0},
        {plain(Convert4BitRGBToTrueColor), 8, 0,
         "Convert4BitRGBToTrueColor: Invalid Bitcount & Compression Combination", 0},
        {plain(Convert8BitRGBToTrueColor), 8, BI_RLE8,
         "Convert8BitRGBToTrueColor: Invalid Bitcount & Compression Combination", 0},
        {mono(ConvertTrueColorTo1BitRGB), 8, 0, "ConvertTrueColorTo1BitRGB: Invalid Bitcount", 0},
        {mono(Convert8BitTo1BitRGB), 8, BI_RLE8,
         "Convert8BitTo1BitRGB: Invalid Bitcount or Compression", 0},
        {mono(Convert8BitTo1BitRGB), 4, 0, "Convert8BitTo1BitRGB: Invalid Bitcount or Compression",
         0},
        {mono(Convert4BitRGBTo1BitRGB), 4, BI_RLE4, "Convert4BitRGBTo1BitRGB: Invalid Bitcount", 0},
        {stepped(Convert8BitRGBTo4BitRGB), 8, BI_RLE8,
         "Convert8BitRGBTo4BitRGB: Invalid Bitcount or Compression", 0},
        {stepped(ConvertTrueColorTo8BitRGBLow), 8, 0,
         "ConvertTrueColorTo8BitRGBLow: Invalid Bitcount", 0},
        {stepped(ConvertTrueColorTo4BitRGBLow), 4, 0,
         "ConvertTrueColorTo4BitRGBLow: Invalid Bitcount", 0},
        {stepped(ConvertTrueColorTo8BitRGBHigh), 1, 0,
         "ConvertTrueColorTo8BitRGBHigh: Invalid Bitcount", 0},
        {stepped(ConvertTrueColorTo4BitRGBHigh), 8, 0,
         "ConvertTrueColorTo4BitRGBHigh: Invalid Bitcount", 0},
        {plain(ConvertToHalfTone), 8, BI_RLE8, "ConvertToHalfTone: Invalid DIB Format", 1},
        {plain(ConvertToHalfTone), 2, 0, "ConvertToHalfTone: Invalid Bit Count", 1},
        {plain(ConvertToHalfToneBW), 4, BI_RLE4, "ConvertToHalfToneBW: Invalid DIB Format", 1},
        {plain(ConvertToHalfToneBW), 32, 0, "ConvertToHalfToneBW: Invalid Bit Count", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        // MakeDib builds an uncompressed section of the given depth. Overwriting Compression
        // afterwards is what makes the RLE cases invalid.
        TDvDIBInfos source = MakeDib(5, 3, c.BitCount);
        source.Header.Compression = c.Compression;
        // The target starts out holding a real section. A failed conversion must leave it with no
        // bits and a zero size rather than the old data.
        TDvDIBInfos target = MakeDib(2, 2, 8); // any section it held is gone after a failure
        if (c.Kind == 0)
            ExpectError<EDvDIBBadDIBType>([&] { c.Convert(source, target); }, c.Message);
        else
            ExpectError<EDvDIBAssert>([&] { c.Convert(source, target); }, c.Message);
        EXPECT_EQ(target.Bits(), nullptr);
        EXPECT_EQ(target.BitsSize, 0);
    }
}

TEST(Convert, SourceSectionMustHoldEveryRow) {
    // A 7 x 5 top-down 24-bit source whose section is reallocated one byte short of five rows.
    // Both the reduction and the halftone must notice the missing byte before reading it.
    TDvDIBInfos source = MakeDib(7, -5, 24);
    source.AllocateBits(source.RowSize() * 5 - 1);
    TDvDIBInfos target;
    ExpectError<EDvDIBInvalidDIB>([&] { ConvertTrueColorTo8BitRGBLow(source, target, {}); },
                                  "ConvertTrueColorTo8BitRGBLow: Pixel Data Too Short");
    EXPECT_EQ(target.Bits(), nullptr);
    ExpectError<EDvDIBInvalidDIB>([&] { ConvertToHalfTone(source, target); },
                                  "ConvertToHalfTone: Pixel Data Too Short");

    // A zero width is rejected before any pixel is read, even though the section itself is valid.
    TDvDIBInfos noWidth = MakeDib(4, 4, 8);
    noWidth.Header.Width = 0;
    ExpectError<EDvDIBInvalidDIB>([&] { Convert8BitRGBToTrueColor(noWidth, target); },
                                  "Convert8BitRGBToTrueColor: Invalid Width or Height");
}

// --- Colour reduction ---------------------------------------------------------------------

TEST(Reduce, TwoColoursGiveExactlyThoseColours) {
    // Red spans 10..250, a range of 240, against 195 for green and 70 for blue. Red is therefore
    // the channel whose split decides the order.
    const Rgb dark{10, 200, 30}, light{250, 5, 100};
    const TDvDIBInfos source =
        MakeTrueColor({{dark, light, light, dark, light}, {light, light, light, light, dark}});
    for (StepConversion convert : {ConvertTrueColorTo8BitRGBLow, ConvertTrueColorTo8BitRGBHigh,
                                   ConvertTrueColorTo4BitRGBLow, ConvertTrueColorTo4BitRGBHigh}) {
        TDvDIBInfos target;
        convert(source, target, {});
        // Red varies most: the upper half (light) is reached first.
        EXPECT_EQ(PaletteOf(target), (std::vector<Rgb>{light, dark}));
        // Every pixel's colour must be reproduced exactly through the new table, at both depths
        // and with both methods.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(ColorAt(target, x, y), GetRgb(source, x, y));
    }
}

TEST(Reduce, SameHistogramCellMergesWithLowOnly) {
    // Red 8 and 15 share a 5-6-5 cell; its colour is the mean of the dropped low bits.
    const TDvDIBInfos source = MakeTrueColor({{{8, 0, 0}, {15, 0, 0}, {8, 0, 0}, {15, 0, 0}}});
    // Low and High share the same source. Low merges colours that fall into one cell, while High
    // keeps distinct colours apart.
    TDvDIBInfos low, high;
    ConvertTrueColorTo8BitRGBLow(source, low, {});
    ConvertTrueColorTo8BitRGBHigh(source, high, {});
    // Two pixels of 8 and two of 15 average 11.5, which comes out as 11. All four pixels then take
    // index 0.
    EXPECT_EQ(PaletteOf(low), (std::vector<Rgb>{{11, 0, 0}}));
    EXPECT_EQ(PaletteOf(high), (std::vector<Rgb>{{15, 0, 0}, {8, 0, 0}}));
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(GetIndex(low, x, 0), 0);
        // High lists 15 before 8. So pixels 0 and 2 (red 8) take index 1, and pixels 1 and 3 take
        // index 0.
        EXPECT_EQ(GetIndex(high, x, 0), x % 2 == 0 ? 1 : 0);
    }
}

TEST(Reduce, OneColourGivesOneEntryAndIndexZero) {
    // A 9 x 4 top-down uniform picture. A single colour leaves nothing to split, and every method
    // must still produce one entry.
    const TDvDIBInfos source = Uniform(9, -4, {33, 66, 99});
    for (StepConversion convert : {ConvertTrueColorTo8BitRGBLow, ConvertTrueColorTo8BitRGBHigh,
                                   ConvertTrueColorTo4BitRGBLow, ConvertTrueColorTo4BitRGBHigh}) {
        TDvDIBInfos target;
        convert(source, target, {});
        // The bit count is read from the target itself because the cases mix 8- and 4-bit
        // reductions. The check still pins layout and size.
        ExpectPlainTarget(source, target, target.Header.BitCount);
        EXPECT_EQ(PaletteOf(target), (std::vector<Rgb>{{33, 66, 99}}));
        // Walks every byte including row padding. Both the index-0 pixels and the padding must be
        // zero.
        for (std::size_t i = 0; i < static_cast<std::size_t>(target.BitsSize); ++i)
            EXPECT_EQ(target.Bits()[i], 0) << "byte " << i;
    }
}

TEST(Reduce, ChannelChoiceDiffersBetweenLowAndHigh) {
    // Green and blue vary with 3 vG < 2 vB <= 4 vG: Low splits on blue first, High on green, so
    // the same three colours come out in another order. (Values lie on the 5-6-5 grid, so the
    // Low cells hold the colours exactly.)
    const Rgb a{0, 8, 48}, b{0, 16, 16}, c{0, 40, 8};
    const TDvDIBInfos source = MakeTrueColor({{a, b, c}});
    // The same three colours come out in a different order from each method. This is because Low
    // and High pick different channels to split first.
    EXPECT_EQ(CreateLowPalette(source, 8, {}), (std::vector<RGBQuad>{Quad(a), Quad(c), Quad(b)}));
    EXPECT_EQ(CreateHighPalette(source, 8, {}), (std::vector<RGBQuad>{Quad(c), Quad(a), Quad(b)}));
}

TEST(Reduce, PalettesRespectTheDepthAndMapEveryPixelToItsLeaf) {
    std::mt19937 rng(99);
    // A 37 x 23 top-down noise picture. Its odd width leaves a partial byte per row at 4 bits and
    // row padding at both depths.
    const TDvDIBInfos source = RandomTrueColor(rng, 37, -23);
    struct Case {
        StepConversion Convert;
        int Bits;
    };
    for (const Case& c :
         {Case{ConvertTrueColorTo8BitRGBLow, 8}, Case{ConvertTrueColorTo4BitRGBLow, 4},
          Case{ConvertTrueColorTo8BitRGBHigh, 8}, Case{ConvertTrueColorTo4BitRGBHigh, 4}}) {
        TDvDIBInfos target;
        c.Convert(source, target, {});
        ExpectPlainTarget(source, target, c.Bits);
        const std::uint32_t colors = target.Header.ClrUsed;
        // Noise must give more than one entry, but never more entries than the depth can index: at
        // most 256 for 8 bits and 16 for 4 bits.
        EXPECT_GT(colors, 1u);
        EXPECT_LE(colors, 1u << c.Bits);
        // Every pixel maps to an entry in use, and close to its own colour on average.
        long long error = 0;
        for (int y = 0; y < 23; ++y) {
            for (int x = 0; x < 37; ++x) {
                // ASSERT stops the case at the first out-of-range index, before ColorAt reads past
                // the used table.
                ASSERT_LT(static_cast<std::uint32_t>(GetIndex(target, x, y)), colors);
                const Rgb want = GetRgb(source, x, y), got = ColorAt(target, x, y);
                error +=
                    std::abs(want.R - got.R) + std::abs(want.G - got.G) + std::abs(want.B - got.B);
            }
        }
        // The error sums the absolute difference of all three channels per pixel. The sum is
        // divided as integers by the 851 pixels and must stay under 60 at 8 bits or under 150 at 4
        // bits.
        EXPECT_LT(error / (23 * 37), c.Bits == 8 ? 60 : 150);
    }
}

TEST(Reduce, EightToFourBitsUsesOnlyTheIndicesInUse) {
    // Ten indices in use, scattered over the table; the other entries hold colours that must not
    // reach the palette.
    TDvDIBInfos source = MakeDib(21, 5, 8);
    std::mt19937 rng(3);
    // Every table entry starts as magenta {255,0,255}. Magenta surviving in the result would mean
    // unused entries were taken into the palette.
    for (auto& c : source.Colors)
        c = RGBQuad{255, 0, 255, 0};
    const int used[10] = {0, 5, 17, 40, 99, 128, 130, 201, 250, 255};
    for (int i = 0; i < 10; ++i)
        source.Colors[static_cast<std::size_t>(used[i])] =
            Quad({i * 25, 255 - i * 20, (i * 71) % 256});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 21; ++x)
            SetIndex(source, x, y, used[(x + 3 * y) % 10]);
    TDvDIBInfos target;
    Convert8BitRGBTo4BitRGB(source, target, {});
    ExpectPlainTarget(source, target, 4);
    // Ten distinct source colours need at most ten entries, fewer than the sixteen a 4-bit table
    // allows.
    EXPECT_LE(target.Header.ClrUsed, 10u);
    std::map<int, int> mapping;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 21; ++x) {
            const int oldIndex = GetIndex(source, x, y), newIndex = GetIndex(target, x, y);
            ASSERT_LT(static_cast<std::uint32_t>(newIndex), target.Header.ClrUsed);
            // The first sighting of an old index records its new index. Every later pixel with the
            // same old index must agree, so no source colour is split across two entries.
            auto [it, inserted] = mapping.emplace(oldIndex, newIndex);
            EXPECT_EQ(it->second, newIndex) << "index " << oldIndex << " maps two ways";
        }
    }
    for (const Rgb& c : PaletteOf(target))
        EXPECT_NE(c, (Rgb{255, 0, 255}));
}

TEST(Reduce, ProgressStepsOncePerLeafPosition) {
    std::mt19937 rng(5);
    const TDvDIBInfos noisy = RandomTrueColor(rng, 17, 9);
    // A single-colour picture has nothing to split, yet it must report the same number of steps as
    // noise.
    const TDvDIBInfos flat = Uniform(4, 4, {1, 2, 3});
    TDvDIBInfos indexed = MakeDib(8, 2, 8);
    struct Case {
        const char* Name;
        std::function<void(const TDvDIBInfos&, const StepFunction&)> Run;
        int Steps;
    };
    // Wraps a reduction so only the progress count matters. The target is built and then thrown
    // away.
    auto conversion = [](StepConversion f) {
        return [f](const TDvDIBInfos& s, const StepFunction& step) {
            TDvDIBInfos t;
            f(s, t, step);
        };
    };
    // The step count depends only on the depth: 256 for 8 bits and 16 for 4 bits. It holds for the
    // bare palette builders as well as the full conversions.
    const Case cases[] = {
        {"24 to 8 Low", conversion(ConvertTrueColorTo8BitRGBLow), 256},
        {"24 to 4 Low", conversion(ConvertTrueColorTo4BitRGBLow), 16},
        {"24 to 8 High", conversion(ConvertTrueColorTo8BitRGBHigh), 256},
        {"24 to 4 High", conversion(ConvertTrueColorTo4BitRGBHigh), 16},
        {"Low palette",
         [](const TDvDIBInfos& s, const StepFunction& f) { CreateLowPalette(s, 8, f); }, 256},
        {"High palette",
         [](const TDvDIBInfos& s, const StepFunction& f) { CreateHighPalette(s, 8, f); }, 256},
    };
    for (const Case& c : cases) {
        for (const TDvDIBInfos* source : {&noisy, &flat}) {
            int steps = 0;
            c.Run(*source, [&steps] { ++steps; });
            EXPECT_EQ(steps, c.Steps) << c.Name << (source == &flat ? " (one colour)" : "");
        }
    }
    int steps = 0;
    TDvDIBInfos target;
    // MakeDib's 8-bit picture still reports sixteen steps going to 4 bits.
    Convert8BitRGBTo4BitRGB(indexed, target, [&steps] { ++steps; });
    EXPECT_EQ(steps, 16);
}

// --- Halftone -----------------------------------------------------------------------------

TEST(Halftone, PaletteHasTheGridAndFiveExtras) {
    // Index (r * 7 + g) * 5 + b reaches the grid colour with red level r, green level g and blue
    // level b. For example, {102,128,64} is (2 * 7 + 3) * 5 + 1 = 86.
    const auto& palette = HalftonePalette();
    EXPECT_EQ(palette[0], (PaletteEntry{0, 0, 0, 0}));
    EXPECT_EQ(palette[86], (PaletteEntry{102, 128, 64, 0}));
    // Index 209 is the last grid entry, white, at (5 * 7 + 6) * 5 + 4. Indices 210 to 214 hold
    // extra colours beyond the grid.
    EXPECT_EQ(palette[209], (PaletteEntry{255, 255, 255, 0}));
    // Red level 5, green level 0, blue level 2 gives (35 + 0) * 5 + 2 = 177, which is {255,0,128}.
    EXPECT_EQ(palette[(5 * 7 + 0) * 5 + 2], (PaletteEntry{255, 0, 128, 0}));
    EXPECT_EQ(palette[210], (PaletteEntry{128, 0, 0, 0}));
    EXPECT_EQ(palette[214], (PaletteEntry{128, 128, 128, 0}));
}

TEST(Halftone, GridColourNeedsNoDiffusion) {
    // A colour lying exactly on the grid leaves no error to diffuse, so every pixel of the 11 x 6
    // top-down picture gets the same index.
    const TDvDIBInfos source = Uniform(11, -6, {102, 128, 64});
    TDvDIBInfos target;
    ConvertToHalfTone(source, target);
    ExpectPlainTarget(source, target, 8);
    // The target always carries the full 215-entry halftone table, whatever the source holds.
    EXPECT_EQ(target.Header.ClrUsed, 215u);
    for (std::size_t i = 0; i < 215; ++i)
        EXPECT_EQ(ToPaletteEntry(target.Colors[i]), HalftonePalette()[i]);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 11; ++x)
            EXPECT_EQ(GetIndex(target, x, y), 86);

    // The same colour through a 4-bit colour table.
    TDvDIBInfos indexed = MakeDib(5, 2, 4);
    // MakeDib's pixels use index 0, so giving entry 0 the grid colour makes every pixel map to 86
    // through the table.
    indexed.Colors[0] = Quad({102, 128, 64});
    ConvertToHalfTone(indexed, target);
    EXPECT_EQ(GetIndex(target, 4, 1), 86);
}

// A 5 x 3 picture worked by hand through the serpentine scan (rows 0 and 2 left to right, row 1
// right to left), with truncating division of negative adjustments.
const std::vector<std::vector<Rgb>> DiffusionPicture{
    {{30, 200, 90}, {120, 10, 250}, {255, 255, 0}, {77, 77, 77}, {3, 140, 222}},
    {{60, 60, 60}, {200, 100, 0}, {10, 250, 128}, {180, 40, 90}, {128, 128, 128}},
    {{250, 250, 250}, {0, 0, 0}, {99, 150, 201}, {45, 30, 15}, {160, 96, 32}},
};

TEST(Halftone, ErrorDiffusionFollowsTheSerpentineScan) {
    // The expected indices in both tables were worked out by hand from DiffusionPicture. A change
    // to the scan order, error weights or rounding of negative errors shifts them.
    const TDvDIBInfos source = MakeTrueColor(DiffusionPicture);
    TDvDIBInfos target;
    ConvertToHalfTone(source, target);
    const std::vector<std::vector<int>> expected{
        {61, 74, 205, 81, 19}, {41, 150, 32, 146, 87}, {209, 0, 93, 35, 116}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(GetIndex(target, x, y),
                      expected[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
                << x << "," << y;

    // The same target is reused. The black-and-white result replaces the 8-bit one and leaves a
    // two-entry table.
    ConvertToHalfToneBW(source, target);
    ExpectPlainTarget(source, target, 1);
    EXPECT_EQ(target.Header.ClrUsed, 2u);
    const std::vector<std::vector<int>> expectedBW{
        {0, 1, 1, 0, 1}, {0, 0, 1, 0, 0}, {1, 0, 0, 0, 1}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(GetIndex(target, x, y),
                      expectedBW[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
                << x << "," << y;
}

TEST(Halftone, ExtremeImagesStayOnTheGrid) {
    // Noise, and alternating black and white, push the errors hardest; outputs stay grid indices.
    std::mt19937 rng(11);
    // Random noise and a one-pixel checkerboard of black and white make the largest errors for
    // diffusion to carry.
    TDvDIBInfos noise = RandomTrueColor(rng, 64, 64);
    TDvDIBInfos checker = MakeDib(64, 64, 24);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            SetRgb(checker, x, y, (x + y) % 2 ? Rgb{255, 255, 255} : Rgb{0, 0, 0});
    for (const TDvDIBInfos* source : {&noise, &checker}) {
        TDvDIBInfos target;
        ConvertToHalfTone(*source, target);
        // Every output byte must be below 210, which means every pixel is a grid colour and none
        // is one of the five extras.
        for (std::int64_t i = 0; i < target.BitsSize; ++i)
            ASSERT_LT(target.Bits()[i], 210);
        // Only checks that the black-and-white form handles these pictures without throwing.
        ConvertToHalfToneBW(*source, target);
    }
    // Mid grey dithers to about half white.
    TDvDIBInfos grey = Uniform(32, 32, {128, 128, 128});
    TDvDIBInfos bw;
    // Mid grey between black and white dithers to a mix of the two. The result cannot be all black
    // or all white.
    ConvertToHalfToneBW(grey, bw);
    int white = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            white += GetIndex(bw, x, y);
    // The white pixels among the 1024 must number between 400 and 624, roughly 39% to 61%.
    EXPECT_GT(white, 400);
    EXPECT_LT(white, 624);
}

// --- Pixel-format changes of a held DIB ---------------------------------------------------

const Rgb Black{0, 0, 0}, White{255, 255, 255};

// A 32 x 6 picture of black and white blocks: every format holds it exactly and RLE packs it.
bool IsWhite(int x, int y) {
    // Blocks are 8 columns by 3 rows and alternate like a checkerboard. A 32 x 6 picture holds 4 x
    // 2 blocks, starting with black at the origin.
    return (x / 8 + y / 3) % 2 == 1;
}

TDvDIBInfos BlockPicture(TDvPixelFormat format) {
    // RLE formats are drawn as plain 4- or 8-bit pictures first and packed at the end.
    const bool rle4 = format == TDvPixelFormat::dvpf4BitRLE;
    const bool rle8 = format == TDvPixelFormat::dvpf8BitRLE;
    const int bits = format == TDvPixelFormat::dvpf1Bit           ? 1
                     : format == TDvPixelFormat::dvpf4Bit || rle4 ? 4
                     : format == TDvPixelFormat::dvpf8Bit || rle8 ? 8
                                                                  : 24;
    TDvDIBInfos d = MakeDib(32, 6, bits);
    // Indexed pictures use two indices that are not 0 and 1, so a lost table shows.
    const int black = bits == 1 ? 0 : bits == 4 ? 9 : 200;
    const int white = bits == 1 ? 1 : bits == 4 ? 3 : 7;
    if (bits != 24) {
        d.Colors[static_cast<std::size_t>(black)] = Quad(Black);
        d.Colors[static_cast<std::size_t>(white)] = Quad(White);
    }
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 32; ++x) {
            if (bits == 24)
                SetRgb(d, x, y, IsWhite(x, y) ? White : Black);
            else
                SetIndex(d, x, y, IsWhite(x, y) ? white : black);
        }
    if (rle4 || rle8) {
        TDvDIBInfos packed;
        if (rle4)
            Convert4BitRGBTo4BitRLE(d, packed);
        else
            Convert8BitRGBTo8BitRLE(d, packed);
        // The packed copy is returned, and the plain picture it came from is dropped.
        return packed;
    }
    return d;
}

// The infos unpacked if they hold RLE data.
TDvDIBInfos Unpacked(const TDvDIBInfos& d) {
    // Plain infos are cloned so the caller gets its own copy in every branch.
    TDvDIBInfos plain;
    if (d.Header.Compression == BI_RLE4)
        Convert4BitRLETo4BitRGB(d, plain);
    else if (d.Header.Compression == BI_RLE8)
        Convert8BitRLETo8BitRGB(d, plain);
    else
        plain = d.Clone();
    return plain;
}

TEST(SetPixelFormat, EveryChainGivesTheAskedFormatAndKeepsThePicture) {
    using F = TDvPixelFormat;
    // Six sources, eight targets and two qualities give 96 chains, including every chain from a
    // format to itself.
    const F sources[] = {F::dvpf1Bit, F::dvpf4Bit,    F::dvpf4BitRLE,
                         F::dvpf8Bit, F::dvpf8BitRLE, F::dvpf24Bit};
    const F targets[] = {F::dvpf1Bit,    F::dvpf4Bit,  F::dvpf4BitRLE,  F::dvpf8Bit,
                         F::dvpf8BitRLE, F::dvpf24Bit, F::dvpfHalftone, F::dvpfHalftoneBW};
    for (int quality : {0, 1}) {
        for (F from : sources) {
            for (F to : targets) {
                SCOPED_TRACE("from " + std::to_string(static_cast<int>(from)) + " to " +
                             std::to_string(static_cast<int>(to)) + " quality " +
                             std::to_string(quality));
                TDvInternalDIB dib;
                // Install takes the picture, and GetPixelFormat must then report the format it was
                // built in.
                dib.Install(BlockPicture(from));
                ASSERT_EQ(dib.GetPixelFormat(), from);
                int steps = 0;
                dib.SetPixelFormat(
                    to, quality, [&steps] { ++steps; }, RGBColor{255, 255, 255});
                // The halftone targets are not formats of their own. They end as plain 8-bit and
                // 1-bit pictures.
                const F expected = to == F::dvpfHalftone     ? F::dvpf8Bit
                                   : to == F::dvpfHalftoneBW ? F::dvpf1Bit
                                                             : to;
                EXPECT_EQ(dib.GetPixelFormat(), expected);
                EXPECT_EQ(dib.Width, 32);
                EXPECT_EQ(dib.Height, 6);
                // The header height stays positive, so every chain leaves the 6-row picture
                // bottom-up.
                EXPECT_EQ(dib.Infos.Header.Height, 6);
                // A finished chain leaves no separate palette behind.
                EXPECT_FALSE(dib.Palette.has_value());
                const TDvDIBInfos plain = Unpacked(dib.Infos);
                for (int y = 0; y < 6; ++y)
                    for (int x = 0; x < 32; ++x)
                        ASSERT_EQ(ColorAt(plain, x, y), IsWhite(x, y) ? White : Black)
                            << x << "," << y;
                // Only the adaptive palettes report progress.
                const bool adaptive =
                    (to == F::dvpf4Bit || to == F::dvpf4BitRLE || to == F::dvpf8Bit ||
                     to == F::dvpf8BitRLE) &&
                    (from == F::dvpf24Bit || ((from == F::dvpf8Bit || from == F::dvpf8BitRLE) &&
                                              (to == F::dvpf4Bit || to == F::dvpf4BitRLE)));
                const int leaves = to == F::dvpf8Bit || to == F::dvpf8BitRLE ? 256 : 16;
                // A chain from a format to itself does no work and reports no steps.
                EXPECT_EQ(steps, adaptive && from != to ? leaves : 0);
            }
        }
    }
}

TEST(SetPixelFormat, RejectsUnknownQualityAndTargets) {
    TDvInternalDIB dib;
    dib.Install(BlockPicture(TDvPixelFormat::dvpf24Bit));
    for (TDvPixelFormat to : {TDvPixelFormat::dvpf8Bit, TDvPixelFormat::dvpf4BitRLE})
        ExpectError<EDvDIBAssert>(
            [&] {
                // Quality 2 is rejected for a reduction, whether to plain 8 bits or to 4-bit RLE.
                dib.SetPixelFormat(to, 2, {}, RGBColor{255, 255, 255});
            },
            "TDvIntenalDIB.SetPixelsFormat: PixelFormat Error");
    ExpectError<EDvDIBAssert>(
        [&] {
            // The value 9 names no pixel format, so it is rejected whatever the quality.
            dib.SetPixelFormat(static_cast<TDvPixelFormat>(9), 0, {}, RGBColor{255, 255, 255});
        },
        "TDvIntenalDIB.SetPixelsFormat: PixelFormat Error");
    // Quality does not matter where no colours are reduced.
    dib.SetPixelFormat(TDvPixelFormat::dvpf1Bit, 2, {}, RGBColor{255, 255, 255});
    EXPECT_EQ(dib.GetPixelFormat(), TDvPixelFormat::dvpf1Bit);
}

TEST(SetPixelFormat, FailureLeavesTheImageAsItWas) {
    // Noise cannot be packed: the RLE step fails after the reduction succeeded.
    std::mt19937 rng(17);
    TDvInternalDIB dib;
    // A 16 x 16 noise picture reduces to 8 bits without trouble, but its runs are too short to
    // pack.
    dib.Install(RandomTrueColor(rng, 16, 16));
    // The raw section bytes are captured so the comparison after the failure is byte for byte.
    const std::vector<std::uint8_t> before = test::SectionOf(dib.Infos);
    ExpectError<EDvDIBCompressionFailed>(
        [&] {
            dib.SetPixelFormat(TDvPixelFormat::dvpf8BitRLE, 0, {}, RGBColor{255, 255, 255});
        },
        "Convert8BitRGBTo8BitRLE: Compression Failed");
    // After the failed packing step the held image is still true colour, and its section is
    // unchanged.
    EXPECT_EQ(dib.GetPixelFormat(), TDvPixelFormat::dvpf24Bit);
    EXPECT_EQ(test::SectionOf(dib.Infos), before);
}

TEST(SetPixelFormat, RleEightToRleFourReportsItsProgress) {
    TDvDIB dib;
    // The picture is installed through the wrapper's inner DIB, so the wrapper sees an 8-bit RLE
    // image.
    dib.MutableInternal().Install(BlockPicture(TDvPixelFormat::dvpf8BitRLE));
    std::vector<std::string> messages;
    int running = 0, ends = 0;
    // Starting carries the message, and Running marks each step. Any other stage is counted as an
    // end.
    dib.OnProgress = [&](TDvDIB::ProgressStage stage, int, const std::string& message) {
        if (stage == TDvDIB::ProgressStage::Starting)
            messages.push_back(message);
        else if (stage == TDvDIB::ProgressStage::Running)
            ++running;
        else
            ++ends;
    };
    // Going from 8-bit RLE to 4-bit RLE builds a 16-leaf palette, so 16 steps are expected in
    // total.
    dib.SetPixelFormat(TDvPixelFormat::dvpf4BitRLE);
    EXPECT_EQ(dib.GetPixelFormat(), TDvPixelFormat::dvpf4BitRLE);
    EXPECT_EQ(messages, std::vector<std::string>{"PixelFormat 8BitRLE -> 4BitRLE"});
    EXPECT_EQ(running, 15); // the 16th step is the end
    EXPECT_EQ(ends, 1);
}

TEST(CreateTrueColorPalette, SetsTheTableAndLeavesThePixels) {
    // Red 8 and 15 fall into one 5-6-5 cell. Low merges them into 11, while High keeps both.
    const TDvDIBInfos picture = MakeTrueColor({{{8, 0, 0}, {15, 0, 0}, {200, 100, 50}}});
    for (int quality : {0, 1}) {
        TDvInternalDIB dib;
        dib.Install(picture.Clone());
        int steps = 0;
        // Building the palette steps once per leaf of a 256-entry palette, at either quality.
        dib.CreateTrueColorPalette(quality, [&steps] { ++steps; });
        EXPECT_EQ(steps, 256);
        EXPECT_EQ(dib.GetPixelFormat(), TDvPixelFormat::dvpf24Bit);
        // Only the colour table changes. The format stays 24-bit and the pixel bytes stay
        // identical to the source.
        EXPECT_EQ(test::SectionOf(dib.Infos), test::SectionOf(picture));
        const std::vector<Rgb> expected =
            quality == 0 ? std::vector<Rgb>{{200, 100, 50}, {11, 0, 0}}
                         : std::vector<Rgb>{{200, 100, 50}, {15, 0, 0}, {8, 0, 0}};
        EXPECT_EQ(PaletteOf(dib.Infos), expected);
    }
    TDvInternalDIB dib;
    // An 8-bit picture is rejected, because the palette is only built for true-colour images.
    dib.Install(MakeDib(4, 4, 8));
    ExpectError<EDvDIBBadDIBType>([&] { dib.CreateTrueColorPalette(0, {}); },
                                  "TDvInternalDIB.CreateTrueColorPalette: Bad DIB Type");
}

} // namespace
} // namespace gf
