// Reading through plug-ins: the order of readers, what a plug-in is handed, the checks on what it
// hands back, progress and abort.
#include "plugins/SPIDvDIB.h"
#include "formats/Exceptions.h"
#include "formats/ImageIO.h"
#include "formats/Stream.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace gf {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using Bytes = std::vector<std::uint8_t>;

Bytes Signed(char kind = '0', std::size_t size = 300) {
    Bytes data(size, 0xA5);
    std::memcpy(data.data(), "SIGN", 4);
    data[4] = static_cast<std::uint8_t>(kind);
    return data;
}

// The host with the test plug-ins loaded.
class SPIRead : public ::testing::Test {
protected:
    SPIRead() {
        host.AppDir = GF_TEST_SPI_DIR;
        host.Search();
        for (int i = 0; i < host.Count(); ++i)
            if (host.Items(i).FileName.find("signed") != std::string::npos)
                signedSpi = &host.Items(i);
    }
    std::string Write(const std::string& name, const Bytes& data) {
        test::WriteFileBytes(dir.File(name), data);
        return dir.File(name);
    }
    long LastLength() const {
        auto f = reinterpret_cast<long (*)()>(signedSpi->GetProc("TestLastLength"));
        return f();
    }
    const unsigned char* LastHead() const {
        auto f = reinterpret_cast<const unsigned char* (*)()>(signedSpi->GetProc("TestLastHead"));
        return f();
    }
    static std::vector<std::vector<int>> Rows(const TDvDIB& dib) {
        IndexedBitmap b;
        dib.AssignTo(b);
        return test::BitmapRows(b);
    }

    TSPIs host;
    TSPI* signedSpi = nullptr;
    TempDir dir;
};

TEST_F(SPIRead, AShortFileGetsA2048ByteHeadAndItsTrueLength) {
    ASSERT_NE(signedSpi, nullptr);
    TSPIDvDIB dib;
    dib.LoadFromFile(Write("short.sig", Signed()));
    EXPECT_EQ(Rows(dib), (std::vector<std::vector<int>>{{0, 1, 2}, {3, 4, 5}}));
    EXPECT_EQ(LastLength(), 300);
    const unsigned char* head = LastHead();
    EXPECT_EQ(std::memcmp(head, Signed().data(), 300), 0);
    for (int i = 300; i < 2048; ++i)
        ASSERT_EQ(head[i], 0) << i;
    // The picture information came along, its text cut at the block's end.
    EXPECT_TRUE(dib.PictureInfo().Obtained);
    EXPECT_EQ(dib.PictureInfo().Width, 3);
    EXPECT_EQ(dib.PictureInfo().XDensity, 300);
    EXPECT_EQ(dib.PictureInfo().Info, "hello");
}

TEST_F(SPIRead, A128BytePrefixIsSkippedOnTheSecondTry) {
    Bytes file(128, 'j');
    const Bytes body = Signed('0', 500);
    file.insert(file.end(), body.begin(), body.end());
    const std::string path = Write("prefixed.sig", file);
    TSPIDvDIB dib;
    dib.LoadFromFile(path);
    EXPECT_EQ(Rows(dib), (std::vector<std::vector<int>>{{0, 1, 2}, {3, 4, 5}}));
    EXPECT_EQ(LastLength(), 500);

    TSPIDvDIB strict;
    strict.RetrySkipping128 = false;
    try {
        strict.LoadFromFile(path);
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "認識できない画像形式です");
    }
}

// Every kind of bad result is refused like a failed read, without touching memory beyond the
// blocks (the sanitizer builds check that part), and the refusal names the plug-in and why. A
// block whose stated size passes what was allocated for it is caught before it is read.
TEST_F(SPIRead, BadBlocksAreRefusedWithoutACrash) {
    const struct {
        char Kind;
        const char* What;
        const char* Reason;
    } lies[] = {{'R', "more rows than the rows block holds", "rows beyond their block"},
                {'H', "a 12-byte header", "header size"},
                {'B', "bit count 7", "bit count"},
                {'W', "width 0", "width or height"},
                {'X', "width 40000", "width or height"},
                {'T', "colour table beyond its block", "colour table beyond its block"},
                {'C', "300 colours in 8 bits", "colour count"},
                {'Z', "compressed rows", "compression"},
                {'S', "header block of 20 bytes", "header block too short"},
                {'N', "empty rows block", "rows beyond their block"},
                {'L', "rows block claiming 400000 bytes in 8",
                 "signed.spi: the plug-in lied: a block claims 400000 bytes"},
                {'l', "header block claiming a table it lacks",
                 "signed.spi: the plug-in lied: a block claims 1064 bytes"}};
    for (const auto& lie : lies) {
        SCOPED_TRACE(lie.What);
        TSPIDvDIB dib;
        try {
            dib.LoadFromFile(Write("lie.sig", Signed(lie.Kind)));
            ADD_FAILURE() << "accepted";
        } catch (const EInvalidGraphic& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("認識できない画像形式です: signed.spi: ", 0), 0u) << what;
            EXPECT_NE(what.find(lie.Reason), std::string::npos) << what;
        }
    }
}

TEST_F(SPIRead, CheckedBlocksKeepHeaderTableAndRows) {
    Bytes info(40 + 8, 0), bits(4 * 2, 0);
    info[0] = 40;
    info[4] = 5;    // width 5
    info[8] = 0xFE; // height -2: top-down
    info[9] = info[10] = info[11] = 0xFF;
    info[12] = 1;
    info[14] = 1;
    info[32] = 2;
    std::memcpy(info.data() + 44, "\xff\xff\xff\x00", 4);
    bits[0] = 0xA8;
    bits[4] = 0x50;
    bits.push_back(0x77); // beyond the rows the header calls for: left out
    CheckedPluginBlocks checked = CheckedPluginDIB(info, bits);
    ASSERT_EQ(checked.HeadAndTable.size(), 40u + 8);
    EXPECT_EQ(std::memcmp(checked.HeadAndTable.data() + 40, info.data() + 40, 8), 0);
    ASSERT_EQ(checked.Rows.size(), 8u);
    EXPECT_EQ(checked.Rows.data(), bits.data()); // the rows are not copied
    TDvDIB dib;
    checked.LoadInto(dib);
    EXPECT_EQ(dib.GetBitCount(), 1);
    // Top-down rows: the first row of the block is the picture's top line.
    EXPECT_EQ(Rows(dib), (std::vector<std::vector<int>>{{1, 0, 1, 0, 1}, {0, 1, 0, 1, 0}}));
    bits.pop_back();
    // One byte short of the rows.
    bits.pop_back();
    EXPECT_THROW(CheckedPluginDIB(info, bits), EInvalidGraphic);
}

TEST_F(SPIRead, OwnReaderFirstForBmpAndForStreamsWithoutAName) {
    // Not a BMP, but the plug-in reads it: a .bmp name still opens through the plug-in.
    TSPIDvDIB dib;
    dib.LoadFromFile(Write("really.bmp", Signed()));
    EXPECT_EQ(dib.GetWidth(), 3);

    // A real BMP in a stream without a name goes to the own reader.
    IndexedBitmap b = test::MakeBitmap({{1, 2}, {3, 4}});
    TSPIDvDIB source;
    source.Assign(b);
    TMemoryStream stream;
    source.SaveToStream(stream);
    TSPIDvDIB fromStream;
    fromStream.LoadFromStream(stream);
    EXPECT_EQ(Rows(fromStream), (std::vector<std::vector<int>>{{1, 2}, {3, 4}}));

    // A stream with a plug-in name goes to the plug-ins first.
    TMemoryStream sig(Signed());
    TSPIDvDIB named;
    named.LoadFromStreamWithName(sig, "x.sig");
    EXPECT_TRUE(named.PictureInfo().Obtained);

    TSPIDvDIB nothing;
    TMemoryStream junk(Bytes(100, 7));
    EXPECT_THROW(nothing.LoadFromStreamWithName(junk, "x.sig"), EInvalidGraphic);
}

TEST_F(SPIRead, ProgressRunsAndEscapeStopsThePlugin) {
    std::vector<TDvDIB::ProgressStage> stages;
    TSPIDvDIB dib;
    dib.OnProgress = [&](TDvDIB::ProgressStage stage, int percent, const std::string&) {
        stages.push_back(stage);
        if (stage == TDvDIB::ProgressStage::Running) {
            EXPECT_EQ(percent, 1);
        }
    };
    dib.LoadFromFile(Write("p.sig", Signed()));
    EXPECT_EQ(stages, (std::vector<TDvDIB::ProgressStage>{TDvDIB::ProgressStage::Starting,
                                                          TDvDIB::ProgressStage::Running,
                                                          TDvDIB::ProgressStage::Ending}));
    stages.clear();
    TSPIDvDIB aborted;
    aborted.Assign(test::MakeBitmap({{9}}));
    aborted.OnProgress = [&](TDvDIB::ProgressStage stage, int, const std::string&) {
        stages.push_back(stage);
        if (stage == TDvDIB::ProgressStage::Running)
            throw EAbort();
    };
    EXPECT_THROW(aborted.LoadFromFile(Write("p.sig", Signed())), EAbort);
    EXPECT_EQ(stages.back(), TDvDIB::ProgressStage::Ending);
    EXPECT_EQ(aborted.GetWidth(), 1); // the old picture stays
}

TEST_F(SPIRead, ImporterJoinsTheOpenPath) {
    TSPIImporter importer(host);
    LoadedImage image = ReadImageFile(Write("pic.sig", Signed()), {&importer});
    EXPECT_EQ(test::BitmapRows(image.Bitmap),
              (std::vector<std::vector<int>>{{0, 1, 2}, {3, 4, 5}}));
    EXPECT_EQ(image.Bitmap.ColorTable()[2].Green, 253);
    try {
        ReadImageFile(Write("junk.sig", Bytes(400, 1)), {&importer});
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "認識できない画像形式です");
    }
    EXPECT_THROW(ReadImageFile(dir.File("missing.sig"), {&importer}), EFOpenError);
}

// A transparent index the plug-in tells moves to 0 (the old entry 0 taking its slot); one outside
// the picture's colour table is ignored.
TEST_F(SPIRead, TransparentIndexFromThePluginMovesToZero) {
    TSPIImporter importer(host);
    struct Case {
        const char* Name;
        char Kind;
        int Index;
        int Transparent;
        std::vector<std::vector<int>> Rows;
    };
    const Case cases[] = {
        {"none", '0', 0, -1, {{0, 1, 2}, {3, 4, 5}}},
        {"four", 'i', 4, 0, {{4, 1, 2}, {3, 0, 5}}},
        {"zero", 'i', 0, 0, {{0, 1, 2}, {3, 4, 5}}},
        {"unused", 'i', 9, 0, {{9, 1, 2}, {3, 4, 5}}},
        {"outside", 'I', 0, -1, {{0, 1, 2}, {3, 4, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes data = Signed(c.Kind);
        data[5] = static_cast<std::uint8_t>(c.Index);
        const LoadedImage image =
            ReadImageFile(Write(std::string(c.Name) + ".sig", data), {&importer});
        EXPECT_EQ(image.TransparentIndex, c.Transparent);
        EXPECT_EQ(test::BitmapRows(image.Bitmap), c.Rows);
        const auto& colors = image.Bitmap.ColorTable();
        // Every opaque pixel keeps its colour: entry i is (i, 255 - i, 7) in the plug-in's table.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const int was = y * 3 + x;
                if (c.Transparent == 0 && was == c.Index)
                    continue;
                const RGBQuad& q = colors[c.Rows[y][x]];
                EXPECT_EQ(q.Blue, was);
                EXPECT_EQ(q.Green, 255 - was);
                EXPECT_EQ(q.Red, 7);
            }
        // The transparent entry's colour is no other entry's.
        if (c.Transparent == 0) {
            for (int i = 1; i < 256; ++i)
                EXPECT_FALSE(colors[i].Red == colors[0].Red && colors[i].Green == colors[0].Green &&
                             colors[i].Blue == colors[0].Blue)
                    << i;
        }
    }
}

} // namespace
} // namespace gf
