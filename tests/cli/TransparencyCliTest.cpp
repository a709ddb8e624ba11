// Transparency through the batch tool: PNG to PNG and GIF to PNG keep every opaque colour and
// every transparent pixel (read back by Pillow), and BMP output does not change for it.
#include "formats/ImageIO.h"
#include "formats/ZentilPng.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>

using namespace gf;
using namespace gf::test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Pillow's RGBA bytes of a file.
Bytes PillowRgba(const std::string& python, const std::string& path) {
    // Runs Pillow on the file, converts it to RGBA and parses the printed hex, four bytes per
    // pixel; parsing stops at the first non-hex character, the trailing newline. A failed run is
    // reported through EXPECT_EQ, and the callers' size checks catch the short result.
    std::string out;
    EXPECT_EQ(RunCommand(python +
                             " -c \"import sys; from PIL import Image; "
                             "print(Image.open(sys.argv[1]).convert('RGBA').tobytes().hex())\" '" +
                             path + "' 2>&1",
                         &out),
              0)
        << out;
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < out.size() && std::isxdigit(out[i]); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(out.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace

TEST(TransparencyCli, PngToPngKeepsOpaqueColoursAndTransparentPixels) {
    const std::string python = PythonWithPillow();
    if (python.empty())
        GTEST_SKIP() << "no Python with Pillow";
    TempDir dir;
    // Few colours (kept exactly) and many (reduced: only the transparency is exact), each with
    // fully transparent, half transparent and opaque pixels.
    const std::string text =
        "import sys\n"
        "from PIL import Image\n"
        "w, h = 40, 9\n"
        "for name, many in (('few', False), ('many', True)):\n"
        "    im = Image.new('RGBA', (w, h))\n"
        "    im.putdata([((x * 8 if many else (x % 8) * 30) % 256,\n"
        "                 (y * 28 + (x * 5 if many else 0)) % 256, 60,\n"
        "                 0 if (x * y) % 7 == 3 else 100 if x == 5 else 200 if x == 6 else 255)\n"
        "                for y in range(h) for x in range(w)])\n"
        "    im.save(sys.argv[1] + '/' + name + '.png')\n";
    std::string out;
    // The script saves into the folder passed as its first argument.
    ASSERT_EQ(RunPythonScript(python, dir, text, &out), 0) << out;
    for (const char* name : {"few", "many"}) {
        SCOPED_TRACE(name);
        const std::string in = dir.File(std::string(name) + ".png");
        const std::string converted = dir.File(std::string(name) + "_out.png");
        ASSERT_EQ(
            RunCommand(std::string(GF_CLI_PATH) + " convert '" + in + "' '" + converted + "' 2>&1",
                       &out),
            0)
            << out;
        const Bytes before = PillowRgba(python, in);
        const Bytes after = PillowRgba(python, converted);
        ASSERT_EQ(after.size(), before.size());
        // Only the few-colour image must keep its opaque colours exactly.
        const bool exact = std::string(name) == "few";
        int wrong = 0;
        for (std::size_t i = 0; i < before.size(); i += 4) {
            // Alpha below 128 must come out 0 and alpha 128 or more must come out 255: the
            // half-transparent 100 becomes fully transparent and 200 fully opaque.
            const bool transparent = before[i + 3] < 128;
            wrong += after[i + 3] != (transparent ? 0 : 255);
            // Colours of transparent pixels are not compared.
            if (!transparent && exact)
                wrong += !std::equal(after.begin() + i, after.begin() + i + 3, before.begin() + i);
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A GIF's transparent index (not 0 in the file) through the GIF plug-in: the PNG keeps every opaque
// colour, its transparent pixels on tRNS index 0; a GIF without one converts fully opaque.
TEST(TransparencyCli, GifToPngKeepsTheTransparentIndex) {
    const std::string python = PythonWithPillow();
    if (python.empty())
        GTEST_SKIP() << "no Python with Pillow";
    TempDir dir;
    // A 12-entry palette with index (x * 3 + y) % 12. t.gif marks index 5 transparent and o.gif
    // marks none. Pixel (1, 2) has index 5, so t.gif has transparent pixels.
    const std::string text =
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.new('P', (23, 7))\n"
        "im.putpalette([v for i in range(12) for v in (i * 20, 255 - i * 20, (i * 77) % 256)])\n"
        "im.putdata([(x * 3 + y) % 12 for y in range(7) for x in range(23)])\n"
        "im.save(sys.argv[1] + '/t.gif', transparency=5, optimize=False)\n"
        "im.save(sys.argv[1] + '/o.gif', optimize=False)\n";
    std::string out;
    ASSERT_EQ(RunPythonScript(python, dir, text, &out), 0) << out;
    for (const char* name : {"t", "o"}) {
        SCOPED_TRACE(name);
        const bool transparent = std::string(name) == "t";
        const std::string in = dir.File(std::string(name) + ".gif");
        const std::string converted = dir.File(std::string(name) + ".png");
        // GLYPHFORGE_PLUGIN_PATH is removed so a value set in the test's environment does not
        // reach the CLI.
        ASSERT_EQ(RunCommand("env -u GLYPHFORGE_PLUGIN_PATH " + std::string(GF_CLI_PATH) +
                                 " convert '" + in + "' '" + converted + "' 2>&1",
                             &out),
                  0)
            << out;
        // Prints the transparency Pillow finds in the converted PNG: 0 for t, whose transparent
        // index 5 is expected on index 0, and None for o.
        ASSERT_EQ(RunCommand(python +
                                 " -c \"import sys; from PIL import Image; "
                                 "print(Image.open(sys.argv[1]).info.get('transparency'))\" '" +
                                 converted + "' 2>&1",
                             &out),
                  0)
            << out;
        EXPECT_EQ(out, transparent ? "0\n" : "None\n");
        const Bytes before = PillowRgba(python, in);
        const Bytes after = PillowRgba(python, converted);
        ASSERT_EQ(after.size(), before.size());
        int clear = 0, wrong = 0;
        for (std::size_t i = 0; i < before.size(); i += 4) {
            const bool isClear = before[i + 3] == 0;
            clear += isClear;
            // Alpha is compared for every pixel, colour only where the GIF pixel is not fully
            // clear.
            wrong += after[i + 3] != before[i + 3];
            if (!isClear)
                wrong += !std::equal(after.begin() + i, after.begin() + i + 3, before.begin() + i);
        }
        // Only t.gif may have clear pixels.
        EXPECT_EQ(clear > 0, transparent);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(TransparencyCli, BmpBytesDoNotDependOnTheTransparentIndex) {
    TempDir dir;
    IndexedBitmap picture = PatternBitmap(9, 5, 6);
    // The copy lets each write start from identical data.
    IndexedBitmap copy = picture;
    WriteImageFile(picture, dir.File("plain.bmp"), SaveFormat::Bmp8);
    // The trailing 0 asks for index 0 to be transparent, which must not change a BMP's bytes.
    WriteImageFile(copy, dir.File("transparent.bmp"), SaveFormat::Bmp8, 0);
    EXPECT_EQ(ReadFileBytes(dir.File("plain.bmp")), ReadFileBytes(dir.File("transparent.bmp")));
    // The same picture as PNG differs only by its tRNS chunk.
    WriteImageFile(picture, dir.File("plain.png"), SaveFormat::Png);
    WriteImageFile(copy, dir.File("transparent.png"), SaveFormat::Png, 0);
    const Bytes plain = ReadFileBytes(dir.File("plain.png"));
    const Bytes marked = ReadFileBytes(dir.File("transparent.png"));
    // A tRNS chunk with one alpha byte for index 0 adds 4 bytes of length, 4 of type, 1 of data
    // and 4 of CRC: 13.
    ASSERT_EQ(marked.size(), plain.size() + 13);
    const ImageFileInfo info = ReadImageFileInfo(dir.File("transparent.png"));
    // The marked PNG stays an 8-bit palette image.
    EXPECT_EQ(info.BitCount, 8);
    EXPECT_EQ(ReadImageFile(dir.File("transparent.png")).TransparentIndex, 0);
    EXPECT_EQ(ReadImageFile(dir.File("plain.png")).TransparentIndex, -1);
}
