// PNG reading and writing: the conformance suite, round trips, an independent decoder, chunk
// layouts built by hand, and damaged or hostile files.
#include "formats/DvDIB.h"
#include "formats/Exceptions.h"
#include "formats/Sha256.h"
#include "formats/ZentilPng.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <sys/resource.h>

using namespace gf;
using namespace gf::test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The reader's failures are checked by exact message: kInvalid for malformed or inconsistent
// files, kUnsupported for dimensions past the reader's limits, and kReadError when the stream runs
// out before the data a chunk announces.
const std::string kInvalid = "Invalid PNG Image";
const std::string kUnsupported = "Unsupported PNG Image";
const std::string kReadError = "Stream read error";

// ---------------------------------------------------------------- building files

void PutBE32(Bytes& out, std::uint32_t v) {
    // Most significant byte first, as PNG stores every integer; for example 300 becomes 00 00 01
    // 2C.
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// The first byte is widened to 32 bits before its shift by 24; the other three are promoted to
// int, where shifts of at most 16 stay in range. The caller must ensure bytes at..at+3 exist.
std::uint32_t GetBE32(const Bytes& in, std::size_t at) {
    return static_cast<std::uint32_t>(in[at]) << 24 | in[at + 1] << 16 | in[at + 2] << 8 |
           in[at + 3];
}

// The eight-byte PNG file signature that must open every file.
Bytes Signature() {
    return {137, 80, 78, 71, 13, 10, 26, 10};
}

// One chunk: length, type, data, CRC over type and data (spoiled on request).
Bytes Chunk(const std::string& type, const Bytes& data, bool badCrc = false) {
    // Layout on disk: four-byte length, four-letter type, data, four-byte CRC.
    Bytes out;
    PutBE32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC starts after the length field, at offset 4, and covers the type and the data, hence
    // 4 + size bytes.
    uLong crc = crc32(0, out.data() + 4, static_cast<uInt>(4 + data.size()));
    // Flipping the lowest bit yields a value that can never match the true CRC.
    if (badCrc)
        crc ^= 1;
    PutBE32(out, static_cast<std::uint32_t>(crc));
    return out;
}

// Returns the 13-byte IHDR body. The parameter order is not the on-disk order: interlace is the
// fifth parameter but the last byte written, after compression and filter, all three defaulting to
// 0.
Bytes IhdrData(std::uint32_t width, std::uint32_t height, int depth, int colorType,
               int interlace = 0, int compression = 0, int filter = 0) {
    Bytes d;
    PutBE32(d, width);
    PutBE32(d, height);
    d.push_back(static_cast<std::uint8_t>(depth));
    d.push_back(static_cast<std::uint8_t>(colorType));
    d.push_back(static_cast<std::uint8_t>(compression));
    d.push_back(static_cast<std::uint8_t>(filter));
    d.push_back(static_cast<std::uint8_t>(interlace));
    return d;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Zlib(const Bytes& raw, int level = 6) {
    // compressBound gives the worst-case output size; the buffer is then shrunk to what compress2
    // actually produced.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level),
              Z_OK);
    out.resize(size);
    return out;
}

// Inflates a whole zlib stream in 64 KiB steps, looping while inflate reports Z_OK; a stream that
// ends in an error is reported through EXPECT, and the output produced so far is still returned.
Bytes Inflate(const Bytes& data) {
    z_stream z{};
    EXPECT_EQ(inflateInit(&z), Z_OK);
    Bytes out;
    std::uint8_t buf[65536];
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    int ret = Z_OK;
    while (ret == Z_OK) {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        ret = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
    }
    EXPECT_EQ(ret, Z_STREAM_END);
    inflateEnd(&z);
    return out;
}

// Rows of indices with filter byte 0 in front of each.
Bytes RawRows(const std::vector<Bytes>& rows) {
    Bytes raw;
    for (const Bytes& r : rows) {
        raw.push_back(0);
        raw.insert(raw.end(), r.begin(), r.end());
    }
    return raw;
}

// A small palette image: 5 x 3 pixels, 4 colours, every index used.
const std::vector<Bytes> kSmallRows = {{0, 1, 2, 3, 0}, {3, 2, 1, 0, 3}, {1, 1, 2, 2, 3}};
// Four colours as PNG stores them, red, green, blue; the reader's RGBQuad puts blue first, so
// entry 0 reads back as {0, 0, 255, 0}.
const Bytes kSmallPlte = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};

// The signature takes 8 bytes and the IHDR chunk 25 (12 of framing plus 13 of data), so the PLTE
// chunk starts at offset 33; the damage tests below patch bytes relative to that offset.
Bytes SmallPng() {
    return Concat({Signature(), Chunk("IHDR", IhdrData(5, 3, 8, 3)), Chunk("PLTE", kSmallPlte),
                   Chunk("IDAT", Zlib(RawRows(kSmallRows))), Chunk("IEND", {})});
}

// ---------------------------------------------------------------- reading helpers

struct Decoded {
    TDvDIB Dib;
    PngInfo Info;
};

// Throws whatever LoadPngFromStream throws; on success the DIB and the returned info are kept
// together.
Decoded Decode(const Bytes& bytes) {
    Decoded d;
    TReadMemoryStream in(bytes);
    d.Info = LoadPngFromStream(d.Dib, in);
    return d;
}

// The message of the exception an action raises, or "" when it succeeds.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("foreign exception: ") + e.what();
    }
    return "";
}

std::string DecodeError(const Bytes& bytes) {
    return ErrorOf([&] { Decode(bytes); });
}

// Picture rows without padding, top first.
std::vector<Bytes> RowsOf(const TDvDIB& dib) {
    const TDvDIBInfos& infos = dib.Infos();
    const std::size_t size =
        static_cast<std::size_t>(infos.Width()) * (infos.Header.BitCount == 24 ? 3 : 1);
    std::vector<Bytes> rows;
    for (int y = 0; y < infos.AbsHeight(); ++y)
        rows.emplace_back(infos.TopDownRow(y), infos.TopDownRow(y) + size);
    return rows;
}

// A DIB made from explicit storage rows (in storage order) and a colour table.
TDvDIB MakeDib(int width, int height, int bitCount, const std::vector<Bytes>& storageRows,
               int clrUsed, std::uint32_t compression = BI_RGB, const Bytes& rle = {}) {
    TDvDIBInfos infos;
    infos.Header.Width = width;
    infos.Header.Height = height;
    infos.Header.BitCount = static_cast<std::uint16_t>(bitCount);
    infos.Header.Compression = compression;
    infos.Header.ClrUsed = static_cast<std::uint32_t>(clrUsed);
    if (compression == BI_RGB) {
        infos.AllocateBits(infos.RowSize() * static_cast<std::size_t>(std::abs(height)));
        for (std::size_t r = 0; r < storageRows.size(); ++r)
            std::memcpy(infos.Bits() + r * infos.RowSize(), storageRows[r].data(),
                        storageRows[r].size());
    } else {
        infos.AllocateBits(rle.size());
        std::memcpy(infos.Bits(), rle.data(), rle.size());
        infos.Header.SizeImage = static_cast<std::uint32_t>(rle.size());
    }
    // All 256 entries get distinct colours whatever ClrUsed says, so a test can see that only the
    // first ClrUsed entries are carried over. The third component wraps at 8 bits: for i = 40, 280
    // becomes 24.
    for (int i = 0; i < 256; ++i)
        infos.Colors[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                           static_cast<std::uint8_t>(i * 7), 0};
    TDvDIB dib;
    dib.MutableInternal().Install(std::move(infos));
    return dib;
}

struct ChunkView {
    std::string Type;
    Bytes Data;
};

// The chunks of a written file, checking signature and CRCs on the way.
std::vector<ChunkView> ChunksOf(const Bytes& file) {
    std::vector<ChunkView> chunks;
    EXPECT_TRUE(file.size() >= 8 && Bytes(file.begin(), file.begin() + 8) == Signature());
    std::size_t at = 8;
    while (at + 12 <= file.size()) {
        const std::uint32_t length = GetBE32(file, at);
        ChunkView c;
        c.Type.assign(file.begin() + at + 4, file.begin() + at + 8);
        c.Data.assign(file.begin() + at + 8, file.begin() + at + 8 + length);
        const uLong crc = crc32(0, file.data() + at + 4, 4 + length);
        EXPECT_EQ(GetBE32(file, at + 8 + length), crc) << c.Type;
        chunks.push_back(std::move(c));
        at += 12 + length;
    }
    EXPECT_EQ(at, file.size());
    return chunks;
}

// The payloads of all IDAT chunks, in file order, form a single zlib stream.
Bytes IdatStream(const std::vector<ChunkView>& chunks) {
    Bytes all;
    for (const ChunkView& c : chunks)
        if (c.Type == "IDAT")
            all.insert(all.end(), c.Data.begin(), c.Data.end());
    return all;
}

Bytes Written(const std::function<void(TStream&)>& write) {
    TMemoryStream out;
    write(out);
    return out.Data();
}

// Deterministic bytes: a little linear congruential generator.
struct Noise {
    std::uint32_t State;
    std::uint8_t Next() {
        State = State * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(State >> 24);
    }
};

} // namespace

// Checks the digest helper that the Pillow tests use to compare pixel buffers.
TEST(Sha256, KnownDigests) {
    EXPECT_EQ(Sha256::Of("", 0),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::Of("abc", 3),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(Sha256::Of(two.data(), two.size()),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(PngPillow, WrittenFilesDecodeToTheSamePixels) {
    // An empty result means no Python with Pillow was found, and the test is skipped.
    const std::string python = PythonWithPillow();
    if (python.empty())
        GTEST_SKIP() << "Pillow is not available";
    TempDir dir;
    Noise noise{7};
    // 8-bit palette image of odd width with a full colour table.
    IndexedBitmap bitmap(37, 23);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            bitmap.Row(y)[x] = static_cast<std::uint8_t>(y < 10 ? x * 7 + y : noise.Next());
    for (int i = 0; i < 256; ++i)
        bitmap.ColorTable()[i] = {noise.Next(), noise.Next(), noise.Next(), 0};
    // The expected Pillow output, red, green, blue per pixel, found by looking up each index.
    Bytes rgb8;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const RGBQuad& q = bitmap.ColorTable()[bitmap.Row(y)[x]];
            rgb8.insert(rgb8.end(), {q.Red, q.Green, q.Blue});
        }
    SavePngToFile(bitmap, dir.File("p8.png"));

    // 24-bit DIB, bottom-up storage.
    const int w = 19, h = 11;
    std::vector<Bytes> storage(h, Bytes(DibRowSize(w, 24)));
    Bytes rgb24(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t r = noise.Next(), g = noise.Next(), b = noise.Next();
            // Bottom-up storage, so picture row y lives in storage row h - 1 - y. The DIB row
            // holds blue, green, red, while rgb24 holds red, green, blue as Pillow reports them.
            Bytes& row = storage[h - 1 - y];
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
            std::memcpy(&rgb24[(static_cast<std::size_t>(y) * w + x) * 3], Bytes{r, g, b}.data(),
                        3);
        }
    SavePngToFile(MakeDib(w, h, 24, storage, 0), dir.File("p24.png"));

    const struct {
        const char* File;
        const char* Mode;
        int Width, Height;
        const Bytes& Rgb;
    } cases[] = {{"p8.png", "P", 37, 23, rgb8}, {"p24.png", "RGB", w, h, rgb24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        std::string out;
        // Prints mode, width, height and the digest of the pixels converted to RGB, separated by
        // spaces; the expected string below is built the same way, newline included. The script
        // uses only double quotes, so it can be wrapped in single quotes for the shell.
        const std::string script =
            "import hashlib,sys; from PIL import Image; im=Image.open(sys.argv[1]); im.load(); "
            "print(im.mode, im.size[0], im.size[1], "
            "hashlib.sha256(im.convert(\"RGB\").tobytes()).hexdigest())";
        ASSERT_EQ(RunCommand(python + " -c '" + script + "' " + dir.File(c.File), &out), 0) << out;
        std::ostringstream expected;
        expected << c.Mode << ' ' << c.Width << ' ' << c.Height << ' '
                 << Sha256::Of(c.Rgb.data(), c.Rgb.size()) << '\n';
        EXPECT_EQ(out, expected.str());
    }
}

// Only 16 entries are given, yet index 200 keeps its value. Entry 15 is (241, 2, 3) in PLTE order
// and reads back as {3, 2, 241, 0}.
TEST(PngRead, ShortPaletteLeavesTheRestBlackAndKeepsIndices) {
    Bytes plte;
    for (int i = 0; i < 16; ++i)
        plte.insert(plte.end(), {static_cast<std::uint8_t>(i * 16 + 1), 2, 3});
    const Bytes file =
        Concat({Signature(), Chunk("IHDR", IhdrData(3, 1, 8, 3)), Chunk("PLTE", plte),
                Chunk("IDAT", Zlib(RawRows({{5, 15, 200}}))), Chunk("IEND", {})});
    const Decoded d = Decode(file);
    EXPECT_EQ(d.Info.PaletteEntries, 16);
    EXPECT_EQ(RowsOf(d.Dib), std::vector<Bytes>({{5, 15, 200}}));
    EXPECT_EQ(d.Dib.Infos().Colors[15], (RGBQuad{3, 2, 241, 0}));
    for (int i = 16; i < 256; ++i)
        EXPECT_EQ(d.Dib.Infos().Colors[i], RGBQuad{}) << i;
}

// gAMA, tRNS, bKGD and tEXt are skipped, before PLTE, between PLTE and IDAT, and after IDAT.
TEST(PngRead, AncillaryChunksAreIgnored) {
    const Bytes file =
        Concat({Signature(), Chunk("IHDR", IhdrData(5, 3, 8, 3)), Chunk("gAMA", {0, 0, 0xB1, 0x8F}),
                Chunk("PLTE", kSmallPlte), Chunk("tRNS", {0, 128}), Chunk("bKGD", {2}),
                Chunk("IDAT", Zlib(RawRows(kSmallRows))), Chunk("tEXt", {'a', 0, 'b'}),
                Chunk("IEND", {})});
    const Decoded d = Decode(file);
    EXPECT_EQ(RowsOf(d.Dib), kSmallRows);
    EXPECT_EQ(d.Dib.Infos().Colors[0], (RGBQuad{0, 0, 255, 0}));
    EXPECT_EQ(d.Dib.Infos().Colors[3], (RGBQuad{30, 20, 10, 0}));
}

TEST(PngRead, RGBOfFewColoursIsIndexedAndPaletteImageWithoutPLTE) {
    // An RGB image of two colours gives those two as the first entries, in order of appearance.
    const Bytes rgbFile = Concat(
        {Signature(), Chunk("IHDR", IhdrData(1, 3, 8, 2)),
         Chunk("IDAT", Zlib({0, 10, 20, 30, 0, 40, 50, 60, 0, 10, 20, 30})), Chunk("IEND", {})});
    const Decoded rgb = Decode(rgbFile);
    // The info keeps the file's 24 bits and reports no transparent entry, while the DIB itself is
    // 8-bit with indices 0, 1, 0.
    EXPECT_EQ(rgb.Info.BitCount, 24);
    EXPECT_EQ(rgb.Info.TransparentIndex, -1);
    EXPECT_EQ(rgb.Dib.GetPixelFormat(), TDvPixelFormat::dvpf8Bit);
    EXPECT_EQ(RowsOf(rgb.Dib), std::vector<Bytes>({{0}, {1}, {0}}));
    EXPECT_EQ(rgb.Dib.Infos().Colors[0], (RGBQuad{30, 20, 10, 0}));
    EXPECT_EQ(rgb.Dib.Infos().Colors[1], (RGBQuad{60, 50, 40, 0}));
    EXPECT_EQ(rgb.Dib.Infos().Colors[2], RGBQuad{});

    // A palette image without PLTE reads with an all-black colour table.
    const Bytes noPlte = Concat({Signature(), Chunk("IHDR", IhdrData(5, 3, 8, 3)),
                                 Chunk("IDAT", Zlib(RawRows(kSmallRows))), Chunk("IEND", {})});
    const Decoded p = Decode(noPlte);
    EXPECT_EQ(p.Info.PaletteEntries, 0);
    EXPECT_EQ(RowsOf(p.Dib), kSmallRows);
    for (const RGBQuad& q : p.Dib.Infos().Colors)
        EXPECT_EQ(q, RGBQuad{});
}

// Filters each row in this test and expects the reader to undo every filter type.
TEST(PngRead, EveryFilterTypeOnPaletteRows) {
    // Rows filtered here with each of the five filters (one byte per pixel).
    const int w = 9;
    Noise noise{3};
    std::vector<Bytes> rows(10, Bytes(w));
    for (auto& r : rows)
        for (auto& v : r)
            v = noise.Next();
    Bytes raw;
    Bytes prior(w, 0);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        // Rows cycle through the filter types: none, sub, up, average, Paeth.
        const int filter = static_cast<int>(y % 5);
        raw.push_back(static_cast<std::uint8_t>(filter));
        for (int x = 0; x < w; ++x) {
            // a is the left neighbour, b the one above and c the one above-left, all taken from
            // unfiltered values, with 0 outside the picture.
            const int a = x > 0 ? rows[y][x - 1] : 0;
            const int b = prior[x];
            const int c = x > 0 ? prior[x - 1] : 0;
            int pred = 0;
            if (filter == 1)
                pred = a;
            else if (filter == 2)
                pred = b;
            else if (filter == 3)
                pred = (a + b) / 2;
            else if (filter == 4) {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                          pc = std::abs(p - c);
                // Paeth picks the neighbour closest to a + b - c, preferring a, then b, on ties.
                pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            // The cast reduces the difference modulo 256, as the format requires.
            raw.push_back(static_cast<std::uint8_t>(rows[y][x] - pred));
        }
        // The next row predicts from this unfiltered row; the first row predicts from zeros.
        prior = rows[y];
    }
    const Bytes file = Concat({Signature(), Chunk("IHDR", IhdrData(w, 10, 8, 3)),
                               Chunk("IDAT", Zlib(raw)), Chunk("IEND", {})});
    EXPECT_EQ(RowsOf(Decode(file).Dib), rows);
}

TEST(PngRead, ImageDataSplitAcrossChunks) {
    const Bytes stream = Zlib(RawRows(kSmallRows));
    // One byte per IDAT chunk: every chunk boundary lies inside a row or the zlib stream.
    Bytes tiny =
        Concat({Signature(), Chunk("IHDR", IhdrData(5, 3, 8, 3)), Chunk("PLTE", kSmallPlte)});
    // Every byte of the zlib stream gets its own chunk, so the reader must carry state across
    // arbitrary boundaries.
    for (std::uint8_t b : stream)
        tiny = Concat({tiny, Chunk("IDAT", {b})});
    tiny = Concat({tiny, Chunk("IEND", {})});
    EXPECT_EQ(RowsOf(Decode(tiny).Dib), kSmallRows);

    // The last IDAT chunk holds only the end of the zlib stream (final empty block, checksum).
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 6), Z_OK);
    Bytes raw = RawRows(kSmallRows);
    Bytes part1(256), part2(256);
    z.next_in = raw.data();
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = part1.data();
    z.avail_out = static_cast<uInt>(part1.size());
    // Z_SYNC_FLUSH emits all compressed data for the 18 raw bytes and ends on a byte boundary,
    // leaving the Z_FINISH step only the final block and the checksum; 256-byte buffers are ample.
    ASSERT_EQ(deflate(&z, Z_SYNC_FLUSH), Z_OK);
    part1.resize(part1.size() - z.avail_out);
    z.next_out = part2.data();
    z.avail_out = static_cast<uInt>(part2.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    part2.resize(part2.size() - z.avail_out);
    deflateEnd(&z);
    const Bytes split =
        Concat({Signature(), Chunk("IHDR", IhdrData(5, 3, 8, 3)), Chunk("PLTE", kSmallPlte),
                Chunk("IDAT", part1), Chunk("IDAT", part2), Chunk("IEND", {})});
    EXPECT_EQ(RowsOf(Decode(split).Dib), kSmallRows);
}

TEST(PngRead, DamagedAndInconsistentFilesAreRefused) {
    const Bytes ihdr = Chunk("IHDR", IhdrData(5, 3, 8, 3));
    const Bytes plte = Chunk("PLTE", kSmallPlte);
    const Bytes idat = Chunk("IDAT", Zlib(RawRows(kSmallRows)));
    const Bytes iend = Chunk("IEND", {});
    const Bytes sig = Signature();
    const Bytes raw = RawRows(kSmallRows);
    const Bytes stream = Zlib(raw);
    // Header cases go without PLTE; the reader must refuse them on the header alone or on what
    // follows.
    auto withHeader = [&](const Bytes& header, const Bytes& data) {
        return Concat({sig, Chunk("IHDR", header), Chunk("IDAT", data), iend});
    };
    Bytes damagedSignature = SmallPng();
    // The fifth signature byte is replaced.
    damagedSignature[4] = '\n';
    Bytes longLength = SmallPng();
    // Offset 33 is the PLTE length field; a top byte of 0x80 makes the length at least 2^31.
    longLength[8 + 25 + 0] = 0x80; // PLTE length with the top bit set
    Bytes pastEnd = SmallPng();
    // The lowest length byte goes from 12 to 200, so the chunk claims more bytes than remain, and
    // the stream runs out.
    pastEnd[8 + 25 + 3] = 200; // PLTE length beyond the file
    Bytes badTypeLetter = SmallPng();
    // The second letter of PLTE is replaced by a digit.
    badTypeLetter[8 + 25 + 4 + 1] = '1';
    Bytes presetDictionary = stream;
    // Sets the preset-dictionary flag in the zlib FLG byte, keeping the two level bits and
    // clearing the check bits, then raises FLG until CMF * 256 + FLG is a multiple of 31. With
    // 0x78 0x9C, FLG becomes 0xA0, 30880 leaves 4 modulo 31, and adding 27 gives 0xBB. The header
    // check still passes, so only the dictionary demand makes the stream invalid.
    presetDictionary[1] = static_cast<std::uint8_t>((presetDictionary[1] & 0xC0) | 0x20);
    presetDictionary[1] = static_cast<std::uint8_t>(
        presetDictionary[1] + (31 - (presetDictionary[0] * 256 + presetDictionary[1]) % 31) % 31);
    // A complete zlib stream holding only two of the three rows.
    const Bytes fewerRows = Zlib(RawRows({kSmallRows[0], kSmallRows[1]}));
    // The first five bytes of the stream: it stops long before the last row.
    const Bytes cutStream(stream.begin(), stream.begin() + 5);

    const struct {
        const char* Name;
        Bytes File;
        std::string Error;
    } cases[] = {
        {"damaged signature", damagedSignature, kInvalid},
        {"IHDR CRC", Concat({sig, Chunk("IHDR", IhdrData(5, 3, 8, 3), true), plte, idat, iend}),
         kInvalid},
        {"PLTE CRC", Concat({sig, ihdr, Chunk("PLTE", kSmallPlte, true), idat, iend}), kInvalid},
        {"IDAT CRC", Concat({sig, ihdr, plte, Chunk("IDAT", stream, true), iend}), kInvalid},
        {"ancillary CRC", Concat({sig, ihdr, Chunk("tEXt", {'a', 0}, true), plte, idat, iend}),
         kInvalid},
        {"IEND CRC", Concat({sig, ihdr, plte, idat, Chunk("IEND", {}, true)}), kInvalid},
        {"IDAT before IHDR", Concat({sig, idat, ihdr, plte, iend}), kInvalid},
        {"PLTE before IHDR", Concat({sig, plte, ihdr, idat, iend}), kInvalid},
        {"other chunk before IHDR", Concat({sig, Chunk("tEXt", {'a', 0}), ihdr, idat, iend}),
         kInvalid},
        {"no IHDR", Concat({sig, plte, idat, iend}), kInvalid},
        {"second IHDR", Concat({sig, ihdr, plte, Chunk("IHDR", IhdrData(9, 3, 8, 3)), idat, iend}),
         kInvalid},
        {"IHDR too short", Concat({sig, Chunk("IHDR", Bytes(12)), idat, iend}), kInvalid},
        {"IHDR too long",
         Concat({sig, Chunk("IHDR", Concat({IhdrData(5, 3, 8, 3), {0}})), idat, iend}), kInvalid},
        {"width 0", withHeader(IhdrData(0, 3, 8, 3), stream), kInvalid},
        {"height 0", withHeader(IhdrData(5, 0, 8, 3), stream), kInvalid},
        {"width 2^31", withHeader(IhdrData(0x80000000u, 3, 8, 3), stream), kInvalid},
        {"colour type 1", withHeader(IhdrData(5, 3, 8, 1), stream), kInvalid},
        {"colour type 7", withHeader(IhdrData(5, 3, 8, 7), stream), kInvalid},
        {"bit depth 3", withHeader(IhdrData(5, 3, 3, 3), stream), kInvalid},
        {"palette at 16 bits", withHeader(IhdrData(5, 3, 16, 3), stream), kInvalid},
        {"compression method 1", withHeader(IhdrData(5, 3, 8, 3, 0, 1), stream), kInvalid},
        {"filter method 1", withHeader(IhdrData(5, 3, 8, 3, 0, 0, 1), stream), kInvalid},
        {"interlace method 2", withHeader(IhdrData(5, 3, 8, 3, 2), stream), kInvalid},
        {"width above the limit", withHeader(IhdrData(32769, 1, 8, 3), stream), kUnsupported},
        {"height above the limit", withHeader(IhdrData(1, 40000, 8, 2), stream), kUnsupported},
        {"too large with bad IDAT CRC",
         Concat({sig, Chunk("IHDR", IhdrData(40000, 3, 8, 0)), Chunk("IDAT", stream, true), iend}),
         kInvalid},
        {"too large without IDAT", Concat({sig, Chunk("IHDR", IhdrData(40000, 3, 8, 0)), iend}),
         kInvalid},
        {"interlaced, data for fewer rows",
         Concat({sig, Chunk("IHDR", IhdrData(5, 3, 8, 6, 1)), Chunk("IDAT", stream), iend}),
         kInvalid},
        {"no IDAT", Concat({sig, ihdr, plte, iend}), kInvalid},
        {"PLTE not whole entries", Concat({sig, ihdr, Chunk("PLTE", Bytes(10)), idat, iend}),
         kInvalid},
        {"PLTE above 256 entries", Concat({sig, ihdr, Chunk("PLTE", Bytes(771)), idat, iend}),
         kInvalid},
        {"IEND with data", Concat({sig, ihdr, plte, idat, Chunk("IEND", {0})}), kInvalid},
        {"chunk between IDATs while rows are missing",
         Concat({sig, ihdr, Chunk("IDAT", Bytes(stream.begin(), stream.begin() + 4)),
                 Chunk("tEXt", {'a', 0}), Chunk("IDAT", Bytes(stream.begin() + 4, stream.end())),
                 iend}),
         kInvalid},
        {"IEND before the last row", Concat({sig, ihdr, Chunk("IDAT", cutStream), iend}), kInvalid},
        {"zlib stream ends before the last row",
         Concat({sig, ihdr, Chunk("IDAT", fewerRows), iend}), kInvalid},
        {"zlib garbage",
         Concat({sig, ihdr, Chunk("IDAT", {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF}), iend}), kInvalid},
        {"zlib header damaged",
         Concat({sig, ihdr, Chunk("IDAT", Concat({{0x12, 0x34}, stream})), iend}), kInvalid},
        {"zlib preset dictionary", Concat({sig, ihdr, Chunk("IDAT", presetDictionary), iend}),
         kInvalid},
        {"chunk length 2^31", longLength, kInvalid},
        {"chunk type not letters", badTypeLetter, kInvalid},
        {"chunk length past the end", pastEnd, kReadError},
        {"no IEND", Concat({sig, ihdr, plte, idat}), kReadError},
        {"huge picture, tiny data",
         Concat({sig, Chunk("IHDR", IhdrData(16384, 16384, 8, 2)), Chunk("IDAT", Zlib(Bytes(64))),
                 iend}),
         kInvalid},
    };
    // The default DIB is 1 x 1; every failure must leave that size untouched.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDvDIB dib;
        TReadMemoryStream in(c.File);
        EXPECT_EQ(ErrorOf([&] { LoadPngFromStream(dib, in); }), c.Error);
        // A failed read leaves the DIB as it was.
        EXPECT_EQ(dib.GetWidth(), 1);
        EXPECT_EQ(dib.GetHeight(), 1);
    }
    // The same files, whole, read fine.
    EXPECT_EQ(DecodeError(SmallPng()), "");
    // The same four-byte split as in the case with tEXt between the IDATs, but with no chunk in
    // between, reads fine.
    EXPECT_EQ(DecodeError(
                  Concat({sig, ihdr, plte, Chunk("IDAT", Bytes(stream.begin(), stream.begin() + 4)),
                          Chunk("IDAT", Bytes(stream.begin() + 4, stream.end())), iend})),
              "");
}

TEST(PngRead, EveryTruncatedFileFails) {
    const Bytes file = SmallPng();
    // Every prefix, from empty to one byte short, must fail with one of the two messages and
    // nothing else.
    for (std::size_t n = 0; n < file.size(); ++n) {
        SCOPED_TRACE(n);
        const std::string error = DecodeError(Bytes(file.begin(), file.begin() + n));
        EXPECT_TRUE(error == kReadError || error == kInvalid) << error;
    }
    // What follows IEND is not read.
    EXPECT_EQ(DecodeError(Concat({file, {1, 2, 3}})), "");
}

// Decodes a file with the address space capped at 512 MiB above what the process uses now;
// exits with 0 when the reader refused the file as invalid.
[[noreturn]] void DecodeWithLittleMemory(const Bytes& file) {
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (rlim_t{512} << 20);
    const rlimit lim{limit, limit};
    setrlimit(RLIMIT_AS, &lim);
    const std::string error = DecodeError(file);
    std::fprintf(stderr, "[%s]\n", error.c_str());
    std::_Exit(error == kInvalid ? 0 : 1);
}

TEST(PngRead, HugeHeaderIsRefusedBeforeAllocating) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer reserves large amounts of address space, so a cap on RLIMIT_AS would break the
    // child for reasons unrelated to the reader.
    GTEST_SKIP() << "address-space limits do not work under the address sanitizer";
#endif
    // 16384 x 16384 RGB needs 768 MiB; in a child whose address space is capped far below that,
    // the reader must refuse the file for what it is rather than fail to allocate.
    const Bytes file = Concat({Signature(), Chunk("IHDR", IhdrData(16384, 16384, 8, 2)),
                               Chunk("IDAT", Zlib(Bytes(100000))), Chunk("IEND", {})});
    // The brackets are escaped because the expected stderr text is a regular expression.
    EXPECT_EXIT(DecodeWithLittleMemory(file), ::testing::ExitedWithCode(0),
                "\\[Invalid PNG Image\\]");
}

TEST(PngRead, MaximallyCompressedImageIsAccepted) {
    // An all-zero picture deflates close to the format's limit; the size check must let it in.
    IndexedBitmap bitmap(4096, 4096);
    const Bytes file = Written([&](TStream& s) { SavePngToStream(bitmap, s); });
    EXPECT_LT(file.size(), 4096u * 4096u / 900u);
    const Decoded d = Decode(file);
    EXPECT_EQ(d.Dib.GetWidth(), 4096);
    EXPECT_EQ(d.Dib.GetHeight(), 4096);
}

TEST(PngWrite, ChunkLayoutOfPaletteAndRGBFiles) {
    IndexedBitmap bitmap = MakeBitmap({{1, 2, 3}, {4, 5, 6}});
    // Entry 200 is {200, 100, 55} with blue first, so PLTE must hold 55, 100, 200 in red, green,
    // blue order.
    for (int i = 0; i < 256; ++i)
        bitmap.ColorTable()[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 2),
                                  static_cast<std::uint8_t>(255 - i), 0};
    const auto c8 = ChunksOf(Written([&](TStream& s) { SavePngToStream(bitmap, s); }));
    ASSERT_EQ(c8.size(), 4u);
    EXPECT_EQ(c8[0].Type, "IHDR");
    EXPECT_EQ(c8[0].Data, IhdrData(3, 2, 8, 3));
    EXPECT_EQ(c8[1].Type, "PLTE");
    // Without further options, the full 256-entry table is written, 768 bytes.
    ASSERT_EQ(c8[1].Data.size(), 768u);
    EXPECT_EQ(Bytes(c8[1].Data.begin() + 3 * 200, c8[1].Data.begin() + 3 * 201),
              Bytes({55, 100, 200})); // red, green, blue
    EXPECT_EQ(c8[2].Type, "IDAT");
    // Each row is written with filter byte 0 in front.
    EXPECT_EQ(Inflate(c8[2].Data), Bytes({0, 1, 2, 3, 0, 4, 5, 6}));
    EXPECT_EQ(c8[3].Type, "IEND");
    EXPECT_TRUE(c8[3].Data.empty());

    // 24 bits: no PLTE, red first in each pixel, bottom-up storage written top row first.
    const TDvDIB dib =
        MakeDib(2, 2, 24, {{10, 20, 30, 40, 50, 60, 0, 0}, {1, 2, 3, 4, 5, 6, 0, 0}}, 0);
    const auto c24 = ChunksOf(Written([&](TStream& s) { SavePngToStream(dib, s); }));
    ASSERT_EQ(c24.size(), 3u);
    EXPECT_EQ(c24[0].Type, "IHDR");
    EXPECT_EQ(c24[0].Data, IhdrData(2, 2, 8, 2));
    EXPECT_EQ(c24[1].Type, "IDAT");
    EXPECT_EQ(Inflate(c24[1].Data), Bytes({0, 3, 2, 1, 6, 5, 4, 0, 30, 20, 10, 60, 50, 40}));
    EXPECT_EQ(c24[2].Type, "IEND");
}

TEST(PngWrite, LargeImageFillsIdatChunksOfFullSizeNoLargerThanZlib) {
    // Noise barely compresses, so the data spans several chunks.
    const int w = 333, h = 700;
    Noise noise{11};
    IndexedBitmap bitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.Row(y)[x] = static_cast<std::uint8_t>(y % 3 == 0 ? x : noise.Next());
    const auto chunks = ChunksOf(Written([&](TStream& s) { SavePngToStream(bitmap, s); }));
    std::vector<std::size_t> idatSizes;
    for (const auto& c : chunks)
        if (c.Type == "IDAT")
            idatSizes.push_back(c.Data.size());
    ASSERT_GE(idatSizes.size(), 3u);
    // Every IDAT except the last is exactly 65536 bytes; the last holds the remainder.
    for (std::size_t i = 0; i + 1 < idatSizes.size(); ++i)
        EXPECT_EQ(idatSizes[i], 65536u);
    EXPECT_GT(idatSizes.back(), 0u);
    EXPECT_LE(idatSizes.back(), 65536u);

    // The stream holds the rows, and is no larger than zlib's default level makes them.
    Bytes raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), bitmap.Row(y), bitmap.Row(y) + w);
    }
    EXPECT_EQ(Inflate(IdatStream(chunks)), raw);
    z_stream z{};
    // Reference stream: the same rows deflated one by one at the default level, 15-bit window,
    // memory level 8; the writer's stream must be no larger.
    ASSERT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes expected;
    std::uint8_t buf[4096];
    // Keeps calling deflate until all input is consumed and, for Z_FINISH, until the stream end;
    // with Z_NO_FLUSH, zlib may hold back output until later calls.
    auto drain = [&](const std::uint8_t* data, std::size_t size, int flush) {
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(size);
        int ret;
        do {
            z.next_out = buf;
            z.avail_out = sizeof buf;
            ret = deflate(&z, flush);
            expected.insert(expected.end(), buf, buf + (sizeof buf - z.avail_out));
        } while (z.avail_in > 0 || (flush == Z_FINISH && ret != Z_STREAM_END));
    };
    for (int y = 0; y < h; ++y) {
        Bytes row(1, 0);
        row.insert(row.end(), bitmap.Row(y), bitmap.Row(y) + w);
        drain(row.data(), row.size(), Z_NO_FLUSH);
    }
    drain(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    EXPECT_LE(IdatStream(chunks).size(), expected.size());
}

TEST(PngWrite, EveryDibFormatReadsBackAsIndicesOrColours) {
    const std::vector<Bytes> rows = {{1, 0, 1}, {0, 1, 1}};
    struct Case {
        const char* Name;
        TDvDIB Dib;
        int BitCount;
        std::vector<Bytes> Rows; // top first, as read back
        int ClrUsed;
    };
    // Storage rows are bottom-up unless the height is negative.
    Case cases[] = {
        {"1 bit", MakeDib(3, 2, 1, {{0x60}, {0xA0}}, 2), 8, rows, 2},
        {"4 bits odd width",
         MakeDib(3, 2, 4, {{0x12, 0x30}, {0xF0, 0xE0}}, 16),
         8,
         {{15, 0, 14}, {1, 2, 3}},
         16},
        {"8 bits bottom-up",
         MakeDib(3, 2, 8, {{7, 8, 9}, {4, 5, 6}}, 256),
         8,
         {{4, 5, 6}, {7, 8, 9}},
         256},
        {"8 bits top-down",
         MakeDib(3, -2, 8, {{7, 8, 9}, {4, 5, 6}}, 100),
         8,
         {{7, 8, 9}, {4, 5, 6}},
         100},
        {"RLE8",
         MakeDib(3, 2, 8, {}, 256, BI_RLE8, {3, 9, 0, 0, 2, 7, 1, 8, 0, 1}),
         8,
         {{7, 7, 8}, {9, 9, 9}},
         256},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Decoded d;
        // Any exception from writing or reading turns into a failed assertion that shows its
        // message.
        ASSERT_EQ(
            ErrorOf([&] { d = Decode(Written([&](TStream& s) { SavePngToStream(c.Dib, s); })); }),
            "");
        EXPECT_EQ(d.Info.BitCount, c.BitCount);
        EXPECT_EQ(d.Info.PaletteEntries, 256);
        EXPECT_EQ(RowsOf(d.Dib), c.Rows);
        // The colour table comes along; entries past the source's count are black.
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(d.Dib.Infos().Colors[i], i < c.ClrUsed ? c.Dib.Infos().Colors[i] : RGBQuad{})
                << i;
    }
}

TEST(PngWrite, FourBitBitmapIsWrittenAsEightBits) {
    // Two pixels per byte, high nibble first: 0x5A gives 5 and 10, and 0xC0 gives 12; the low
    // nibble of the second byte lies past the width of 3.
    IndexedBitmap bitmap(3, 1, 4);
    bitmap.Row(0)[0] = 0x5A;
    bitmap.Row(0)[1] = 0xC0;
    bitmap.ColorTable()[12] = {1, 2, 3, 0};
    const Decoded d = Decode(Written([&](TStream& s) { SavePngToStream(bitmap, s); }));
    EXPECT_EQ(RowsOf(d.Dib), std::vector<Bytes>({{5, 10, 12}}));
    EXPECT_EQ(d.Dib.Infos().Colors[12], (RGBQuad{1, 2, 3, 0}));
}

TEST(PngWrite, FilesAreReplacedOnlyByCompleteWrites) {
    TempDir dir;
    const std::string path = dir.File("pic.png");
    IndexedBitmap bitmap = MakeBitmap({{1, 2}, {3, 4}});
    bitmap.ColorTable()[4] = {9, 8, 7, 0};
    SavePngToFile(bitmap, path);
    TDvDIB dib;
    LoadPngFromFile(dib, path);
    EXPECT_EQ(RowsOf(dib), std::vector<Bytes>({{1, 2}, {3, 4}}));
    EXPECT_EQ(dib.Infos().Colors[4], (RGBQuad{9, 8, 7, 0}));
    const Bytes before = ReadFileBytes(path);

    // A picture that cannot be written leaves the old file and no temporary behind.
    EXPECT_EQ(ErrorOf([&] { SavePngToFile(IndexedBitmap(), path); }), kInvalid);
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);

    // The DIB overload writes through the same path.
    SavePngToFile(dib, dir.File("copy.png"));
    EXPECT_EQ(ReadFileBytes(dir.File("copy.png")), before);
    // A missing file must raise some error; its message is not fixed here.
    EXPECT_NE(ErrorOf([&] { LoadPngFromFile(dib, dir.File("missing.png")); }), "");
}

// Fewer bits per pixel where the used entries allow: the depth and the PLTE size follow the
// indices in use, entries keep their indices when the highest fits and are numbered in order
// otherwise, and every pixel reads back with its colour. The transparent entry is one of the
// used ones and is marked in tRNS wherever it lands.
TEST(PngWrite, FewestBitsFollowTheEntriesInUse) {
    struct Case {
        const char* Name;
        std::vector<int> Indices; // used in turn along the rows
        int Transparent;
        int Depth;
        std::size_t PlteEntries;
        int TrnsLength; // 0: no tRNS
    };
    // "three far apart" has 200 as its highest index, which does not fit 2 bits, so the entries
    // are renumbered 0, 1, 2. "highest 15" fits 4 bits and keeps its indices with 16 entries.
    // "transparent and unused" counts entry 0 as used, so 0 to 5 fit 4 bits, 6 entries.
    // "transparent moved" orders 40, 50, 60 as 0, 1, 2.
    const Case cases[] = {
        {"two entries", {0, 1}, -1, 1, 2, 0},
        {"four entries", {0, 3, 2, 1}, -1, 2, 4, 0},
        {"highest 15", {15, 0, 7}, -1, 4, 16, 0},
        {"three far apart", {3, 100, 200}, -1, 2, 3, 0},
        {"sixteen far apart",
         {240, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 200},
         -1,
         4,
         16,
         0},
        {"seventeen: 8 bits as by default",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         -1,
         8,
         256,
         0},
        {"transparent 0", {0, 1, 2}, 0, 2, 3, 1},
        {"transparent and unused", {4, 5}, 0, 4, 6, 1},
        {"transparent moved by numbering", {50, 60}, 40, 2, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int w = 13, h = 5;
        IndexedBitmap bitmap(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bitmap.Row(y)[x] =
                    static_cast<std::uint8_t>(c.Indices[(x + y * w) % c.Indices.size()]);
        for (int i = 0; i < 256; ++i)
            bitmap.ColorTable()[i] = {static_cast<std::uint8_t>(i),
                                      static_cast<std::uint8_t>(i * 3),
                                      static_cast<std::uint8_t>(255 - i), 0};
        const Bytes file = Written([&](TStream& s) {
            // The second option is on in every case here, while the first names the transparent
            // entry, or -1 for none.
            SavePngToStream(bitmap, s, {c.Transparent, true});
        });
        const auto chunks = ChunksOf(file);
        ASSERT_GE(chunks.size(), 3u);
        EXPECT_EQ(chunks[0].Data[8], c.Depth);
        EXPECT_EQ(chunks[1].Type, "PLTE");
        EXPECT_EQ(chunks[1].Data.size(), c.PlteEntries * 3);
        const bool hasTrns = chunks[2].Type == "tRNS";
        EXPECT_EQ(hasTrns ? static_cast<int>(chunks[2].Data.size()) : 0, c.TrnsLength);
        if (hasTrns) {
            // In every case the transparent entry ends up at index 0, so tRNS is one byte and that
            // byte is alpha 0.
            EXPECT_EQ(chunks[2].Data.back(), 0);
        }

        const Decoded back = Decode(file);
        EXPECT_EQ(back.Info.BitCount, c.Depth);
        // The reader reports index 0 as transparent whenever one was given, for the same reason.
        EXPECT_EQ(back.Info.TransparentIndex, c.Transparent >= 0 ? 0 : -1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t read = back.Dib.Infos().TopDownRow(y)[x];
                // Transparent pixels must read as index 0; the others are compared by colour
                // through the index that was read, which works whether the indices were kept or
                // renumbered.
                if (bitmap.Row(y)[x] == c.Transparent) {
                    EXPECT_EQ(read, 0);
                    continue;
                }
                EXPECT_EQ(back.Dib.Infos().Colors[read], bitmap.ColorTable()[bitmap.Row(y)[x]])
                    << x << "," << y;
            }
    }
}

// An independent decoder reads the packed rows and the transparent entry as meant.
TEST(PngPillow, FewestBitsAndTransparencyReadByPillow) {
    const std::string python = PythonWithPillow();
    if (python.empty())
        GTEST_SKIP() << "Pillow is not available";
    TempDir dir;
    // Each colour count gets its own file, saved with entry 0 transparent, and Pillow's RGBA bytes
    // are compared with the colours looked up from the bitmap.
    for (const int colours : {2, 4, 16, 40}) {
        SCOPED_TRACE(colours);
        IndexedBitmap bitmap = PatternBitmap(19, 7, colours);
        const std::string path = dir.File("p" + std::to_string(colours) + ".png");
        SavePngToFile(bitmap, path, {0, true});
        std::string out;
        ASSERT_EQ(RunCommand(python +
                                 " -c \"import sys; from PIL import Image; "
                                 "im = Image.open(sys.argv[1]).convert('RGBA'); "
                                 "print(im.tobytes().hex())\" '" +
                                 path + "'",
                             &out),
                  0);
        Bytes expected;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x) {
                const std::uint8_t i = bitmap.Row(y)[x];
                const RGBQuad& q = bitmap.ColorTable()[i];
                if (i == 0)
                    expected.insert(expected.end(), {q.Red, q.Green, q.Blue, 0});
                else
                    expected.insert(expected.end(), {q.Red, q.Green, q.Blue, 255});
            }
        Bytes got;
        // Parses hex pairs until the first non-hex character, which is the trailing newline.
        for (std::size_t i = 0; i + 1 < out.size() && std::isxdigit(out[i]); i += 2)
            got.push_back(static_cast<std::uint8_t>(std::stoi(out.substr(i, 2), nullptr, 16)));
        ASSERT_EQ(got.size(), expected.size());
        // Alpha must match for every pixel; colours are compared only for opaque ones, since a
        // fully transparent pixel may carry any colour.
        for (std::size_t i = 0; i < got.size(); i += 4) {
            EXPECT_EQ(got[i + 3], expected[i + 3]) << i / 4;
            if (expected[i + 3]) {
                EXPECT_TRUE(std::equal(got.begin() + i, got.begin() + i + 3, expected.begin() + i))
                    << i / 4;
            }
        }
    }
}
