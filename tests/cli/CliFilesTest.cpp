// glyphforge-cli on files that are not plain pictures: special files, huge headers, JSON output.
#include "formats/ImageIO.h"
#include "formats/ZentilPng.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

using namespace gf;
using namespace gf::test;

namespace {

// Most significant byte first: 0x01020304 appends 01 02 03 04.
void PutBE32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int shift = 24; shift >= 0; shift -= 8)
        v.push_back(static_cast<std::uint8_t>(x >> shift));
}

// Writes a PNG chunk as a length, a four-byte type, the data and a CRC. The CRC comes from zlib's
// crc32 over the type and data only, starting at start, because PNG leaves the length out of it.
void Chunk(std::vector<std::uint8_t>& png, const char* type,
           const std::vector<std::uint8_t>& data) {
    PutBE32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBE32(png, static_cast<std::uint32_t>(
                     ::crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// A palette PNG of the given size whose chunks are sound up to its image data, which is as long
// as such a picture needs at least, but not decodable: only a header-only reader gets through.
std::vector<std::uint8_t> HeaderOnlyPng(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    PutBE32(ihdr, width);
    PutBE32(ihdr, height);
    // Bit depth 8, colour type 3 (palette), then compression, filter and interlace methods all 0.
    ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    // Three palette entries, which info reports as "3 colours".
    Chunk(png, "PLTE", {0, 0, 0, 255, 255, 255, 255, 0, 0});
    Chunk(png, "IDAT", std::vector<std::uint8_t>(900 * 1024, 0));
    Chunk(png, "IEND", {});
    return png;
}

// Status stays -1 unless the child exited normally. PeakKiB is the child's ru_maxrss.
struct CliRun {
    int Status = -1;
    std::string Out;
    long PeakKiB = 0;
};

// Runs the batch tool with the arguments (no shell), its standard output and error together.
CliRun RunCli(const std::vector<std::string>& args) {
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    pid_t pid = ::fork();
    // In the child, both standard output and error go to the pipe. The alarm ends a hung run by
    // signal, which RunCli reports as Status -1, and _exit(127) is reached only if execv fails.
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(GF_CLI_PATH));
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::alarm(20);
        ::execv(GF_CLI_PATH, argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    CliRun run;
    char buf[4096];
    // The parent closed its write end, so read returns 0 once the child exits. Reading to the end
    // before wait4 keeps the child from blocking on a full pipe.
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        run.Out.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.PeakKiB = usage.ru_maxrss;
    return run;
}

} // namespace

TEST(CliFiles, InfoReadsOnlyTheHeadersOfAHugePicture) {
    TempDir dir;
    const std::string path = dir.File("huge.png");
    // At 8 bits a 30000 x 30000 picture has 900 million pixels, so staying under 20 MiB of peak
    // memory shows that info never allocates them.
    WriteFileBytes(path, HeaderOnlyPng(30000, 30000));
    const CliRun run = RunCli({"info", path});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, path + ": 30000x30000 8-bit 3 colours none\n");
    EXPECT_LT(run.PeakKiB, 20 * 1024) << "peak memory of info in KiB";
    // Opening it for real meets the undecodable data.
    EXPECT_EQ(RunCli({"convert", path, dir.File("out.bmp")}).Status, 1);
}

TEST(CliFiles, InfoAsJsonGivesOneObjectPerFile) {
    TempDir dir;
    SavePngToFile(MakeBitmap({{1, 2, 3}, {4, 5, 6}}), dir.File("pic.png"));
    const std::string odd = dir.File("say \"hi\"\\\xff.png");
    SavePngToFile(MakeBitmap({{1}}), odd);
    // One JSON line per file, in argument order. The missing file gets an error object and makes
    // the exit status 1, and in the odd name the quote and backslash are escaped and the stray
    // byte is replaced.
    const CliRun run = RunCli({"info", "--json", dir.File("pic.png"), dir.File("none.bmp"), odd});
    EXPECT_EQ(run.Status, 1);
    const std::string folder = dir.Path().string();
    EXPECT_EQ(
        run.Out,
        "{\"path\": \"" + folder +
            "/pic.png\", \"width\": 3, \"height\": 2, \"bits\": 8, \"colours\": 256, "
            "\"compression\": \"none\"}\n"
            "{\"path\": \"" +
            folder + "/none.bmp\", \"error\": \"Cannot open file \\\"" + folder +
            "/none.bmp\\\". No such file or directory\"}\n"
            "{\"path\": \"" +
            folder +
            "/say \\\"hi\\\"\\\\\xEF\xBF\xBD.png\", \"width\": 1, \"height\": 1, \"bits\": 8, "
            "\"colours\": 256, \"compression\": \"none\"}\n");
    // An unknown option such as --xml gives status 2 rather than 1.
    EXPECT_EQ(RunCli({"info", "--xml", odd}).Status, 2);
}

TEST(CliFiles, SpecialFilesAreRefusedWithoutHangingOrWriting) {
    TempDir dir;
    SavePngToFile(MakeBitmap({{1, 2}}), dir.File("pic.png"));
    ASSERT_EQ(::mkfifo(dir.File("pipe.bmp").c_str(), 0666), 0);
    const std::string device = dir.File("device.bmp");
    // When mknod is refused, a second FIFO stands in for the device.
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        ASSERT_EQ(::mkfifo(device.c_str(), 0666), 0);
    }
    // A FIFO would block a reader opening it, so both reading and writing must refuse with status
    // 1 and the same message.
    for (const std::string& special : {dir.File("pipe.bmp"), device}) {
        SCOPED_TRACE(special);
        CliRun read = RunCli({"info", special});
        EXPECT_EQ(read.Status, 1);
        EXPECT_EQ(read.Out, special + ": '" + special + "' is not a regular file\n");
        EXPECT_EQ(RunCli({"convert", special, dir.File("out.bmp")}).Status, 1);
        CliRun write = RunCli({"convert", dir.File("pic.png"), special});
        EXPECT_EQ(write.Status, 1);
        EXPECT_EQ(write.Out, special + ": '" + special + "' is not a regular file\n");
    }
    struct stat st {};
    ASSERT_EQ(::stat(device.c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode));
    // No output file exists afterwards, so convert from a special file failed before creating one.
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.bmp")));
}
