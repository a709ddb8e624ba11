// The GIF plug-in's LZW decoding on streams built here code by code, held to the pixels they
// encode and to giflib's own decoder reading the same bytes.
#include "GiflibReference.h"
#include "animation/GifWriter.h"
#include "formats/Stream.h"
#include "plugins/SPIs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <set>

namespace gf {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Codes = std::vector<int>;

// Packs codes the way a decoder reads them: one bit more than the minimum code size after each
// clear code, one more whenever the next free entry reaches the current size's limit, 12 at most.
Bytes PackCodes(const Codes& codes, int minCodeSize) {
    Bytes out;
    std::uint32_t acc = 0;
    int held = 0;
    const int firstFree = (1 << minCodeSize) + 2;
    int next = firstFree, bits = minCodeSize + 1;
    bool first = true;
    for (int code : codes) {
        acc |= static_cast<std::uint32_t>(code) << held;
        held += bits;
        for (; held >= 8; held -= 8, acc >>= 8)
            out.push_back(static_cast<std::uint8_t>(acc));
        if (code == 1 << minCodeSize) {
            next = firstFree, bits = minCodeSize + 1, first = true;
            continue;
        }
        if (!first && next < 4096)
            ++next;
        first = false;
        if (next >= 1 << bits && bits < 12)
            ++bits;
    }
    if (held > 0)
        out.push_back(static_cast<std::uint8_t>(acc));
    return out;
}

// A plain LZW encoder: clear code first, then the longest known strings, the end code last. With
// a full table it either sends a clear code or goes on with the table as it is.
Codes Encode(const Bytes& pixels, int minCodeSize, bool clearWhenFull) {
    const int clear = 1 << minCodeSize, firstFree = clear + 2;
    std::vector<std::int16_t> known(4096 * 256, -1); // (prefix code, byte) -> code
    Codes codes{clear};
    int next = firstFree;
    int current = pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const int byte = pixels[i];
        std::int16_t& slot = known[static_cast<std::size_t>(current) * 256 + byte];
        if (slot >= 0) {
            current = slot;
            continue;
        }
        codes.push_back(current);
        if (next < 4096) {
            slot = static_cast<std::int16_t>(next++);
        } else if (clearWhenFull) {
            codes.push_back(clear);
            std::fill(known.begin(), known.end(), -1);
            next = firstFree;
        }
        current = byte;
    }
    codes.push_back(current);
    codes.push_back(clear + 1);
    return codes;
}

struct Layout {
    int ScreenWidth, ScreenHeight;
    int Left = 0, Top = 0, Width = 0, Height = 0; // 0: the screen's size
    bool Interlace = false;
    int BlockSize = 255; // data sub-block length
};

// A GIF89a with a 256-colour screen table and one image holding `data` as its LZW bytes.
Bytes MakeGif(const Layout& l, int minCodeSize, const Bytes& data) {
    const int w = l.Width ? l.Width : l.ScreenWidth, h = l.Height ? l.Height : l.ScreenHeight;
    Bytes f = {'G', 'I', 'F', '8', '9', 'a'};
    auto word = [&](int v) {
        f.push_back(static_cast<std::uint8_t>(v));
        f.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    word(l.ScreenWidth);
    word(l.ScreenHeight);
    f.insert(f.end(), {0xF7, 7, 0}); // screen table of 256, background index 7
    for (int i = 0; i < 256; ++i)
        f.insert(f.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                           static_cast<std::uint8_t>(i * 7)});
    f.push_back(0x2C);
    word(l.Left);
    word(l.Top);
    word(w);
    word(h);
    f.push_back(l.Interlace ? 0x40 : 0);
    f.push_back(static_cast<std::uint8_t>(minCodeSize));
    for (std::size_t at = 0; at < data.size(); at += static_cast<std::size_t>(l.BlockSize)) {
        const std::size_t n = std::min(data.size() - at, static_cast<std::size_t>(l.BlockSize));
        f.push_back(static_cast<std::uint8_t>(n));
        f.insert(f.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    f.push_back(0);
    f.push_back(0x3B);
    return f;
}

// Rows in the order an interlaced image stores them.
Bytes InterlaceOrder(const Bytes& pixels, int width, int height) {
    Bytes out;
    static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass])
            out.insert(out.end(), pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
    return out;
}

Bytes RandomPixels(std::size_t n, int colours, unsigned seed) {
    std::mt19937 random(seed);
    Bytes p(n);
    for (auto& v : p)
        v = static_cast<std::uint8_t>(random() % static_cast<unsigned>(colours));
    return p;
}

// The first image's minimum code size and its LZW data, the sub-blocks joined.
std::pair<int, Bytes> FirstImageData(const Bytes& f) {
    std::size_t at = 13;
    if (f[10] & 0x80)
        at += 3u << ((f[10] & 7) + 1);
    while (at < f.size() && f[at] == 0x21) { // extensions: label, then sub-blocks
        for (at += 2; at < f.size() && f[at] != 0; at += f[at] + 1u) {
        }
        ++at;
    }
    if (at + 11 > f.size() || f[at] != 0x2C)
        return {};
    const std::uint8_t flags = f[at + 9];
    at += 10;
    if (flags & 0x80)
        at += 3u << ((flags & 7) + 1);
    const int minCodeSize = f[at++];
    Bytes data;
    for (; at < f.size() && f[at] != 0; at += f[at] + 1u)
        data.insert(data.end(), f.begin() + static_cast<std::ptrdiff_t>(at + 1),
                    f.begin() + static_cast<std::ptrdiff_t>(at + 1 + f[at]));
    return {minCodeSize, data};
}

// A code stream read the strict way, to its very end: the codes spelling `pixels` pixels, then
// the end code at the width the table has reached, then nothing but the zero bits that fill the
// last byte. Problem is empty when all of that holds.
struct StrictRead {
    std::string Problem;
    int Clears = 0;         // clear codes after the first
    int TableSize = 0;      // the decoder's next free entry after the last pixel code
    std::size_t EndAt = 0;  // the bit where the end code starts
};

StrictRead ReadStrictly(const Bytes& data, int minCodeSize, std::size_t pixels) {
    StrictRead r;
    const std::size_t total = data.size() * 8;
    std::size_t pos = 0;
    auto read = [&](int bits, unsigned& code) {
        if (pos + static_cast<std::size_t>(bits) > total)
            return false;
        code = 0;
        for (int i = 0; i < bits; ++i, ++pos)
            code |= ((data[pos / 8] >> (pos % 8)) & 1u) << i;
        return true;
    };
    auto fail = [&](const std::string& text) {
        r.Problem = text;
        return r;
    };
    const int clear = 1 << minCodeSize;
    std::vector<std::size_t> length(4096, 1);
    int next = clear + 2, bits = minCodeSize + 1, prev = -1;
    std::size_t done = 0;
    r.Clears = -1;
    for (;;) {
        unsigned code = 0;
        const std::size_t at = pos;
        if (!read(bits, code))
            return fail("the data ends after " + std::to_string(done) + " pixels, reading " +
                        std::to_string(bits) + " bits");
        if (code == static_cast<unsigned>(clear)) {
            next = clear + 2, bits = minCodeSize + 1, prev = -1;
            ++r.Clears;
            continue;
        }
        if (code == static_cast<unsigned>(clear + 1)) {
            if (done != pixels)
                return fail("the end code after " + std::to_string(done) + " pixels");
            r.EndAt = at;
            break;
        }
        if (done >= pixels)
            return fail("code " + std::to_string(code) + " read at " + std::to_string(bits) +
                        " bits where the end code belongs");
        if (code > static_cast<unsigned>(next) || (code == static_cast<unsigned>(next) && prev < 0))
            return fail("code " + std::to_string(code) + " beyond the table");
        if (prev >= 0 && next < 4096)
            length[static_cast<std::size_t>(next++)] = length[static_cast<std::size_t>(prev)] + 1;
        if (next >= 1 << bits && bits < 12)
            ++bits;
        done += length[code];
        prev = static_cast<int>(code);
        r.TableSize = next;
    }
    if (total - pos >= 8)
        return fail(std::to_string((total - pos) / 8) + " bytes after the end code");
    if (pos < total && (data.back() >> (pos % 8)) != 0)
        return fail("bits set after the end code");
    return r;
}

class GifLzw : public ::testing::Test {
protected:
    GifLzw() : spi_(std::string(GF_PLUGIN_BUILD_DIR) + "/ifgif.spi") {}

    // The plug-in's picture, or its result code in Status.
    giftest::Picture Read(const Bytes& file, int* status = nullptr,
                          GfSpiProgress progress = nullptr, intptr_t value = 0) {
        // An exact copy, so that a read beyond the end meets the sanitizers.
        std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[file.size()]);
        std::memcpy(copy.get(), file.data(), file.size());
        GfSpiBlock* info = nullptr;
        GfSpiBlock* bits = nullptr;
        const int result = spi_.GetPicture(copy.get(), static_cast<long>(file.size()),
                                           GF_SPI_INPUT_MEMORY, &info, &bits, progress, value);
        if (status)
            *status = result;
        giftest::Picture p;
        if (result == GF_SPI_OK)
            p = giftest::FromBlocks(info, bits);
        std::free(info);
        std::free(bits);
        return p;
    }

    // The plug-in and giflib agree on the file; returns the plug-in's picture.
    giftest::Picture ReadLikeGiflib(const Bytes& file) {
        const giftest::Picture ours = Read(file);
        const giftest::Picture theirs = giftest::DecodeWithGiflib(file.data(), file.size());
        EXPECT_EQ(ours.Ok, theirs.Ok);
        EXPECT_TRUE(ours == theirs);
        return ours;
    }

    TInSPI spi_;
};

// Hand-built code streams, each against the pixels it spells.
TEST_F(GifLzw, DecodesHandBuiltCodeStreams) {
    const struct {
        const char* Name;
        int MinCodeSize, Width, Height;
        Codes Stream;
        Bytes Pixels;
    } cases[] = {
        {"literals only", 2, 4, 2, {4, 0, 1, 2, 3, 3, 2, 1, 0, 5}, {0, 1, 2, 3, 3, 2, 1, 0}},
        // 6 names the entry it defines: "1" then "1"; 7 likewise "11" then "1".
        {"the entry being defined (KwKwK)", 2, 6, 1, {4, 1, 6, 7, 5}, {1, 1, 1, 1, 1, 1}},
        {"a clear code in the middle",
         2,
         4,
         2,
         {4, 1, 2, 6, 4, 3, 3, 6, 5},
         {1, 2, 1, 2, 3, 3, 3, 3}},
        // Entries 6 and 7 fill the 3-bit codes: 7 and 8 come as 4-bit codes.
        {"codes grow at 2^n", 2, 7, 1, {4, 0, 1, 2, 7, 8, 5}, {0, 1, 2, 1, 2, 2, 1}},
        {"no clear code first", 2, 3, 1, {0, 1, 6, 5}, {0, 1, 0, 1}},
        {"one pixel", 2, 1, 1, {4, 3, 5}, {3}},
        {"a string running on past the image", 2, 3, 1, {4, 2, 2, 6, 5}, {2, 2, 2}},
        {"two colours with minimum code size 1", 1, 5, 1, {2, 1, 0, 4, 5, 3}, {1, 0, 1, 0, 0, 1}},
        {"one colour with minimum code size 0", 0, 6, 1, {1, 0, 3, 4, 2}, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Bytes file =
            MakeGif({c.Width, c.Height}, c.MinCodeSize, PackCodes(c.Stream, c.MinCodeSize));
        const giftest::Picture p = ReadLikeGiflib(file);
        ASSERT_TRUE(p.Ok);
        const Bytes want(c.Pixels.begin(), c.Pixels.begin() + c.Width * c.Height);
        EXPECT_EQ(p.Pixels, want);
    }
}

TEST_F(GifLzw, RefusesBrokenStreams) {
    const struct {
        const char* Name;
        Codes Stream;
        bool GiflibRefuses; // else giflib makes up pixels from its "no such code" mark
    } cases[] = {
        {"end code before the last pixel", {4, 0, 1, 5}, true},
        {"the first code after a clear names an entry", {4, 1, 4, 6, 5}, true},
        {"a code past the next free entry", {4, 0, 7, 0, 0, 0, 0, 0, 5}, false},
        {"a code past the next free entry after a clear", {4, 0, 1, 4, 0, 7, 0, 0, 0, 5}, false},
        {"data ending in the middle of a row", {4, 0, 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Bytes file = MakeGif({4, 2}, 2, PackCodes(c.Stream, 2));
        int status = 0;
        EXPECT_FALSE(Read(file, &status).Ok);
        EXPECT_EQ(status, GF_SPI_BROKEN_DATA);
        EXPECT_EQ(giftest::DecodeWithGiflib(file.data(), file.size()).Ok, !c.GiflibRefuses);
    }
}

// Longer streams from the encoder: full tables with and without clear codes, all code sizes,
// strings much longer than a row, every sub-block length, odd widths.
TEST_F(GifLzw, MatchesEncodedPixelsAndGiflib) {
    const struct {
        const char* Name;
        int MinCodeSize, Width, Height, Colours;
        bool ClearWhenFull;
        int BlockSize;
        bool Flat;
    } cases[] = {
        {"full table, no clear code", 4, 200, 120, 16, false, 255, false},
        {"full table, clear code", 4, 200, 120, 16, true, 255, false},
        {"256 colours", 8, 333, 97, 256, true, 255, false},
        {"256 colours, no clear code", 8, 333, 97, 256, false, 200, false},
        {"two colours, minimum code size 1", 1, 64, 300, 2, false, 255, false},
        {"one-byte sub-blocks", 3, 31, 17, 8, true, 1, false},
        {"a flat picture: strings up to 4091 pixels over many rows", 2, 997, 8400, 1, false, 255,
         true},
        {"one pixel wide", 2, 1, 3000, 4, false, 255, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::size_t n = static_cast<std::size_t>(c.Width) * c.Height;
        const Bytes pixels = c.Flat ? Bytes(n, 2) : RandomPixels(n, c.Colours, 7);
        const Bytes data = PackCodes(Encode(pixels, c.MinCodeSize, c.ClearWhenFull), c.MinCodeSize);
        Layout layout{c.Width, c.Height};
        layout.BlockSize = c.BlockSize;
        const giftest::Picture p = ReadLikeGiflib(MakeGif(layout, c.MinCodeSize, data));
        ASSERT_TRUE(p.Ok);
        EXPECT_TRUE(p.Pixels == pixels);
    }
}

// The animation GIF writer's frames whose table ends on exactly 512, 1024 or 2048 entries (and
// one entry either side): the plug-in decodes every pixel, and the stream ends in the end code
// at the width a decoder has reached by then, one bit wider on a power of two. A code one bit too
// narrow or too wide at the end shows only where the stream ends on a byte boundary, and where it
// ends is fixed by the table size and the number of full tables before it: noise that fills the
// table 0 to 7 times, then as many pixels as make the table end on the size wanted, puts the end
// code at every bit position of a byte.
TEST_F(GifLzw, TheGifWritersEndCodeWidthWhereTheTableEndsOnAPowerOfTwo) {
    std::array<RGBQuad, 256> colors{};
    const Bytes noise = RandomPixels(32768, 256, 3); // the widest picture the plug-in reads
    auto readBack = [&](std::size_t n, Bytes* file = nullptr) {
        TMemoryStream out;
        WriteAnimatedGif(out, static_cast<int>(n), 1, colors, 1, [&](int, IndexedBitmap& frame) {
            frame.SetSize(static_cast<int>(n), 1);
            std::copy(noise.begin(), noise.begin() + static_cast<std::ptrdiff_t>(n), frame.Row(0));
            return 100;
        });
        if (file)
            *file = out.Data();
        const auto [minCodeSize, data] = FirstImageData(out.Data());
        return ReadStrictly(data, minCodeSize, n);
    };
    for (int size : {512, 1024, 2048})
        for (int off : {-1, 0, 1}) {
            std::set<std::size_t> alignments;
            for (int tables = 0; tables < 8; ++tables) {
                const int target = size + off;
                SCOPED_TRACE(testing::Message() << "table of " << target << " after " << tables
                                                << " full ones");
                // The table grows by at most one entry a pixel, so the shortest prefix that
                // reaches the target ends on it exactly.
                auto key = [&](std::size_t n) {
                    const StrictRead r = readBack(n);
                    return r.Problem.empty() ? r.Clears * 4096 + r.TableSize : -1;
                };
                const int wanted = tables * 4096 + target;
                std::size_t lo = 1, hi = noise.size();
                ASSERT_GE(key(hi), wanted);
                while (lo < hi) {
                    const std::size_t mid = (lo + hi) / 2;
                    if (key(mid) < wanted)
                        lo = mid + 1;
                    else
                        hi = mid;
                }
                Bytes file;
                const StrictRead r = readBack(lo, &file);
                ASSERT_EQ(r.Problem, "");
                ASSERT_EQ(r.Clears * 4096 + r.TableSize, wanted);
                alignments.insert(r.EndAt % 8);
                const giftest::Picture read = Read(file);
                ASSERT_TRUE(read.Ok);
                ASSERT_TRUE(std::equal(read.Pixels.begin(), read.Pixels.end(), noise.begin()));
            }
            EXPECT_EQ(alignments.size(), 8u) << "end codes at every bit of a byte";
        }
}

TEST_F(GifLzw, InterlacedRowsGoToTheirPlaces) {
    for (int height = 1; height <= 9; ++height) {
        SCOPED_TRACE(height);
        const int width = 3;
        const Bytes pixels = RandomPixels(static_cast<std::size_t>(width) * height, 4, height);
        Layout layout{width, height};
        layout.Interlace = true;
        const Bytes file = MakeGif(
            layout, 2, PackCodes(Encode(InterlaceOrder(pixels, width, height), 2, true), 2));
        const giftest::Picture p = ReadLikeGiflib(file);
        ASSERT_TRUE(p.Ok);
        EXPECT_EQ(p.Pixels, pixels);
    }
}

// Images smaller than the screen, at an offset, and reaching past its edges.
TEST_F(GifLzw, PlacesAnImageOnTheScreen) {
    const struct {
        const char* Name;
        Layout Place;
    } cases[] = {
        {"inside, at an offset", {40, 30, 5, 7, 20, 11}},
        {"inside, interlaced", {40, 30, 3, 2, 33, 25, true}},
        {"past the right and bottom edges", {40, 30, 25, 20, 30, 19}},
        {"past the edges, interlaced", {40, 30, 35, 1, 9, 40, true}},
        {"wholly outside", {40, 30, 50, 60, 7, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Layout& l = c.Place;
        Bytes pixels = RandomPixels(static_cast<std::size_t>(l.Width) * l.Height, 5, 11);
        // Long runs too, so that strings cross rows.
        std::fill(pixels.begin() + static_cast<std::ptrdiff_t>(pixels.size() / 3),
                  pixels.begin() + static_cast<std::ptrdiff_t>(pixels.size() * 2 / 3), 4);
        const Bytes stored = l.Interlace ? InterlaceOrder(pixels, l.Width, l.Height) : pixels;
        const giftest::Picture p =
            ReadLikeGiflib(MakeGif(l, 3, PackCodes(Encode(stored, 3, false), 3)));
        ASSERT_TRUE(p.Ok);
        for (int y = 0; y < l.ScreenHeight; ++y)
            for (int x = 0; x < l.ScreenWidth; ++x) {
                const int ix = x - l.Left, iy = y - l.Top;
                const bool in = ix >= 0 && iy >= 0 && ix < l.Width && iy < l.Height;
                ASSERT_EQ(p.Pixels[static_cast<std::size_t>(y) * l.ScreenWidth + x],
                          in ? pixels[static_cast<std::size_t>(iy) * l.Width + ix] : 7)
                    << x << "," << y;
            }
    }
}

// Cut files: the image data without its end, a sub-block cut short, no terminating sub-block.
TEST_F(GifLzw, RefusesCutData) {
    const Bytes pixels = RandomPixels(64 * 64, 16, 3);
    const Bytes data = PackCodes(Encode(pixels, 4, true), 4);
    const Bytes whole = MakeGif({64, 64}, 4, data);
    const std::size_t trailer = 2; // the terminating sub-block and the trailer
    const struct {
        const char* Name;
        Bytes File;
    } cases[] = {
        {"half the data, then a terminator",
         MakeGif({64, 64}, 4, Bytes(data.begin(), data.begin() + data.size() / 2))},
        {"cut inside a sub-block", Bytes(whole.begin(), whole.end() - 100)},
        {"no terminating sub-block", Bytes(whole.begin(), whole.end() - trailer)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        int status = 0;
        EXPECT_FALSE(Read(c.File, &status).Ok);
        EXPECT_EQ(status, GF_SPI_BROKEN_DATA);
        EXPECT_FALSE(giftest::DecodeWithGiflib(c.File.data(), c.File.size()).Ok);
    }
    // Without the trailer after the terminator the picture is whole.
    EXPECT_EQ(Read(Bytes(whole.begin(), whole.end() - 1)).Pixels, pixels);
}

TEST_F(GifLzw, StopsWhenTheProgressProcedureAsks) {
    const Bytes pixels = RandomPixels(50 * 200, 16, 5);
    const Bytes file = MakeGif({50, 200}, 4, PackCodes(Encode(pixels, 4, true), 4));
    struct Calls {
        std::vector<int> Done;
        int StopAt;
    };
    auto proc = [](int done, int total, intptr_t data) {
        auto* calls = reinterpret_cast<Calls*>(data);
        EXPECT_EQ(total, 200);
        calls->Done.push_back(done);
        return done >= calls->StopAt ? 1 : 0;
    };
    Calls all{{}, 1000};
    int status = 0;
    EXPECT_EQ(Read(file, &status, proc, reinterpret_cast<intptr_t>(&all)).Pixels, pixels);
    EXPECT_EQ(all.Done, (std::vector<int>{64, 128, 192, 200}));
    Calls stop{{}, 128};
    Read(file, &status, proc, reinterpret_cast<intptr_t>(&stop));
    EXPECT_EQ(status, GF_SPI_ABORTED);
    EXPECT_EQ(stop.Done, (std::vector<int>{64, 128}));
}

} // namespace
} // namespace gf
