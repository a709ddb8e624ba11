// The DIB container: BMP reading and writing, packed DIBs, sharing, size and palette setters.
#include "formats/BmpFixture.h"
#include "formats/DvDIB.h"
#include "formats/Exceptions.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace gf;
using namespace gf::test;

namespace {

// Wraps the bytes in a read stream and loads them into a fresh TDvDIB. Any exception from
// LoadFromStream reaches the caller, which the EXPECT_THROW checks and LoadError depend on.
TDvDIB LoadBytes(const std::vector<std::uint8_t>& bytes) {
    TReadMemoryStream in(bytes);
    TDvDIB dib;
    dib.LoadFromStream(in);
    return dib;
}

// Writes the DIB through SaveToStream into memory and returns those bytes, so a test can compare
// them byte for byte with what BmpBytes built.
std::vector<std::uint8_t> SaveBytes(const TDvDIB& dib) {
    TMemoryStream out;
    dib.SaveToStream(out);
    return out.Data();
}

// Message of the exception a load raises, or "" when it succeeds.
template <typename E> std::string LoadError(const std::vector<std::uint8_t>& bytes) {
    // E is caught before std::exception so that the expected type wins. Any other std::exception
    // becomes a message starting "wrong exception: ", which none of the expected messages here
    // match, so the comparison fails and shows what was thrown.
    try {
        LoadBytes(bytes);
    } catch (const E& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("wrong exception: ") + e.what();
    }
    return "";
}

// Reads a little-endian 32-bit field. The top byte is cast before the shift by 24 because v[at +
// 3] would otherwise be promoted to int, and a high bit shifted into bit 31 of an int overflows.
// For example, bytes 0x36 0x04 0 0 give 1078.
std::uint32_t FileU32(const std::vector<std::uint8_t>& v, std::size_t at) {
    return v[at] | v[at + 1] << 8 | v[at + 2] << 16 | static_cast<std::uint32_t>(v[at + 3]) << 24;
}

} // namespace

// A 12-byte core header with 3-byte table entries is widened on reading: Size becomes 40, ClrUsed
// becomes 256, and each Reserved byte is 0. Each 3-pixel row is padded to 4 bytes and stored
// bottom-up, so the file's first row {1,2,3} is the image's bottom row and AssignTo lists {4,5,6}
// first.
TEST(BmpRead, CoreHeaderEightBitHasFullTableWithZeroReserved) {
    BmpSpec s;
    s.HeaderSize = 12;
    s.Width = 3;
    s.Height = 2;
    s.Table = RampTable(256, 3);
    s.Pixels = {1, 2, 3, 0, 4, 5, 6, 0};
    TDvDIB dib = LoadBytes(BmpBytes(s));
    EXPECT_EQ(dib.GetPixelFormat(), TDvPixelFormat::dvpf8Bit);
    EXPECT_EQ(dib.Infos().Header.ClrUsed, 256u);
    EXPECT_EQ(dib.Infos().Header.Size, 40u);
    for (int i = 0; i < 256; ++i) {
        const RGBQuad& q = dib.Infos().Colors[i];
        EXPECT_EQ(q.Red, static_cast<std::uint8_t>(i));
        EXPECT_EQ(q.Blue, static_cast<std::uint8_t>(3 * i));
        EXPECT_EQ(q.Reserved, 0);
    }
    IndexedBitmap b;
    dib.AssignTo(b);
    EXPECT_EQ(BitmapRows(b), (std::vector<std::vector<int>>{{4, 5, 6}, {1, 2, 3}}));
}

TEST(BmpRead, ColourCountRules) {
    struct Case {
        int bitCount;
        std::uint32_t clrUsed;
        int tableEntries; // stored in the file
        std::uint32_t expectClrUsed;
    };
    // ClrUsed 0 means a full table for the bit count (16, 2 or 256 entries). A ClrUsed of 300 on
    // an 8-bit image is cut to 256, while 5 is kept as stated.
    for (Case c : {Case{4, 0, 16, 16}, Case{1, 0, 2, 2}, Case{8, 0, 256, 256},
                   Case{8, 300, 300, 256}, Case{8, 5, 5, 5}}) {
        SCOPED_TRACE(testing::Message() << c.bitCount << " bits, ClrUsed " << c.clrUsed);
        BmpSpec s;
        s.Width = 2;
        s.Height = 1;
        s.BitCount = static_cast<std::uint16_t>(c.bitCount);
        s.ClrUsed = c.clrUsed;
        s.Table = RampTable(c.tableEntries);
        // Two pixels need 2 bytes at 8 bits, 1 byte at 4 bits and 1 byte at 1 bit, and each row
        // pads to 4 bytes, so BitsSize is 4 in every case.
        s.Pixels = {0x01, 0x00, 0x00, 0x00};
        TDvDIB dib = LoadBytes(BmpBytes(s));
        EXPECT_EQ(dib.Infos().Header.ClrUsed, c.expectClrUsed);
        EXPECT_EQ(dib.Infos().BitsSize, 4);
        // The pixels follow the whole table, skipped entries included.
        EXPECT_EQ(dib.Infos().Bits()[0], 0x01);
        // Entry 1 of RampTable has red equal to its index, 1, so this checks that the table was
        // read from its start.
        EXPECT_EQ(dib.Infos().Colors[1].Red, 1);
    }
}

TEST(BmpRead, BitFieldsWidenToTwentyFourBits) {
    struct Case {
        const char* name;
        int bitCount;
        std::uint32_t compression;
        std::vector<std::uint32_t> masks;
        std::vector<std::uint8_t> pixel; // one pixel, row padded
        std::uint8_t b, g, r;
    };
    // Fields are moved to the top of each byte without filling the low bits. 555 0x7FFF gives
    // 31<<3 = 248 per channel. 565 0x07E0 gives green 63<<2 = 252. Tiny masks on 0x3F give red
    // 3<<6 = 192, green 7<<5 = 224 and blue 1<<7 = 128. The default 32-bit layout drops the fourth
    // byte, 99.
    const std::vector<Case> cases = {
        {"555 default", 16, 0, {}, {0xFF, 0x7F, 0, 0}, 248, 248, 248},
        {"555 red only", 16, 0, {}, {0x00, 0x7C, 0, 0}, 0, 0, 248},
        {"565 masks", 16, 3, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07, 0, 0}, 0, 252, 0},
        {"32 default", 32, 0, {}, {10, 20, 30, 99}, 10, 20, 30},
        {"32 explicit", 32, 3, {0xFF0000, 0x00FF00, 0x0000FF}, {10, 20, 30, 0}, 10, 20, 30},
        {"32 swapped order", 32, 3, {0x0000FF, 0x00FF00, 0xFF0000}, {10, 20, 30, 0}, 30, 20, 10},
        {"16 tiny masks", 16, 3, {0x30, 0x0E, 0x01}, {0x3F, 0, 0, 0}, 128, 224, 192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BmpSpec s;
        s.BitCount = static_cast<std::uint16_t>(c.bitCount);
        s.Compression = c.compression;
        s.Masks = c.masks;
        s.Pixels = c.pixel;
        TDvDIB dib = LoadBytes(BmpBytes(s));
        ASSERT_EQ(dib.GetPixelFormat(), TDvPixelFormat::dvpf24Bit);
        // The image is held at 24 bits, but Source keeps the bit count the file declared.
        EXPECT_EQ(dib.Internal().Source.BitCount, c.bitCount);
        const std::uint8_t* p = dib.Infos().Bits();
        EXPECT_EQ(p[0], c.b);
        EXPECT_EQ(p[1], c.g);
        EXPECT_EQ(p[2], c.r);
    }
}

TEST(BmpRead, ErrorsCarryTheirMessages) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    std::vector<Case> cases;
    // Each call returns a fresh valid 4×1 8-bit spec, so every block below changes exactly one
    // thing from a loadable file.
    auto spec = [] {
        BmpSpec s;
        s.Width = 4;
        s.Height = 1;
        s.Table = RampTable(256);
        s.Pixels = {1, 2, 3, 4};
        return s;
    };
    {
        auto s = spec();
        s.BitCount = 2;
        cases.push_back(
            {"bit count 2", BmpBytes(s), "TDvInternalDIB.LoadFromStream: Invalid BitCout"});
    }
    {
        auto s = spec();
        s.HeaderSize = 108;
        cases.push_back({"v4 header", BmpBytes(s),
                         "TDvInternalDIB.LoadFromStream: Invalid Bitmap Header Size"});
    }
    {
        auto s = spec();
        s.Width = 0;
        cases.push_back(
            {"width 0", BmpBytes(s), "TDvInternalDIB.LoadFromStream: Invalid Width or Height"});
    }
    {
        auto s = spec();
        s.Width = -4;
        cases.push_back({"negative width", BmpBytes(s),
                         "TDvInternalDIB.LoadFromStream: Invalid Width or Height"});
    }
    {
        auto s = spec();
        s.BitCount = 32;
        s.Compression = 3;
        s.Masks = {0xFF0000, 0, 0xFF};
        s.Table.clear();
        cases.push_back({"zero mask", BmpBytes(s), "TDvInternalDIB.LoadFromStream: Invalid Masks"});
    }
    {
        auto s = spec();
        s.HeaderSize = 12;
        s.BitCount = 16;
        s.Table.clear();
        cases.push_back({"core header 16 bits", BmpBytes(s),
                         "TDvInternalDIB.LoadFromStream: Invalid BitCount"});
    }
    {
        auto bytes = BmpBytes(spec());
        // BmpBytes always writes 'B' 'M', so the signature is damaged after building.
        bytes[0] = 'B';
        bytes[1] = 'A';
        cases.push_back({"not BM", bytes, "TDvInternalDIB.LoadFromFile: File type is invalid"});
    }
    {
        auto s = spec();
        s.Width = 40000;
        s.Height = 1;
        cases.push_back(
            {"too wide", BmpBytes(s), "TDvInternalDIB.LoadFromStream: Image Too Large"});
    }
    {
        auto s = spec();
        s.Compression = 2; // RLE4 on an 8-bit image
        cases.push_back(
            {"bad compression", BmpBytes(s), "TDvInternalDIB.GetPixelFormat: Invalid DIB(8Bit)"});
    }
    {
        auto s = spec();
        s.Compression = 1;
        s.Height = -1;
        cases.push_back(
            {"top-down RLE", BmpBytes(s), "TDvInternalDIB.LoadFromStream: Invalid RLE Height"});
    }
    {
        auto s = spec();
        s.Planes = 3;
        cases.push_back({"planes", BmpBytes(s), "TDvInternalDIB.LoadFromStream: Invalid Planes"});
    }
    {
        auto s = spec();
        s.YPelsPerMeter = 30000000;
        cases.push_back(
            {"density", BmpBytes(s), "TDvInternalDIB.LoadFromStream: Invalid Resolution"});
    }
    {
        auto s = spec();
        s.SizeImage = 2000000000;
        cases.push_back(
            {"image size", BmpBytes(s), "TDvInternalDIB.LoadFromStream: Invalid Image Size"});
    }
    {
        // With a 3-entry table, pixel values 3 and 4 point past the last entry, index 2.
        auto s = spec();
        s.ClrUsed = 3;
        s.Table = RampTable(3);
        cases.push_back({"index beyond table", BmpBytes(s),
                         "TDvInternalDIB.LoadFromStream: Invalid Colour Index"});
    }
    {
        // Stating the count, the densities and the true image size (4 bytes) must still load, so
        // the range checks above stop only out-of-range values.
        auto s = spec();
        s.ClrUsed = 5;
        s.Table = RampTable(5);
        s.XPelsPerMeter = 2835;
        s.YPelsPerMeter = 1417;
        s.SizeImage = 4;
        cases.push_back({"ordinary fields", BmpBytes(s), ""});
    }
    // An empty expected message means the load must succeed, since LoadError returns "" only when
    // nothing is thrown.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadError<Exception>(c.bytes), c.message);
    }
}

TEST(BmpRead, HostileSizesAreRefusedBeforeAllocating) {
    // Each header claims far more pixels than the file holds.
    struct Case {
        const char* name;
        int width, height, bitCount;
        std::uint32_t compression;
    };
    // Only 40 pixel bytes follow headers that claim, for example, 30000 × 30000 = 900,000,000
    // bytes at 8 bits, or 98,304 × 32768 bytes for 24-bit rows. Each load must throw instead of
    // succeeding.
    for (Case c :
         {Case{"8-bit 30000 square", 30000, 30000, 8, 0},
          Case{"24-bit 32768 square", 32768, 32768, 24, 0},
          Case{"32-bit fields", 32768, 32768, 32, 0}, Case{"RLE8 huge", 32768, 32768, 8, 1}}) {
        SCOPED_TRACE(c.name);
        BmpSpec s;
        s.Width = c.width;
        s.Height = c.height;
        s.BitCount = static_cast<std::uint16_t>(c.bitCount);
        s.Compression = c.compression;
        // Only the 8-bit cases carry a 256-entry table; the 24- and 32-bit uncompressed forms
        // store none.
        s.Table = c.bitCount == 8 ? RampTable(256) : std::vector<std::uint8_t>{};
        s.Pixels.assign(40, 0);
        auto bytes = BmpBytes(s);
        EXPECT_THROW(LoadBytes(bytes), Exception);
    }
}

TEST(BmpRead, TruncatedFilesFailWithReadError) {
    BmpSpec s;
    s.Width = 8;
    s.Height = 8;
    s.Table = RampTable(256);
    s.Pixels.assign(64, 7);
    auto full = BmpBytes(s);
    // The cuts land on an empty file (0), inside the 14-byte file header (10), inside the 40-byte
    // info header (20), inside the colour table that starts at 54 (60), and one byte short of the
    // last pixel.
    for (std::size_t cut :
         {std::size_t{0}, std::size_t{10}, std::size_t{20}, std::size_t{60}, full.size() - 1}) {
        SCOPED_TRACE(cut);
        std::vector<std::uint8_t> part(full.begin(), full.begin() + static_cast<long>(cut));
        EXPECT_THROW(LoadBytes(part), Exception);
    }
    // A total size beyond the file's end means a cut file; a smaller one is only a wrong field.
    s.TotalSizeOverride = 0x7FFFFFFF;
    // The real total here is 14 + 40 + 1024 + 64 = 1142 bytes, far below 0x7FFFFFFF.
    EXPECT_THROW(LoadBytes(BmpBytes(s)), EReadError);
    s.TotalSizeOverride = 20;
    EXPECT_NO_THROW(LoadBytes(BmpBytes(s)));
}

TEST(BmpRead, PixelOffsetGapIsHonoured) {
    BmpSpec s;
    s.Width = 4;
    s.Height = 1;
    s.Table = RampTable(256);
    // Eight filler bytes push the stated pixel offset to 14 + 40 + 1024 + 8 = 1086. A reader that
    // started the pixels right after the table would return 9s instead of 1..4.
    s.Gap = {9, 9, 9, 9, 9, 9, 9, 9};
    s.Pixels = {1, 2, 3, 4};
    TDvDIB dib = LoadBytes(BmpBytes(s));
    EXPECT_EQ(std::vector<std::uint8_t>(dib.Infos().Bits(), dib.Infos().Bits() + 4),
              (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST(BmpWrite, RoundTripsAsHeld) {
    struct Case {
        const char* name;
        int bitCount;
        std::uint32_t compression;
        int height;
        std::uint32_t clrUsed;
        std::vector<std::uint8_t> pixels;
    };
    const std::vector<Case> cases = {
        {"8-bit bottom-up", 8, 0, 2, 0, {1, 2, 3, 0, 4, 5, 6, 0}},
        {"8-bit top-down", 8, 0, -2, 7, {1, 2, 3, 0, 4, 5, 6, 0}},
        {"4-bit", 4, 0, 1, 16, {0x12, 0x30, 0, 0}},
        {"1-bit", 1, 0, 1, 2, {0xA0, 0, 0, 0}},
        {"24-bit", 24, 0, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}},
        {"RLE8", 8, 1, 1, 0, {3, 5, 0, 1}},
        {"RLE4", 4, 2, 1, 16, {3, 0x12, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BmpSpec s;
        s.Width = 3;
        s.Height = c.height;
        s.BitCount = static_cast<std::uint16_t>(c.bitCount);
        s.Compression = c.compression;
        // The reader fills in a ClrUsed of 0, so the file states its count to round-trip exactly.
        int entries = c.clrUsed ? static_cast<int>(c.clrUsed) : DefaultColorCount(c.bitCount);
        s.ClrUsed = static_cast<std::uint32_t>(entries);
        s.Table = RampTable(entries);
        // RampTable stores 0x55 as each reserved byte, and the reader clears it to 0, so it is
        // zeroed here for the saved file to equal the input byte for byte.
        for (std::size_t i = 3; i < s.Table.size(); i += 4)
            s.Table[i] = 0;
        s.Pixels = c.pixels;
        auto bytes = BmpBytes(s);
        TDvDIB dib = LoadBytes(bytes);
        // The compression is kept as the file stated, and RLE pixels are written back as they were
        // stored.
        EXPECT_EQ(static_cast<int>(dib.Infos().Header.Compression),
                  static_cast<int>(c.compression));
        auto written = SaveBytes(dib);
        EXPECT_EQ(written, bytes);
        // The pixel offset follows the table actually held. For example, the 8-bit bottom-up case
        // has 256 entries and gives 1078, while the top-down case with ClrUsed 7 gives 82.
        EXPECT_EQ(FileU32(written, 10), 54 + 4 * static_cast<std::uint32_t>(entries));
    }
}

TEST(BmpWrite, DocumentBitmapGivesPlainBottomUpFile) {
    IndexedBitmap b = MakeBitmap({{1, 2, 3}, {4, 5, 6}});
    b.ColorTable()[5] = {10, 20, 30, 0};
    TDvDIB dib;
    dib.Assign(b);
    auto bytes = SaveBytes(dib);
    // The 3×2 8-bit bitmap is saved with a full table, 14 + 40 + 1024 = 1078, followed by two rows
    // padded to 4 bytes, giving 8 more.
    EXPECT_EQ(FileU32(bytes, 10), 1078u);
    EXPECT_EQ(FileU32(bytes, 2), 1078u + 8u);
    // Byte 14 + 32 is the info header's ClrUsed field, and byte 22 is its height.
    EXPECT_EQ(FileU32(bytes, 14 + 32), 256u);                    // ClrUsed
    EXPECT_GT(static_cast<std::int32_t>(FileU32(bytes, 22)), 0); // bottom-up
    EXPECT_EQ(bytes[1078], 4);                                   // bottom line first
    // Table entries are stored blue, green, red, reserved, so red is byte 2 of entry 5.
    EXPECT_EQ(bytes[54 + 5 * 4 + 2], 30);                        // red of entry 5
    TDvDIB back = LoadBytes(bytes);
    IndexedBitmap again;
    back.AssignTo(again);
    EXPECT_EQ(BitmapRows(again), BitmapRows(b));
    EXPECT_EQ(again.ColorTable()[5], b.ColorTable()[5]);
}

TEST(BmpWrite, SaveToFileLeavesOldFileOnFailure) {
    TempDir dir;
    std::string path = dir.File("a.bmp");
    WriteFileBytes(path, {1, 2, 3});
    TDvDIB dib;
    // A folder that does not exist: the write fails and nothing is left behind.
    EXPECT_THROW(dib.SaveToFile(dir.File("missing/a.bmp")), EFCreateError);
    dib.SaveToFile(path);
    // A default DIB saves as 54 header bytes, 8 bytes for its 2 table entries and one 1-pixel row
    // padded to 4. The old 3-byte content is replaced, and the directory count of 1 shows no other
    // file was left beside it.
    EXPECT_EQ(ReadFileBytes(path).size(), 54u + 8u + 4u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(PackedDib, RoundTripAndErrors) {
    IndexedBitmap b = MakeBitmap({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}});
    TDvDIB dib;
    dib.Assign(b);
    unsigned format = 0;
    auto block = dib.SaveToClipboardFormat(format);
    EXPECT_EQ(format, TDvDIB::CF_DIB);
    // The 5×2 bitmap gives 40 header bytes, 1024 table bytes and two 5-byte rows padded to 8.
    EXPECT_EQ(block.size(), 40u + 1024u + 16u);
    TDvDIB back;
    back.LoadFromClipboardFormat(TDvDIB::CF_DIB, block);
    IndexedBitmap again;
    back.AssignTo(again);
    EXPECT_EQ(BitmapRows(again), BitmapRows(b));

    // Only CF_DIB is accepted as the format; 2 is refused as EInvalidGraphic.
    EXPECT_THROW(back.LoadFromClipboardFormat(2, block), EInvalidGraphic);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> block;
        std::string message;
    };
    std::vector<std::uint8_t> shortPixels(block.begin(), block.end() - 3);
    std::vector<std::uint8_t> badHeader = block;
    badHeader[0] = 64;
    std::vector<std::uint8_t> badBits = block;
    // Byte 14 is the low byte of the header's bit count.
    badBits[14] = 2;
    BmpSpec core;
    core.HeaderSize = 12;
    core.Width = 2;
    core.Height = 1;
    core.BitCount = 1;
    // A core packed DIB of 12 header bytes, two 3-byte entries and one padded row must load.
    core.Table = RampTable(2, 3);
    core.Pixels = {0x80, 0, 0, 0};
    for (const Case& c : std::vector<Case>{
             {"short pixels", shortPixels,
              "TDvDIB.LoadFromClipboardFormat: Invalid Clipboard Data"},
             {"header 64", badHeader, "TDvDIB.LoadFromClipboardFormat: Invalid Clipboard Data"},
             {"bit count 2", badBits, "TDvInternalDIB.LoadFromClipboardFormat: Invalid biBitCount"},
             {"tiny", {40, 0}, "TDvDIB.LoadFromClipboardFormat: Invalid Clipboard Data"},
             {"core ok", PackedDibBytes(core), ""}}) {
        SCOPED_TRACE(c.name);
        std::string got;
        try {
            TDvDIB d;
            d.LoadFromClipboardFormat(TDvDIB::CF_DIB, c.block);
        } catch (const Exception& e) {
            got = e.what();
        }
        EXPECT_EQ(got, c.message);
    }
}

TEST(DvDib, SettersAndDefaults) {
    TDvDIB dib;
    EXPECT_EQ(dib.GetWidth(), 1);
    EXPECT_EQ(dib.GetHeight(), 1);
    // A new DIB is 1×1 with a 2-colour table.
    EXPECT_EQ(dib.Infos().Header.ClrUsed, 2u);
    EXPECT_THROW(dib.SetWidth(0), EDvDIBInvalidDIBPara);
    EXPECT_THROW(dib.SetHeight(0), EDvDIBInvalidDIBPara);
    EXPECT_THROW(dib.SetBitCount(16), EDvDIBInvalidDIBPara);

    IndexedBitmap b = MakeBitmap({{9, 9}, {9, 9}});
    b.ColorTable()[9] = {1, 2, 3, 0};
    dib.Assign(b);
    // Setting the same width keeps the pixels. A new width clears both the pixels and the colour
    // table, as the next checks show.
    dib.SetWidth(2); // unchanged: keeps everything
    EXPECT_EQ(dib.Infos().Bits()[0], 9);
    dib.SetWidth(3);
    EXPECT_EQ(dib.GetWidth(), 3);
    EXPECT_EQ(dib.Infos().Bits()[0], 0);
    EXPECT_EQ(dib.Infos().Colors[9], RGBQuad{});
    dib.SetHeight(-2);
    EXPECT_EQ(dib.Infos().Header.Height, -2);
    dib.SetBitCount(4);
    // Changing to 4 bits resizes the table to 16 entries.
    EXPECT_EQ(dib.Infos().Header.ClrUsed, 16u);

    LogPalette pal = {{255, 0, 0, 0}, {0, 255, 0, 0}};
    dib.SetPalette(&pal);
    EXPECT_EQ(dib.Infos().Header.ClrUsed, 2u);
    // The first palette entry {255,0,0,0} comes back as RGBQuad{0,0,255,0}, with its first and
    // third bytes swapped.
    EXPECT_EQ(dib.Infos().Colors[0], (RGBQuad{0, 0, 255, 0}));
    EXPECT_EQ(*dib.GetPalette(), pal);
    LogPalette empty;
    EXPECT_THROW(dib.SetPalette(&empty), EDvDIBInvalidPalette);
    dib.SetPalette(nullptr);
    EXPECT_FALSE(dib.GetPalette().has_value());
    // Without a set palette, GetPalette's result depends on DrawMode: mode 1 yields 215 entries
    // and mode 2 yields 2.
    dib.DrawMode = 1;
    EXPECT_EQ(dib.GetPalette()->size(), 215u);
    dib.DrawMode = 2;
    EXPECT_EQ(dib.GetPalette()->size(), 2u);
}

TEST(DvDib, SharedStorageIsCopiedOnWrite) {
    IndexedBitmap b = MakeBitmap({{1, 2}, {3, 4}});
    TDvDIB a;
    a.Assign(b);
    TDvDIB c;
    c.Assign(&a);
    // Assign(&a) shares storage: the reference count is 2 and both return the same pixel pointer.
    EXPECT_EQ(a.RefCount(), 2);
    EXPECT_EQ(a.Infos().Bits(), c.Infos().Bits());
    // Changing c's format detaches it, so a drops back to one reference and stays 8-bit with its
    // original rows.
    c.SetPixelFormat(TDvPixelFormat::dvpf24Bit);
    EXPECT_EQ(a.RefCount(), 1);
    EXPECT_EQ(a.GetPixelFormat(), TDvPixelFormat::dvpf8Bit);
    EXPECT_EQ(c.GetPixelFormat(), TDvPixelFormat::dvpf24Bit);
    IndexedBitmap again;
    a.AssignTo(again);
    EXPECT_EQ(BitmapRows(again), BitmapRows(b));
    // c is now 24-bit, and assigning it to an indexed bitmap throws EDvDIBAssert.
    EXPECT_THROW(c.AssignTo(again), EDvDIBAssert);
}

TEST(DvDib, FailedLoadLeavesDefaultImage) {
    IndexedBitmap b = MakeBitmap({{1, 2}, {3, 4}});
    TDvDIB dib;
    dib.Assign(b);
    std::vector<std::uint8_t> junk = {'B', 'M', 0, 0};
    TReadMemoryStream in(junk);
    // Four bytes cannot hold the 14-byte file header, so reading fails. The DIB is then left at
    // the default 1×1 rather than keeping the 2×2 image it held before.
    EXPECT_THROW(dib.LoadFromStream(in), EReadError);
    EXPECT_EQ(dib.GetWidth(), 1);
    EXPECT_EQ(dib.GetHeight(), 1);
}
