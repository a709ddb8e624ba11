// glyphforge-cli run as a separate process on files made here.
#include "bitmap/PixelOps.h"
#include "formats/BmpFixture.h"
#include "formats/DvDIB.h"
#include "formats/ImageIO.h"
#include "formats/ZentilPng.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace gf;
using namespace gf::test;

namespace {

// Builds a shell command line by appending the arguments unquoted after GF_CLI_PATH, so callers
// wrap each path in Quote to keep spaces in temporary paths from splitting it.
std::string Cli(const std::string& args) {
    return std::string(GF_CLI_PATH) + " " + args;
}

// Wraps the text in single quotes, which the shell passes through unchanged as one argument.
std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

// An 8-bit picture using indices 0..n-1 with a colourful palette.
IndexedBitmap Picture(int width, int height, int colours) {
    // The index at (x, y) is (x*7 + y*3) % colours; for example (2, 1) with 200 colours gives 17.
    // Only indices below `colours` appear.
    IndexedBitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 3) % colours);
    // All 256 entries are filled, even past `colours`. The third field wraps as a byte: i = 60
    // gives 300, stored as 44. The palette test below shows the third field written as red and the
    // first as blue.
    for (int i = 0; i < 256; ++i)
        b.ColorTable()[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                             static_cast<std::uint8_t>(i * 5), 0};
    return b;
}

// Each test gets its own TempDir, and Path turns a bare name into a file inside it, so tests never
// see each other's files.
class CliTest : public testing::Test {
protected:
    TempDir dir;
    std::string Path(const std::string& name) const { return dir.File(name); }
    // Writes the bitmap through TDvDIB. The info test expects such a file to read as "8-bit 256
    // colours".
    void Write8(const IndexedBitmap& b, const std::string& name) {
        TDvDIB dib;
        dib.Assign(b);
        dib.SaveToFile(Path(name));
    }
};

bool HavePillow() {
    return !PythonWithPillow().empty();
}

} // namespace

// Exit status 0 means success and 2 means a usage error: no command, an unknown command, or
// convert with only one file.
TEST_F(CliTest, HelpVersionAndUsage) {
    std::string out;
    EXPECT_EQ(RunCommand(Cli("--help"), &out), 0);
    EXPECT_NE(out.find("convert [--16] [--fewest-bits] IN OUT"), std::string::npos);
    EXPECT_EQ(RunCommand(Cli("--version"), &out), 0);
    // rfind with position 0 only matches at the start, so this checks that the version text begins
    // with the program name.
    EXPECT_EQ(out.rfind("glyphforge-cli ", 0), 0u);
    EXPECT_EQ(RunCommand(Cli(""), &out), 2);
    EXPECT_EQ(RunCommand(Cli("frobnicate"), &out), 2);
    EXPECT_EQ(RunCommand(Cli("convert onlyone"), &out), 2);
}

TEST_F(CliTest, InfoDescribesEachFileAndReportsFailures) {
    Write8(Picture(5, 3, 200), "eight.bmp");
    Save4BitBitmap(Picture(3, 2, 16), Path("four.bmp"));
    // The RLE8 stream {3,1, 3,2, 0,0, 0,1} is a run of three 1s and a run of three 2s, giving the
    // 6 pixels of the row, then end of line and end of bitmap.
    BmpSpec rle;
    rle.Width = 6;
    rle.Height = 1;
    rle.ClrUsed = 4;
    rle.Table = RampTable(4);
    rle.Compression = BI_RLE8;
    rle.Pixels = {3, 1, 3, 2, 0, 0, 0, 1};
    WriteFileBytes(Path("rle.bmp"), BmpBytes(rle));
    // Two 16-bit pixels with 5-6-5 masks make a 4-byte row, which needs no padding. Info reports
    // the height as 1, and the colour count as 0 since there is no table.
    BmpSpec fields;
    fields.Width = 2;
    fields.BitCount = 16;
    fields.Compression = BI_BITFIELDS;
    fields.Masks = {0xF800, 0x07E0, 0x001F};
    fields.Pixels = {0, 0, 0, 0};
    WriteFileBytes(Path("fields.bmp"), BmpBytes(fields));
    SavePngToFile(Picture(4, 4, 10), Path("pic.png"));
    // Sixty-four 'A' bytes match no format, so the junk file goes down the path where every reader
    // refuses it.
    WriteFileBytes(Path("junk.bmp"), std::vector<std::uint8_t>(64, 'A'));

    std::string out;
    // The missing and junk files sit between good ones, which shows that info keeps going after a
    // failure.
    const std::string files[] = {"eight.bmp",  "missing.bmp", "four.bmp", "rle.bmp",
                                 "fields.bmp", "junk.bmp",    "pic.png"};
    std::string args = "info";
    for (const auto& f : files)
        args += " " + Quote(Path(f));
    std::string stdoutOnly;
    // Any failed file makes the exit status 1. The subshell sends stderr to /dev/null, so only the
    // lines for readable files are captured.
    EXPECT_EQ(RunCommand("(" + Cli(args) + " 2>/dev/null)", &stdoutOnly), 1);
    // The PNG is described as 256 colours, although its picture only uses indices 0..9.
    EXPECT_EQ(stdoutOnly, Path("eight.bmp") + ": 5x3 8-bit 256 colours none\n" + Path("four.bmp") +
                              ": 3x2 4-bit 16 colours none\n" + Path("rle.bmp") +
                              ": 6x1 8-bit 4 colours rle8\n" + Path("fields.bmp") +
                              ": 2x1 16-bit 0 colours bitfields\n" + Path("pic.png") +
                              ": 4x4 8-bit 256 colours none\n");
    std::string both;
    // The order of the redirections matters: 2>&1 first points stderr at the captured pipe, then
    // >/dev/null drops stdout, so only the error messages are captured.
    RunCommand("(" + Cli(args) + " 2>&1 >/dev/null)", &both);
    EXPECT_NE(both.find(Path("missing.bmp") + ": Cannot open file"), std::string::npos) << both;
    // The BMP reader and every plug-in refused it: one message covers them all.
    EXPECT_NE(both.find(Path("junk.bmp") + ": 認識できない画像形式です"), std::string::npos)
        << both;
}

TEST_F(CliTest, ConvertFollowsTheEditorsFormats) {
    Write8(Picture(9, 5, 200), "in.bmp");
    struct Case {
        const char* out;
        const char* flags;
        int bitCount;
        bool sixteen;
    };
    // Extensions are matched regardless of case ("out.PNG"). --16 gives 4-bit only for the BMP
    // case. An unknown extension like ".dat" still writes a readable 8-bit file.
    for (Case c : {Case{"out.png", "", 8, false}, Case{"out.PNG", "--16", 8, false},
                   Case{"out8.bmp", "", 8, false}, Case{"out4.bmp", "--16", 4, true},
                   Case{"out.dat", "", 8, false}}) {
        SCOPED_TRACE(c.out);
        std::string out;
        ASSERT_EQ(RunCommand(Cli(std::string("convert ") + c.flags + " " + Quote(Path("in.bmp")) +
                                 " " + Quote(Path(c.out))),
                             &out),
                  0)
            << out;
        ImageFileInfo info = ReadImageFileInfo(Path(c.out));
        EXPECT_EQ(info.BitCount, c.bitCount);
        LoadedImage back = ReadImageFile(Path(c.out));
        EXPECT_EQ(back.Is16Colors, c.sixteen);
        // 8-bit outputs must keep every index exactly. The 4-bit output is only checked to stay
        // within indices 0..15, because reducing to 16 colours changes indices.
        if (!c.sixteen)
            EXPECT_EQ(BitmapRows(back.Bitmap), BitmapRows(Picture(9, 5, 200)));
        else
            EXPECT_LE(MaxColorIndex(back.Bitmap), 15);
    }
    // A 16-colour input stays a 16-colour file without being asked.
    ASSERT_EQ(
        RunCommand(Cli("convert " + Quote(Path("out4.bmp")) + " " + Quote(Path("again.bmp")))), 0);
    // Here no --16 flag is given: the 4-bit input alone decides the 4-bit output.
    EXPECT_EQ(ReadImageFileInfo(Path("again.bmp")).BitCount, 4);
}

TEST_F(CliTest, ConvertReducesTrueColour) {
    BmpSpec s;
    s.Width = 4;
    s.Height = 1;
    s.BitCount = 24;
    // 24-bit BMP pixels are stored blue, green, red. These 12 bytes are red, green, blue, red, and
    // 4 × 3 bytes needs no row padding.
    s.Pixels = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 255};
    WriteFileBytes(Path("rgb.bmp"), BmpBytes(s));
    ASSERT_EQ(RunCommand(Cli("convert " + Quote(Path("rgb.bmp")) + " " + Quote(Path("p.bmp")))), 0);
    LoadedImage back = ReadImageFile(Path("p.bmp"));
    auto rgb = RgbBytes(back.Bitmap);
    // Read back as RGB, the four colours come out exact, so reducing true colour to indexed lost
    // nothing here.
    EXPECT_EQ(rgb, (std::vector<std::uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 0, 0}));
}

TEST_F(CliTest, FailedConvertLeavesOutputUntouched) {
    // The file's four marker bytes let the test prove that a failed convert never opens the output
    // for writing.
    WriteFileBytes(Path("keep.bmp"), {1, 2, 3, 4});
    // A PNG signature followed by a single zero byte: it is recognised as PNG but fails to decode.
    WriteFileBytes(Path("bad.png"), {137, 'P', 'N', 'G', 13, 10, 26, 10, 0});
    std::string out;
    for (const std::string& in : {Path("missing.bmp"), Path("bad.png")}) {
        SCOPED_TRACE(in);
        EXPECT_EQ(RunCommand(Cli("convert " + Quote(in) + " " + Quote(Path("keep.bmp"))), &out), 1);
        // The error message begins with the input path and ": ", and the exit status is 1.
        EXPECT_EQ(out.rfind(in + ": ", 0), 0u) << out;
        EXPECT_EQ(ReadFileBytes(Path("keep.bmp")), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    }
    Write8(Picture(3, 3, 4), "in.bmp");
    // The output's folder does not exist, so reading succeeds and creating the file fails.
    EXPECT_EQ(RunCommand(Cli("convert " + Quote(Path("in.bmp")) + " " +
                             Quote(Path("no/such/dir/out.bmp"))),
                         &out),
              1);
    EXPECT_NE(out.find("Cannot create file"), std::string::npos) << out;
}

TEST_F(CliTest, PaletteWritesSevenHundredSixtyEightBytes) {
    Write8(Picture(3, 3, 4), "in.bmp");
    ASSERT_EQ(RunCommand(Cli("palette " + Quote(Path("in.bmp")) + " " + Quote(Path("p.act")))), 0);
    auto bytes = ReadFileBytes(Path("p.act"));
    // 768 bytes is 256 entries of three bytes each, with no header.
    ASSERT_EQ(bytes.size(), 768u);
    for (int i = 0; i < 256; ++i) {
        // The red byte is i*5, Picture's third field, and the blue byte is i, its first field. For
        // example, i = 60 gives red 44 after wrapping.
        EXPECT_EQ(bytes[3 * i], static_cast<std::uint8_t>(i * 5)); // red
        EXPECT_EQ(bytes[3 * i + 1], static_cast<std::uint8_t>(255 - i));
        EXPECT_EQ(bytes[3 * i + 2], static_cast<std::uint8_t>(i)); // blue
    }
}

TEST_F(CliTest, WrittenFilesReadTheSameInPillow) {
    if (!HavePillow())
        GTEST_SKIP() << "python3-pil not installed";
    IndexedBitmap picture = Picture(13, 7, 200);
    Write8(picture, "in.bmp");
    // Both the 8-bit BMP writer and the PNG writer are checked against Pillow's decoding of the
    // same pixels.
    for (const char* name : {"o8.bmp", "o.png"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(RunCommand(Cli("convert " + Quote(Path("in.bmp")) + " " + Quote(Path(name)))), 0);
        std::string out;
        // Python prints the picture as RGB bytes in hex, with no newline, so the output compares
        // directly with the hex string built next.
        ASSERT_EQ(RunCommand(PythonWithPillow() +
                                 " -c \"import sys; from PIL import Image; "
                                 "im=Image.open(sys.argv[1]); im.load(); "
                                 "sys.stdout.write(im.convert('RGB').tobytes().hex())\" " +
                                 Quote(Path(name)),
                             &out),
                  0)
            << out;
        std::string expect;
        // Builds lowercase hex, two digits per byte, the same form that bytes.hex() prints.
        for (auto v : RgbBytes(picture)) {
            static const char* d = "0123456789abcdef";
            expect += d[v >> 4];
            expect += d[v & 15];
        }
        EXPECT_EQ(out, expect);
    }
    // The 4-bit writer too, after reduction to the first 16 entries.
    ASSERT_EQ(
        RunCommand(Cli("convert --16 " + Quote(Path("in.bmp")) + " " + Quote(Path("o4.bmp")))), 0);
    // The 4-bit file changed the colours, so the expected RGB comes from reading it back with our
    // own reader rather than from the source picture.
    LoadedImage four = ReadImageFile(Path("o4.bmp"));
    std::string out;
    ASSERT_EQ(RunCommand(PythonWithPillow() +
                             " -c \"import sys; from PIL import Image; "
                             "im=Image.open(sys.argv[1]); print(im.mode, im.size, "
                             "im.convert('RGB').tobytes().hex())\" " +
                             Quote(Path("o4.bmp")),
                         &out),
              0);
    std::string hex;
    for (auto v : RgbBytes(four.Bitmap)) {
        static const char* d = "0123456789abcdef";
        hex += d[v >> 4];
        hex += d[v & 15];
    }
    // Pillow must open the file as palette mode "P" at 13 × 7. print adds the trailing newline.
    EXPECT_EQ(out, "P (13, 7) " + hex + "\n");
}

namespace {

// A PCX built here: 8 bits, 3x2 (rows 7 7 9 / 200 200 200), run-length encoded, 256-entry
// palette at the end.
void WriteSmallPcx(const std::string& path) {
    // 128-byte header. Byte 0 is 0x0A, version 5, byte 2 = 1 selects run-length encoding, and 8
    // bits per pixel.
    std::vector<std::uint8_t> pcx(128, 0);
    // Xmax = 2 and Ymax = 1 give a 3 × 2 picture with one plane.
    pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[8] = 2, pcx[10] = 1, pcx[65] = 1;
    // Each line holds 4 bytes, one more than the width, because PCX lines have an even length.
    pcx[66] = 4;
    // Row 1: 0xC2 7 is a run of two 7s, then a literal 9 and a zero pad byte. Row 2: 0xC4 200 is a
    // run of four 200s, which covers the 3 pixels and the pad.
    for (std::uint8_t b : {0xC2, 7, 9, 0, 0xC4, 200})
        pcx.push_back(b);
    // 0x0C marks the 768-byte palette at the end of the file. Palette byte i = i/3 makes entry k a
    // grey of level k.
    pcx.push_back(0x0C);
    for (int i = 0; i < 768; ++i)
        pcx.push_back(static_cast<std::uint8_t>(i / 3));
    WriteFileBytes(path, pcx);
}

} // namespace

TEST_F(CliTest, FramesCutsASheetReadThroughAPlugin) {
    // An 8 x 4 PCX, stored without runs: pixel (x, y) is x + 10 y.
    std::vector<std::uint8_t> pcx(128, 0);
    // Byte 2 = 0 stores the pixels without runs. Xmax = 7 and Ymax = 3 give 8 × 4, and 8 bytes per
    // line needs no pad.
    pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 0, pcx[3] = 8, pcx[8] = 7, pcx[10] = 3, pcx[65] = 1;
    pcx[66] = 8;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            pcx.push_back(static_cast<std::uint8_t>(x + 10 * y));
    pcx.push_back(0x0C);
    for (int i = 0; i < 768; ++i)
        pcx.push_back(static_cast<std::uint8_t>(i / 3));
    WriteFileBytes(Path("sheet.pcx"), pcx);
    std::string out;
    // The cells are given as 1,0 then 0,0. Files are numbered from 001 in that order, so
    // cut_001.bmp is cell 1,0: x 4..7, y 0..3, pixels x + 10y.
    ASSERT_EQ(RunCommand(Cli("frames " + Quote(Path("sheet.pcx")) + " --cell 4x4 --bmp " +
                             Quote(Path("cut")) + " 1,0 0,0"),
                         &out),
              0)
        << out;
    TDvDIB first;
    first.LoadFromFile(Path("cut_001.bmp"));
    IndexedBitmap b;
    first.AssignTo(b);
    EXPECT_EQ(BitmapRows(b), (std::vector<std::vector<int>>{
                                 {4, 5, 6, 7}, {14, 15, 16, 17}, {24, 25, 26, 27}, {34, 35, 36, 37}}));
}

// The plug-ins beside the program: listed, and used by info and convert.
TEST_F(CliTest, ReadsPluginFormatsAndListsThePlugins) {
    std::string out;
    // Removing GLYPHFORGE_PLUGIN_PATH makes the tool use its default folder beside the program.
    // Each listed line is tab-separated: path, a code, a description and a file pattern.
    ASSERT_EQ(RunCommand("env -u GLYPHFORGE_PLUGIN_PATH " + Cli("plugins"), &out), 0);
    EXPECT_NE(out.find("/plugins/ifgif.spi\t00IN\tGlyphforge GIF reader (first image)\t*.gif\n"),
              std::string::npos)
        << out;
    for (const char* name : {"ifpcx.spi", "iftga.spi", "ifilbm.spi"})
        EXPECT_NE(out.find(name), std::string::npos) << name;
    // plugins takes no arguments, so an extra one is a usage error.
    EXPECT_EQ(RunCommand(Cli("plugins extra"), &out), 2);

    WriteSmallPcx(Path("p.pcx"));
    ASSERT_EQ(RunCommand(Cli("info " + Quote(Path("p.pcx"))), &out), 0) << out;
    // The PCX from the plug-in is described in the same form as the built-in formats.
    EXPECT_EQ(out, Path("p.pcx").append(": 3x2 8-bit 256 colours none\n"));
    ASSERT_EQ(RunCommand(Cli("convert " + Quote(Path("p.pcx")) + " " + Quote(Path("p.png"))), &out),
              0)
        << out;
    TDvDIB png;
    LoadPngFromFile(png, Path("p.png"));
    IndexedBitmap b;
    png.AssignTo(b);
    // Converting to PNG keeps the PCX indices, so the decoded runs show up exactly.
    EXPECT_EQ(BitmapRows(b), (std::vector<std::vector<int>>{{7, 7, 9}, {200, 200, 200}}));

    // Nothing reads it: the one message.
    WriteFileBytes(Path("junk.pcx"), std::vector<std::uint8_t>(50, 1));
    // The 2>&1 goes after the whole command, so the refusal message lands in `out`, with exit
    // status 1.
    EXPECT_EQ(RunCommand(Cli("info " + Quote(Path("junk.pcx"))) + " 2>&1", &out), 1);
    EXPECT_NE(out.find("認識できない画像形式です"), std::string::npos) << out;
}
