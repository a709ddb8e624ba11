// glyphforge-cli remap and palette run as separate processes: the three modes, the flags, the
// palette formats, and the refusals.
#include "formats/ImageIO.h"
#include "palette/PaletteFormats.h"
#include "palette/Remap.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace gf;
using namespace gf::test;

namespace {

// Builds the shell command from GF_CLI_PATH and the unquoted arguments. The Run helper below
// quotes each path itself.
std::string Cli(const std::string& args) {
    return std::string(GF_CLI_PATH) + " " + args;
}

// SetUp writes in.bmp, carrying the old palette, and cube.gpl, holding the 64-colour target. Every
// test works from these two files.
class RemapCliTest : public testing::Test {
protected:
    TempDir dir;
    IndexedBitmap picture{20, 13};
    PaletteEntries old{}, target{};

    void SetUp() override {
        // Indices are (x*11 + y*5) % 40, so only entries 0..39 of the old palette are used.
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                picture.Row(y)[x] = static_cast<std::uint8_t>((x * 11 + y * 5) % 40);
        for (int i = 0; i < 256; ++i) {
            // Values wrap as bytes: i = 50 gives red 300 → 44 and blue 850 → 82.
            old[i] = {static_cast<std::uint8_t>(i * 6), static_cast<std::uint8_t>(255 - i * 3),
                      static_cast<std::uint8_t>(i * 17), 0};
            picture.ColorTable()[i] = ToRGBQuad(old[i]);
        }
        // A coarse cube: 64 colours, the rest black.
        for (int i = 0; i < 64; ++i)
            target[i] = {static_cast<std::uint8_t>(i % 4 * 85),
                         static_cast<std::uint8_t>(i / 4 % 4 * 85),
                         static_cast<std::uint8_t>(i / 16 * 85), 0};
        IndexedBitmap copy = picture;
        WriteImageFile(copy, dir.File("in.bmp"), SaveFormat::Bmp8);
        // The count 64 writes only the cube entries to the GIMP palette file.
        WritePaletteFile(target, dir.File("cube.gpl"), TPaletteFormat::Gimp, 64);
    }

    // Runs remap as palette, input, output, expects exit status 0, then reads the output back.
    // Calls that share an output name overwrite it.
    LoadedImage Run(const std::string& options, const std::string& palette = "cube.gpl",
                    const std::string& out = "out.bmp") {
        std::string text;
        const int status = RunCommand(Cli("remap " + options + " '" + dir.File(palette) + "' '" +
                                          dir.File("in.bmp") + "' '" + dir.File(out) + "'"),
                                      &text);
        EXPECT_EQ(status, 0) << text;
        return ReadImageFile(dir.File(out));
    }
};

TEST_F(RemapCliTest, EachModeGivesWhatTheEditorGives) {
    struct Case {
        const char* options;
        TRemapMode mode;
        bool excludeSystem, keepZero;
    };
    // No options means nearest. The last case puts --exclude-system before --mode, so option order
    // does not matter.
    const Case cases[] = {
        {"", TRemapMode::Nearest, false, false},
        {"--mode keep", TRemapMode::Keep, false, false},
        {"--mode nearest --keep-zero", TRemapMode::Nearest, false, true},
        {"--mode diffuse", TRemapMode::Diffuse, false, false},
        {"--exclude-system --mode diffuse --keep-zero", TRemapMode::Diffuse, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        IndexedBitmap expected = picture;
        // The same in-process remap, with the same mode and flags, is the expected result, so the
        // tool must match it index for index.
        RemapToPalette(expected, target, old, c.mode, c.excludeSystem, c.keepZero);
        const LoadedImage out = Run(c.options);
        EXPECT_EQ(BitmapRows(out.Bitmap), BitmapRows(expected));
        // All 256 entries must equal the target, including the 192 zero entries beyond the file's
        // 64, so the output always carries the whole target palette.
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(ToPaletteEntry(out.Bitmap.ColorTable()[i]), target[i]) << i;
    }
}

TEST_F(RemapCliTest, ModesDifferAsTheySay) {
    const LoadedImage kept = Run("--mode keep");
    EXPECT_EQ(BitmapRows(kept.Bitmap), BitmapRows(picture)) << "indices stay";
    const LoadedImage nearest = Run("");
    const LoadedImage diffused = Run("--mode diffuse");
    EXPECT_NE(BitmapRows(nearest.Bitmap), BitmapRows(diffused.Bitmap));
    // With --exclude-system, no index lands in the first ten or last ten entries (0..9 or
    // 246..255).
    for (const auto& row : BitmapRows(Run("--exclude-system").Bitmap))
        for (int v : row)
            EXPECT_TRUE(v >= 10 && v <= 245) << v;
    // A PNG by its name, the palette taken from a picture.
    const LoadedImage png = Run("--mode keep", "in.bmp", "out.png");
    EXPECT_EQ(BitmapRows(png.Bitmap), BitmapRows(picture));
}

TEST_F(RemapCliTest, OnePixelAndRefusals) {
    // A 1 × 1 picture is the smallest input that diffusion must handle without failing.
    IndexedBitmap one(1, 1);
    one.Row(0)[0] = 3;
    WriteImageFile(one, dir.File("one.bmp"), SaveFormat::Bmp8);
    std::string text;
    EXPECT_EQ(RunCommand(Cli("remap --mode diffuse '" + dir.File("cube.gpl") + "' '" +
                             dir.File("one.bmp") + "' '" + dir.File("one-out.bmp") + "'"),
                         &text),
              0)
        << text;

    WriteFileBytes(dir.File("bad.gpl"), {'G', 'I', 'M', 'P', ' ', 'P', 'a', 'l', 'e', 't', 't', 'e',
                                         '\n', '1', ' ', '2', '\n'});
    EXPECT_EQ(RunCommand(Cli("remap '" + dir.File("bad.gpl") + "' '" + dir.File("in.bmp") + "' '" +
                             dir.File("x.bmp") + "'"),
                         &text),
              1);
    EXPECT_NE(text.find("bad.gpl' line 2: a colour needs three values"), std::string::npos) << text;
    // A refused palette leaves no output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.bmp")));

    EXPECT_EQ(RunCommand(Cli("remap --mode fancy a b c"), &text), 2);
    EXPECT_NE(text.find("--mode is keep, nearest or diffuse"), std::string::npos) << text;
    // A missing output file and a --mode with no value are both usage errors, exit status 2.
    EXPECT_EQ(RunCommand(Cli("remap a b"), &text), 2);
    EXPECT_EQ(RunCommand(Cli("remap --mode"), &text), 2);
    EXPECT_EQ(RunCommand(Cli("--help"), &text), 0);
    EXPECT_NE(text.find("remap [--mode keep|nearest|diffuse]"), std::string::npos);
}

// A colour list longer than a palette gives its first 256 and says on stderr how many it left
// out; a palette file without a colour is refused rather than read as 256 black entries.
TEST_F(RemapCliTest, LongListsAreCutWithANoteAndEmptyPalettesRefused) {
    // Every line ends with a lone CR, so the reader must accept that line ending too.
    std::string gimp = "GIMP Palette\r"; // old Macintosh line ends, too
    PaletteEntries first{};
    for (int i = 0; i < 300; ++i) {
        // For example, i = 257 gives {1, 128, 150}. Only i < 256 is kept as expected, since the
        // rest are the ones left out.
        const PaletteEntry e{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>(i / 2),
                             static_cast<std::uint8_t>(i % 7 * 30), 0};
        if (i < 256)
            first[i] = e;
        gimp += std::to_string(e.Red) + " " + std::to_string(e.Green) + " " +
                std::to_string(e.Blue) + "\r";
    }
    WriteFileBytes(dir.File("big.gpl"), std::vector<std::uint8_t>(gimp.begin(), gimp.end()));
    std::string text;
    ASSERT_EQ(RunCommand(Cli("remap --mode keep '" + dir.File("big.gpl") + "' '" +
                             dir.File("in.bmp") + "' '" + dir.File("big.bmp") + "'"),
                         &text),
              0)
        << text;
    // 300 listed minus the 256 kept gives the 44 in the note. The note does not stop the remap,
    // which still exits with 0.
    EXPECT_NE(text.find("big.gpl: The file holds 300 colours: the first 256 are read, 44 left out."),
              std::string::npos)
        << text;
    const LoadedImage out = ReadImageFile(dir.File("big.bmp"));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(ToPaletteEntry(out.Bitmap.ColorTable()[i]), first[i]) << i;

    // A zero-byte file in either format is refused with exit status 1 and creates no output,
    // instead of giving an all-black palette.
    for (const char* name : {"empty.pal", "empty.hex"}) {
        SCOPED_TRACE(name);
        WriteFileBytes(dir.File(name), {});
        EXPECT_EQ(RunCommand(Cli("remap '" + dir.File(name) + "' '" + dir.File("in.bmp") + "' '" +
                                 dir.File("x.bmp") + "'"),
                             &text),
                  1);
        EXPECT_NE(text.find("the file holds no colours"), std::string::npos) << text;
        EXPECT_FALSE(std::filesystem::exists(dir.File("x.bmp")));
    }
}

TEST_F(RemapCliTest, PaletteCommandWritesByExtension) {
    for (const char* name : {"p.act", "p.gpl", "p.pal", "p.hex"}) {
        SCOPED_TRACE(name);
        std::string text;
        ASSERT_EQ(
            RunCommand(Cli("palette '" + dir.File("in.bmp") + "' '" + dir.File(name) + "'"), &text),
            0)
            << text;
        // Each extension is written in its own format and read back as all 256 old entries.
        const TPaletteFileData read = ReadPaletteFileAny(dir.File(name));
        EXPECT_EQ(read.Entries, old);
        EXPECT_EQ(read.Count, 256);
    }
}

} // namespace
