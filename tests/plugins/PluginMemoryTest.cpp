// Opening a picture through a plug-in keeps one copy of its pixels: the plug-in's rows block
// becomes the document's bitmap.
#include "formats/ImageIO.h"
#include "plugins/SPIDvDIB.h"
#include "plugins/SPIs.h"
#include "support/HostileFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace gf {
namespace {

// A field of /proc/self/status in kilobytes ("VmHWM", "VmRSS").
long StatusKb(const std::string& field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

TEST(PluginMemory, APluginPictureIsHeldOnce) {
    test::TempDir dir;
    // 4000 x 4000 8-bit: 16 MB of pixels from a half-megabyte run-length file.
    const std::string path = dir.File("big.pcx");
    test::WriteFileBytes(path, test::hostile::PcxRleBomb(4000, 4000, 4000 * 4000 / 63 + 1));
    const long pictureKb = 4000L * 4000 / 1024;

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        long growth = -1;
        try {
            TSPIs host;
            host.AppDir = GF_PLUGIN_BUILD_DIR;
            host.Search();
            TSPIImporter importer(host);
            // The peak so far is forgotten: what follows is measured from here.
            std::ofstream("/proc/self/clear_refs") << "5";
            const long before = StatusKb("VmRSS");
            if (StatusKb("VmHWM") > before + 1024) {
                growth = -5; // the kernel did not reset the peak
            } else {
                LoadedImage image = ReadImageFile(path, {&importer});
                growth = image.Bitmap.Width() == 4000 ? StatusKb("VmHWM") - before : -2;
            }
        } catch (...) {
            growth = -3;
        }
        (void)::write(pipeFds[1], &growth, sizeof growth);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    long growth = -4;
    ASSERT_EQ(::read(pipeFds[0], &growth, sizeof growth), static_cast<ssize_t>(sizeof growth));
    ::close(pipeFds[0]);
    ::waitpid(pid, nullptr, 0);
    if (growth == -5)
        GTEST_SKIP() << "this kernel cannot reset a process's peak memory (/proc/self/clear_refs)";
    ASSERT_GT(growth, 0);
    EXPECT_LT(growth, pictureKb * 13 / 10) << "peak " << growth << " KB for " << pictureKb
                                           << " KB of pixels";
}

} // namespace
} // namespace gf
