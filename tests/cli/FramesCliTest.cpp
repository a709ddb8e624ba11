// glyphforge-cli frames run as a separate process: frames cut from a sheet into numbered BMP
// files and an animated GIF, read back by our reader and by Pillow.
#include "animation/PillowGif.h"
#include "formats/DvDIB.h"
#include "formats/ImageIO.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace gf;
using namespace gf::test;

namespace {

// 3 x 2 cells of 4 x 5 pixels.
IndexedBitmap Sheet() {
    IndexedBitmap b(12, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>((x * 13 + y * 29 + 3) % 256);
    for (int i = 0; i < 256; ++i)
        b.ColorTable()[i] = {static_cast<std::uint8_t>(i / 2), static_cast<std::uint8_t>(i),
                             static_cast<std::uint8_t>(200 - i / 4), 0};
    return b;
}

class FramesCliTest : public testing::Test {
protected:
    void SetUp() override {
        TDvDIB dib;
        dib.Assign(sheet);
        dib.SaveToFile(dir.File("sheet.bmp"));
    }
    int Run(const std::string& args, std::string* output = nullptr) {
        return RunCommand(
            std::string(GF_CLI_PATH) + " frames '" + dir.File("sheet.bmp") + "' " + args, output);
    }
    std::vector<std::uint8_t> Cell(int cx, int cy, int zoom) const {
        std::vector<std::uint8_t> out;
        for (int y = 0; y < 5 * zoom; ++y)
            for (int x = 0; x < 4 * zoom; ++x)
                out.push_back(sheet.Row(cy * 5 + y / zoom)[cx * 4 + x / zoom]);
        return out;
    }

    IndexedBitmap sheet = Sheet();
    TempDir dir;
};

TEST_F(FramesCliTest, GifFramesMatchTheCellsInPillow) {
    if (PythonWithPillow().empty())
        GTEST_SKIP() << "no Python with Pillow";
    const std::string gif = dir.File("walk.gif");
    ASSERT_EQ(Run("--cell 4x5 --zoom 2 --gif '" + gif + "' 0,0 2,1:105 1,0:1000"), 0);
    const PillowGif read = ReadGifWithPillow(gif);
    ASSERT_TRUE(read.Ok) << read.Error;
    EXPECT_EQ(read.Loop, 0);
    ASSERT_EQ(read.Frames.size(), 3u);
    const int durations[] = {200, 100, 1000};
    const std::pair<int, int> cells[] = {{0, 0}, {2, 1}, {1, 0}};
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(read.Frames[n].Duration, durations[n]) << n;
        EXPECT_EQ(read.Frames[n].Width, 8);
        EXPECT_EQ(read.Frames[n].Indices, Cell(cells[n].first, cells[n].second, 2)) << n;
    }
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(read.Palette[static_cast<std::size_t>(i * 3 + 2)], sheet.ColorTable()[i].Blue);
}

// The graphic control blocks of a GIF, in file order: (disposal method, transparent index or -1).
std::vector<std::pair<int, int>> GraphicControls(const std::vector<std::uint8_t>& gif) {
    std::vector<std::pair<int, int>> blocks;
    for (std::size_t i = 0; i + 8 <= gif.size(); ++i)
        if (gif[i] == 0x21 && gif[i + 1] == 0xF9 && gif[i + 2] == 4 && gif[i + 7] == 0) {
            const int packed = gif[i + 3];
            blocks.emplace_back((packed >> 2) & 7, (packed & 1) ? gif[i + 6] : -1);
            i += 7;
        }
    return blocks;
}

// --transparent: index 0 is the transparent colour of every frame (Pillow reports it), and every
// frame is disposed to the background; without it, neither.
TEST_F(FramesCliTest, TransparentGifMarksIndexZeroAndClearsEveryFrame) {
    const std::string python = PythonWithPillow();
    if (python.empty())
        GTEST_SKIP() << "no Python with Pillow";
    for (const bool transparent : {true, false}) {
        SCOPED_TRACE(transparent);
        const std::string gif = dir.File(transparent ? "t.gif" : "o.gif");
        ASSERT_EQ(Run(std::string(transparent ? "--transparent " : "") + "--cell 4x5 --gif '" +
                      gif + "' 0,0 1,0 2,1"),
                  0);
        std::string out;
        ASSERT_EQ(RunCommand(python +
                                 " -c \"import sys; from PIL import Image; "
                                 "print(Image.open(sys.argv[1]).info.get('transparency'))\" '" +
                                 gif + "' 2>&1",
                             &out),
                  0)
            << out;
        EXPECT_EQ(out, transparent ? "0\n" : "None\n");
        const std::pair<int, int> each = transparent ? std::pair{2, 0} : std::pair{1, -1};
        EXPECT_EQ(GraphicControls(ReadFileBytes(gif)),
                  (std::vector<std::pair<int, int>>{each, each, each}));
        // The pixels themselves are written as they are.
        const PillowGif read = ReadGifWithPillow(gif);
        ASSERT_TRUE(read.Ok) << read.Error;
        ASSERT_EQ(read.Frames.size(), 3u);
        EXPECT_EQ(read.Frames[0].Indices, Cell(0, 0, 1));
    }
}

TEST_F(FramesCliTest, BmpFramesAreNumbered) {
    ASSERT_EQ(Run("--cell 4x5 --bmp '" + dir.File("out/hero") + "' 2,0 0,1", nullptr), 1)
        << "a missing folder is a write failure";
    ASSERT_EQ(Run("--cell 4x5 --bmp '" + dir.File("hero") + "' 2,0 0,1:50"), 0);
    const std::pair<int, int> cells[] = {{2, 0}, {0, 1}};
    for (int n = 0; n < 2; ++n) {
        const LoadedImage read =
            ReadImageFile(dir.File("hero_00" + std::to_string(n + 1) + ".bmp"));
        ASSERT_EQ(read.Bitmap.Width(), 4);
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < 5; ++y)
            pixels.insert(pixels.end(), read.Bitmap.Row(y), read.Bitmap.Row(y) + 4);
        EXPECT_EQ(pixels, Cell(cells[n].first, cells[n].second, 1));
        EXPECT_EQ(read.Bitmap.ColorTable(), sheet.ColorTable());
    }
}

TEST_F(FramesCliTest, CellOutsideTheSheetIsAnErrorNamingIt) {
    std::string output;
    EXPECT_EQ(Run("--cell 4x5 --gif '" + dir.File("a.gif") + "' 0,0 3,0:100", &output), 1);
    EXPECT_NE(output.find("3,0:100"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(dir.File("a.gif")));
    // A cell size that leaves no whole cell makes every cell an error.
    EXPECT_EQ(Run("--cell 13x5 --gif '" + dir.File("a.gif") + "' 0,0"), 1);
}

TEST_F(FramesCliTest, UsageErrors) {
    const std::string gif = " --gif '" + dir.File("a.gif") + "'";
    const std::string cases[] = {
        "--cell 4x5" + gif,                      // no cells
        gif + " 0,0",                            // no cell size
        "--cell 4x" + gif + " 0,0",              // bad size
        "--cell 0x5" + gif + " 0,0",             // empty cell
        "--cell 3x16" + gif + " 0,0",            // narrower than the editor allows
        "--cell 16x3" + gif + " 0,0",            // lower than the editor allows
        "--cell 193x16" + gif + " 0,0",          // wider than the editor allows
        "--cell 4x5 0,0",                        // no output
        "--cell 4x5 --bmp b" + gif + " 0,0",     // two outputs
        "--cell 4x5 --zoom 3" + gif + " 0,0",    // bad zoom
        "--cell 4x5" + gif + " 0",               // no Y
        "--cell 4x5" + gif + " 0,0:",            // empty wait
        "--cell 4x5" + gif + " 0,0:0",           // zero wait
        "--cell 4x5" + gif + " -1,0",            // negative cell (an option)
        "--cell 4x5" + gif + " 1,1x",            // trailing garbage
        "--cell 4x5" + gif + " 99999999999,0",   // too large
        "--cell 4x5 --frobnicate" + gif + " 0,0" // unknown option
    };
    for (const std::string& c : cases) {
        std::string output;
        EXPECT_EQ(Run(c, &output), 2) << c << "\n" << output;
    }
    std::string output;
    Run("--cell 3x16" + gif + " 0,0", &output);
    EXPECT_NE(output.find("each from 4 to 192, not '3x16'"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(dir.File("a.gif")));
}

} // namespace
