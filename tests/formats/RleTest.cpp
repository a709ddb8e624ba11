// RLE8 and RLE4: the encoders' byte output and room checks, the decoders' walk over good,
// malformed and truncated data, and round trips.
#include "formats/DvRLE.h"

#include "formats/DibFixtures.h"
#include "formats/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace gf {
namespace {

using test::ExpectError;
using test::GetIndex;
using test::MakeDib;
using test::MakeRle;
using test::SectionOf;
using test::SetIndex;
using Bytes = std::vector<std::uint8_t>;
using Rows = std::vector<std::vector<int>>;

// A plain DIB whose storage rows hold the given pixel values.
TDvDIBInfos PlainFromRows(const Rows& rows, int bitCount, bool topDown = false) {
    // Width comes from the first row, and a negative height passed to MakeDib makes the image
    // top-down. Pixels past the end of a shorter row are not set here.
    const int height = static_cast<int>(rows.size());
    TDvDIBInfos d = MakeDib(static_cast<int>(rows[0].size()), topDown ? -height : height, bitCount);
    // y is the storage row, so rows[0] is the first row in memory whichever way the image faces.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < static_cast<int>(rows[static_cast<std::size_t>(y)].size()); ++x)
            SetIndex(d, x, y, rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
    return d;
}

// Reads every pixel back in storage order, leaving out row padding. The height is taken as
// absolute so that top-down images read the same way.
Rows StorageRows(const TDvDIBInfos& d) {
    Rows rows;
    const int height = d.Header.Height < 0 ? -d.Header.Height : d.Header.Height;
    for (int y = 0; y < height; ++y) {
        rows.emplace_back();
        for (int x = 0; x < d.Header.Width; ++x)
            rows.back().push_back(GetIndex(d, x, y));
    }
    return rows;
}

// Uses the 8-bit encoder for BitCount 8 and the 4-bit encoder otherwise. Before returning the
// compressed bytes, it checks that BitsSize, the mapped size and Header.SizeImage all agree.
Bytes Encode(const TDvDIBInfos& source) {
    TDvDIBInfos target;
    if (source.Header.BitCount == 8)
        Convert8BitRGBTo8BitRLE(source, target);
    else
        Convert4BitRGBTo4BitRLE(source, target);
    EXPECT_EQ(target.BitsSize, static_cast<std::int64_t>(target.FileMap.Size()));
    EXPECT_EQ(target.Header.SizeImage, static_cast<std::uint32_t>(target.BitsSize));
    return SectionOf(target);
}

// Wraps the raw bytes in an RLE DIB with MakeRle and decodes it. The result must be uncompressed,
// with SizeImage 0 and BitsSize exactly RowSize() times the absolute height, for example RowSize()
// times 2 for a 4 x 2 image.
Rows Decode(int width, int height, int bitCount, const Bytes& data) {
    TDvDIBInfos target;
    const TDvDIBInfos source = MakeRle(width, height, bitCount, data);
    if (bitCount == 8)
        Convert8BitRLETo8BitRGB(source, target);
    else
        Convert4BitRLETo4BitRGB(source, target);
    EXPECT_EQ(target.Header.Compression, BI_RGB);
    EXPECT_EQ(target.Header.SizeImage, 0u);
    EXPECT_EQ(target.BitsSize,
              static_cast<std::int64_t>(target.RowSize() *
                                        static_cast<std::size_t>(height < 0 ? -height : height)));
    return StorageRows(target);
}

// --- Encoding -----------------------------------------------------------------------------

TEST(RleEncode, WorkedExampleRunThenAbsolute) {
    const TDvDIBInfos source = PlainFromRows({{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 1, 2, 3, 4, 5, 6}}, 8);
    TDvDIBInfos target;
    Convert8BitRGBTo8BitRLE(source, target);
    EXPECT_EQ(SectionOf(target), (Bytes{10, 7, 0, 6, 1, 2, 3, 4, 5, 6, 0, 0, 0, 1}));
    EXPECT_EQ(target.BitsSize, 14);
    EXPECT_EQ(target.Header.SizeImage, 14u);
    EXPECT_EQ(target.Header.Compression, BI_RLE8);
    EXPECT_EQ(target.Header.BitCount, 8);
    EXPECT_EQ(target.Header.Height, 1);
}

TEST(RleEncode, WorkedExampleShortLiteralBecomesRuns) {
    // Two all-zero rows below give the first row room enough.
    const TDvDIBInfos source =
        PlainFromRows({{5, 5, 5, 1, 2, 3, 3}, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}}, 8);
    // 5,5,5 is a run of 3. The literal 1,2 is too short and becomes two runs of one, 1,1 and 1,2.
    // Then 3,3 is a run of 2. Row 0 takes 10 bytes, each zero row takes 4 (a 7-pixel run plus end
    // of line) and end of bitmap takes 2: 20 in all.
    EXPECT_EQ(Encode(source), (Bytes{3, 5, 1, 1, 1, 2, 2, 3, 0, 0, //
                                     7, 0, 0, 0,                   //
                                     7, 0, 0, 0,                   //
                                     0, 1}));
}

// One 64-pixel row: the given pixels, then zeros to the end.
TEST(RleEncode, Rle8StateMachine) {
    // Start holds the leading pixels; the loop below pads the row to 64 with zeros. Expected ends
    // with the zero run's code.
    struct Case {
        std::vector<int> Start;
        Bytes Expected;
    };
    // Take {1,2,3}: absolute 0,3,1,2,3, a pad 0 because three is odd, then 61,0 for the 61 zeros.
    // Take {1,2,2}: 1,1 then 2,2 then 61 zeros, 1 + 2 + 61 = 64 pixels.
    const Case cases[] = {
        // Run, then literal 1,2 shortened to runs of one, run of two.
        {{5, 5, 5, 1, 2, 3, 3}, {3, 5, 1, 1, 1, 2, 2, 3, 57, 0}},
        // A literal shrunk to one byte is a run of one.
        {{1, 2, 2}, {1, 1, 2, 2, 61, 0}},
        // Odd literal gets a pad byte; the zero that follows joins the zeros' run.
        {{1, 2, 3}, {0, 3, 1, 2, 3, 0, 61, 0}},
        {{1, 2, 3, 4}, {0, 4, 1, 2, 3, 4, 60, 0}},
        // The literal's last byte starts the run that ends it.
        {{1, 2, 3, 3, 3, 4}, {1, 1, 1, 2, 3, 3, 1, 4, 58, 0}},
        {{9}, {1, 9, 63, 0}},
        {{}, {64, 0}},
    };
    for (const Case& c : cases) {
        std::vector<int> row = c.Start;
        row.resize(64, 0);
        Bytes expected = c.Expected;
        expected.insert(expected.end(), {0, 0, 0, 1});
        EXPECT_EQ(Encode(PlainFromRows({row}, 8)), expected)
            << "row starting with " << c.Start.size() << " pixels";
    }
}

// Row 0 is the values 0..255. The literal stops at 255 bytes (0..254), so the pixel 255 must come
// out as a run of one.
TEST(RleEncode, Rle8CodesStopAt255) {
    // Row 0: a literal that reaches 255 bytes and a different pixel after it; row 1: a run that
    // reaches 255 and one more equal pixel.
    std::vector<int> literal;
    for (int i = 0; i < 256; ++i)
        literal.push_back(i);
    const TDvDIBInfos source = PlainFromRows({literal, std::vector<int>(256, 0)}, 8);
    // Absolute escape with a count of 255, followed by the bytes 0..254.
    Bytes expected{0, 255};
    for (int i = 0; i < 255; ++i)
        expected.push_back(static_cast<std::uint8_t>(i));
    // Pad byte for the odd literal, run 1,255, end of line, then row 1 as run 255,0 and run 1,0,
    // end of line, and end of bitmap: 13 bytes.
    expected.insert(expected.end(), {0, 1, 255, 0, 0, 255, 0, 1, 0, 0, 0, 0, 1});
    EXPECT_EQ(Encode(source), expected);
}

TEST(RleEncode, Rle4StateMachineOnBytes) {
    // 64 pixels: bytes 12 34 56, then zeros. The literal gets the first zero byte, gives it back
    // when the second arrives; 6 + 58 pixels.
    std::vector<int> row{1, 2, 3, 4, 5, 6};
    row.resize(64, 0);
    // Absolute 0,6 with three bytes, an odd count, so one pad byte 0 follows. Then 58 zero pixels
    // as 58,0, then end of line and end of bitmap.
    EXPECT_EQ(Encode(PlainFromRows({row}, 4)),
              (Bytes{0, 6, 0x12, 0x34, 0x56, 0, 58, 0, 0, 0, 0, 1}));

    // 300 pixels of one byte value: runs stop at 127 bytes (254 pixels).
    const std::vector<int> uniform(300, 7);
    // 300 pixels are 150 bytes of 0x77. They split into 254 pixels (127 bytes) and the remaining
    // 46 pixels.
    EXPECT_EQ(Encode(PlainFromRows({uniform}, 4)), (Bytes{254, 0x77, 46, 0x77, 0, 0, 0, 1}));
}

TEST(RleEncode, Rle4CountsStopAtTheLastPixel) {
    // 11 pixels: four zero bytes (8 pixels), then two different bytes holding the last 3 pixels.
    // The absolute string says 3 pixels; the all-zero row's run says 11.
    const TDvDIBInfos source =
        PlainFromRows({{0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}, std::vector<int>(11, 0)}, 4);
    // Row 0: run 8,0x00 for the four zero bytes, then absolute 0,3 over 0x12,0x30. That is two
    // bytes, an even count, so no pad, and the spare low nibble of 0x30 is not counted. Row 1 is
    // the run 11,0x00.
    EXPECT_EQ(Encode(source), (Bytes{8, 0x00, 0, 3, 0x12, 0x30, 0, 0, //
                                     11, 0x00, 0, 0,                  //
                                     0, 1}));
    // A single trailing byte of an odd-width row is a run of one pixel.
    const TDvDIBInfos odd =
        PlainFromRows({{4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 9}, std::vector<int>(11, 0)}, 4);
    // 0x44 three times is 6 pixels and 0x55 twice is 4. The last byte 0x90 holds one pixel,
    // written as run 1,0x90.
    EXPECT_EQ(Encode(odd), (Bytes{6, 0x44, 4, 0x55, 1, 0x90, 0, 0, 11, 0x00, 0, 0, 0, 1}));
}

TEST(RleEncode, RoomChecks) {
    struct Case {
        const char* Name;
        std::vector<int> Row; // an 8-bit image of one row: its room is the row size
        bool Fits;
    };
    // 8-pixel rows: 4,1 and 4,2 use 4 bytes, and end of line plus end of bitmap fill the remaining
    // 4. A third run leaves only 4 bytes where 6 are needed. In the 12-pixel rows the leading
    // nines' run takes 2 bytes, leaving 10: absolute of 3 needs 4 + 6 = 10, absolute of 5 needs 6
    // + 6 = 12.
    const Case cases[] = {
        // Runs need 6 bytes left, the end of line 4, the end of bitmap 2: exactly 8 bytes.
        {"two runs fill the room exactly", {1, 1, 1, 1, 2, 2, 2, 2}, true},
        {"a third run has 4 bytes left", {1, 1, 1, 1, 2, 2, 2, 3}, false},
        // An absolute string of L bytes needs L rounded up to even plus 6.
        {"absolute of 3 with 10 left", {9, 9, 9, 9, 9, 9, 9, 9, 9, 1, 2, 3}, true},
        {"absolute of 5 with 10 left", {9, 9, 9, 9, 9, 9, 9, 1, 2, 3, 4, 5}, false},
        {"one pixel: room 4", {1}, false},
    };
    for (const Case& c : cases) {
        const TDvDIBInfos source = PlainFromRows({c.Row}, 8);
        TDvDIBInfos target;
        if (c.Fits) {
            EXPECT_NO_THROW(Convert8BitRGBTo8BitRLE(source, target)) << c.Name;
            // Both fitting cases use the whole room, for example 2 + 6 + 4 = 12 bytes for the
            // absolute of 3.
            EXPECT_EQ(target.BitsSize, static_cast<std::int64_t>(source.RowSize())) << c.Name;
        } else {
            // On overflow the encoder throws and leaves target with no bits and BitsSize 0.
            ExpectError<EDvDIBCompressionFailed>([&] { Convert8BitRGBTo8BitRLE(source, target); },
                                                 "Convert8BitRGBTo8BitRLE: Compression Failed");
            EXPECT_EQ(target.Bits(), nullptr) << c.Name;
            EXPECT_EQ(target.BitsSize, 0) << c.Name;
        }
    }
    // The 4-bit encoder has the same room check: a single pixel does not fit.
    const TDvDIBInfos tiny4 = PlainFromRows({{3}}, 4);
    TDvDIBInfos target;
    ExpectError<EDvDIBCompressionFailed>([&] { Convert4BitRGBTo4BitRLE(tiny4, target); },
                                         "Convert4BitRGBTo4BitRLE: Compression Failed");
}

TEST(RleEncode, TopDownSourceGoesBottomLineFirst) {
    // Storage row 0 of a top-down image is its top line; it must come out last.
    const Rows rows{std::vector<int>(16, 1), std::vector<int>(16, 2), std::vector<int>(16, 3)};
    TDvDIBInfos target;
    Convert8BitRGBTo8BitRLE(PlainFromRows(rows, 8, true), target);
    // Bottom line first: the 3s, then the 2s, then the 1s, each as a run of 16 with end of line.
    // The output height becomes positive 3.
    EXPECT_EQ(SectionOf(target), (Bytes{16, 3, 0, 0, 16, 2, 0, 0, 16, 1, 0, 0, 0, 1}));
    EXPECT_EQ(target.Header.Height, 3);

    TDvDIBInfos target4;
    Convert4BitRGBTo4BitRLE(PlainFromRows(rows, 4, true), target4);
    // At 4 bits the 16-pixel rows are runs of 16 over the bytes 0x33, 0x22 and 0x11.
    EXPECT_EQ(SectionOf(target4), (Bytes{16, 0x33, 0, 0, 16, 0x22, 0, 0, 16, 0x11, 0, 0, 0, 1}));
    EXPECT_EQ(target4.Header.Height, 3);
}

TEST(RleEncode, ShortSectionIsRejectedBeforeReading) {
    TDvDIBInfos source = MakeDib(16, 4, 8);
    // 48 bytes for a 16 x 4 image. The size is checked before any pixel is read, and no bits are
    // allocated.
    source.AllocateBits(16 * 3); // one row short
    TDvDIBInfos target;
    ExpectError<EDvDIBInvalidDIB>([&] { Convert8BitRGBTo8BitRLE(source, target); },
                                  "Convert8BitRGBTo8BitRLE: Pixel Data Too Short");
    EXPECT_EQ(target.Bits(), nullptr);
}

TEST(Rle, RejectsWrongBitCountOrCompression) {
    using Routine = void (*)(const TDvDIBInfos&, TDvDIBInfos&);
    struct Case {
        Routine Convert;
        int BitCount;
        std::uint32_t Compression;
        const char* Message;
    };
    // Each decoder needs its own bit count together with its RLE compression. Each encoder needs
    // BI_RGB with its own bit count. Any mismatch throws EDvDIBBadDIBType.
    const Case cases[] = {
        {Convert8BitRLETo8BitRGB, 8, BI_RGB,
         "Convert8BitRLETo8BitRGB: Invalid Bitcount & Compression Combination"},
        {Convert8BitRLETo8BitRGB, 4, BI_RLE8,
         "Convert8BitRLETo8BitRGB: Invalid Bitcount & Compression Combination"},
        {Convert4BitRLETo4BitRGB, 4, BI_RLE8,
         "Convert4BitRLETo4BitRGB: Invalid Bitcount & Compression Combination"},
        {Convert4BitRLETo4BitRGB, 8, BI_RLE4,
         "Convert4BitRLETo4BitRGB: Invalid Bitcount & Compression Combination"},
        {Convert8BitRGBTo8BitRLE, 8, BI_RLE8,
         "Convert8BitRGBTo8BitRLE: Invalid Bitcount & Compression Combination"},
        {Convert8BitRGBTo8BitRLE, 24, BI_RGB,
         "Convert8BitRGBTo8BitRLE: Invalid Bitcount & Compression Combination"},
        {Convert4BitRGBTo4BitRLE, 4, BI_RLE4,
         "Convert4BitRGBTo4BitRLE: Invalid Bitcount & Compression Combination"},
        {Convert4BitRGBTo4BitRLE, 1, BI_RGB,
         "Convert4BitRGBTo4BitRLE: Invalid Bitcount & Compression Combination"},
    };
    for (const Case& c : cases) {
        TDvDIBInfos source = MakeDib(8, 8, c.BitCount);
        source.Header.Compression = c.Compression;
        TDvDIBInfos target;
        ExpectError<EDvDIBBadDIBType>([&] { c.Convert(source, target); }, c.Message);
        EXPECT_EQ(target.Bits(), nullptr);
    }
}

// --- Decoding -----------------------------------------------------------------------------

TEST(RleDecode, GoodData) {
    struct Case {
        const char* Name;
        int BitCount, Width, Height;
        Bytes Data;
        Rows Expected; // storage rows
    };
    // "delta right and up", 4 x 3: 1,7 sets (0,0). Delta 2,1 moves to column 2 of row 1, where 1,8
    // writes. 0,0 goes to column 0 of row 2, where 1,9 writes. Storage rows are bottom-up, so "up"
    // is the next storage row. A delta may land on column 4 or on the row past the last one, and
    // an end of line may reach that row, as long as nothing is written there.
    const Case cases[] = {
        {"run and absolute", 8, 6, 1, {3, 5, 0, 3, 1, 2, 3, 0, 0, 0, 0, 1}, {{5, 5, 5, 1, 2, 3}}},
        {"end of bitmap first", 8, 3, 2, {0, 1, 9, 9}, {{0, 0, 0}, {0, 0, 0}}},
        {"run reaching the row end exactly", 8, 4, 1, {4, 9, 0, 1}, {{9, 9, 9, 9}}},
        {"even absolute has no pad", 8, 4, 1, {0, 4, 1, 2, 3, 4, 0, 1}, {{1, 2, 3, 4}}},
        {"delta right and up",
         8,
         4,
         3,
         {1, 7, 0, 2, 2, 1, 1, 8, 0, 0, 1, 9, 0, 1},
         {{7, 0, 0, 0}, {0, 0, 0, 8}, {9, 0, 0, 0}}},
        {"delta to the last corner, then end",
         8,
         4,
         2,
         {0, 2, 4, 2, 0, 1},
         {{0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"lines after the last row may end", 8, 2, 1, {2, 3, 0, 0, 0, 1}, {{3, 3}}},
        // 4 bits: run nibbles alternate from the code's first pixel, whatever the column.
        {"4-bit run of 3 from column 1", 4, 4, 1, {0, 2, 1, 0, 3, 0xA5, 0, 1}, {{0, 10, 5, 10}}},
        {"4-bit absolute of 5, padded to 4 bytes",
         4,
         6,
         1,
         {0, 5, 0x12, 0x34, 0x50, 0, 1, 0x70, 0, 1},
         {{1, 2, 3, 4, 5, 7}}},
        {"4-bit run fills the spare nibble of an odd row", 4, 3, 1, {4, 0x12, 0, 1}, {{1, 2, 1}}},
        {"4-bit odd column after delta ORs the low nibble",
         4,
         4,
         1,
         {0, 2, 3, 0, 1, 0xC0, 0, 1},
         {{0, 0, 0, 12}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.Width, c.Height, c.BitCount, c.Data), c.Expected) << c.Name;

    // The spare nibble written by a run over an odd width is kept in the storage.
    TDvDIBInfos target;
    Convert4BitRLETo4BitRGB(MakeRle(3, 1, 4, {4, 0x12, 0, 1}), target);
    EXPECT_EQ(target.Bits()[1], 0x12);
}

TEST(RleDecode, MalformedDataIsRejected) {
    struct Case {
        const char* Name;
        int BitCount, Width, Height;
        Bytes Data;
        int Number; // of "Bad RLE Data n"
    };
    // The number names the failing check: at 8 bits, 1 is end of line, 2 delta, 3 absolute and 4
    // run; at 4 bits the same checks are 5 to 8. At 4 bits the limits use the width rounded up to
    // even, 6 for width 5. An end of line, delta or write that starts from the row past the last
    // one is rejected.
    const Case cases[] = {
        {"end of line below the last row", 8, 4, 2, {0, 0, 0, 0, 0, 0, 0, 1}, 1},
        {"delta right of the row", 8, 4, 2, {0, 2, 5, 0, 0, 1}, 2},
        {"delta past the last row", 8, 4, 2, {0, 2, 0, 3, 0, 1}, 2},
        {"absolute past the row end", 8, 4, 2, {2, 1, 0, 3, 1, 2, 3, 0, 0, 1}, 3},
        {"absolute after the last row", 8, 4, 2, {0, 0, 0, 0, 0, 3, 1, 2, 3, 0}, 3},
        {"run one pixel past the row end", 8, 4, 1, {5, 9, 0, 1}, 4},
        {"run after two runs fill the row", 8, 4, 1, {2, 9, 2, 9, 1, 9}, 4},
        {"run after the last row", 8, 4, 1, {0, 0, 1, 9}, 4},
        // A delta may land on the row after the last one, but nothing may be written there.
        {"run after a delta onto the row past the end", 8, 4, 2, {0, 2, 1, 2, 1, 9}, 4},
        {"4-bit end of line below the last row", 4, 5, 2, {0, 0, 0, 0, 0, 0}, 5},
        {"4-bit delta right of the even width", 4, 5, 1, {0, 2, 7, 0}, 6},
        {"4-bit delta past the last row", 4, 5, 1, {0, 2, 0, 2}, 6},
        {"4-bit absolute past the even width", 4, 5, 1, {0, 7, 0x12, 0x34, 0x56, 0x70}, 7},
        {"4-bit absolute after the last row", 4, 5, 1, {0, 0, 0, 3, 0x12, 0x30}, 7},
        {"4-bit run past the even width", 4, 5, 1, {7, 0x11, 0, 1}, 8},
        {"4-bit run after a delta onto the row past the end", 4, 5, 1, {0, 2, 1, 1, 1, 0x11}, 8},
    };
    for (const Case& c : cases) {
        const TDvDIBInfos source = MakeRle(c.Width, c.Height, c.BitCount, c.Data);
        TDvDIBInfos target;
        const std::string routine =
            c.BitCount == 8 ? "Convert8BitRLETo8BitRGB" : "Convert4BitRLETo4BitRGB";
        SCOPED_TRACE(c.Name);
        ExpectError<EDvDIBInvalidDIB>(
            [&] {
                if (c.BitCount == 8)
                    Convert8BitRLETo8BitRGB(source, target);
                else
                    Convert4BitRLETo4BitRGB(source, target);
            },
            routine + ": Bad RLE Data " + std::to_string(c.Number));
        // Unlike truncation, a rejected stream keeps nothing: no bits and BitsSize 0.
        EXPECT_EQ(target.Bits(), nullptr);
        EXPECT_EQ(target.BitsSize, 0);
    }
}

TEST(RleDecode, TruncatedDataKeepsTheRowsDecodedSoFar) {
    struct Case {
        const char* Name;
        int BitCount;
        Bytes Data;
        Rows Expected; // a 4 x 2 image
    };
    // Running out of data is not an error. What was written stays, and the rest remains zero. A
    // code whose arguments are cut off, such as a lone run count or a 3-pixel absolute with only 2
    // of its bytes, writes nothing. A missing pad byte is not needed.
    const Case cases[] = {
        {"no data at all", 8, {}, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"one lone byte", 8, {4}, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"no end of bitmap", 8, {4, 7, 0, 0, 2, 9}, {{7, 7, 7, 7}, {9, 9, 0, 0}}},
        {"cut inside a delta", 8, {2, 7, 0, 2, 1}, {{7, 7, 0, 0}, {0, 0, 0, 0}}},
        {"cut inside an absolute string", 8, {1, 4, 0, 3, 1, 2}, {{4, 0, 0, 0}, {0, 0, 0, 0}}},
        {"absolute without its pad byte", 8, {0, 3, 1, 2, 3}, {{1, 2, 3, 0}, {0, 0, 0, 0}}},
        {"4-bit absolute cut", 4, {0, 3, 0x12}, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"4-bit absolute complete", 4, {0, 3, 0x12, 0x30}, {{1, 2, 3, 0}, {0, 0, 0, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(4, 2, c.BitCount, c.Data), c.Expected) << c.Name;
}

TEST(RleDecode, TopDownHeightDecodesInStorageOrder) {
    // Negative heights do not occur in RLE files; if one arrives, rows still stay in bounds.
    TDvDIBInfos target;
    // With height -2, the first line goes to storage row 0 and the second to row 1. The negative
    // height is kept.
    Convert8BitRLETo8BitRGB(MakeRle(2, -2, 8, {2, 1, 0, 0, 2, 2, 0, 0}), target);
    EXPECT_EQ(target.Header.Height, -2);
    EXPECT_EQ(StorageRows(target), (Rows{{1, 1}, {2, 2}}));
    ExpectError<EDvDIBInvalidDIB>(
        [&] {
            // Three ends of line on a two-row image fail the same way as when the height is
            // positive.
            Convert8BitRLETo8BitRGB(MakeRle(2, -2, 8, {0, 0, 0, 0, 0, 0}), target);
        },
        "Convert8BitRLETo8BitRGB: Bad RLE Data 1");
}

TEST(RleDecode, RandomStreamsStayInsideBothBuffers) {
    // Streams full of escape codes with random arguments, on small sections sized exactly: any
    // read past the data or write past the rows shows under the address sanitizer.
    std::mt19937 rng(424242);
    int rejected = 0;
    for (int round = 0; round < 3000; ++round) {
        const int bitCount = round % 2 ? 4 : 8;
        const int width = 1 + static_cast<int>(rng() % 40);
        // One height in five is negative.
        const int height = (1 + static_cast<int>(rng() % 8)) * (rng() % 5 == 0 ? -1 : 1);
        Bytes data;
        const std::size_t length = rng() % 120;
        while (data.size() < length) {
            // A third of the pushes are an escape: usually 0, 1 or 2, and one time in four an
            // absolute count of 3 to 62. Other bytes are below 50 and serve as run counts or
            // values.
            if (rng() % 3 == 0) {
                data.push_back(0);
                data.push_back(
                    static_cast<std::uint8_t>(rng() % 4 == 0 ? 3 + rng() % 60 : rng() % 3));
            } else {
                data.push_back(static_cast<std::uint8_t>(rng() % 50));
            }
        }
        // An escape pair may overshoot the chosen length by one byte; this trims it back.
        data.resize(length);
        TDvDIBInfos target;
        try {
            if (bitCount == 8)
                Convert8BitRLETo8BitRGB(MakeRle(width, height, 8, data), target);
            else
                Convert4BitRLETo4BitRGB(MakeRle(width, height, 4, data), target);
            EXPECT_NE(target.Bits(), nullptr);
        } catch (const EDvDIBInvalidDIB&) {
            ++rejected;
            EXPECT_EQ(target.Bits(), nullptr);
        }
    }
    // The bounds show that the streams exercise both the accepted path and the rejected path.
    EXPECT_GT(rejected, 100);
    EXPECT_LT(rejected, 2900);
}

// --- Round trips --------------------------------------------------------------------------

// Rows made of long runs with short noisy stretches between them, so that they compress.
Rows RandomRows(std::mt19937& rng, int width, int height, int bitCount) {
    const int maxValue = bitCount == 8 ? 255 : 15;
    std::uniform_int_distribution<int> value(0, maxValue);
    // Runs of 4 to 300 pixels, broken by noise of 1 to 12 random pixels a quarter of the time. The
    // last stretch is cut to the width.
    std::uniform_int_distribution<int> runLength(4, 300);
    std::uniform_int_distribution<int> noiseLength(1, 12);
    std::bernoulli_distribution noise(0.25);
    Rows rows(static_cast<std::size_t>(height));
    for (auto& row : rows) {
        while (static_cast<int>(row.size()) < width) {
            if (noise(rng)) {
                for (int n = noiseLength(rng); n > 0; --n)
                    row.push_back(value(rng));
            } else {
                row.insert(row.end(), static_cast<std::size_t>(runLength(rng)), value(rng));
            }
        }
        row.resize(static_cast<std::size_t>(width));
    }
    return rows;
}

TEST(RleRoundTrip, RandomImagesDecodeToTheirSource) {
    std::mt19937 rng(20240611);
    for (int bitCount : {8, 4}) {
        // Widths sit on both sides of 255 and 256, the limits of one code, and include odd widths
        // for the spare nibble.
        for (int width : {9, 31, 64, 127, 255, 256, 257, 509, 1001}) {
            for (bool topDown : {false, true}) {
                const int height = 1 + static_cast<int>(rng() % 9);
                const Rows rows = RandomRows(rng, width, height, bitCount);
                const TDvDIBInfos source = PlainFromRows(rows, bitCount, topDown);
                SCOPED_TRACE(std::to_string(bitCount) + "-bit width " + std::to_string(width) +
                             (topDown ? " top-down" : " bottom-up"));
                TDvDIBInfos encoded, decoded;
                if (bitCount == 8) {
                    Convert8BitRGBTo8BitRLE(source, encoded);
                    Convert8BitRLETo8BitRGB(encoded, decoded);
                } else {
                    Convert4BitRGBTo4BitRLE(source, encoded);
                    Convert4BitRLETo4BitRGB(encoded, decoded);
                }
                // The room check keeps every encoding within the source's size.
                EXPECT_LE(encoded.BitsSize, source.BitsSize);
                EXPECT_EQ(encoded.Header.Height, height);
                Rows expected = rows;
                // The encoder writes bottom line first and the result has a positive height, so a
                // top-down source comes back with its storage rows reversed.
                if (topDown)
                    std::reverse(expected.begin(), expected.end());
                EXPECT_EQ(StorageRows(decoded), expected);
                // Nothing beyond the pixels was written: padding stays zero.
                Bytes plain = SectionOf(source);
                // Reverses the source's storage rows, padding included, so it can be compared byte
                // for byte with the bottom-up decoded section.
                if (topDown) {
                    const std::size_t rowSize = source.RowSize();
                    Bytes flipped;
                    for (int y = height - 1; y >= 0; --y)
                        flipped.insert(
                            flipped.end(), plain.begin() + static_cast<std::ptrdiff_t>(y * rowSize),
                            plain.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowSize));
                    plain = flipped;
                }
                EXPECT_EQ(SectionOf(decoded), plain);
            }
        }
    }
}

} // namespace
} // namespace gf
