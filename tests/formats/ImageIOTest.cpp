// The open and save pipeline shared by the editor and the batch tool.
#include "formats/ImageIO.h"
#include "bitmap/PixelOps.h"
#include "formats/BmpFixture.h"
#include "formats/Exceptions.h"
#include "formats/ZentilPng.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace gf;
using namespace gf::test;

namespace {

// Claims files whose name ends in ".xyz" and makes a 2 x 1 picture of them.
class FakeImporter : public ImageImporter {
public:
    int Calls = 0;
    bool Import(const std::string& path, TDvDIB& dib, int& transparentIndex) override {
        transparentIndex = -1;
        ++Calls;
        if (LowerExtension(path) != ".xyz" && !ClaimEverything)
            return false;
        IndexedBitmap b = MakeBitmap({{7, 8}});
        dib.Assign(b);
        return true;
    }
    bool ClaimEverything = false;
};

} // namespace

TEST(ImageIO, LowerExtension) {
    EXPECT_EQ(LowerExtension("/a/b/Pic.PNG"), ".png");
    EXPECT_EQ(LowerExtension("/a.dir/pic"), "");
    EXPECT_EQ(LowerExtension("pic.tar.BMP"), ".bmp");
}

TEST(ImageIO, ReadsByExtensionAndBringsEverythingToEightBits) {
    TempDir dir;
    IndexedBitmap picture = PatternBitmap(7, 3, 200);
    // The same PNG under a capitalised extension is still read as PNG.
    SavePngToFile(picture, dir.File("pic.PNG"));
    LoadedImage png = ReadImageFile(dir.File("pic.PNG"));
    EXPECT_FALSE(png.Is16Colors);
    EXPECT_EQ(BitmapRows(png.Bitmap), BitmapRows(picture));
    EXPECT_EQ(png.Bitmap.ColorTable(), picture.ColorTable());

    // A 4-bit BMP becomes a 16-colour document whose entries 16..255 are black.
    IndexedBitmap sixteen = PatternBitmap(5, 2, 16);
    Save4BitBitmap(sixteen, dir.File("four.bmp"));
    LoadedImage four = ReadImageFile(dir.File("four.bmp"));
    EXPECT_TRUE(four.Is16Colors);
    EXPECT_EQ(four.Bitmap.BitCount(), 8);
    EXPECT_EQ(BitmapRows(four.Bitmap), BitmapRows(sixteen));
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(four.Bitmap.ColorTable()[i], i < 16 ? sixteen.ColorTable()[i] : RGBQuad{}) << i;

    // A 1-bit BMP becomes an 8-bit one with indices 0 and 1.
    BmpSpec mono;
    mono.Width = 3;
    mono.BitCount = 1;
    mono.Table = {0, 0, 0, 0, 255, 255, 255, 0};
    mono.Pixels = {0xA0, 0, 0, 0};
    WriteFileBytes(dir.File("mono.bmp"), BmpBytes(mono));
    LoadedImage one = ReadImageFile(dir.File("mono.bmp"));
    EXPECT_FALSE(one.Is16Colors);
    EXPECT_EQ(BitmapRows(one.Bitmap), (std::vector<std::vector<int>>{{1, 0, 1}}));
}

TEST(ImageIO, ReadFailuresTellOpeningFromContent) {
    TempDir dir;
    EXPECT_THROW(ReadImageFile(dir.File("missing.bmp")), EFOpenError);
    EXPECT_THROW(ReadImageFile(dir.Path().string()), EFOpenError); // a folder
    WriteFileBytes(dir.File("bad.bmp"), std::vector<std::uint8_t>(100, 'x'));
    try {
        ReadImageFile(dir.File("bad.bmp"));
        ADD_FAILURE();
    } catch (const EFOpenError&) {
        ADD_FAILURE() << "not an opening failure";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "TDvInternalDIB.LoadFromFile: File type is invalid");
    }
}

TEST(ImageIO, ImportersJoinBeforeOrAfterTheBmpReader) {
    TempDir dir;
    FakeImporter importer;
    WriteFileBytes(dir.File("a.xyz"), {1, 2, 3});
    LoadedImage x = ReadImageFile(dir.File("a.xyz"), {&importer});
    EXPECT_EQ(BitmapRows(x.Bitmap), (std::vector<std::vector<int>>{{7, 8}}));

    // A good ".bmp" never reaches the importers; a bad one falls back to them.
    importer.ClaimEverything = true;
    importer.Calls = 0;
    TDvDIB dib;
    dib.Assign(PatternBitmap(2, 2, 4));
    dib.SaveToFile(dir.File("good.bmp"));
    LoadedImage good = ReadImageFile(dir.File("good.bmp"), {&importer});
    EXPECT_EQ(importer.Calls, 0);
    EXPECT_EQ(BitmapRows(good.Bitmap), BitmapRows(PatternBitmap(2, 2, 4)));
    WriteFileBytes(dir.File("other.bmp"), std::vector<std::uint8_t>(64, 'Z'));
    LoadedImage other = ReadImageFile(dir.File("other.bmp"), {&importer});
    EXPECT_EQ(importer.Calls, 1);
    EXPECT_EQ(BitmapRows(other.Bitmap), (std::vector<std::vector<int>>{{7, 8}}));
    // Any other name asks the importers first.
    importer.Calls = 0;
    dib.SaveToFile(dir.File("pic.dat"));
    ReadImageFile(dir.File("pic.dat"), {&importer});
    EXPECT_EQ(importer.Calls, 1);
}

TEST(ImageIO, WritingPicksTheFormatAndReducesSixteenColourImages) {
    TempDir dir;
    EXPECT_EQ(SaveFormatFor("a.Png", true), SaveFormat::Png);
    EXPECT_EQ(SaveFormatFor("a.bmp", true), SaveFormat::Bmp4);
    EXPECT_EQ(SaveFormatFor("a.gif", false), SaveFormat::Bmp8);

    IndexedBitmap small = PatternBitmap(5, 5, 16);
    EXPECT_FALSE(WriteImageFile(small, dir.File("s.bmp"), SaveFormat::Bmp4));
    EXPECT_EQ(ReadImageFileInfo(dir.File("s.bmp")).BitCount, 4);

    IndexedBitmap wide = PatternBitmap(5, 5, 200);
    wide.ColorTable()[3] = {0, 0, 0, 0};
    wide.ColorTable()[150] = {1, 1, 1, 0}; // nearest of the first 16 is entry 3
    wide.Row(0)[0] = 150;
    EXPECT_TRUE(WriteImageFile(wide, dir.File("w.bmp"), SaveFormat::Bmp4));
    EXPECT_LE(MaxColorIndex(wide), 15);
    EXPECT_EQ(wide.Row(0)[0], 3);
    LoadedImage back = ReadImageFile(dir.File("w.bmp"));
    EXPECT_TRUE(back.Is16Colors);
    EXPECT_EQ(BitmapRows(back.Bitmap), BitmapRows(wide));

    EXPECT_THROW(Save4BitBitmap(PatternBitmap(3, 3, 200), dir.File("x.bmp")), EDvDIBInvalidDIBPara);
}

TEST(ImageIO, FailedWriteKeepsThePreviousFile) {
    TempDir dir;
    const std::string path = dir.File("keep.png");
    WriteFileBytes(path, {9, 9, 9});
    IndexedBitmap picture = PatternBitmap(4, 4, 10);
    // A target that is a folder cannot be replaced: the write fails, nothing else changes.
    std::filesystem::create_directory(dir.File("sub.bmp"));
    EXPECT_THROW(WriteImageFile(picture, dir.File("sub.bmp"), SaveFormat::Bmp8), Exception);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("sub.bmp")));
    EXPECT_EQ(ReadFileBytes(path), (std::vector<std::uint8_t>{9, 9, 9}));
    // A successful one replaces the file and leaves no temporary behind.
    WriteImageFile(picture, path, SaveFormat::Png);
    EXPECT_EQ(BitmapRows(ReadImageFile(path).Bitmap), BitmapRows(picture));
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.Path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}
