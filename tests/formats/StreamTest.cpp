// Streams and atomic saving.
#include "formats/Stream.h"
#include "formats/Exceptions.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace gf;
using namespace gf::test;

TEST(Stream, ReadsNeverPassTheEnd) {
    // After reading 3 of the 5 bytes, a 3-byte read, a skip of 10 and a seek to 6 all go past the
    // end and throw EReadError. Writing to this read stream returns 0.
    const std::vector<std::uint8_t> data = {1, 2, 3, 4, 5};
    TReadMemoryStream in(data);
    std::uint8_t buf[8] = {};
    in.ReadBuffer(buf, 3);
    EXPECT_EQ(in.Remaining(), 2);
    EXPECT_THROW(in.ReadBuffer(buf, 3), EReadError);
    EXPECT_THROW(in.Skip(10), EReadError);
    EXPECT_THROW(in.Seek(6), EReadError);
    EXPECT_EQ(in.Write(buf, 1), 0u);
}

TEST(Stream, FileOverwriteIsCutToTheWrittenLength) {
    TempDir dir;
    const std::string path = dir.File("f.bin");
    {
        // Mode::Create on an existing file keeps only what was written this time, whether the file
        // is closed by Close() or by the destructor.
        TFileStream out(path, TFileStream::Mode::Create);
        std::vector<std::uint8_t> big(10000, 7);
        out.WriteBuffer(big.data(), big.size());
    }
    {
        TFileStream out(path, TFileStream::Mode::Create);
        const std::uint8_t small[3] = {1, 2, 3};
        out.WriteBuffer(small, 3);
        out.Close();
    }
    EXPECT_EQ(ReadFileBytes(path), (std::vector<std::uint8_t>{1, 2, 3}));
    {
        TFileStream out(path, TFileStream::Mode::Create);
        const std::uint8_t one = 9;
        out.WriteBuffer(&one, 1);
    } // the destructor cuts too
    EXPECT_EQ(ReadFileBytes(path), (std::vector<std::uint8_t>{9}));
    // A path in a missing directory fails to create, and opening a missing file for reading fails
    // to open.
    EXPECT_THROW(TFileStream(dir.File("none/x"), TFileStream::Mode::Create), EFCreateError);
    EXPECT_THROW(TFileStream(dir.File("missing"), TFileStream::Mode::OpenRead), EFOpenError);
}

TEST(Stream, AtomicSaveKeepsTheOldFileOnFailureAndItsMode) {
    TempDir dir;
    const std::string path = dir.File("keep.dat");
    WriteFileBytes(path, {5, 5});
    ::chmod(path.c_str(), 0640);
    // The writer throws after writing, so the file must still hold 5,5.
    EXPECT_THROW(SaveFileAtomically(path,
                                    [](TStream& out) {
                                        out.WriteBuffer("abc", 3);
                                        throw EWriteError("Stream write error");
                                    }),
                 EWriteError);
    EXPECT_EQ(ReadFileBytes(path), (std::vector<std::uint8_t>{5, 5}));
    SaveFileAtomically(path, [](TStream& out) { out.WriteBuffer("xyz", 3); });
    EXPECT_EQ(ReadFileBytes(path), (std::vector<std::uint8_t>{'x', 'y', 'z'}));
    struct stat st {};
    ::stat(path.c_str(), &st);
    // Only the permission bits are compared.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // After one failed save and one successful save, the directory holds only the target file.
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.Path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1); // no temporary file left behind
}
