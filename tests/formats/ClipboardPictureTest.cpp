// The drawing area's clipboard pictures: the DIB, BMP and PNG a copy writes, and the readers a
// paste takes other programs' pictures through, hostile ones included.
#include "formats/ClipboardPicture.h"
#include "formats/DvDIB.h"
#include "formats/Stream.h"
#include "formats/ZentilPng.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace gf;
using namespace gf::test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A palette of distinct colours in which entries 20 and 10 hold the same colour.
DocumentPalette TestPalette() {
    DocumentPalette p{};
    for (int i = 0; i < 256; ++i)
        p[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i),
                                          static_cast<std::uint8_t>((i * 7) & 0xFF),
                                          static_cast<std::uint8_t>(255 - i), 0};
    p[20] = p[10];
    return p;
}

std::uint32_t U32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A packed DIB header of the given form followed by `colors` table entries and rowBytes bytes
// of pixels, all zero.
Bytes DibHead(int width, int height, int bitCount, std::uint32_t colorsUsed, std::size_t colors,
              std::size_t rowBytes) {
    Bytes b(40 + 4 * colors + rowBytes, 0);
    Put32(b, 0, 40);
    Put32(b, 4, static_cast<std::uint32_t>(width));
    Put32(b, 8, static_cast<std::uint32_t>(height));
    Put16(b, 12, 1);
    Put16(b, 14, static_cast<std::uint32_t>(bitCount));
    Put32(b, 32, colorsUsed);
    return b;
}

void SetTableEntry(Bytes& dib, int i, PaletteEntry e) {
    const std::size_t at = 40 + 4 * static_cast<std::size_t>(i);
    dib[at] = e.Blue;
    dib[at + 1] = e.Green;
    dib[at + 2] = e.Red;
}

IndexedBitmap Pixels(int w, int h) {
    IndexedBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>(1 + x + 16 * y);
    return b;
}

} // namespace

TEST(ClipboardPicture, CopyBlockHoldsPaletteAndRowsBottomFirst) {
    const DocumentPalette palette = TestPalette();
    const IndexedBitmap pixels = Pixels(5, 3);
    const Bytes dib = MakeClipboardDIB(pixels, palette);
    ASSERT_EQ(dib.size(), 1064u + 8 * 3);
    EXPECT_EQ(U32(dib, 0), 40u);
    EXPECT_EQ(U32(dib, 4), 5u);
    EXPECT_EQ(U32(dib, 8), 3u);
    EXPECT_EQ(dib[12] | dib[13] << 8, 1);
    EXPECT_EQ(dib[14] | dib[15] << 8, 8);
    EXPECT_EQ(U32(dib, 16), 0u); // uncompressed
    EXPECT_EQ(U32(dib, 20), 24u);
    for (std::size_t at : {24, 28, 32, 36})
        EXPECT_EQ(U32(dib, at), 0u) << at;
    // Blue, green, red, 0.
    for (std::size_t i : {0, 1, 77, 255}) {
        const std::size_t at = 40 + 4 * i;
        EXPECT_EQ(dib[at], palette[i].Blue);
        EXPECT_EQ(dib[at + 1], palette[i].Green);
        EXPECT_EQ(dib[at + 2], palette[i].Red);
        EXPECT_EQ(dib[at + 3], 0);
    }
    // The first row in memory is the bottom row; each is padded with zeros to 8 bytes.
    for (int row = 0; row < 3; ++row) {
        const std::uint8_t* r = &dib[1064 + 8 * static_cast<std::size_t>(row)];
        EXPECT_EQ(0, std::memcmp(r, pixels.Row(2 - row), 5)) << row;
        EXPECT_EQ(r[5] | r[6] | r[7], 0) << row;
    }

    // The BMP file form is the same block behind a file header pointing at the rows.
    const Bytes file = MakeClipboardBmpFile(pixels, palette);
    ASSERT_EQ(file.size(), 14 + dib.size());
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(U32(file, 2), file.size());
    EXPECT_EQ(U32(file, 10), 14u + 1064u);
    EXPECT_TRUE(std::equal(dib.begin(), dib.end(), file.begin() + 14));
}

TEST(ClipboardPicture, SamePaletteKeepsEveryIndexThroughEachForm) {
    const DocumentPalette palette = TestPalette();
    IndexedBitmap pixels(7, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            pixels.Row(y)[x] = static_cast<std::uint8_t>((x * 37 + y * 91) & 0xFF);
    pixels.Row(0)[0] = 20; // the same colour as 10: the index stays
    pixels.Row(1)[1] = 10;
    struct Form {
        const char* name;
        std::function<std::optional<IndexedBitmap>()> read;
    };
    const Form forms[] = {
        {"DIB",
         [&] { return PictureFromClipboardDIB(MakeClipboardDIB(pixels, palette), palette); }},
        {"BMP file",
         [&] { return PictureFromClipboardDIB(MakeClipboardBmpFile(pixels, palette), palette); }},
        {"PNG", [&] { return PictureFromPng(MakeClipboardPng(pixels, palette), palette); }},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        const std::optional<IndexedBitmap> back = f.read();
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(BitmapRows(*back), BitmapRows(pixels));
    }
}

TEST(ClipboardPicture, FourBitPictureReadsPaddedRowsAndNibbles) {
    // 9 pixels of 4 bits: 5 bytes of data, rows of 8 bytes.
    const int w = 9, h = 2;
    const std::size_t stride = 8;
    ASSERT_EQ(DibRowSize(w, 4), stride);
    Bytes dib = DibHead(w, h, 4, 0, 16, stride * h);
    const DocumentPalette palette = TestPalette();
    // Table entry i holds the document's colour 100 + i.
    for (int i = 0; i < 16; ++i)
        SetTableEntry(dib, i, palette[static_cast<std::size_t>(100 + i)]);
    const std::size_t rows = 40 + 16 * 4;
    // Bottom row (image row 1): nibbles 0..8; top row: 15 down to 7. Padding bytes hold 0xEE, a
    // reader with the wrong stride would show them.
    for (std::size_t i = 0; i < 2 * stride; ++i)
        dib[rows + i] = 0xEE;
    auto put = [&](std::size_t row, int x, int v) {
        std::uint8_t& byte = dib[rows + row * stride + static_cast<std::size_t>(x / 2)];
        byte = x % 2 == 0 ? static_cast<std::uint8_t>((byte & 0x0F) | v << 4)
                          : static_cast<std::uint8_t>((byte & 0xF0) | v);
    };
    for (int x = 0; x < w; ++x) {
        put(0, x, x);
        put(1, x, 15 - x);
    }
    const std::optional<IndexedBitmap> got = PictureFromClipboardDIB(dib, palette);
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got->Width(), 9);
    ASSERT_EQ(got->Height(), 2);
    for (int x = 0; x < w; ++x) {
        EXPECT_EQ(got->Row(1)[x], 100 + x) << x;
        EXPECT_EQ(got->Row(0)[x], 100 + 15 - x) << x;
    }
}

TEST(ClipboardPicture, ForeignColoursGoToTheNearestDocumentColour) {
    DocumentPalette grey{};
    for (int i = 0; i < 256; ++i)
        grey[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i & ~15),
                                             static_cast<std::uint8_t>(i & ~15),
                                             static_cast<std::uint8_t>(i & ~15), 0};
    // An 8-bit picture of two colours whose table holds (70, 70, 70) and (250, 250, 250):
    // nearest are the greys 64 (first at index 64) and 240.
    Bytes dib = DibHead(2, 1, 8, 2, 2, 4);
    SetTableEntry(dib, 0, {70, 70, 70, 0});
    SetTableEntry(dib, 1, {250, 250, 250, 0});
    dib[40 + 8 + 0] = 0;
    dib[40 + 8 + 1] = 1;
    const std::optional<IndexedBitmap> indexed = PictureFromClipboardDIB(dib, grey);
    ASSERT_TRUE(indexed.has_value());
    EXPECT_EQ(BitmapRows(*indexed), (std::vector<std::vector<int>>{{64, 240}}));

    // A 24-bit picture (blue, green, red, bottom row first).
    Bytes rgb = DibHead(2, 2, 24, 0, 0, 16);
    const std::uint8_t rows[16] = {33, 33, 33, 200, 200, 200, 0, 0, //
                                   0,  0,  0,  255, 255, 255, 0, 0};
    std::memcpy(&rgb[40], rows, 16);
    const std::optional<IndexedBitmap> deep = PictureFromClipboardDIB(rgb, grey);
    ASSERT_TRUE(deep.has_value());
    EXPECT_EQ(BitmapRows(*deep), (std::vector<std::vector<int>>{{0, 240}, {32, 192}}));

    // True-colour rows from elsewhere.
    const std::uint8_t top[6] = {17, 17, 17, 130, 130, 130};
    const IndexedBitmap fromRows = PictureFromRgbRows(
        2, 1, [&](int) { return top; }, grey);
    EXPECT_EQ(BitmapRows(fromRows), (std::vector<std::vector<int>>{{16, 128}}));
}

TEST(ClipboardPicture, RefusedFormsRaiseTheClipboardMessage) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"width 0", [](Bytes& b) { Put32(b, 4, 0); }},
        {"width 8193", [](Bytes& b) { Put32(b, 4, 8193); }},
        {"height 0", [](Bytes& b) { Put32(b, 8, 0); }},
        {"height 8193", [](Bytes& b) { Put32(b, 8, 8193); }},
        {"rows top first", [](Bytes& b) { Put32(b, 8, static_cast<std::uint32_t>(-3)); }},
        {"planes 2", [](Bytes& b) { Put16(b, 12, 2); }},
        {"RLE8", [](Bytes& b) { Put32(b, 16, 1); }},
        {"bit fields", [](Bytes& b) { Put32(b, 16, 3); }},
        {"257 colours", [](Bytes& b) { Put32(b, 32, 257); }},
        {"header size 12", [](Bytes& b) { Put32(b, 0, 12); }},
        {"header beyond the block", [](Bytes& b) { Put32(b, 0, 100000); }},
        {"rows cut short", [](Bytes& b) { b.resize(b.size() - 1); }},
        {"table cut short", [](Bytes& b) { b.resize(40 + 1000); }},
        {"header cut short", [](Bytes& b) { b.resize(39); }},
        {"huge claimed size, few bytes",
         [](Bytes& b) {
             Put32(b, 4, 8192);
             Put32(b, 8, 8192);
         }},
    };
    const DocumentPalette palette = TestPalette();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes dib = MakeClipboardDIB(Pixels(5, 3), palette);
        c.damage(dib);
        try {
            (void)PictureFromClipboardDIB(dib, palette);
            ADD_FAILURE() << "accepted";
        } catch (const EClipboardDataWrong& e) {
            EXPECT_STREQ(e.what(), "Data form in Clipboard is wrong");
        }
    }
    // The largest allowed side passes the check (and then needs its bytes).
    Bytes tall = DibHead(1, 8192, 8, 1, 1, 4 * 8192);
    EXPECT_EQ(PictureFromClipboardDIB(tall, palette)->Height(), 8192);
    EXPECT_THROW(PictureFromRgbRows(
                     8193, 1, [](int) { return nullptr; }, palette),
                 EClipboardDataWrong);
}

TEST(ClipboardPicture, PngReaderTakesRgbAndLeavesOtherFormsToTheCaller) {
    const DocumentPalette palette = TestPalette();
    // An RGB PNG whose colours are all the palette's: the indices come back, except that of
    // two equal colours the first is taken.
    IndexedBitmap source = Pixels(4, 2);
    for (std::size_t i = 0; i < 256; ++i)
        source.ColorTable()[i] = ToRGBQuad(palette[i]);
    TDvDIB dib;
    dib.Assign(source);
    dib.SetPixelFormat(TDvPixelFormat::dvpf24Bit);
    TMemoryStream rgb;
    SavePngToStream(dib, rgb);
    const std::optional<IndexedBitmap> got = PictureFromPng(rgb.Data(), palette);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(BitmapRows(*got), (std::vector<std::vector<int>>{{1, 2, 3, 4}, {17, 18, 19, 10}}));

    // Not a PNG this reader decodes: left to another reader.
    const Bytes junk = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_FALSE(PictureFromPng(junk, palette).has_value());

    // A PNG that claims 9000 pixels a side is refused before its pixels are decoded.
    Bytes big = MakeClipboardPng(Pixels(2, 2), palette);
    // IHDR: length(4) "IHDR"(4) width(4) at offset 16, CRC over type and data at offset 29.
    big[16] = 0;
    big[17] = 0;
    big[18] = 0x23;
    big[19] = 0x28; // 9000
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, &big[12], 17));
    big[29] = static_cast<std::uint8_t>(crc >> 24);
    big[30] = static_cast<std::uint8_t>(crc >> 16);
    big[31] = static_cast<std::uint8_t>(crc >> 8);
    big[32] = static_cast<std::uint8_t>(crc);
    EXPECT_THROW(PictureFromPng(big, palette), EClipboardDataWrong);
}

// A pasted picture with transparent pixels: those take entry 0, the transparent colour, and no
// opaque pixel lands on entry 0 even when its colour is entry 0's. Without transparent pixels
// alpha is ignored and every entry may be chosen.
TEST(ClipboardPicture, TransparentPixelsOfAPastedPictureTakeEntryZeroAndOnlyThey) {
    DocumentPalette palette = TestPalette();
    palette[0] = {0, 0, 0, 0};
    palette[7] = {0, 0, 0, 0}; // the same black, away from entry 0
    palette[9] = {250, 250, 250, 0};
    // Through a PNG with a transparent palette entry (as a sprite tool copies it).
    IndexedBitmap sprite(3, 2);
    sprite.Row(0)[0] = 0; // transparent
    sprite.Row(0)[1] = 1; // black
    sprite.Row(0)[2] = 2; // near white
    sprite.Row(1)[0] = 2;
    sprite.Row(1)[1] = 0;
    sprite.Row(1)[2] = 1;
    sprite.ColorTable()[0] = {0, 0, 0, 0};
    sprite.ColorTable()[1] = {0, 0, 0, 0};
    sprite.ColorTable()[2] = {251, 251, 251, 0};
    TMemoryStream png;
    SavePngToStream(sprite, png, {0, false});
    const std::optional<IndexedBitmap> got = PictureFromPng(png.Data(), palette);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(BitmapRows(*got), (std::vector<std::vector<int>>{{0, 7, 9}, {9, 0, 7}}));

    // Straight from RGBA rows (a picture another program offers with alpha): below 128 is
    // transparent.
    const std::vector<std::uint8_t> rows = {0, 0, 0, 255, 0, 0, 0, 127, 0, 0, 0, 128};
    const IndexedBitmap direct = PictureFromRgbaRows(
        3, 1, [&](int) { return rows.data(); }, palette);
    EXPECT_EQ(BitmapRows(direct), (std::vector<std::vector<int>>{{7, 0, 7}}));
    const std::vector<std::uint8_t> opaque = {0, 0, 0, 255, 250, 250, 250, 200};
    const IndexedBitmap noAlpha = PictureFromRgbaRows(
        2, 1, [&](int) { return opaque.data(); }, palette);
    EXPECT_EQ(BitmapRows(noAlpha), (std::vector<std::vector<int>>{{0, 9}}));
}
