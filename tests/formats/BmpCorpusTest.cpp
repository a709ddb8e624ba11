// The BMP conformance suite read through the editor's open pipeline, compared with the suite's
// reference renderings (by their hashes in the manifest).
#include "formats/DvDIB.h"
#include "formats/Exceptions.h"
#include "formats/ImageIO.h"
#include "formats/Sha256.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gf;
using namespace gf::test;

namespace {

std::string Hash(const std::vector<std::uint8_t>& bytes) {
    // The digest of the bytes, in the form the manifest's RgbSha256 column is compared with.
    return Sha256::Of(bytes.data(), bytes.size());
}

// The RGB bytes of a 24-bit DIB, top row first.
std::vector<std::uint8_t> TrueColorRgb(const TDvDIB& dib) {
    const TDvDIBInfos& infos = dib.Infos();
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < infos.AbsHeight(); ++y) {
        // TopDownRow yields rows top first whatever the file's row order. Each pixel is stored
        // blue, green, red and is pushed as red, green, blue.
        const std::uint8_t* row = infos.TopDownRow(y);
        for (int x = 0; x < infos.Width(); ++x)
            rgb.insert(rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
    }
    return rgb;
}

double Psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // Both vectors must be the same size; only a's size is used for the loop and the mean.
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    // Identical buffers would divide by zero, so 99 dB stands for a perfect match.
    if (sum == 0)
        return 99.0;
    // For example, a mean squared error of 6.5 gives 10 * log10(65025 / 6.5), about 40 dB.
    return 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(a.size())));
}

// The reference rendering a file is to match: the manifest's first exact pairing.
std::string ReferenceOf(const ManifestRow& row) {
    std::string check = row.SuiteRefCheck;
    std::size_t at = 0;
    while (at < check.size()) {
        // SuiteRefCheck is a list of entries separated by ';', and the first entry beginning with
        // "exact:" wins.
        auto end = check.find(';', at);
        std::string part = check.substr(at, end - at);
        if (part.rfind("exact:", 0) == 0)
            return "bmpsuite/" + part.substr(6);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    // An empty result means no exact pairing, which the caller treats as a failure.
    return {};
}

class BmpCorpus : public testing::Test {
protected:
    void SetUp() override {
        manifest_ = LoadManifest();
        // Without a manifest there is nothing to compare, so each test is skipped rather than
        // failed.
        if (manifest_.empty())
            GTEST_SKIP() << "conformance suites not found beside the repository";
    }
    std::string PathOf(const std::string& rel) const { return (CorporaDir() / rel).string(); }
    std::map<std::string, ManifestRow> manifest_;
};

} // namespace

TEST_F(BmpCorpus, IndexedGoodFilesMatchTheirReferences) {
    // pal4rle is the same picture as pal4 (the manifest's own decode of it is wrong).
    const std::map<std::string, std::string> overrides = {
        {"bmpsuite/g/pal4rle.bmp", "bmpsuite/html/pal4.png"}};
    int checked = 0;
    for (const auto& [rel, row] : manifest_) {
        // Only good palette files are read here; the v4 and v5 header variants are refused and are
        // tested on their own.
        if (rel.rfind("bmpsuite/g/pal", 0) != 0 || rel.find("v4") != std::string::npos ||
            rel.find("v5") != std::string::npos)
            continue;
        SCOPED_TRACE(rel);
        std::string ref = overrides.count(rel) ? overrides.at(rel) : ReferenceOf(row);
        ASSERT_FALSE(ref.empty());
        LoadedImage image = ReadImageFile(PathOf(rel));
        // Only the pal4 files are expected to load in 16-colour mode.
        EXPECT_EQ(image.Is16Colors, rel.find("pal4") != std::string::npos);
        EXPECT_EQ(std::to_string(image.Bitmap.Width()), manifest_.at(ref).Width);
        EXPECT_EQ(std::to_string(image.Bitmap.Height()), manifest_.at(ref).Height);
        EXPECT_EQ(Hash(RgbBytes(image.Bitmap)), manifest_.at(ref).RgbSha256);
        ++checked;
    }
    // Pins the number of files the filter selects, so a shrunken suite or a wrong filter shows up.
    EXPECT_EQ(checked, 16);
}

TEST_F(BmpCorpus, TrueColourGoodFilesReadExactlyAndReduceWell) {
    for (const auto& [rel, row] : manifest_) {
        if (rel.rfind("bmpsuite/g/rgb", 0) != 0)
            continue;
        SCOPED_TRACE(rel);
        TDvDIB dib;
        dib.LoadFromFile(PathOf(rel));
        ASSERT_EQ(dib.GetPixelFormat(), TDvPixelFormat::dvpf24Bit);
        auto rgb = TrueColorRgb(dib);
        // 24- and 32-bit files match their rendering exactly (rgb32bf too, which the manifest's
        // own decoder refuses); 5- and 6-bit channels are widened by shifting, so they are checked
        // by the unit tests of the bit-field expansion instead.
        if (rel.find("rgb16") == std::string::npos) {
            EXPECT_EQ(Hash(rgb), manifest_.at("bmpsuite/html/rgb24.png").RgbSha256);
        }
        LoadedImage image = ReadImageFile(PathOf(rel));
        // The PSNR compares the exact 24-bit pixels with those of the editor's 256-colour
        // reduction of the same file.
        double psnr = Psnr(rgb, RgbBytes(image.Bitmap));
        RecordProperty("psnr_" + rel.substr(rel.rfind('/') + 1), std::to_string(psnr));
        std::printf("%-28s reduced to 256 colours: PSNR %.2f dB\n", rel.c_str(), psnr);
        EXPECT_GT(psnr, 30.0);
    }
}

TEST_F(BmpCorpus, LargerHeadersAreRefused) {
    for (const char* rel : {"bmpsuite/g/pal8v4.bmp", "bmpsuite/g/pal8v5.bmp"}) {
        SCOPED_TRACE(rel);
        try {
            ReadImageFile(PathOf(rel));
            ADD_FAILURE() << "read";
        } catch (const EDvDIBInvalidDIB& e) {
            // The check is on the exact message text, not just the exception type.
            EXPECT_STREQ(e.what(), "TDvInternalDIB.LoadFromStream: Invalid Bitmap Header Size");
        }
    }
}

TEST_F(BmpCorpus, BadFilesAreRefusedAndOddOnesNeverCrash) {
    int refused = 0;
    for (const auto& [rel, row] : manifest_) {
        // Files under b/ and x/ must be refused. Files under q/ may be refused or loaded, but a
        // load must give a non-empty bitmap.
        bool bad = rel.rfind("bmpsuite/b/", 0) == 0 || rel.rfind("bmpsuite/x/", 0) == 0;
        bool odd = rel.rfind("bmpsuite/q/", 0) == 0;
        if (!bad && !odd)
            continue;
        SCOPED_TRACE(rel);
        try {
            LoadedImage image = ReadImageFile(PathOf(rel));
            EXPECT_FALSE(bad) << "a bad file was accepted";
            EXPECT_FALSE(image.Bitmap.Empty());
        } catch (const Exception& e) {
            EXPECT_GT(std::string(e.what()).size(), 0u);
            // Only refusals of bad files are counted, since the bool adds 1 or 0.
            refused += bad;
        }
    }
    EXPECT_EQ(refused, 21);
}

TEST_F(BmpCorpus, UndefinedRlePixelsBecomeIndexZero) {
    for (const char* name : {"pal4rletrns", "pal4rlecut", "pal8rletrns", "pal8rlecut"}) {
        SCOPED_TRACE(name);
        LoadedImage image = ReadImageFile(PathOf(std::string("bmpsuite/q/") + name + ".bmp"));
        // Each file must match the reference that renders undefined pixels as index 0.
        EXPECT_EQ(Hash(RgbBytes(image.Bitmap)),
                  manifest_.at(std::string("bmpsuite/html/") + name + "-0.png").RgbSha256);
    }
}
