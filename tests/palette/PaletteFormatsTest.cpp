// Palette files: each format read and written back, pictures' palettes, the 768-byte file's
// short and long forms, and hostile input refused with the file and the line named.
#include "palette/PaletteFormats.h"

#include "formats/ImageIO.h"
#include "palette/PaletteFile.h"
#include "palette/SessionWorld.h"
#include "editing/ApplyPalette.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <sys/stat.h>

namespace gf {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

std::vector<std::uint8_t> Bytes(const std::string& s) {
    // The chars are copied byte for byte. Strings with embedded NULs must be built with an
    // explicit length, as the RIFF cases are.
    return {s.begin(), s.end()};
}

PaletteEntries RandomEntries(unsigned seed) {
    // A fixed seed makes the entries repeatable. Each channel is the low byte of one draw, and
    // flags are 0.
    std::mt19937 rng(seed);
    PaletteEntries p{};
    for (auto& e : p)
        e = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
             static_cast<std::uint8_t>(rng()), 0};
    return p;
}

// The first count entries, black after them.
PaletteEntries Cut(PaletteEntries p, int count) {
    // This models what a reader gives back for a file of `count` colours: the rest are zero
    // entries.
    for (int i = count; i < 256; ++i)
        p[i] = {};
    return p;
}

TEST(PaletteFormatsTest, EachFormatReadsBackWhatItWroteByteForByte) {
    TempDir dir;
    struct Case {
        TPaletteFormat format;
        const char* file;
        int count;
    };
    const Case cases[] = {
        {TPaletteFormat::Act, "a.act", 256},   {TPaletteFormat::Gimp, "g.gpl", 256},
        {TPaletteFormat::Gimp, "g16.gpl", 16}, {TPaletteFormat::Jasc, "j.pal", 256},
        {TPaletteFormat::Jasc, "j5.pal", 5},   {TPaletteFormat::Hex, "h.hex", 256},
        {TPaletteFormat::Hex, "h1.hex", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The seed is the count, so cases with equal counts write the same colours.
        const PaletteEntries entries = RandomEntries(static_cast<unsigned>(c.count));
        const std::string path = dir.File(c.file);
        WritePaletteFile(entries, path, PaletteFormatForName(path, true), c.count);
        const TPaletteFileData read = ReadPaletteFileAny(path);
        // ACT is a fixed 768-byte form and always reads back 256 entries. The text formats read
        // back exactly the count they were written with.
        const int expected = c.format == TPaletteFormat::Act ? 256 : c.count;
        EXPECT_EQ(read.Count, expected);
        EXPECT_EQ(read.Entries, Cut(entries, c.count));
        const std::vector<std::uint8_t> first = ReadFileBytes(path);
        // Writing what was read must reproduce the first file's bytes, so reading loses nothing
        // that writing needs.
        WritePaletteFile(read.Entries, path, c.format, read.Count);
        EXPECT_EQ(ReadFileBytes(path), first) << "written back identically";
    }
}

TEST(PaletteFormatsTest, HandWrittenFilesOfEachFormat) {
    struct Case {
        const char* name;
        TPaletteFormat format;
        std::string text;
    };
    // Every text holds the same three colours among comments, names, column lines, blank lines,
    // trailing colour names, tabs, LF, CRLF or CR-only line ends, a byte-order mark, a leading
    // '#', and alpha digits or values that are dropped.
    const Case cases[] = {
        {"gimp", TPaletteFormat::Gimp,
         "GIMP Palette\nName: Sunset\n# made by hand\nColumns: 4\n\n255   0  10\tRed thing\n"
         "  0 128   255 blue\n# between\n  7   8   9\n"},
        {"gimp crlf, no name", TPaletteFormat::Gimp,
         "GIMP Palette\r\n255 0 10\r\n0 128 255\r\n7 8 9\r\n"},
        {"jasc", TPaletteFormat::Jasc,
         "JASC-PAL\r\n0100\r\n3\r\n255 0 10\r\n0 128 255\r\n7 8 9\r\n"},
        {"jasc lf, alpha", TPaletteFormat::Jasc,
         "JASC-PAL\n0100\n3\n255 0 10 255\n0 128 255 0\n7 8 9\n\n"},
        {"hex", TPaletteFormat::Hex, "ff000a\n0080FF\n#070809\n"},
        {"hex bom crlf", TPaletteFormat::Hex,
         "\xEF\xBB\xBF"
         "ff000a\r\n0080ff\r\n\r\n070809"},
        {"hex with alpha", TPaletteFormat::Hex, "ff000a80\n#0080ffFF\n070809\n"},
        {"gimp, old Mac CR only", TPaletteFormat::Gimp,
         "GIMP Palette\rName: Mac\r#\r255 0 10 Red\r0 128 255\r\r7 8 9\r"},
        {"jasc, CR only", TPaletteFormat::Jasc, "JASC-PAL\r0100\r3\r255 0 10\r0 128 255\r7 8 9"},
    };
    PaletteEntries expected{};
    expected[0] = {255, 0, 10, 0};
    expected[1] = {0, 128, 255, 0};
    expected[2] = {7, 8, 9, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPaletteFileData data = ParseTextPalette(c.text, c.format, "x");
        EXPECT_EQ(data.Count, 3);
        EXPECT_EQ(data.LeftOut, 0);
        // Alpha never reaches the entries: ff000a80 reads as flags 0, like the rest.
        EXPECT_EQ(data.Entries, expected);
    }
}

// Colour lists longer than a palette (GIMP's and Inkscape's big swatch files): the first 256
// are the palette and the rest are counted, so the user can be told.
TEST(PaletteFormatsTest, LongColourListsGiveTheirFirst256AndCountTheRest) {
    TempDir dir;
    std::string gimp = "GIMP Palette\nName: Big\nColumns: 10\n#\n";
    std::string hex;
    PaletteEntries expected{};
    for (int i = 0; i < 300; ++i) {
        // Colour i has channels i mod 256, i/2 and 255 − i mod 256. Only the first 256 are
        // expected in the entries.
        const PaletteEntry e{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>(i / 2),
                             static_cast<std::uint8_t>(255 - i % 256), 0};
        if (i < 256)
            expected[i] = e;
        gimp += std::to_string(e.Red) + " " + std::to_string(e.Green) + " " +
                std::to_string(e.Blue) + "\tColour " + std::to_string(i) + "\n";
        char line[16];
        std::snprintf(line, sizeof line, "%02x%02x%02x\n", e.Red, e.Green, e.Blue);
        hex += line;
    }
    for (const char* name : {"big.gpl", "big.hex"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.File(name);
        WriteFileBytes(path, Bytes(std::string(name).ends_with(".gpl") ? gimp : hex));
        const TPaletteFileData data = ReadPaletteFileAny(path);
        EXPECT_EQ(data.Count, 256);
        // 300 − 256 = 44 colours are counted as left out rather than refused.
        EXPECT_EQ(data.LeftOut, 44);
        EXPECT_EQ(data.Entries, expected);
        EXPECT_EQ(LeftOutNote(data), "The file holds 300 colours: the first 256 are read, 44 left out.");
    }
    // A bad line after the first 256 still makes the file a bad one.
    EXPECT_THROW(ParseGimpPalette(gimp + "1 2\n", "x"), EPaletteFileError);
    // With nothing left out the note is empty, so the user is told nothing.
    EXPECT_EQ(LeftOutNote(ParseGimpPalette("GIMP Palette\n1 2 3\n", "x")), "");
}

TEST(PaletteFormatsTest, HostileTextIsRefusedNamingFileAndLine) {
    const std::string longLine(2000, '1');
    struct Case {
        TPaletteFormat format;
        std::string text;
        int line;
        const char* says;
    };
    // Each case is refused with the line on which the problem shows. Values above 255, negatives,
    // values too long for an integer, a 2000-character line, more than 256 colours, and hex of 5,
    // 7 or 9 digits are all refused. A CR alone counts as a line break when numbering.
    const Case cases[] = {
        {TPaletteFormat::Gimp, "", 1, "\"GIMP Palette\" header missing"},
        {TPaletteFormat::Gimp, "GIMP palette\n1 2 3\n", 1, "header missing"},
        {TPaletteFormat::Gimp, "GIMP Palette\n1 2 256\n", 2, "\"256\" is not a colour value"},
        {TPaletteFormat::Gimp, "GIMP Palette\n#\n1 -2 3\n", 3, "\"-2\" is not a colour value"},
        {TPaletteFormat::Gimp, "GIMP Palette\n1 2\n", 2, "three values"},
        {TPaletteFormat::Gimp, "GIMP Palette\n1 2 99999999999999999999\n", 2, "not a colour value"},
        {TPaletteFormat::Gimp, "GIMP Palette\nColumns: lots\n", 2, "number of columns"},
        {TPaletteFormat::Gimp, "GIMP Palette\n" + longLine + "\n", 2, "longer than 1024"},
        {TPaletteFormat::Gimp, std::string("GIMP Palette\n1 2\0 3\n", 20), 2, "not a colour value"},
        {TPaletteFormat::Jasc, "JASC-PAL\n0200\n1\n1 2 3\n", 2, "not the version \"0100\""},
        {TPaletteFormat::Jasc, "JASC-PAL\n0100\n", 2, "ends before the number of colours"},
        {TPaletteFormat::Jasc, "JASC-PAL\n0100\n300\n", 3, "\"300\" is not a number of colours"},
        {TPaletteFormat::Jasc, "JASC-PAL\n0100\n3\n1 2 3\n4 5 6\n", 5, "ends after 2 of the 3"},
        {TPaletteFormat::Jasc, "JASC-PAL\n0100\n1\n1 2 3\n4 5 6\n", 5, "more colours than the 1"},
        {TPaletteFormat::Jasc, "JASC-PAL\n0100\n1\n1 2 3 4 5\n", 4, "at most an alpha"},
        {TPaletteFormat::Jasc, "0100\n1\n", 1, "\"JASC-PAL\" header missing"},
        {TPaletteFormat::Hex, "ff00ff\nff00f\n", 2, "\"ff00f\" is not a colour rrggbb"},
        {TPaletteFormat::Hex, "ff00fg\n", 1, "not a colour rrggbb"},
        {TPaletteFormat::Hex, "ff00ff0\n", 1, "not a colour rrggbb"},
        {TPaletteFormat::Hex, "ff00ff00a\n", 1, "not a colour rrggbb"},
        {TPaletteFormat::Gimp, "GIMP Palette\r1 2 3\r4 5\r", 3, "three values"},
        {TPaletteFormat::Jasc, "JASC-PAL\n0100\n257\n", 3, "is not a number of colours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        try {
            ParseTextPalette(c.text, c.format, "bad.pal");
            ADD_FAILURE() << "accepted";
        } catch (const EPaletteFileError& e) {
            const std::string what = e.what();
            EXPECT_EQ(e.Line, c.line);
            // The message names both the file and the line, in the form 'bad.pal' line N: followed
            // by the problem.
            EXPECT_NE(what.find("'bad.pal' line " + std::to_string(e.Line) + ": "),
                      std::string::npos)
                << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
}

TEST(PaletteFormatsTest, ShortAndLongPaletteFiles) {
    TempDir dir;
    std::vector<std::uint8_t> bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    WriteFileBytes(dir.File("short.act"), bytes);
    const TPaletteFileData small = ReadPaletteFileAny(dir.File("short.act"));
    // 300 bytes hold 100 three-byte colours. Entry 99 is the last full triple, and the rest are
    // zero.
    EXPECT_EQ(small.Count, 100);
    EXPECT_EQ(small.Entries[99], (PaletteEntry{bytes[297], bytes[298], bytes[299], 0}));
    for (int i = 100; i < 256; ++i)
        EXPECT_EQ(small.Entries[i], PaletteEntry{}) << i;

    bytes.assign(1000, 0x42);
    WriteFileBytes(dir.File("long.act"), bytes);
    // Only the first 768 bytes are used, so a longer file still reads 256 colours.
    EXPECT_EQ(ReadPaletteFileAny(dir.File("long.act")).Count, 256);

    EXPECT_THROW(ReadPaletteFileAny(dir.File("missing.act")), EFOpenError);
    // A file without a single colour is refused, not read as 256 black entries.
    for (const auto& [name, text] : std::vector<std::pair<const char*, std::string>>{
             {"empty.pal", ""}, {"empty.hex", ""}, {"blank.hex", "\n\n  \n"}, {"two.act", "\x01\x02"},
             {"bare.gpl", "GIMP Palette\nName: none\n"}, {"zero.pal", "JASC-PAL\n0100\n0\n"}}) {
        SCOPED_TRACE(name);
        WriteFileBytes(dir.File(name), Bytes(text));
        try {
            ReadPaletteFileAny(dir.File(name));
            ADD_FAILURE() << "accepted";
        } catch (const EPaletteFileError& e) {
            EXPECT_NE(std::string(e.what()).find("holds no colours"), std::string::npos) << e.what();
        }
    }
    ::mkfifo(dir.File("fifo.act").c_str(), 0600);
    EXPECT_THROW(ReadPaletteFileAny(dir.File("fifo.act")), ENotRegularFile);
    EXPECT_THROW(ReadPaletteFileAny(dir.Path().string()), ENotRegularFile);
}

TEST(PaletteFormatsTest, TheFormatComesFromTheHeaderBeforeTheName) {
    TempDir dir;
    WriteFileBytes(dir.File("colours.txt"), Bytes("GIMP Palette\n1 2 3\n"));
    // The GIMP header is recognised in a .txt file.
    EXPECT_EQ(ReadPaletteFileAny(dir.File("colours.txt")).Count, 1);
    // A JASC palette saved under ".gpl" is still read as one.
    WriteFileBytes(dir.File("wrong.gpl"), Bytes("JASC-PAL\n0100\n1\n9 9 9\n"));
    EXPECT_EQ(ReadPaletteFileAny(dir.File("wrong.gpl")).Entries[0], (PaletteEntry{9, 9, 9, 0}));
    // Bytes no reader takes, under a name of no format: a 768-byte palette file.
    WriteFileBytes(dir.File("raw.bin"), {10, 20, 30, 40, 50, 60});
    const TPaletteFileData raw = ReadPaletteFileAny(dir.File("raw.bin"));
    EXPECT_EQ(raw.Count, 2);
    EXPECT_EQ(raw.Entries[1], (PaletteEntry{40, 50, 60, 0}));
    // ".pal" without the JASC header: a RIFF palette, or else 768 bytes.
    std::vector<std::uint8_t> riff = Bytes(std::string("RIFF\x18\0\0\0PAL data\x0c\0\0\0", 20));
    for (int v : {0x00, 0x03, 2, 0, 1, 2, 3, 0, 250, 251, 252, 4})
        riff.push_back(static_cast<std::uint8_t>(v));
    WriteFileBytes(dir.File("riff.pal"), riff);
    const TPaletteFileData fromRiff = ReadPaletteFileAny(dir.File("riff.pal"));
    EXPECT_EQ(fromRiff.Count, 2);
    EXPECT_EQ(fromRiff.Entries[1], (PaletteEntry{250, 251, 252, 0}));
    riff[22] = 3; // three colours announced, two there
    WriteFileBytes(dir.File("short-riff.pal"), riff);
    EXPECT_THROW(ReadPaletteFileAny(dir.File("short-riff.pal")), EPaletteFileError);
    riff[16] = 0xFF; // the colour chunk claims more than the file holds
    EXPECT_THROW(ParseRiffPalette(riff, "x"), EPaletteFileError);
    // A chunk of odd size before the colours is followed by its pad byte.
    std::vector<std::uint8_t> padded =
        Bytes(std::string("RIFF\x24\0\0\0PAL oddc\x03\0\0\0xyz\0data\x0c\0\0\0", 32));
    for (int v : {0x00, 0x03, 2, 0, 1, 2, 3, 0, 250, 251, 252, 4})
        padded.push_back(static_cast<std::uint8_t>(v));
    WriteFileBytes(dir.File("padded.pal"), padded);
    const TPaletteFileData fromPadded = ReadPaletteFileAny(dir.File("padded.pal"));
    EXPECT_EQ(fromPadded.Count, 2);
    EXPECT_EQ(fromPadded.Entries[0], (PaletteEntry{1, 2, 3, 0}));
    EXPECT_EQ(fromPadded.Entries[1], (PaletteEntry{250, 251, 252, 0}));
    WriteFileBytes(dir.File("raw.pal"), std::vector<std::uint8_t>(768, 7));
    EXPECT_EQ(ReadPaletteFileAny(dir.File("raw.pal")).Entries[255], (PaletteEntry{7, 7, 7, 0}));
    // Too big to be a text palette.
    WriteFileBytes(dir.File("huge.hex"), std::vector<std::uint8_t>(MaxTextPaletteSize + 1, '\n'));
    EXPECT_THROW(ReadPaletteFileAny(dir.File("huge.hex")), EPaletteFileError);

    // Extensions match regardless of case. With the second argument true, a picture's name and a
    // name with no extension both map to ACT instead of Image.
    EXPECT_EQ(PaletteFormatForName("X.GPL", false), TPaletteFormat::Gimp);
    EXPECT_EQ(PaletteFormatForName("x.png", false), TPaletteFormat::Image);
    EXPECT_EQ(PaletteFormatForName("x.png", true), TPaletteFormat::Act);
    EXPECT_EQ(PaletteFormatForName("x", true), TPaletteFormat::Act);
}

TEST(PaletteFormatsTest, APicturesPaletteIsItsColourTable) {
    TempDir dir;
    IndexedBitmap image = test::PatternBitmap(8, 8, 16);
    for (std::size_t i = 0; i < 256; ++i)
        image.ColorTable()[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                 static_cast<std::uint8_t>(i / 2), 0};
    struct Case {
        const char* file;
        SaveFormat format;
        int count;
    };
    // The PNG count is left unchecked (−1). In every case, entries up to Count must equal the
    // colour table, and the rest must be zero.
    for (const Case& c : {Case{"p.bmp", SaveFormat::Bmp8, 256}, Case{"p.png", SaveFormat::Png, -1},
                          Case{"p16.bmp", SaveFormat::Bmp4, 16}}) {
        SCOPED_TRACE(c.file);
        IndexedBitmap copy = image;
        WriteImageFile(copy, dir.File(c.file), c.format);
        const TPaletteFileData data = ReadPaletteFileAny(dir.File(c.file));
        if (c.count > 0) {
            EXPECT_EQ(data.Count, c.count);
        }
        for (int i = 0; i < data.Count; ++i)
            EXPECT_EQ(data.Entries[i], ToPaletteEntry(image.ColorTable()[i])) << i;
        for (int i = data.Count; i < 256; ++i)
            EXPECT_EQ(data.Entries[i], PaletteEntry{}) << i;
    }
    // A PNG signature followed by junk must throw rather than yield a palette.
    WriteFileBytes(dir.File("broken.png"), Bytes("\x89PNG\r\n\x1a\nnot really"));
    EXPECT_ANY_THROW(ReadPaletteFileAny(dir.File("broken.png")));
}

// The loader's way: a saved palette file read back with every entry and installed with mode 0.
class PaletteLoadTest : public test::PaletteTest {};

TEST_F(PaletteLoadTest, SavedFileLoadsBackByteForByteWithModeZero) {
    TempDir dir;
    LogPaletteBlock flagged = world.Doc.LogPalette;
    // Every flag is set to 1 here. The 768-byte file stores only colours, so the flags cannot
    // survive the round trip.
    for (int i = 0; i < 256; ++i)
        flagged.Entries[i].Flags = 1;
    world.Session.SetPalette(world.Doc.DocumentID, flagged);
    const LogPaletteBlock saved = world.Doc.LogPalette;
    SavePaletteFile(saved.Entries, dir.File("doc.act"));
    EXPECT_EQ(ReadFileBytes(dir.File("doc.act")).size(), 768u);

    // Something else first, then the file.
    world.Session.SetPalette(world.Doc.DocumentID, LogPaletteBlock{});
    const IndexedBitmap canvas = world.Doc.Image;
    const TPaletteFileData file = ReadPaletteFileAny(dir.File("doc.act"));
    // TRemapMode::Keep installs the colours without remapping pixels. The canvas indices therefore
    // stay the same, and every flag reads 0.
    ApplyPalette(world.Session, world.Area, file.Entries, TRemapMode::Keep, true, true);
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry e = world.Doc.LogPalette.Entries[i];
        EXPECT_EQ(ColorOf(e), ColorOf(saved.Entries[i])) << i;
        EXPECT_EQ(e.Flags, 0) << i;
    }
    EXPECT_TRUE(test::SamePixels(world.Doc.Image, canvas));
}

} // namespace
} // namespace gf
