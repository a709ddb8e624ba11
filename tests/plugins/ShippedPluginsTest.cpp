// The four plug-ins shipped with the program against files an independent writer made (Pillow
// for GIF, PCX and TGA) and ILBM files built here: indexed pictures keep their indices and
// palettes, true colour comes through the reduction close to the original.
#include "formats/Exceptions.h"
#include "formats/ImageIO.h"
#include "plugins/SPIDvDIB.h"
#include "plugins/SPIs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace gf {
namespace {

using test::TempDir;
using Bytes = std::vector<std::uint8_t>;

// What Pillow was given: size, mode, palette (RGB triples) and pixels (indices or RGB).
struct Expected {
    int Width = 0, Height = 0;
    std::string Mode;
    Bytes Palette, Pixels;
};

// Parses the .expected file the Python scripts write: one text line "width height mode", then for
// mode P exactly 768 palette bytes (the scripts pad or cut the palette to that size), then one or
// three bytes per pixel, row by row from the top.
Expected ReadExpected(const std::string& path) {
    const Bytes raw = test::ReadFileBytes(path);
    Expected e;
    const auto newline = std::find(raw.begin(), raw.end(), '\n');
    std::string head(raw.begin(), newline);
    char mode[8] = {};
    // The %7s limit lets the mode fill at most seven characters plus the terminator in the
    // eight-byte buffer; the modes written here are "P", "L" and "RGB".
    std::sscanf(head.c_str(), "%d %d %7s", &e.Width, &e.Height, mode);
    e.Mode = mode;
    Bytes rest(newline + 1, raw.end());
    if (e.Mode == "P") {
        // Because the palette block is always 768 bytes (256 RGB triples), the index bytes start
        // right after it without any length field.
        e.Palette.assign(rest.begin(), rest.begin() + 768);
        e.Pixels.assign(rest.begin() + 768, rest.end());
    } else {
        // Mode L gives one grey byte per pixel, RGB three bytes per pixel; RGBA pictures are
        // converted to RGB before the script dumps them, so no four-byte mode reaches here.
        e.Pixels = rest;
    }
    return e;
}

// Each test gets a host that has searched the plug-in build directory, an importer reading through
// that host, and a fresh temporary directory for the files it writes.
class ShippedPlugins : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory and the registration callback are set before Search runs; the assertion
        // stops the test unless exactly four plug-ins were registered.
        host.AppDir = GF_PLUGIN_BUILD_DIR;
        host.OnPictureRegister = KeepPngForOwnReader;
        host.Search();
        ASSERT_EQ(host.Count(), 4);
    }
    // Only this importer is in the list, so every picture a test reads goes through the shipped
    // plug-ins.
    LoadedImage Read(const std::string& path) { return ReadImageFile(path, {&importer}); }

    TSPIs host;
    // The importer is built with a reference to host, which works because members are initialised
    // in declaration order and host comes first.
    TSPIImporter importer{host};
    TempDir dir;
};

// Pillow writes each case and the data it was given; every file must read back the same.
TEST_F(ShippedPlugins, ReadWhatPillowWrote) {
    // An empty result means no Python with Pillow was found, and the test is skipped rather than
    // failed.
    const std::string python = test::PythonWithPillow();
    if (python.empty())
        GTEST_SKIP() << "Pillow is not available";
    // With seed 5 the data is the same on every run. The RGB picture draws red and green from
    // steps of 51 and blue from steps of 85, so it holds at most 6 x 6 x 4 = 144 distinct colours.
    // Each case is saved with its own options, and a matching .expected file is written next to
    // it.
    const std::string script = R"(
import random, sys
from PIL import Image
out = sys.argv[1]
random.seed(5)
def dump(name, im):
    with open(out + "/" + name + ".expected", "wb") as f:
        f.write(b"%d %d %s\n" % (im.size[0], im.size[1], im.mode.encode()))
        if im.mode == "P":
            f.write(bytes((im.getpalette() + [0] * 768)[:768]))
        f.write(im.tobytes())
p = Image.new("P", (37, 23))
p.putpalette([random.randrange(256) for _ in range(768)])
p.putdata([random.randrange(256) for _ in range(37 * 23)])
p16 = Image.new("P", (13, 9))
p16.putpalette([random.randrange(256) for _ in range(48)] + [0] * 720)
p16.putdata([random.randrange(16) for _ in range(13 * 9)])
rgb = Image.new("RGB", (19, 11))
rgb.putdata([(random.randrange(0, 256, 51), random.randrange(0, 256, 51), random.randrange(0, 256, 85)) for _ in range(19 * 11)])
grey = Image.new("L", (21, 6))
grey.putdata([random.randrange(256) for _ in range(21 * 6)])
cases = [
    ("p.gif", p, {}), ("p_interlaced.gif", p, {"interlace": True}),
    ("p.pcx", p, {}), ("grey.pcx", grey, {}), ("rgb.pcx", rgb, {}),
    ("p.tga", p, {}), ("p_rle.tga", p, {"compression": "tga_rle"}),
    ("p_top.tga", p, {"orientation": 1}), ("grey.tga", grey, {}),
    ("grey_rle.tga", grey, {"compression": "tga_rle"}), ("rgb.tga", rgb, {}),
    ("rgb_rle_top.tga", rgb, {"compression": "tga_rle", "orientation": 1}),
    ("rgba.tga", rgb.convert("RGBA"), {}),
]
for name, im, opts in cases:
    im.save(out + "/" + name, **opts)
    # The GIF writer reorders palettes: there the file's own indices are the reference.
    if name.endswith(".gif"):
        im = Image.open(out + "/" + name)
        im.load()
    dump(name, im.convert("RGB") if im.mode == "RGBA" else im)
)";
    std::string output;
    // The script receives the temporary directory as its output folder; a non-zero result shows
    // the script's output with the failure.
    ASSERT_EQ(test::RunPythonScript(python, dir, script, &output), 0) << output;
    // These names must match the cases list in the script, since each one needs both the picture
    // and its .expected file.
    for (const char* name :
         {"p.gif", "p_interlaced.gif", "p.pcx", "grey.pcx", "rgb.pcx", "p.tga", "p_rle.tga",
          "p_top.tga", "grey.tga", "grey_rle.tga", "rgb.tga", "rgb_rle_top.tga", "rgba.tga"}) {
        SCOPED_TRACE(name);
        const Expected e = ReadExpected(dir.File(std::string(name) + ".expected"));
        LoadedImage image;
        // The read must neither throw nor change the size; the pixel checks below rely on both.
        ASSERT_NO_THROW(image = Read(dir.File(name)));
        const IndexedBitmap& b = image.Bitmap;
        ASSERT_EQ(b.Width(), e.Width);
        ASSERT_EQ(b.Height(), e.Height);
        // Indexed and grey pictures must keep each index exactly and give it the expected colour;
        // a grey pixel of value 130 must open as index 130 with colour (130, 130, 130).
        if (e.Mode == "P" || e.Mode == "L") {
            int wrongIndex = 0, wrongColor = 0;
            for (int y = 0; y < e.Height; ++y)
                for (int x = 0; x < e.Width; ++x) {
                    // The expected byte is found row-major as y * Width + x, widened to size_t
                    // before the multiply.
                    const int want = e.Pixels[static_cast<std::size_t>(y) * e.Width + x];
                    const int got = b.Row(y)[x];
                    wrongIndex += want != got;
                    // The colour is looked up at the index the reader produced, so a wrong index
                    // is counted once as an index error and usually again as a colour error.
                    const RGBQuad& q = b.ColorTable()[got];
                    const std::uint8_t* w = e.Mode == "P" ? &e.Palette[3 * want] : nullptr;
                    // For mode L there is no palette (w is null), and the expected red, green and
                    // blue all equal the grey value.
                    const int r = w ? w[0] : want, g = w ? w[1] : want, bl = w ? w[2] : want;
                    wrongColor += q.Red != r || q.Green != g || q.Blue != bl;
                }
            EXPECT_EQ(wrongIndex, 0);
            EXPECT_EQ(wrongColor, 0);
            // None of these files was saved with transparency, so the reader must report -1.
            EXPECT_EQ(image.TransparentIndex, -1);
        } else {
            // True colour with few distinct colours: the reduction keeps each one closely.
            int worst = 0;
            long total = 0;
            for (int y = 0; y < e.Height; ++y)
                for (int x = 0; x < e.Width; ++x) {
                    const std::uint8_t* w =
                        &e.Pixels[(static_cast<std::size_t>(y) * e.Width + x) * 3];
                    const RGBQuad& q = b.ColorTable()[b.Row(y)[x]];
                    const int d =
                        std::abs(q.Red - w[0]) + std::abs(q.Green - w[1]) + std::abs(q.Blue - w[2]);
                    worst = std::max(worst, d);
                    total += d;
                }
            EXPECT_LE(worst, 48);
            // The average uses integer division over all pixels, 19 x 11 = 209 for the RGB case,
            // and must not exceed 12.
            EXPECT_LE(total / (e.Width * e.Height), 12);
        }
    }
}

// GIFs Pillow wrote with a transparent index: the transparent pixels open on index 0, whose colour
// no opaque pixel has, and every opaque pixel keeps its colour exactly.
TEST_F(ShippedPlugins, GifTransparentIndexOpensOnIndexZero) {
    // Skipped the same way as the first test when Pillow is missing.
    const std::string python = test::PythonWithPillow();
    if (python.empty())
        GTEST_SKIP() << "Pillow is not available";
    // small: a 16-entry table, transparent 3. clash: 256 entries, the transparent entry 200 has
    // entry 0's colour and entry 7's. zero: transparent 0 whose colour entry 9 repeats.
    const std::string script = R"(
import random, sys
from PIL import Image
out = sys.argv[1]
random.seed(11)
def make(name, w, h, entries, transparent, same=()):
    pal = [random.randrange(256) for _ in range(3 * entries)]
    for i in same:
        pal[3 * i:3 * i + 3] = pal[3 * transparent:3 * transparent + 3]
    im = Image.new("P", (w, h))
    im.putpalette(pal + [0] * (768 - len(pal)))
    im.putdata([random.randrange(entries) for _ in range(w * h)])
    im.save(out + "/" + name + ".gif", transparency=transparent, optimize=False)
    # The file's own indices, palette and transparent index are the reference.
    im = Image.open(out + "/" + name + ".gif")
    im.load()
    with open(out + "/" + name + ".expected", "wb") as f:
        f.write(b"%d %d P\n" % (im.size[0], im.size[1]))
        f.write(bytes((im.getpalette() + [0] * 768)[:768]))
        f.write(im.tobytes())
    with open(out + "/" + name + ".transparency", "w") as f:
        f.write(str(im.info["transparency"]))
make("small", 17, 9, 16, 3)
make("clash", 40, 30, 256, 200, (0, 7))
make("zero", 12, 5, 32, 0, (9,))
)";
    std::string output;
    ASSERT_EQ(test::RunPythonScript(python, dir, script, &output), 0) << output;
    // Each case has a .gif, an .expected file with the reread indices and palette, and a
    // .transparency file holding the transparent index as decimal text.
    for (const char* name : {"small", "clash", "zero"}) {
        SCOPED_TRACE(name);
        const Expected e = ReadExpected(dir.File(std::string(name) + ".expected"));
        const Bytes t = test::ReadFileBytes(dir.File(std::string(name) + ".transparency"));
        const int transparent = std::stoi(std::string(t.begin(), t.end()));
        LoadedImage image;
        ASSERT_NO_THROW(image = Read(dir.File(std::string(name) + ".gif")));
        // Whatever index the file marks as transparent (3, 200 or 0 here), the reader must move it
        // to index 0.
        EXPECT_EQ(image.TransparentIndex, 0);
        const IndexedBitmap& b = image.Bitmap;
        ASSERT_EQ(b.Width(), e.Width);
        ASSERT_EQ(b.Height(), e.Height);
        // Entry 0 of the opened table is the colour given to transparent pixels, compared below
        // against every opaque colour.
        const RGBQuad& clear = b.ColorTable()[0];
        int transparentPixels = 0, wrong = 0;
        for (int y = 0; y < e.Height; ++y)
            for (int x = 0; x < e.Width; ++x) {
                const int want = e.Pixels[static_cast<std::size_t>(y) * e.Width + x];
                const int got = b.Row(y)[x];
                // Transparent pixels must all sit on index 0; their colour is not checked.
                if (want == transparent) {
                    ++transparentPixels;
                    wrong += got != 0;
                    continue;
                }
                const RGBQuad& q = b.ColorTable()[got];
                const std::uint8_t* w = &e.Palette[3 * want];
                // An opaque pixel must never use index 0 and must keep its palette colour exactly.
                // In "clash" entries 0 and 7 share the transparent entry's colour, so opaque
                // pixels of those colours must still end up on an index other than 0.
                wrong += got == 0 || q.Red != w[0] || q.Green != w[1] || q.Blue != w[2];
                // Entry 0's colour must differ from every opaque pixel's colour, so in "zero",
                // where entry 9 repeats the transparent colour, index 0 cannot keep that colour.
                wrong += clear.Red == w[0] && clear.Green == w[1] && clear.Blue == w[2];
            }
        // Guards that each case really contains transparent pixels, so the checks above have
        // something to test.
        EXPECT_GT(transparentPixels, 0);
        EXPECT_EQ(wrong, 0);
    }
}

// --- Files built here ---------------------------------------------------------------------------

void Append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}
// Big-endian, as IFF lengths and CAMG values need: 0x80 gives 00 00 00 80.
Bytes BE32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}
// An IFF chunk is the four-byte id, the big-endian data length without padding, and the data. An
// odd length gets one pad byte so the next chunk starts on an even offset, for example a 3-byte
// payload takes 4 bytes.
Bytes Chunk(const char* id, const Bytes& data) {
    Bytes c(id, id + 4);
    Append(c, BE32(static_cast<std::uint32_t>(data.size())));
    Append(c, data);
    if (data.size() & 1)
        c.push_back(0);
    return c;
}
// Control byte n from 0 to 127 means n + 1 literal bytes follow; 257 - count, read as a signed
// byte, is -(count - 1) and repeats the next byte count times. A run of 5 gives 252 (-4), and the
// cap of 128 equal bytes gives 129 (-127).
Bytes ByteRun1(const Bytes& row) {
    // Literal runs only, except runs of three or more equal bytes.
    Bytes out;
    std::size_t i = 0;
    while (i < row.size()) {
        std::size_t j = i;
        while (j < row.size() && j - i < 128 && row[j] == row[i])
            ++j;
        if (j - i >= 3) {
            out.push_back(static_cast<std::uint8_t>(257 - (j - i)));
            out.push_back(row[i]);
            i = j;
        } else {
            // Literal runs here are one or two bytes (control 0 or 1), and they may take in a
            // following byte that differs; {7, 7, 9} becomes 1, 7, 7 then 0, 9.
            const std::size_t k = std::min(row.size(), i + 2);
            out.push_back(static_cast<std::uint8_t>(k - i - 1));
            out.insert(out.end(), row.begin() + i, row.begin() + k);
            i = k;
        }
    }
    return out;
}

// Planes is the bitplane count written to BMHD (the bits per pixel for PBM), Packed selects
// ByteRun1 compression, Mask adds one extra plane, CmapColors is how many RGB triples go into
// CMAP, and Pbm writes one byte per pixel instead of planes.
struct IlbmCase {
    const char* Name;
    int Planes;
    bool Packed;
    bool Mask;
    std::uint32_t Camg; // 0: no CAMG chunk
    int CmapColors;
    bool Pbm;
};

// An ILBM (or PBM) of the given indices.
Bytes MakeIlbm(const IlbmCase& c, int w, int h, const std::vector<int>& pixels, const Bytes& cmap) {
    // BMHD is 20 bytes: width and height big-endian, a zero x/y origin, plane count, masking (1 =
    // mask plane), compression (1 = ByteRun1), a pad byte, transparent colour 0, aspect 10:11 and
    // a zero page size.
    Bytes bmhd;
    Append(bmhd, {static_cast<std::uint8_t>(w >> 8),
                  static_cast<std::uint8_t>(w),
                  static_cast<std::uint8_t>(h >> 8),
                  static_cast<std::uint8_t>(h),
                  0,
                  0,
                  0,
                  0,
                  static_cast<std::uint8_t>(c.Planes),
                  static_cast<std::uint8_t>(c.Mask ? 1 : 0),
                  static_cast<std::uint8_t>(c.Packed ? 1 : 0),
                  0,
                  0,
                  0,
                  10,
                  11,
                  0,
                  0,
                  0,
                  0});
    Bytes body;
    // Plane rows are padded to 16-bit words, so a width of 21 takes 4 bytes per plane; PBM rows
    // take one byte per pixel rounded up to even, 22 bytes.
    const std::size_t planeBytes = c.Pbm ? (w + 1) / 2 * 2 : (w + 15) / 16 * 2;
    for (int y = 0; y < h; ++y) {
        std::vector<Bytes> rows;
        if (c.Pbm) {
            Bytes row(planeBytes, 0);
            for (int x = 0; x < w; ++x)
                row[x] = static_cast<std::uint8_t>(pixels[y * w + x]);
            rows.push_back(row);
        } else {
            // Plane p holds bit p of each index, lowest bit first, and the leftmost pixel is bit 7
            // of byte 0. The optional mask plane after the colour planes has every bit set.
            for (int p = 0; p < c.Planes + (c.Mask ? 1 : 0); ++p) {
                Bytes row(planeBytes, 0);
                for (int x = 0; x < w; ++x)
                    if (p == c.Planes ? true : ((pixels[y * w + x] >> p) & 1))
                        row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                rows.push_back(row);
            }
        }
        // Each plane row is compressed on its own, in the order the planes were built.
        for (const Bytes& row : rows)
            Append(body, c.Packed ? ByteRun1(row) : row);
    }
    // The form type is four characters, so "PBM " keeps its trailing space.
    Bytes form(c.Pbm ? "PBM " : "ILBM", (c.Pbm ? "PBM " : "ILBM") + 4);
    Append(form, Chunk("BMHD", bmhd));
    // A CAMG chunk is written only for a non-zero value, which is what Camg 0 means in the cases.
    if (c.Camg)
        Append(form, Chunk("CAMG", BE32(c.Camg)));
    // Only the first CmapColors triples are stored; the half-brite case has 6 planes but a
    // 32-colour map.
    Append(form, Chunk("CMAP", Bytes(cmap.begin(), cmap.begin() + 3 * c.CmapColors)));
    Append(form, Chunk("BODY", body));
    Bytes file{'F', 'O', 'R', 'M'};
    // The FORM length counts the form type and all the chunks that follow it.
    Append(file, BE32(static_cast<std::uint32_t>(form.size())));
    Append(file, form);
    return file;
}

TEST_F(ShippedPlugins, ReadIlbmAndPbm) {
    const IlbmCase cases[] = {
        {"one plane", 1, true, false, 0, 2, false},
        {"four planes stored", 4, false, false, 0, 16, false},
        {"five planes packed", 5, true, false, 0, 32, false},
        {"eight planes with a mask plane", 8, true, true, 0, 256, false},
        {"extra half-brite", 6, true, false, 0x80, 32, false},
        {"chunky PBM", 8, true, false, 0, 256, true},
    };
    Bytes cmap(768);
    for (int i = 0; i < 768; ++i)
        cmap[i] = static_cast<std::uint8_t>((i * 37 + 11) & 0xFE); // even: halving is exact
    const int w = 21, h = 5;
    for (const IlbmCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<int> pixels(w * h);
        for (int i = 0; i < w * h; ++i)
            pixels[i] = (i * 7 + i / 5) % (1 << c.Planes);
        // Equal first pixels make long runs of equal bytes in the first row of every plane, or 12
        // equal bytes for PBM, so ByteRun1 emits repeat codes as well as literals.
        for (int x = 0; x < 12; ++x)
            pixels[x] = pixels[0]; // a run for ByteRun1 to repeat
        const std::string path = dir.File("pic.lbm");
        test::WriteFileBytes(path, MakeIlbm(c, w, h, pixels, cmap));
        LoadedImage image;
        ASSERT_NO_THROW(image = Read(path));
        ASSERT_EQ(image.Bitmap.Width(), w);
        ASSERT_EQ(image.Bitmap.Height(), h);
        // Only 2 to 4 planes should mark the picture as 16-colour; one plane and five or more
        // planes should not.
        EXPECT_EQ(image.Is16Colors, c.Planes > 1 && c.Planes <= 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int want = pixels[y * w + x];
                const int got = image.Bitmap.Row(y)[x];
                const RGBQuad& q = image.Bitmap.ColorTable()[got];
                // Extra half-brite: indices 32..63 are the first 32 colours at half brightness.
                const int base = c.Camg == 0x80 && want >= 32 ? want - 32 : want;
                const int shift = c.Camg == 0x80 && want >= 32 ? 1 : 0;
                // One-plane pictures have only their red channel checked against the map entry of
                // the original index, and the index itself is not compared.
                if (c.Planes == 1) {
                    // A 1-bit picture becomes 8 bits with its two colours.
                    ASSERT_EQ(q.Red, cmap[3 * want]) << x << "," << y;
                    continue;
                }
                // From two planes up, including PBM and half-brite, the index must come through
                // unchanged.
                ASSERT_EQ(got, want) << x << "," << y;
                ASSERT_EQ(q.Red, cmap[3 * base] >> shift);
                ASSERT_EQ(q.Green, cmap[3 * base + 1] >> shift);
                ASSERT_EQ(q.Blue, cmap[3 * base + 2] >> shift);
            }
    }
}

// A 6-plane file with CAMG 0x800 must be refused with EInvalidGraphic rather than opened.
TEST_F(ShippedPlugins, RefuseHamAndTruncatedFilesCleanly) {
    Bytes cmap(768, 100);
    std::vector<int> pixels(8 * 4, 1);
    const std::string path = dir.File("ham.iff");
    test::WriteFileBytes(path,
                         MakeIlbm({"ham", 6, true, false, 0x800, 16, false}, 8, 4, pixels, cmap));
    EXPECT_THROW(Read(path), EInvalidGraphic);

    Bytes good = MakeIlbm({"cut", 4, true, false, 0, 16, false}, 8, 4, pixels, cmap);
    // Cutting three bytes from a valid packed file shortens the BODY below what the header and
    // FORM length promise; this read must also end in EInvalidGraphic.
    good.resize(good.size() - 3);
    test::WriteFileBytes(path, good);
    EXPECT_THROW(Read(path), EInvalidGraphic);
}

// PCX kinds Pillow does not write: 2 and 4 bits in one plane, 1 bit in 4 planes (EGA).
TEST_F(ShippedPlugins, ReadPcxPlanarAndPackedKinds) {
    const struct {
        const char* Name;
        int Bits, Planes;
    } cases[] = {{"2-bit", 2, 1}, {"4-bit packed", 4, 1}, {"EGA planes", 1, 4}, {"3 planes", 1, 3}};
    const int w = 11, h = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const int colors = 1 << (c.Bits * c.Planes);
        // Bytes per plane line are rounded up to even: 2 bits x 11 pixels = 22 bits, 3 bytes, 4
        // after rounding; 4 bits give 6; 1 bit gives 2.
        const int bytesPerLine = ((w * c.Bits + 7) / 8 + 1) & ~1;
        Bytes file(128, 0);
        // PCX header: manufacturer 0x0A, version 5, encoding 1 (run-length), bits per pixel. The
        // last column and row go at 8 and 10 with zero minimums, the 16-colour palette at 16, the
        // plane count at 65 and bytes per line at 66.
        file[0] = 0x0A, file[1] = 5, file[2] = 1, file[3] = static_cast<std::uint8_t>(c.Bits);
        file[8] = w - 1, file[10] = h - 1;
        // Palette bytes i * 5 + 1 are all different, so a wrong index also shows as a wrong red
        // value.
        for (int i = 0; i < 48; ++i)
            file[16 + i] = static_cast<std::uint8_t>(i * 5 + 1);
        file[65] = static_cast<std::uint8_t>(c.Planes);
        file[66] = static_cast<std::uint8_t>(bytesPerLine);
        std::vector<int> pixels(w * h);
        for (int i = 0; i < w * h; ++i)
            pixels[i] = (i * 5 + 3) % colors;
        for (int y = 0; y < h; ++y) {
            Bytes line(static_cast<std::size_t>(bytesPerLine) * c.Planes, 0);
            for (int x = 0; x < w; ++x) {
                const int v = pixels[y * w + x];
                // Packed pixels fill each byte from the top bits: in 2-bit mode pixel 1 is shifted
                // left by 8 - 2 - 2 = 4.
                if (c.Planes == 1)
                    line[x * c.Bits / 8] |=
                        static_cast<std::uint8_t>(v << (8 - c.Bits - (x * c.Bits) % 8));
                else
                    for (int p = 0; p < c.Planes; ++p)
                        if ((v >> p) & 1)
                            line[p * bytesPerLine + x / 8] |=
                                static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
            // 0xC1 has the two top bits that mark a count and a count of 1, so bytes of 0xC0 or
            // more can be stored too.
            for (std::uint8_t b : line) { // every byte as a run of one, the encoder's safe form
                file.push_back(0xC1);
                file.push_back(b);
            }
        }
        const std::string path = dir.File("k.pcx");
        test::WriteFileBytes(path, file);
        LoadedImage image;
        ASSERT_NO_THROW(image = Read(path));
        EXPECT_TRUE(image.Is16Colors);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int v = pixels[y * w + x];
                ASSERT_EQ(image.Bitmap.Row(y)[x], v) << x << "," << y;
                // Index v must show the red byte stored for entry v in the header palette.
                ASSERT_EQ(image.Bitmap.ColorTable()[v].Red, file[16 + 3 * v]);
            }
    }
}

// A picture as a plug-in hands it over, before any reduction: the header's bit count, the
// colour table as red, green, blue, and the rows top first (indices, or red, green, blue).
struct RawPicture {
    // Status stays -1 unless GetPicture runs; the other fields are filled only when it returns
    // GF_SPI_OK.
    int Status = -1;
    int Width = 0, Height = 0, BitCount = 0;
    Bytes Palette, Pixels;
};

// Loads one plug-in by file name, gives it a copy of the file in memory, and decodes what comes
// back as a BITMAPINFOHEADER with a colour table, followed by bottom-up rows. On failure only the
// status is returned and nothing else is touched.
RawPicture ReadRaw(const char* plugin, const Bytes& file) {
    TInSPI spi(std::string(GF_PLUGIN_BUILD_DIR) + "/" + plugin);
    Bytes copy = file;
    GfSpiBlock* info = nullptr;
    GfSpiBlock* bits = nullptr;
    RawPicture p;
    p.Status = spi.GetPicture(copy.data(), static_cast<long>(copy.size()), GF_SPI_INPUT_MEMORY,
                              &info, &bits, nullptr, 0);
    if (p.Status != GF_SPI_OK)
        return p;
    const auto* h = static_cast<const std::uint8_t*>(gf_spi_block_data(info));
    auto u32 = [&](int at) {
        return static_cast<int>(h[at] | (h[at + 1] << 8) | (h[at + 2] << 16) |
                                (static_cast<std::uint32_t>(h[at + 3]) << 24));
    };
    // Width and height are read little-endian at offsets 4 and 8, and the bit count is the low
    // byte of the 16-bit field at 14.
    p.Width = u32(4);
    p.Height = u32(8);
    p.BitCount = h[14];
    // The colour table fills the header block past its 40 bytes, four bytes per entry, capped at
    // 256; a 24-bit picture with no table gives 0.
    const int colours = static_cast<int>(std::min<std::size_t>((info->size - 40) / 4, 256));
    for (int i = 0; i < colours; ++i)
        for (int c = 0; c < 3; ++c)
            p.Palette.push_back(h[40 + 4 * i + 2 - c]);
    const std::size_t stride =
        (static_cast<std::size_t>(p.Width) * static_cast<std::size_t>(p.BitCount) + 31) / 32 * 4;
    const auto* rows = static_cast<const std::uint8_t*>(gf_spi_block_data(bits));
    for (int y = 0; y < p.Height; ++y) {
        // The first row stored is the bottom one, so top row y is read from stored row Height - 1
        // - y.
        const std::uint8_t* row = rows + stride * static_cast<std::size_t>(p.Height - 1 - y);
        for (int x = 0; x < p.Width; ++x) {
            if (p.BitCount >= 24) {
                for (int c = 2; c >= 0; --c) // a DIB stores blue, green, red
                    p.Pixels.push_back(row[x * (p.BitCount / 8) + c]);
            } else {
                // Sub-byte pixels sit high bits first: at 4 bits pixel 3 starts at bit 12, in byte
                // 1 with shift 8 - 4 - 4 = 0, the low nibble.
                const int bit = x * p.BitCount;
                p.Pixels.push_back(static_cast<std::uint8_t>(
                    (row[bit / 8] >> (8 - p.BitCount - bit % 8)) & ((1 << p.BitCount) - 1)));
            }
        }
    }
    // The pixels and palette were copied into p before both blocks are released.
    std::free(info);
    std::free(bits);
    return p;
}

// Runs that carry on past the end of a line (padding included) into the next one, in the
// 8-bit path that decodes into the row and the 4-bit path that decodes through a line buffer.
TEST_F(ShippedPlugins, PcxRunsCrossLineEnds) {
    for (const int bits : {8, 4}) {
        SCOPED_TRACE(testing::Message() << bits << "-bit");
        const int w = 5, h = 4;
        // At width 5 a line holds 6 bytes at 8 bits and 4 at 4 bits, so every line ends in padding
        // that the runs must cover too.
        const int bytesPerLine = ((w * bits + 7) / 8 + 1) & ~1;
        Bytes file(128, 0);
        file[0] = 0x0A, file[1] = 5, file[2] = 1, file[3] = static_cast<std::uint8_t>(bits);
        file[8] = w - 1, file[10] = h - 1;
        for (int i = 0; i < 48; ++i)
            file[16 + i] = static_cast<std::uint8_t>(i * 5 + 1);
        file[65] = 1;
        file[66] = static_cast<std::uint8_t>(bytesPerLine);
        // The decoded bytes of every line one after the other, as runs of 7, 9, 2, ... bytes.
        Bytes stream;
        const int runs[] = {7, 9, 2, 11, 1, 5, 13};
        // Run lengths cycle through the table, and the last is cut so the stream totals
        // bytesPerLine x h. At 8 bits (24 bytes) the runs are 7, 9, 2 and 6, crossing the line
        // ends at 6, 12 and 18; at 4 bits (16 bytes) they are 7 and 9.
        for (std::size_t r = 0; stream.size() < static_cast<std::size_t>(bytesPerLine) * h; ++r) {
            const int n = std::min<int>(runs[r % 7], bytesPerLine * h - static_cast<int>(stream.size()));
            // Each run gets a value 0x11 apart from the previous one; in 8-bit mode 0xC0 is added,
            // so the first run is 0xD1, a value that can only be stored inside a run.
            const auto value = static_cast<std::uint8_t>(0x11 * (r + 1) + (bits == 8 ? 0xC0 : 0));
            stream.insert(stream.end(), static_cast<std::size_t>(n), value);
            // 0xC0 with the length in the low six bits is a run code; the longest run here, 13,
            // fits easily.
            file.push_back(static_cast<std::uint8_t>(0xC0 | n));
            file.push_back(value);
        }
        if (bits == 8) {
            // 8-bit files end with the 0x0C marker and a 768-byte palette after the pixel data.
            file.push_back(0x0C);
            for (int i = 0; i < 768; ++i)
                file.push_back(static_cast<std::uint8_t>(255 - i % 256));
        }
        const RawPicture p = ReadRaw("ifpcx.spi", file);
        ASSERT_EQ(p.Status, GF_SPI_OK);
        ASSERT_EQ(p.Width, w);
        ASSERT_EQ(p.Height, h);
        ASSERT_EQ(p.Pixels.size(), static_cast<std::size_t>(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Line y starts at y * bytesPerLine in the decoded stream; padding bytes are
                // skipped but still counted, which is what makes the crossing runs matter.
                const std::uint8_t b = stream[static_cast<std::size_t>(y * bytesPerLine + x * bits / 8)];
                // At 4 bits each byte holds two pixels, high nibble first, so x = 3 reads the low
                // nibble of byte 1.
                const int want = bits == 8 ? b : (x % 2 ? b & 15 : b >> 4);
                ASSERT_EQ(p.Pixels[static_cast<std::size_t>(y * w + x)], want) << x << "," << y;
            }
    }
}

// 16- and 15-bit true colour: five bits a channel, widened by repeating their top bits (31 is
// 255, 16 is 132), the attribute bit ignored; and colour maps whose first index is above 0.
TEST_F(ShippedPlugins, TgaFiveBitChannelsAndColourMapsFromAnIndexAboveZero) {
    // The 18-byte TGA header: colour map present at 1, image type at 2, first map index and map
    // length as 16-bit little-endian at 3 and 5, map entry bits at 7, width and height at 12 and
    // 14, depth at 16 and the descriptor at 17.
    auto header = [](int type, int depth, int mapFirst, int mapLength, int mapBits) {
        Bytes t(18, 0);
        t[1] = mapLength > 0 ? 1 : 0;
        t[2] = static_cast<std::uint8_t>(type);
        t[3] = static_cast<std::uint8_t>(mapFirst), t[4] = static_cast<std::uint8_t>(mapFirst >> 8);
        t[5] = static_cast<std::uint8_t>(mapLength), t[6] = static_cast<std::uint8_t>(mapLength >> 8);
        t[7] = static_cast<std::uint8_t>(mapBits);
        t[12] = 3, t[14] = 2; // 3 x 2
        t[16] = static_cast<std::uint8_t>(depth);
        t[17] = 0x20; // top row first
        return t;
    };
    // Five bits become eight by repeating the top three: 31 gives 248 | 7 = 255, and 16 gives 128
    // | 4 = 132.
    auto widen = [](int v) { return static_cast<std::uint8_t>(v << 3 | v >> 2); };
    // Channel values (red, green, blue) of 5 bits each, and whether the attribute bit is set.
    const int channels[6][4] = {{31, 31, 31, 0}, {0, 0, 0, 1},   {31, 0, 0, 0},
                                {1, 2, 3, 1},    {16, 10, 7, 0}, {0, 30, 17, 1}};
    for (const int depth : {16, 15}) {
        SCOPED_TRACE(testing::Message() << depth << "-bit");
        Bytes file = header(2, depth, 0, 0, 0);
        Bytes want;
        for (const auto& c : channels) {
            // The 16-bit word holds the attribute bit at 15, red at 10 to 14, green at 5 to 9 and
            // blue at 0 to 4, stored low byte first.
            const int v = c[0] << 10 | c[1] << 5 | c[2] | c[3] << 15;
            file.push_back(static_cast<std::uint8_t>(v));
            file.push_back(static_cast<std::uint8_t>(v >> 8));
            for (int k = 0; k < 3; ++k)
                want.push_back(widen(c[k]));
        }
        const RawPicture p = ReadRaw("iftga.spi", file);
        ASSERT_EQ(p.Status, GF_SPI_OK);
        // Both the 16- and 15-bit files must arrive as 24-bit rows with the attribute bit dropped.
        ASSERT_EQ(p.BitCount, 24);
        EXPECT_EQ(p.Pixels, want);
    }

    struct MapCase {
        int First, Bits;
    };
    // Maps of 10 entries start at 5, 200 and 250; the last would reach index 259, so its final
    // four entries have no index to land on.
    for (const MapCase c : {MapCase{5, 24}, MapCase{200, 16}, MapCase{250, 32}}) {
        SCOPED_TRACE(testing::Message() << "map from " << c.First << ", " << c.Bits << "-bit");
        const int length = 10;
        // Type 1 is colour-mapped with 8-bit indices, here using a map of the given entry size.
        Bytes file = header(1, 8, c.First, length, c.Bits);
        Bytes colours; // red, green, blue of map entry k
        for (int k = 0; k < length; ++k) {
            const int r = 31 - k, g = k * 3, b = 7 + k;
            if (c.Bits == 16) {
                const int v = r << 10 | g << 5 | b;
                file.push_back(static_cast<std::uint8_t>(v));
                file.push_back(static_cast<std::uint8_t>(v >> 8));
                colours.insert(colours.end(), {widen(r), widen(g), widen(b)});
            } else {
                // 24- and 32-bit map entries are stored blue, green, red (then alpha at 32 bits);
                // the values are multiples of 8, so k = 0 gives red 248.
                const Bytes rgb = {static_cast<std::uint8_t>(r * 8), static_cast<std::uint8_t>(g * 8),
                                   static_cast<std::uint8_t>(b * 8)};
                file.insert(file.end(), {rgb[2], rgb[1], rgb[0]});
                if (c.Bits == 32)
                    file.push_back(0xFF);
                colours.insert(colours.end(), rgb.begin(), rgb.end());
            }
        }
        // Indices 0 and 3 lie below every first index used, and First + 5 is 255 for the map
        // starting at 250.
        const Bytes pixels = {static_cast<std::uint8_t>(c.First), static_cast<std::uint8_t>(c.First + 1),
                              static_cast<std::uint8_t>(c.First + 5), 0, static_cast<std::uint8_t>(c.First + 2), 3};
        file.insert(file.end(), pixels.begin(), pixels.end());
        const RawPicture p = ReadRaw("iftga.spi", file);
        ASSERT_EQ(p.Status, GF_SPI_OK);
        ASSERT_EQ(p.BitCount, 8);
        ASSERT_EQ(p.Palette.size(), 768u);
        // Indices must arrive exactly as stored in the file; the map is moved to match them rather
        // than the indices being shifted.
        EXPECT_EQ(p.Pixels, pixels);
        for (int index = 0; index < 256; ++index) {
            const int k = index - c.First;
            for (int ch = 0; ch < 3; ++ch) {
                // Entries the map does not reach (below its first index, or past 255) are black.
                const int want = k >= 0 && k < length ? colours[static_cast<std::size_t>(3 * k + ch)] : 0;
                ASSERT_EQ(p.Palette[static_cast<std::size_t>(3 * index + ch)], want) << index;
            }
        }
    }
}

TEST_F(ShippedPlugins, ClaimsLargerThanTheDataAreRefusedBeforeAllocating) {
    // Headers claiming 32768 x 32768 with a few bytes of data.
    Bytes pcx(200, 0);
    // The PCX claims a last column and row of 0x7FFF, so 32768 x 32768, with 0x8000 bytes per line
    // and under 100 bytes of data after its 128-byte header.
    pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[8] = 0xFF, pcx[9] = 0x7F;
    pcx[10] = 0xFF, pcx[11] = 0x7F, pcx[65] = 1, pcx[66] = 0, pcx[67] = 0x80;
    Bytes tga(100, 0);
    // The TGA is type 10 (run-length true colour) at 24 bits and 0x8000 x 0x8000, in a 100-byte
    // file.
    tga[2] = 10, tga[12] = 0, tga[13] = 0x80, tga[14] = 0, tga[15] = 0x80, tga[16] = 24;
    for (const auto& [name, data] :
         {std::pair<const char*, Bytes>{"big.pcx", pcx}, {"big.tga", tga}}) {
        SCOPED_TRACE(name);
        test::WriteFileBytes(dir.File(name), data);
        // Both reads must end in EInvalidGraphic rather than any other outcome.
        EXPECT_THROW(Read(dir.File(name)), EInvalidGraphic);
    }
}

} // namespace
} // namespace gf
