// glyphforge-cli sheet run as a separate process: the atlas read back with Python's JSON parser
// and the picture with Pillow, every frame's rectangle compared pixel by pixel with its cell.
#include "formats/DvDIB.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace gf;
using namespace gf::test;

namespace {

// The cell size serves both to build the sheet and as the CLI's --cell 6x5 argument; every frame's
// sourceSize is checked against it.
constexpr int CellW = 6, CellH = 5;

// 3 x 2 cells of 6 x 5 pixels. Each cell holds a small block of colours away from its edges,
// at a different place in every cell, on index 0; cell 2,1 is all index 0.
IndexedBitmap Sheet() {
    // Three columns and two rows of cells make an 18 x 10 picture.
    IndexedBitmap b(3 * CellW, 2 * CellH);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            // cx and cy pick the cell, ix and iy the pixel inside it.
            const int cx = x / CellW, cy = y / CellH, ix = x % CellW, iy = y % CellH;
            // Inside cell (cx, cy) the block spans columns cx + 1 to cx + 2 + cy and rows cy + 1
            // to 3. For cell 1,0 that is columns 2 to 3 and rows 1 to 3, a 2 x 3 block at (2, 1),
            // which is what its trimmed frame must report. In the cells that are drawn, no block
            // reaches column 0, column 5, row 0 or row 4.
            const bool inBlock = ix >= cx + 1 && ix <= cx + 2 + cy && iy >= cy + 1 && iy <= 3;
            // Block values are at least 10 + 3 + 1 = 14 and at most 105, so no block pixel is
            // index 0 and trimming on index 0 finds exactly the block. The value changes with cell
            // and position, so a pixel copied from the wrong place shows up.
            b.Row(y)[x] = inBlock && !(cx == 2 && cy == 1)
                              ? static_cast<std::uint8_t>(10 + cx * 40 + cy * 20 + ix * 3 + iy)
                              : 0;
        }
    // Red falls with the index, so all 256 entries differ and a reordered palette in the PNG would
    // fail the entry-by-entry comparison; green wraps through the byte cast.
    for (int i = 0; i < 256; ++i)
        b.ColorTable()[i] = {static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 3),
                             static_cast<std::uint8_t>(i), 0};
    return b;
}

// One rectangle as the atlas JSON gives it: x, y, w, h.
struct Rect4 {
    int X = 0, Y = 0, W = 0, H = 0;
};

// One entry of the atlas's frames object: Frame is its frame rectangle, Source its
// spriteSourceSize, and SourceW, SourceH its sourceSize. ReadSheet overwrites every field for each
// frame.
struct AtlasFrame {
    std::string Name;
    Rect4 Frame, Source;
    bool Rotated = true, Trimmed = false;
    int SourceW = 0, SourceH = 0, Duration = 0;
};

// What Pillow and Python's json module make of the two files.
struct ReadBack {
    // Set only after the Python script exits with status 0 and its output has been parsed.
    bool Ok = false;
    std::string Error;
    std::string Mode, MetaImage, MetaFormat, MetaScale;
    int Width = 0, Height = 0, MetaW = 0, MetaH = 0;
    int Transparency = -1; // the transparent index Pillow found, -1 for none
    std::vector<std::uint8_t> Palette, Pixels;
    std::vector<AtlasFrame> Frames; // in the file's order
    // Pixels hold one byte per pixel in rows of Width bytes, as Pillow's tobytes gives for a
    // P-mode image.
    std::uint8_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y * Width + x)]; }
};

// Each pair of hex digits becomes one byte and a lone last character is dropped, so the '-' the
// script prints for empty pixel data yields an empty vector.
std::vector<std::uint8_t> FromHex(const std::string& hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The script prints whitespace-separated fields: a line with the image's mode, size, transparency,
// palette and pixels, a line of meta fields, then one line per frame. Names are printed as hex of
// their UTF-8 bytes, so spaces, quotes or backslashes in a name cannot split the fields. The meta
// image goes through json.dumps, which keeps its quotes. The script holds no double quotes because
// it is passed inside double quotes on the shell line.
ReadBack ReadSheet(const std::string& png, const std::string& json) {
    ReadBack r;
    const std::string script =
        "import sys, json\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1])\n"
        "a = json.load(open(sys.argv[2], encoding='utf-8'))\n"
        "m = a['meta']\n"
        "print(im.mode, im.size[0], im.size[1], im.info.get('transparency', -1),"
        " bytes(im.getpalette()[:768]).hex(), im.tobytes().hex() or '-')\n"
        "print(json.dumps(m['image']), m['format'], m['scale'], m['size']['w'], m['size']['h'])\n"
        "for name, f in a['frames'].items():\n"
        "    r, s, z = f['frame'], f['spriteSourceSize'], f['sourceSize']\n"
        "    print(name.encode('utf-8').hex(), r['x'], r['y'], r['w'], r['h'], int(f['rotated']),"
        " int(f['trimmed']), s['x'], s['y'], s['w'], s['h'], z['w'], z['h'], f['duration'])\n";
    std::string output;
    const int status = RunCommand(
        PythonWithPillow() + " -c \"" + script + "\" '" + png + "' '" + json + "' 2>&1", &output);
    // The command's stdout and stderr, merged by 2>&1, become the error text, and Ok stays false.
    if (status != 0) {
        r.Error = output;
        return r;
    }
    std::istringstream in(output);
    std::string palette, pixels;
    in >> r.Mode >> r.Width >> r.Height >> r.Transparency >> palette >> pixels;
    r.Palette = FromHex(palette);
    r.Pixels = FromHex(pixels);
    in >> r.MetaImage >> r.MetaFormat >> r.MetaScale >> r.MetaW >> r.MetaH;
    std::string nameHex;
    AtlasFrame f;
    int rotated = 0, trimmed = 0;
    // The loop ends when extraction fails at the end of the output; f and the two flags are
    // reused, but every field is read again on each pass.
    while (in >> nameHex >> f.Frame.X >> f.Frame.Y >> f.Frame.W >> f.Frame.H >> rotated >>
           trimmed >> f.Source.X >> f.Source.Y >> f.Source.W >> f.Source.H >> f.SourceW >>
           f.SourceH >> f.Duration) {
        const auto name = FromHex(nameHex);
        f.Name.assign(name.begin(), name.end());
        f.Rotated = rotated != 0;
        f.Trimmed = trimmed != 0;
        // Frames keep the order of the JSON object, since Python's json loads objects into
        // insertion-ordered dicts.
        r.Frames.push_back(f);
    }
    r.Ok = true;
    return r;
}

class SheetCliTest : public testing::Test {
protected:
    // Every test starts from the sheet saved as hero.bmp in a fresh temporary folder;
    // NothingWritten ignores exactly this file.
    void SetUp() override {
        TDvDIB dib;
        dib.Assign(sheet);
        dib.SaveToFile(dir.File("hero.bmp"));
    }
    // Runs the CLI's sheet command on hero.bmp with the given arguments, stderr folded into the
    // output, and returns its exit status.
    int Run(const std::string& args, std::string* output = nullptr) {
        return RunCommand(std::string(GF_CLI_PATH) + " sheet '" + dir.File("hero.bmp") + "' " +
                              args + " 2>&1",
                          output);
    }
    // Both targets go into the temporary folder; a subfolder in a name must exist before the run.
    std::string Targets(const std::string& png, const std::string& json) const {
        return " --png '" + dir.File(png) + "' --json '" + dir.File(json) + "'";
    }
    // Only regular files count, so folders a test creates, such as the locked one, are not taken
    // for output.
    bool NothingWritten() const {
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
            if (e.is_regular_file() && e.path().filename() != "hero.bmp")
                return false;
        return true;
    }

    // The sheet is built at construction, before SetUp saves it, and the pixel checks compare
    // against this same copy.
    IndexedBitmap sheet = Sheet();
    TempDir dir;
};

TEST_F(SheetCliTest, EveryFrameShowsItsCell) {
    if (PythonWithPillow().empty())
        GTEST_SKIP() << "no Python with Pillow";
    struct Case {
        int Padding;
        bool Trim;
    };
    // 1,0 is used twice; 2,1 is an empty cell.
    const std::vector<std::pair<int, int>> cells = {{1, 0}, {0, 1}, {2, 1}, {1, 0}, {2, 0}};
    // Durations in the order of cells; the cells given without :MS, 1,0 and 2,0, are expected to
    // get 200.
    const int waits[] = {200, 50, 1000, 75, 200};
    // Must stay in step with cells and waits: same cells, same order, same durations.
    const std::string cellArgs = " 1,0 0,1:50 2,1:1000 1,0:75 2,0";
    for (const Case c : {Case{0, false}, Case{2, false}, Case{0, true}, Case{2, true}}) {
        SCOPED_TRACE("padding " + std::to_string(c.Padding) + (c.Trim ? " trimmed" : ""));
        // Recreating the output folder makes sure the PNG's folder exists and holds nothing from
        // the previous case; walk.json is overwritten in place.
        std::filesystem::remove_all(dir.File("out"));
        std::filesystem::create_directory(dir.File("out"));
        std::string output;
        ASSERT_EQ(Run("--cell 6x5 --padding " + std::to_string(c.Padding) +
                          (c.Trim ? " --trim" : "") + Targets("out/walk.png", "walk.json") +
                          cellArgs,
                      &output),
                  0)
            << output;
        const ReadBack r = ReadSheet(dir.File("out/walk.png"), dir.File("walk.json"));
        ASSERT_TRUE(r.Ok) << r.Error;
        EXPECT_EQ(r.Mode, "P");
        EXPECT_EQ(r.Transparency, 0) << "index 0, the padding's, is marked transparent";
        // Pillow gives the palette as RGB triples while the sheet's table holds RGBQuad entries,
        // so each channel is compared separately.
        for (int i = 0; i < 256; ++i) {
            const RGBQuad& q = sheet.ColorTable()[i];
            ASSERT_EQ(r.Palette[static_cast<std::size_t>(i * 3)], q.Red) << i;
            ASSERT_EQ(r.Palette[static_cast<std::size_t>(i * 3 + 1)], q.Green) << i;
            ASSERT_EQ(r.Palette[static_cast<std::size_t>(i * 3 + 2)], q.Blue) << i;
        }
        // The image path is relative to the JSON's folder: the JSON sits at the folder's root and
        // the PNG in out, which gives out/walk.png.
        EXPECT_EQ(r.MetaImage, "\"out/walk.png\"");
        EXPECT_EQ(r.MetaFormat, "I8");
        EXPECT_EQ(r.MetaScale, "1");
        EXPECT_EQ(r.MetaW, r.Width);
        EXPECT_EQ(r.MetaH, r.Height);
        // One frame per argument, duplicates included: five frames for four distinct cells.
        ASSERT_EQ(r.Frames.size(), cells.size());

        // Marks each atlas pixel inside some frame; unmarked pixels must be index 0.
        std::vector<bool> covered(r.Pixels.size(), false);
        std::map<std::pair<int, int>, std::pair<int, int>> placeOfCell;
        for (std::size_t n = 0; n < cells.size(); ++n) {
            const AtlasFrame& f = r.Frames[n];
            SCOPED_TRACE(f.Name);
            char name[16];
            // Frame n is named after the sheet's base name with n in three digits: hero_000 to
            // hero_004.
            std::snprintf(name, sizeof name, "hero_%03zu", n);
            EXPECT_EQ(f.Name, name) << "named in the given order after the sheet";
            EXPECT_FALSE(f.Rotated);
            EXPECT_EQ(f.Duration, waits[n]);
            EXPECT_EQ(f.SourceW, CellW);
            EXPECT_EQ(f.SourceH, CellH);
            // Unrotated frames are exactly as large as the part of the cell they show.
            EXPECT_EQ(f.Frame.W, f.Source.W);
            EXPECT_EQ(f.Frame.H, f.Source.H);
            // The frame must lie inside the padding border on all four sides.
            ASSERT_GE(f.Frame.X, c.Padding);
            ASSERT_GE(f.Frame.Y, c.Padding);
            ASSERT_LE(f.Frame.X + f.Frame.W, r.Width - c.Padding);
            ASSERT_LE(f.Frame.Y + f.Frame.H, r.Height - c.Padding);
            const auto [cx, cy] = cells[n];
            // Atlas pixel (Frame.X + x, Frame.Y + y) must equal sheet pixel (cx * 6 + Source.X +
            // x, cy * 5 + Source.Y + y), so the frame shows the source rectangle taken from its
            // own cell.
            for (int y = 0; y < f.Frame.H; ++y)
                for (int x = 0; x < f.Frame.W; ++x) {
                    ASSERT_EQ(r.At(f.Frame.X + x, f.Frame.Y + y),
                              sheet.Row(cy * CellH + f.Source.Y + y)[cx * CellW + f.Source.X + x])
                        << x << "," << y;
                    covered[static_cast<std::size_t>((f.Frame.Y + y) * r.Width + f.Frame.X + x)] =
                        true;
                }
            // Duplicates point at the same place; distinct cells never share one.
            const auto [it, added] = placeOfCell.emplace(cells[n], std::pair{f.Frame.X, f.Frame.Y});
            EXPECT_EQ(it->second, (std::pair{f.Frame.X, f.Frame.Y}));
            // Without --trim the source covers the whole cell width from its left edge.
            if (!c.Trim) {
                EXPECT_FALSE(f.Trimmed);
                EXPECT_EQ(f.Source.X, 0);
                EXPECT_EQ(f.Source.W, CellW);
            }
        }
        EXPECT_EQ(placeOfCell.size(), 4u);
        if (c.Trim) {
            // The trimmed rectangle is exactly the block: nothing of colour 0 at its edges, and
            // the empty cell keeps one pixel.
            const AtlasFrame& first = r.Frames[0];
            EXPECT_TRUE(first.Trimmed);
            EXPECT_EQ(first.Source.X, 2);
            EXPECT_EQ(first.Source.Y, 1);
            EXPECT_EQ(first.Source.W, 2);
            EXPECT_EQ(first.Source.H, 3);
            const AtlasFrame& empty = r.Frames[2];
            EXPECT_TRUE(empty.Trimmed);
            EXPECT_EQ(empty.Source.W * empty.Source.H, 1);
        }
        // Everything outside the frames, padding included, is the transparent index.
        for (std::size_t i = 0; i < covered.size(); ++i) {
            if (!covered[i]) {
                ASSERT_EQ(r.Pixels[i], 0) << i;
            }
        }
        if (c.Padding == 0 && !c.Trim) {
            // Four distinct 6x5 pictures as near a square as whole frames allow: 2 x 2.
            EXPECT_EQ(r.Width, 2 * CellW);
            EXPECT_EQ(r.Height, 2 * CellH);
        }
        // Padding 2 lies along the atlas's edge and between frames: 2 + 2 x (6 + 2) = 18 wide and
        // 2 + 2 x (5 + 2) = 16 high.
        if (c.Padding == 2 && !c.Trim) {
            EXPECT_EQ(r.Width, 2 + 2 * (CellW + 2));
            EXPECT_EQ(r.Height, 2 + 2 * (CellH + 2));
        }
    }
}

// Four columns hold the five frames in two rows, so frame 4 starts the second row at (0, 5); a
// width of 4 x 6 shows there is no padding by default. The name, passed in shell single quotes,
// reaches the CLI with its double quotes and backslash. Python's JSON parser must read it back
// unchanged, with _004 appended.
TEST_F(SheetCliTest, ColumnsNameAndEscapedNames) {
    if (PythonWithPillow().empty())
        GTEST_SKIP() << "no Python with Pillow";
    std::string output;
    ASSERT_EQ(Run("--cell 6x5 --columns 4 --name 'say \"hi\"\\x' " + Targets("a.png", "a.json") +
                      " 0,0 1,0 2,0 0,1 1,1",
                  &output),
              0)
        << output;
    const ReadBack r = ReadSheet(dir.File("a.png"), dir.File("a.json"));
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Width, 4 * CellW);
    EXPECT_EQ(r.Height, 2 * CellH);
    ASSERT_EQ(r.Frames.size(), 5u);
    EXPECT_EQ(r.Frames[4].Name, "say \"hi\"\\x_004");
    EXPECT_EQ(r.Frames[4].Frame.X, 0);
    EXPECT_EQ(r.Frames[4].Frame.Y, CellH);
    EXPECT_EQ(r.MetaImage, "\"a.png\"");
}

TEST_F(SheetCliTest, BadInputFailsAndWritesNothing) {
    std::filesystem::create_directory(dir.File("locked"));
    // With owner read and execute only, no file can be created inside the folder.
    std::filesystem::permissions(dir.File("locked"), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
    // When the process can still write there, as root can, the locked-folder case is skipped.
    const bool rootIgnoresPermissions = ::access(dir.File("locked").c_str(), W_OK) == 0;
    struct Case {
        std::string Args, Says;
        int Status;
    };
    const std::string ok = Targets("s.png", "s.json");
    // Status 1 is expected for arguments that parse but name cells outside the sheet, sizes out of
    // range or targets that cannot be written; status 2 is expected for command lines that do not
    // parse. The sheet has cells 0 to 2 across and 0 to 1 down, so 3,0 and 0,2 lie outside. A
    // duration of 0 counts as bad syntax.
    const std::vector<Case> cases = {
        {"--cell 6x5" + ok + " 0,0 3,0", "3,0 lies outside the sheet", 1},
        {"--cell 6x5" + ok + " 0,2:40", "0,2:40 lies outside the sheet", 1},
        {"--cell 0x5" + ok + " 0,0", "at least 1x1", 1},
        {"--cell 6x-5" + ok + " 0,0", "at least 1x1", 1},
        {"--cell 6x5 --padding 65" + ok + " 0,0", "--padding must be 0 to 64", 1},
        {"--cell 6x5 --padding -1" + ok + " 0,0", "--padding must be 0 to 64", 1},
        {"--cell 6x5 --columns 0" + ok + " 0,0", "--columns must be at least 1", 1},
        {"--cell 6x5" + Targets("missing/s.png", "s.json") + " 0,0", "missing/s.png", 1},
        {"--cell 6x5" + Targets("s.png", "missing/s.json") + " 0,0", "missing/s.json", 1},
        {"--cell 6x5" + Targets("s.png", "s.png") + " 0,0", "s.png", 1},
        {"--cell 6x5" + ok, "no cells", 2},
        {"--cell 6x5 --png '" + dir.File("s.png") + "' 0,0", "--json", 2},
        {"--cell 6x5 --padding two" + ok + " 0,0", "whole number", 2},
        {"--cell 6x5 --rotate" + ok + " 0,0", "unknown option", 2},
        {"--cell 6x5" + ok + " 0,0:0", "X,Y or X,Y:MS", 2},
    };
    for (const Case& c : cases) {
        std::string output;
        // Each message must name the faulty value or option, and even when only the JSON target
        // fails no other file may exist afterwards.
        EXPECT_EQ(Run(c.Args, &output), c.Status) << c.Args << "\n" << output;
        EXPECT_NE(output.find(c.Says), std::string::npos) << c.Args << "\n" << output;
        EXPECT_TRUE(NothingWritten()) << c.Args;
    }
    if (!rootIgnoresPermissions) {
        std::string output;
        EXPECT_EQ(Run("--cell 6x5" + Targets("s.png", "locked/s.json") + " 0,0", &output), 1);
        EXPECT_NE(output.find("locked/s.json"), std::string::npos) << output;
        EXPECT_TRUE(NothingWritten());
    }
}

} // namespace
