// What the open and save pipeline tells when a file is cut short, memory runs out or a write
// fails, and the header-only description of a file.
#include "bitmap/PixelOps.h"
#include "formats/BmpFixture.h"
#include "formats/DvDIB.h"
#include "formats/Exceptions.h"
#include "formats/ImageIO.h"
#include "formats/PictureLimits.h"
#include "formats/ZentilPng.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace gf;
using namespace gf::test;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

} // namespace

TEST(ImageIOFailures, AFileThatEndsBeforeItsPixelsIsTruncated) {
    TempDir dir;
    IndexedBitmap picture = PatternBitmap(40, 30, 200);
    WriteImageFile(picture, dir.File("whole.bmp"), SaveFormat::Bmp8);
    WriteImageFile(picture, dir.File("whole.png"), SaveFormat::Png);
    const auto bmp = ReadFileBytes(dir.File("whole.bmp"));
    const auto png = ReadFileBytes(dir.File("whole.png"));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"pixels.bmp", Cut(bmp, bmp.size() - 100)},
        {"table.bmp", Cut(bmp, 14 + 40 + 500)},
        {"header.bmp", Cut(bmp, 20)},
        {"idat.png", Cut(png, png.size() - 40)},
        {"noend.png", Cut(png, png.size() - 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        WriteFileBytes(path, c.bytes);
        try {
            ReadImageFile(path);
            ADD_FAILURE() << "a cut file was read";
        } catch (const ETruncatedFile& e) {
            EXPECT_EQ(std::string(e.what()), "'" + path + "' is truncated");
        }
    }
    // The header-only description finds the cut too: the BMP file header states the file's size.
    EXPECT_THROW(ReadImageFileInfo(dir.File("pixels.bmp")), ETruncatedFile);
    EXPECT_THROW(ReadImageFileInfo(dir.File("table.bmp")), ETruncatedFile);
}

TEST(ImageIOFailures, RunningOutOfMemoryNamesTheFileAndItsSize) {
    TempDir dir;
    // An 8-bit RLE picture of 32768 x 32768 from a small file: every row empty. Unpacking it
    // needs 1 GiB, more than the child below may have.
    BmpSpec spec;
    spec.Width = 32768;
    spec.Height = 32768;
    spec.Compression = 1;
    spec.ClrUsed = 2;
    spec.Table = RampTable(2);
    for (int y = 0; y < spec.Height; ++y)
        spec.Pixels.insert(spec.Pixels.end(), {0, 0});
    spec.Pixels.insert(spec.Pixels.end(), {0, 1});
    spec.Pixels.resize(300 * 1024, 0); // the size a 4096:1 run-length stream needs at least
    const std::string path = dir.File("huge.bmp");
    WriteFileBytes(path, BmpBytes(spec));

    int message[2];
    ASSERT_EQ(::pipe(message), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        struct rlimit limit {
            512ull << 20, 512ull << 20
        };
        ::setrlimit(RLIMIT_AS, &limit);
        SetMaxPixels(std::uint64_t{1} << 30); // past the pixel limit, to run out of memory
        std::string text = "read";
        try {
            ReadImageFile(path);
        } catch (const ENotEnoughMemory& e) {
            text = e.what();
        } catch (const std::exception& e) {
            text = std::string("other: ") + e.what();
        }
        (void)::write(message[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(message[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(message[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    ::close(message[0]);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(text, "Not enough memory to open '" + path + "' (32768 x 32768)");
}

TEST(ImageIOFailures, AFailedSixteenColourSaveLeavesTheImageAsItWas) {
    TempDir dir;
    IndexedBitmap wide = PatternBitmap(9, 7, 200);
    const auto rows = BitmapRows(wide);
    const auto table = wide.ColorTable();
    fs::create_directory(dir.Path() / "folder.bmp");
    EXPECT_THROW(WriteImageFile(wide, dir.File("folder.bmp"), SaveFormat::Bmp4), Exception);
    EXPECT_THROW(WriteImageFile(wide, dir.File("no/such/x.bmp"), SaveFormat::Bmp4), Exception);
    EXPECT_EQ(BitmapRows(wide), rows);
    EXPECT_TRUE(wide.ColorTable() == table);
    // The successful one reduces it, and the file holds the reduced picture.
    EXPECT_TRUE(WriteImageFile(wide, dir.File("ok.bmp"), SaveFormat::Bmp4));
    EXPECT_LE(MaxColorIndex(wide), 15);
    EXPECT_EQ(BitmapRows(ReadImageFile(dir.File("ok.bmp")).Bitmap), BitmapRows(wide));
}

// The header-only description says what the full reader said of every conformance file it
// reads.
TEST(ImageIOFailures, HeaderOnlyInfoMatchesTheFullReadOnTheSuites) {
    if (CorporaDir().empty())
        GTEST_SKIP() << "conformance suites not found";
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(CorporaDir())) {
        const std::string path = entry.path().string();
        const std::string ext = LowerExtension(path);
        if (!entry.is_regular_file() || (ext != ".bmp" && ext != ".png"))
            continue;
        SCOPED_TRACE(path);
        ImageFileInfo full;
        try {
            TDvDIB dib;
            if (ext == ".png") {
                PngInfo png = LoadPngFromFile(dib, path);
                full = {png.Width, png.Height, png.BitCount, png.PaletteEntries, "none"};
            } else {
                dib.LoadFromFile(path);
                const TDvInternalDIB& s = dib.Internal();
                const char* names[] = {"none", "rle8", "rle4", "bitfields"};
                full = {s.Width, s.Height, s.Source.BitCount,
                        static_cast<int>(s.Infos.Header.ClrUsed), names[s.Source.Compression]};
            }
        } catch (const Exception&) {
            continue; // the header-only reader may describe a file whose pixels are damaged
        }
        const ImageFileInfo head = ReadImageFileInfo(path);
        EXPECT_EQ(head.Width, full.Width);
        EXPECT_EQ(head.Height, full.Height);
        EXPECT_EQ(head.BitCount, full.BitCount);
        EXPECT_EQ(head.Colors, full.Colors);
        EXPECT_EQ(head.Compression, full.Compression);
        ++compared;
    }
    EXPECT_GT(compared, 100);
}
