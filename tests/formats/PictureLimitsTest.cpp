// The pixel limit every reader applies from a picture's header, before allocating anything.
#include "formats/ImageIO.h"
#include "formats/PictureLimits.h"
#include "support/HostileFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace gf;
using namespace gf::test;

namespace {

// Restores the process's limit whatever a test set.
struct LimitGuard {
    ~LimitGuard() { SetMaxPixels(0); }
};

} // namespace

TEST(PictureLimits, ProblemNamesTheSizeAndTheLimit) {
    const struct {
        std::int64_t Width, Height;
        std::uint64_t Limit;
        const char* Expected;
    } cases[] = {
        {16384, 16384, DefaultMaxPixels, ""},
        {1, 1, 1, ""},
        {0, 5, DefaultMaxPixels, "width 0"},
        {5, -3, DefaultMaxPixels, "height -3"},
        {16385, 16384, DefaultMaxPixels,
         "16385 x 16384 (268451840 pixels) is larger than the limit of 268435456 pixels "
         "(16384 x 16384)"},
        // Sides far apart: the product passes the limit though each side alone is small.
        {65535, 65535, DefaultMaxPixels,
         "65535 x 65535 (4294836225 pixels) is larger than the limit of 268435456 pixels "
         "(16384 x 16384)"},
        {11, 10, 100, "11 x 10 (110 pixels) is larger than the limit of 100 pixels (10 x 10)"},
        {3, 1, 2, "3 x 1 (3 pixels) is larger than the limit of 2 pixels"},
        // A product beyond 64 bits is refused, not wrapped round to a small number.
        {std::int64_t{1} << 40, std::int64_t{1} << 40, DefaultMaxPixels,
         "1099511627776 x 1099511627776 is larger than the limit of 268435456 pixels "
         "(16384 x 16384)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
        EXPECT_EQ(PictureSizeProblem(c.Width, c.Height, c.Limit), c.Expected);
    }
}

// A BMP or PNG claiming 32768 x 32768 in a few hundred kilobytes is refused from its header;
// the header-only description still tells its size.
TEST(PictureLimits, ReadersRefuseHugeHeadersButDescribeThem) {
    TempDir dir;
    const struct {
        const char* Name;
        hostile::Bytes Bytes;
    } files[] = {
        {"bomb.png", hostile::PngBomb(32768, 32768)},
        {"rle8.bmp", hostile::BmpRleBomb(32768, 32768, 8)},
        {"rle4.bmp", hostile::BmpRleBomb(32768, 32768, 4)},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.Name);
        const std::string path = dir.File(f.Name);
        WriteFileBytes(path, f.Bytes);
        try {
            ReadImageFile(path);
            ADD_FAILURE() << "read";
        } catch (const EPictureTooLarge& e) {
            EXPECT_NE(std::string(e.what()).find("32768 x 32768"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("limit of 268435456 pixels"), std::string::npos);
        }
        const ImageFileInfo info = ReadImageFileInfo(path);
        EXPECT_EQ(info.Width, 32768);
        EXPECT_EQ(info.Height, 32768);
    }
}

// The limit is the process's: lowered, a small picture is refused; raised again, it reads.
TEST(PictureLimits, TheProcessLimitCanBeChanged) {
    LimitGuard guard;
    TempDir dir;
    IndexedBitmap picture = PatternBitmap(11, 10, 16);
    for (const char* name : {"pic.bmp", "pic.png"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.File(name);
        WriteImageFile(picture, path, SaveFormatFor(path, false));
        SetMaxPixels(100);
        EXPECT_THROW(ReadImageFile(path), EPictureTooLarge);
        SetMaxPixels(110);
        EXPECT_EQ(ReadImageFile(path).Bitmap.Width(), 11);
        SetMaxPixels(0);
        EXPECT_EQ(MaxPixels(), DefaultMaxPixels);
    }
}
