// The PNG reader over the conformance suite and over files other programs write: the decoded
// colours against Pillow's, and the document form (indices, transparent index) against the
// decoded colours.
#include "formats/AlphaIndexing.h"
#include "formats/Exceptions.h"
#include "formats/Sha256.h"
#include "formats/ZentilPng.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

using namespace gf;
using namespace gf::test;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::map<std::string, ManifestRow> PngManifest() {
    const std::string prefix = "pngsuite/";
    std::map<std::string, ManifestRow> rows;
    for (const auto& [path, row] : LoadManifest())
        if (path.rfind(prefix, 0) == 0)
            rows[path.substr(prefix.size())] = row;
    return rows;
}

std::string SuiteFile(const std::string& name) {
    return (CorporaDir() / "pngsuite" / name).string();
}

PngRgba RgbaOfFile(const std::string& path) {
    TFileStream in(path, TFileStream::Mode::OpenRead);
    return LoadPngRgba(in);
}

// The document form of a file agrees with its decoded colours: transparent pixels (alpha below
// 128) hold the transparent index, whose entry no other entry shares; every other pixel shows
// exactly its colour (8 bits), or the picture is kept whole as 24 bits for the reduction.
void ExpectDocumentMatches(const std::string& path) {
    SCOPED_TRACE(path);
    TDvDIB dib;
    PngInfo info;
    ASSERT_NO_THROW(info = LoadPngFromFile(dib, path));
    const PngRgba rgba = RgbaOfFile(path);
    const TDvDIBInfos& d = dib.Infos();
    ASSERT_EQ(d.Width(), rgba.Width);
    ASSERT_EQ(d.AbsHeight(), rgba.Height);
    bool anyTransparent = false;
    std::set<std::uint32_t> opaque;
    for (std::size_t i = 0; i < rgba.Pixels.size(); i += 4) {
        const std::uint8_t* p = &rgba.Pixels[i];
        if (IsTransparentAlpha(p[3]))
            anyTransparent = true;
        else
            opaque.insert(std::uint32_t{p[0]} << 16 | p[1] << 8 | p[2]);
    }
    // Colours beyond what the table holds are reduced; then only the transparency is exact.
    const bool exact = opaque.size() <= (anyTransparent ? 255u : 256u);
    EXPECT_EQ(d.Header.BitCount, exact || anyTransparent ? 8 : 24);
    int wrong = 0;
    for (int y = 0; y < rgba.Height; ++y) {
        const std::uint8_t* row = d.TopDownRow(y);
        for (int x = 0; x < rgba.Width; ++x) {
            const std::uint8_t* p =
                &rgba.Pixels[(static_cast<std::size_t>(y) * rgba.Width + x) * 4];
            if (IsTransparentAlpha(p[3])) {
                wrong += d.Header.BitCount != 8 || row[x] != info.TransparentIndex;
                continue;
            }
            if (d.Header.BitCount == 24) {
                wrong += row[3 * x + 2] != p[0] || row[3 * x + 1] != p[1] || row[3 * x] != p[2];
            } else {
                const RGBQuad& q = d.Colors[row[x]];
                wrong += row[x] == info.TransparentIndex ||
                         (exact && (q.Red != p[0] || q.Green != p[1] || q.Blue != p[2]));
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    if (anyTransparent) {
        ASSERT_EQ(info.TransparentIndex, 0);
        const RGBQuad t = d.Colors[0];
        for (int i = 1; i < 256; ++i)
            EXPECT_FALSE(d.Colors[i].Red == t.Red && d.Colors[i].Green == t.Green &&
                         d.Colors[i].Blue == t.Blue)
                << "entry " << i << " shares the transparent colour";
    }
}

// Pillow's decode of each file as red, green, blue, alpha; 16-bit greyscale (mode I) by the
// high byte, with its transparent value applied, as Pillow's own conversion clips it instead.
// Pillow compares a 1-, 2- or 4-bit grey file's transparent value with the samples after
// scaling them to 8 bits, so that value is scaled here too.
std::map<std::string, PngRgba> PillowRgba(const std::vector<std::string>& paths, const TempDir& dir,
                                          std::string& error) {
    const std::string script = dir.File("pillow_rgba.py");
    std::ofstream(script)
        << "import sys\n"
           "from PIL import Image\n"
           "for path in sys.argv[1:]:\n"
           "    im = Image.open(path)\n"
           "    if im.mode.startswith('I'):\n"
           "        key = im.info.get('transparency')\n"
           "        out = bytearray()\n"
           "        for v in im.getdata():\n"
           "            g = v >> 8\n"
           "            out += bytes((g, g, g, 0 if v == key else 255))\n"
           "        data = bytes(out)\n"
           "    elif im.mode == 'L' and isinstance(im.info.get('transparency'), int)"
           " and open(path, 'rb').read()[24] < 8:\n"
           "        depth = open(path, 'rb').read()[24]\n"
           "        key = im.info['transparency'] * 255 // ((1 << depth) - 1)\n"
           "        data = b''.join(bytes((g, g, g, 0 if g == key else 255))"
           " for g in im.getdata())\n"
           "    else:\n"
           "        data = im.convert('RGBA').tobytes()\n"
           "    print(path, im.size[0], im.size[1], data.hex())\n";
    std::string cmd = PythonWithPillow() + " " + script;
    for (const std::string& p : paths)
        cmd += " '" + p + "'";
    std::string output;
    std::map<std::string, PngRgba> result;
    if (RunCommand(cmd + " 2>&1", &output) != 0) {
        error = output;
        return result;
    }
    std::istringstream in(output);
    std::string path, hex;
    PngRgba r;
    while (in >> path >> r.Width >> r.Height >> hex) {
        r.Pixels.resize(hex.size() / 2);
        for (std::size_t i = 0; i < r.Pixels.size(); ++i)
            r.Pixels[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
        result[path] = r;
    }
    return result;
}

// Our decode against Pillow's: exact for 8-bit samples, within 1 for 16-bit ones (a decoder may
// round instead of taking the high byte).
void ExpectSameAsPillow(const std::string& path, const PngRgba& pillow, int tolerance) {
    SCOPED_TRACE(path);
    const PngRgba ours = RgbaOfFile(path);
    ASSERT_EQ(ours.Width, pillow.Width);
    ASSERT_EQ(ours.Height, pillow.Height);
    ASSERT_EQ(ours.Pixels.size(), pillow.Pixels.size());
    int wrong = 0;
    for (std::size_t i = 0; i < ours.Pixels.size(); i += 4) {
        // The colour of a fully transparent pixel is not part of the picture.
        if (ours.Pixels[i + 3] == 0 && pillow.Pixels[i + 3] == 0)
            continue;
        for (int c = 0; c < 4; ++c)
            wrong += std::abs(ours.Pixels[i + c] - pillow.Pixels[i + c]) > tolerance;
    }
    EXPECT_EQ(wrong, 0);
}

bool SixteenBit(const std::string& name) {
    return name.size() >= 6 && name.substr(name.size() - 6) == "16.png";
}

} // namespace

TEST(PngCorpus, EveryValidFileReadsTheReferenceColoursAndDamagedOnesAreRefused) {
    if (CorporaDir().empty())
        GTEST_SKIP() << "no conformance corpora";
    int valid = 0, damaged = 0;
    for (const auto& [name, row] : PngManifest()) {
        SCOPED_TRACE(name);
        const std::string path = SuiteFile(name);
        if (name[0] == 'x') {
            ++damaged;
            TDvDIB dib;
            try {
                LoadPngFromFile(dib, path);
                ADD_FAILURE() << "read";
            } catch (const Exception& e) {
                EXPECT_EQ(std::string(e.what()), "Invalid PNG Image");
            }
            EXPECT_EQ(dib.GetWidth(), 1); // untouched
            continue;
        }
        ++valid;
        // Pillow clips 16-bit greyscale in its RGB reference; those are compared below.
        if (row.Mode != "I") {
            const PngRgba rgba = RgbaOfFile(path);
            Bytes rgb;
            for (std::size_t i = 0; i < rgba.Pixels.size(); i += 4)
                rgb.insert(rgb.end(), rgba.Pixels.begin() + i, rgba.Pixels.begin() + i + 3);
            EXPECT_EQ(Sha256::Of(rgb.data(), rgb.size()), row.RgbSha256);
        }
        ExpectDocumentMatches(path);
        // The header-only reading says what the full one does.
        TDvDIB dib;
        const PngInfo full = LoadPngFromFile(dib, path);
        TFileStream in(path, TFileStream::Mode::OpenRead);
        const PngInfo head = ReadPngInfo(in);
        EXPECT_EQ(std::tie(head.Width, head.Height, head.BitCount, head.PaletteEntries),
                  std::tie(full.Width, full.Height, full.BitCount, full.PaletteEntries));
    }
    EXPECT_EQ(valid, 161);
    EXPECT_EQ(damaged, 14);
}

TEST(PngCorpus, IndexedFilesRoundTripWithTheirTransparentIndex) {
    if (CorporaDir().empty())
        GTEST_SKIP() << "no conformance corpora";
    for (const auto& [name, row] : PngManifest()) {
        if (name[0] == 'x')
            continue;
        SCOPED_TRACE(name);
        TDvDIB dib;
        const PngInfo info = LoadPngFromFile(dib, SuiteFile(name));
        if (dib.Infos().Header.BitCount != 8)
            continue;
        IndexedBitmap bitmap;
        dib.AssignTo(bitmap);
        TMemoryStream out;
        SavePngToStream(bitmap, out, {info.TransparentIndex, false});
        TReadMemoryStream in(out.Data());
        TDvDIB again;
        const PngInfo back = LoadPngFromStream(again, in);
        IndexedBitmap bitmapAgain;
        again.AssignTo(bitmapAgain);
        EXPECT_TRUE(SamePixels(bitmap, bitmapAgain));
        EXPECT_EQ(bitmapAgain.ColorTable(), bitmap.ColorTable());
        EXPECT_EQ(back.TransparentIndex, info.TransparentIndex);
    }
}

TEST(PngPillow, SuiteAndFilesOfOtherProgramsDecodeAsPillowDoes) {
    const std::string python = PythonWithPillow();
    if (python.empty() || CorporaDir().empty())
        GTEST_SKIP() << "Pillow or the corpora are not available";
    TempDir dir;
    // Files as Pillow writes them for the modes sprite tools use, and an Adam7 file from
    // ImageMagick.
    const std::string script = "import sys, os\n"
                           "from PIL import Image\n"
                           "d = sys.argv[1]\n"
                           "w, h = 23, 17\n"
                           "rgba = Image.new('RGBA', (w, h))\n"
                           "rgba.putdata([((x * 11) % 256, (y * 15) % 256, (x * y) % 256,\n"
                           "               0 if (x + y) % 5 == 0 else 90 if x == 3 else 255)\n"
                           "              for y in range(h) for x in range(w)])\n"
                           "rgba.save(os.path.join(d, 'rgba.png'))\n"
                           "rgba.convert('L').save(os.path.join(d, 'l.png'))\n"
                           "rgba.convert('LA').save(os.path.join(d, 'la.png'))\n"
                           "rgba.convert('1').save(os.path.join(d, 'mode1.png'))\n"
                           "p = rgba.convert('RGB').quantize(40)\n"
                           "p.info['transparency'] = 7\n"
                           "p.save(os.path.join(d, 'p_trns.png'), transparency=7)\n"
                           "p4 = rgba.convert('RGB').quantize(12)\n"
                           "p4.save(os.path.join(d, 'p4.png'), bits=4)\n";
    std::string output;
    ASSERT_EQ(RunPythonScript(python, dir, script, &output), 0) << output;
    std::vector<std::string> paths;
    for (const char* n : {"rgba.png", "l.png", "la.png", "mode1.png", "p_trns.png", "p4.png"})
        paths.push_back(dir.File(n));
    if (RunCommand("convert -version >/dev/null 2>&1") == 0) {
        ASSERT_EQ(RunCommand("convert '" + dir.File("rgba.png") + "' -interlace PNG '" +
                                 dir.File("magick_adam7.png") + "' 2>&1",
                             &output),
                  0)
            << output;
        const Bytes adam7 = ReadFileBytes(dir.File("magick_adam7.png"));
        ASSERT_GT(adam7.size(), 28u);
        EXPECT_EQ(adam7[28], 1) << "not interlaced";
        paths.push_back(dir.File("magick_adam7.png"));
    }
    const std::size_t written = paths.size();
    for (const auto& [name, row] : PngManifest())
        if (name[0] != 'x')
            paths.push_back(SuiteFile(name));

    std::string error;
    const std::map<std::string, PngRgba> pillow = PillowRgba(paths, dir, error);
    ASSERT_EQ(pillow.size(), paths.size()) << error;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        ExpectSameAsPillow(paths[i], pillow.at(paths[i]), SixteenBit(paths[i]) ? 1 : 0);
        if (i < written)
            ExpectDocumentMatches(paths[i]);
    }
    // The transparent pixels of Pillow's own files are there to be found.
    TDvDIB dib;
    EXPECT_EQ(LoadPngFromFile(dib, dir.File("rgba.png")).TransparentIndex, 0);
    EXPECT_EQ(LoadPngFromFile(dib, dir.File("p_trns.png")).TransparentIndex, 0);
    EXPECT_EQ(LoadPngFromFile(dib, dir.File("l.png")).TransparentIndex, -1);
}
