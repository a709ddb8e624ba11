// Hostile files through the batch tool: small files claiming huge pictures are refused from
// their headers, in a process whose address space is capped far below what decoding them would
// take; `info` describes every one of them from its header alone. Plug-ins are loaded only for
// files no built-in reader takes.
#include "formats/PictureLimits.h"
#include "support/HostileFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace gf;
using namespace gf::test;
namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

// The batch tool with its address space capped at 512 MiB (every bomb below would need 1 GiB or
// more), its output and errors together.
int CappedCli(const std::string& args, std::string& output) {
    return RunCommand("(ulimit -v 524288; " + std::string(GF_CLI_PATH) + " " + args + ") 2>&1",
                      &output);
}

struct Hostile {
    const char* Name;
    hostile::Bytes Bytes;
    const char* Refusal; // part of the message that names the size and the limit
    const char* Info;    // what `info` prints after the path
};

std::vector<Hostile> HostileFiles() {
    const char* huge = "32768 x 32768 (1073741824 pixels) is larger than the limit of 268435456 "
                       "pixels (16384 x 16384)";
    return {
        {"bomb.png", hostile::PngBomb(32768, 32768), huge, "32768x32768 8-bit"},
        {"rle8.bmp", hostile::BmpRleBomb(32768, 32768, 8), huge, "32768x32768 8-bit 256 colours rle8"},
        {"rle4.bmp", hostile::BmpRleBomb(32768, 32768, 4), huge, "32768x32768 4-bit 16 colours rle4"},
        {"screen.gif", hostile::GifBomb(32768, 32768, 1, 1), huge, "32768x32768 8-bit"},
        {"image.gif", hostile::GifBomb(1, 1, 65535, 65535),
         "image 65535 x 65535 (4294836225 pixels) is larger than the limit", "1x1 8-bit"},
        {"rle.pcx", hostile::PcxRleBomb(32768, 32768), huge, "32768x32768 8-bit"},
        {"rle24.tga", hostile::TgaRleBomb(32768, 32768), huge, "32768x32768 24-bit"},
    };
}

} // namespace

TEST(HostileFilesCli, RefusedFromTheirHeadersWithinAFewHundredMegabytes) {
    TempDir dir;
    for (const Hostile& h : HostileFiles()) {
        SCOPED_TRACE(h.Name);
        const std::string path = dir.File(h.Name);
        WriteFileBytes(path, h.Bytes);
        EXPECT_LT(h.Bytes.size(), 1200u * 1024);
        std::string out;
        EXPECT_EQ(CappedCli("convert " + Quote(path) + " " + Quote(dir.File("out.bmp")), out), 1);
        EXPECT_NE(out.find(h.Refusal), std::string::npos) << out;
        EXPECT_EQ(out.find("Not enough memory"), std::string::npos) << out;
        EXPECT_FALSE(fs::exists(dir.File("out.bmp")));

        EXPECT_EQ(CappedCli("info " + Quote(path), out), 0) << out;
        EXPECT_NE(out.find(path + ": " + h.Info), std::string::npos) << out;
    }
}

// --max-pixels moves the limit, for the built-in readers and the plug-ins alike.
TEST(HostileFilesCli, MaxPixelsMovesTheLimit) {
    TempDir dir;
    const struct {
        const char* Name;
        hostile::Bytes Bytes;
    } files[] = {
        {"pic.png", hostile::PngBomb(4, 4, 20)},
        {"pic.pcx", hostile::PcxRleBomb(4, 4, 1)},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.Name);
        const std::string path = dir.File(f.Name);
        WriteFileBytes(path, f.Bytes);
        const std::string out = Quote(dir.File("out.bmp"));
        std::string text;
        EXPECT_EQ(CappedCli("--max-pixels 15 convert " + Quote(path) + " " + out, text), 1);
        EXPECT_NE(text.find("4 x 4 (16 pixels) is larger than the limit of 15 pixels"),
                  std::string::npos)
            << text;
        EXPECT_EQ(CappedCli("convert --max-pixels=16 " + Quote(path) + " " + out, text), 0) << text;
    }
    std::string text;
    EXPECT_EQ(CappedCli("--max-pixels 0 info x", text), 2);
    EXPECT_EQ(CappedCli("info x --max-pixels", text), 2);
}

// A plug-in folder that logs each load: reading a BMP or PNG loads no plug-in at all, a file only
// a plug-in reads loads each once; a ".spi" that is no shared object is reported.
TEST(HostileFilesCli, PluginsLoadOnlyWhenAFileNeedsThem) {
    TempDir dir;
    const fs::path folder = dir.Path() / "plugins";
    fs::create_directory(folder);
    fs::copy_file(std::string(GF_TEST_SPI_DIR) + "/signed.spi", folder / "signed.spi");
    std::ofstream(folder / "notes.spi") << "not a plug-in\n";
    const std::string log = dir.File("loads.log");
    const std::string env = "GF_TEST_LOAD_LOG=" + Quote(log) +
                            " GLYPHFORGE_PLUGIN_PATH=" + Quote(folder.string()) + " ";
    auto run = [&](const std::string& args, std::string& out) {
        return RunCommand(env + GF_CLI_PATH + " " + args + " 2>&1", &out);
    };
    WriteFileBytes(dir.File("ok.png"), hostile::PngBomb(4, 4, 20));
    std::string out;
    EXPECT_EQ(run("info " + Quote(dir.File("ok.png")), out), 0) << out;
    EXPECT_EQ(run("convert " + Quote(dir.File("ok.png")) + " " + Quote(dir.File("ok.bmp")), out), 0)
        << out;
    EXPECT_EQ(run("info " + Quote(dir.File("ok.bmp")), out), 0) << out;
    EXPECT_FALSE(fs::exists(log)) << "a plug-in was loaded for a BMP or PNG";

    hostile::Bytes sig(300, 0xA5);
    std::copy_n("SIGN0", 5, sig.begin());
    WriteFileBytes(dir.File("pic.sig"), sig);
    EXPECT_EQ(run("convert " + Quote(dir.File("pic.sig")) + " " + Quote(dir.File("sig.bmp")), out),
              0)
        << out;
    EXPECT_EQ(ReadFileBytes(log), (std::vector<std::uint8_t>{'S', 'I', 'G', 'N', '\n'}));

    EXPECT_EQ(run("plugins", out), 0);
    EXPECT_NE(out.find("skipped\t'" + (folder / "notes.spi").string() +
                       "': not a loadable shared object"),
              std::string::npos)
        << out;
}
