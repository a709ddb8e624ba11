// Saving and reading files that are not plain files: links, devices, FIFOs, full disks,
// read-only folders, saves killed half-way.
#include "formats/DvDIB.h"
#include "formats/Exceptions.h"
#include "formats/ImageIO.h"
#include "formats/Stream.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <functional>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

using namespace gf;
using namespace gf::test;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

void SaveText(const std::string& path, const std::string& text) {
    SaveFileAtomically(path, [&](TStream& out) { out.WriteBuffer(text.data(), text.size()); });
}

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file that is not a plain file: a private device node (the null device) where devices can be
// made, a FIFO elsewhere.
std::string MakeSpecialFile(const std::string& path) {
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        return "device";
    EXPECT_EQ(::mkfifo(path.c_str(), 0666), 0);
    return "fifo";
}

// Runs fn in a child process and returns its exit status (-1 when it did not exit normally).
// With asNobody, a child started as root gives up root first, so file permissions hold for it.
int InChild(const std::function<int()>& fn, bool asNobody = false) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int status = 99;
        if (!asNobody || ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0)) {
            try {
                status = fn();
            } catch (...) {
                status = 98;
            }
        }
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A small tmpfs mounted for the test's lifetime; Mounted() is false where mounting is refused.
class SmallTmpfs {
public:
    explicit SmallTmpfs(const fs::path& where) : where_(where) {
        fs::create_directories(where_);
        mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallTmpfs() {
        if (mounted_)
            ::umount2(where_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }

private:
    fs::path where_;
    bool mounted_ = false;
};

} // namespace

TEST(FileSave, SavingThroughASymbolicLinkReplacesItsTargetAndKeepsTheLink) {
    TempDir dir;
    fs::create_directory(dir.Path() / "art");
    WriteFileBytes(dir.File("art/real.bmp"), Bytes("old"));
    // A relative link to a relative link: both stay links, the file at the end changes.
    fs::create_symlink("art/real.bmp", dir.Path() / "mid.bmp");
    fs::create_symlink("mid.bmp", dir.Path() / "link.bmp");
    SaveText(dir.File("link.bmp"), "new picture");
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.bmp"));
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "mid.bmp"));
    EXPECT_EQ(fs::read_symlink(dir.Path() / "link.bmp"), "mid.bmp");
    EXPECT_EQ(ReadFileBytes(dir.File("art/real.bmp")), Bytes("new picture"));
    EXPECT_EQ(Names(dir.Path() / "art"), std::vector<std::string>{"real.bmp"});

    // A dangling link creates the file it names.
    fs::create_symlink("art/made.bmp", dir.Path() / "dangling.bmp");
    SaveText(dir.File("dangling.bmp"), "made");
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "dangling.bmp"));
    EXPECT_EQ(ReadFileBytes(dir.File("art/made.bmp")), Bytes("made"));

    // A loop of links is refused.
    fs::create_symlink("loop2", dir.Path() / "loop1");
    fs::create_symlink("loop1", dir.Path() / "loop2");
    EXPECT_THROW(SaveText(dir.File("loop1"), "x"), EFCreateError);
}

TEST(FileSave, TargetsThatAreNotPlainFilesAreRefusedAndUnchanged) {
    TempDir dir;
    const std::string special = dir.File("x.bmp");
    const std::string kind = MakeSpecialFile(special);
    SCOPED_TRACE(kind);
    fs::create_directory(dir.Path() / "folder.bmp");
    fs::create_symlink("x.bmp", dir.Path() / "to-special.bmp");
    struct stat before {};
    ::stat(special.c_str(), &before);
    const auto names = Names(dir.Path());
    for (const char* name : {"x.bmp", "folder.bmp", "to-special.bmp"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.File(name);
        try {
            SaveText(path, "data");
            ADD_FAILURE() << "saved into a file that is not a plain file";
        } catch (const ENotRegularFile& e) {
            EXPECT_EQ(std::string(e.what()), "'" + path + "' is not a regular file");
        }
    }
    struct stat after {};
    ::stat(special.c_str(), &after);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Names(dir.Path()), names); // nothing written beside them either
}

TEST(FileSave, ReadingAFifoOrADeviceReturnsAtOnceWithTheMessage) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("pipe.bmp").c_str(), 0666), 0);
    ASSERT_EQ(::mkfifo(dir.File("pipe.png").c_str(), 0666), 0);
    ASSERT_EQ(::mkfifo(dir.File("pipe.xyz").c_str(), 0666), 0);
    MakeSpecialFile(dir.File("dev.bmp"));
    // A reader that blocked would hang the child; the parent gives it two seconds.
    const int status = InChild([&] {
        ::alarm(2);
        int refused = 0;
        for (const char* name : {"pipe.bmp", "pipe.png", "pipe.xyz", "dev.bmp"}) {
            const std::string path = dir.File(name);
            try {
                ReadImageFile(path);
            } catch (const ENotRegularFile& e) {
                refused += std::string(e.what()) == "'" + path + "' is not a regular file";
            }
            try {
                ReadImageFileInfo(path);
            } catch (const ENotRegularFile&) {
                ++refused;
            }
        }
        try {
            ReadWholeFile(dir.File("pipe.bmp"));
        } catch (const ENotRegularFile&) {
            ++refused;
        }
        return refused;
    });
    EXPECT_EQ(status, 9);
}

TEST(FileSave, KeepsPermissionBitsAndOwner) {
    TempDir dir;
    const std::string path = dir.File("owned.bmp");
    WriteFileBytes(path, Bytes("old"));
    ::chmod(path.c_str(), 0604);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(path.c_str(), 1234, 2345), 0);
    }
    SaveText(path, "new");
    struct stat st {};
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    if (root) {
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 2345u);
    }
    EXPECT_EQ(ReadFileBytes(path), Bytes("new"));
}

TEST(FileSave, AReadOnlyFolderWithAWritableFileIsWrittenInPlace) {
    TempDir dir;
    const fs::path folder = dir.Path() / "locked";
    fs::create_directory(folder);
    const std::string path = (folder / "pic.bmp").string();
    WriteFileBytes(path, Bytes("a longer old content"));
    ::chmod(path.c_str(), 0666);
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod(folder.c_str(), 0555);
    struct stat before {};
    ::stat(path.c_str(), &before);
    const int status = InChild(
        [&] {
            if (::access(folder.c_str(), W_OK) == 0)
                return 2; // permissions do not hold for this user
            SaveText(path, "new");
            try {
                // A writer failure leaves the file as it was: its bytes are made first.
                SaveFileAtomically(path, [](TStream& out) {
                    out.WriteBuffer("zz", 2);
                    throw EWriteError("writer failed");
                });
                return 3;
            } catch (const EWriteError&) {
            }
            return 0;
        },
        true);
    ::chmod(folder.c_str(), 0755);
    if (status == 2)
        GTEST_SKIP() << "this user can write into a mode 0555 folder";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFileBytes(path), Bytes("new"));
    struct stat after {};
    ::stat(path.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"pic.bmp"});
}

TEST(FileSave, AFullDiskGivesTheNoSpaceMessageAndKeepsTheOldFile) {
    TempDir dir;
    SmallTmpfs disk(dir.Path() / "small");
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a 64 KiB tmpfs is not permitted here";
    const std::string path = dir.File("small/pic.bmp");
    WriteFileBytes(path, Bytes("old"));
    const std::vector<std::uint8_t> big(200 * 1024, 7);
    try {
        SaveFileAtomically(path, big);
        ADD_FAILURE() << "200 KiB fitted on a 64 KiB disk";
    } catch (const EWriteFailed& e) {
        EXPECT_EQ(std::string(e.what()), "Writing '" + path + "' failed: no space left on device");
    }
    EXPECT_EQ(ReadFileBytes(path), Bytes("old"));
    EXPECT_EQ(Names(dir.Path() / "small"), std::vector<std::string>{"pic.bmp"});
}

// A temporary of ours goes at the next save in its folder when no process holds its lock (a
// killed save left it), however young; one a save is still writing stays, however old.
TEST(FileSave, LeftoverTemporariesGoAtTheNextSaveUnlessAWriterHoldsThem) {
    TempDir dir;
    struct Case {
        const char* name;
        int ageSeconds;
        bool held;
        bool stays;
    };
    const Case cases[] = {
        {".gfsave-Ab12Cd", 2 * 3600, false, false},     // left long ago
        {".gfsave-Fresh1", 60, false, false},           // left by a save killed a minute ago
        {".gfsave-Half30", 30 * 60, true, true},        // a slow save, half an hour in
        {".gfsave-Held2h", 2 * 3600, true, true},       // a save still writing after two hours
        {".gfsave-toolongname", 2 * 3600, false, true}, // not a name of ours
        {"keep.bmp", 2 * 3600, false, true},
    };
    std::vector<int> locks;
    std::vector<std::string> expected = {"pic.bmp"};
    for (const Case& c : cases) {
        WriteFileBytes(dir.File(c.name), Bytes("left"));
        struct utimbuf times {};
        times.actime = times.modtime = std::time(nullptr) - c.ageSeconds;
        ::utime(dir.File(c.name).c_str(), &times);
        if (c.held) {
            const int fd = ::open(dir.File(c.name).c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
            locks.push_back(fd);
        }
        if (c.stays)
            expected.push_back(c.name);
    }
    std::sort(expected.begin(), expected.end());
    SaveText(dir.File("pic.bmp"), "x");
    EXPECT_EQ(Names(dir.Path()), expected);
    for (int fd : locks)
        ::close(fd);
}

// Another user's temporary in a shared folder is not ours to remove.
TEST(FileSave, AnotherUsersLeftoverTemporaryStays) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    TempDir dir;
    WriteFileBytes(dir.File(".gfsave-Other1"), Bytes("theirs"));
    ASSERT_EQ(::chown(dir.File(".gfsave-Other1").c_str(), 65534, 65534), 0);
    SaveText(dir.File("pic.bmp"), "x");
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{".gfsave-Other1", "pic.bmp"}));
}

// In a folder everyone writes to and only owners delete from, a link is followed only when it is
// ours or the folder owner's: otherwise another user could aim it at any file of ours.
TEST(FileSave, LinksOfOtherUsersInASharedStickyFolderAreNotFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "links owned by other users need root to make";
    TempDir dir;
    const std::string shared = dir.File("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    const uid_t folderOwner = 4242;
    ASSERT_EQ(::chown(shared.c_str(), folderOwner, folderOwner), 0);
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link in a sticky shared folder", 01777, 65534, false},
        {"our own link there", 01777, 0, true},
        {"the folder owner's link there", 01777, folderOwner, true},
        {"another user's link in a shared folder without the sticky bit", 0777, 65534, true},
        {"another user's link in a sticky folder others cannot write", 01755, 65534, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        const std::string victim = dir.File("victim.bmp");
        WriteFileBytes(victim, Bytes("mine"));
        const std::string link = shared + "/pic.bmp";
        ::unlink(link.c_str());
        ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        if (c.followed) {
            SaveText(link, "new");
            EXPECT_EQ(ReadFileBytes(victim), Bytes("new"));
        } else {
            try {
                SaveText(link, "new");
                ADD_FAILURE() << "the link was followed";
            } catch (const EFCreateError& e) {
                EXPECT_EQ(std::string(e.what()),
                          "Cannot create file \"" + link + "\". Permission denied");
            }
            EXPECT_EQ(ReadFileBytes(victim), Bytes("mine"));
            struct stat st {};
            ASSERT_EQ(::lstat(link.c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode));
        }
    }
}

// After the rename the folder is flushed too, so the new name survives a crash.
TEST(FileSave, TheFolderIsFlushedAfterTheRename) {
    if (std::system("command -v strace >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not installed";
    TempDir dir;
    {
        TDvDIB dib;
        dib.Assign(IndexedBitmap(4, 4, 8));
        dib.SaveToFile(dir.File("in.bmp"));
    }
    const std::string trace = dir.File("trace.txt");
    const std::string command = "strace -f -y -o '" + trace +
                                "' -e trace=fsync,fdatasync,rename,renameat,renameat2 '" +
                                GF_CLI_PATH + "' convert '" + dir.File("in.bmp") + "' '" +
                                dir.File("out.bmp") + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "strace cannot trace here";
    const std::vector<std::uint8_t> raw = ReadFileBytes(trace);
    const std::string log(raw.begin(), raw.end());
    const std::size_t rename = log.find("out.bmp\"");
    ASSERT_NE(rename, std::string::npos) << log;
    EXPECT_NE(log.find("fsync(", rename), std::string::npos) << log;
    EXPECT_NE(log.find("<" + dir.Path().string() + ">", rename), std::string::npos) << log;
}

TEST(FileSave, AKilledSaveLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string path = dir.File("pic.bmp");
    WriteFileBytes(path, Bytes("old"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        SaveFileAtomically(path, [&](TStream& out) {
            const std::vector<std::uint8_t> half(100000, 1);
            out.WriteBuffer(half.data(), half.size());
            (void)::write(ready[1], "w", 1);
            ::pause(); // killed here, half-way through the save
        });
        ::_exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(ready[0]);
    EXPECT_EQ(ReadFileBytes(path), Bytes("old"));
    // On file systems without unnamed files a named temporary stays until the next save.
    const auto names = Names(dir.Path());
    if (names.size() != 1)
        GTEST_SKIP() << "this file system has no unnamed temporary files";
    EXPECT_EQ(names, std::vector<std::string>{"pic.bmp"});
}

namespace {

// Makes this process's file systems look as if they had no unnamed temporary files: opening
// with O_TMPFILE fails as on file systems without them. For a forked child only (it stays).
bool RefuseUnnamedFiles() {
#if !defined(__x86_64__)
    return false; // the filter below is written for x86-64's system calls
#else
    constexpr std::uint32_t TmpFileFlag = 020000000; // __O_TMPFILE on Linux
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_STMT(BPF_ALU | BPF_AND | BPF_K, TmpFileFlag),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TmpFileFlag, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
#endif
}

// A save in a child that has no unnamed files, stopped half-way: it says when it is inside its
// writer, then goes on when told (or is killed there).
class StoppedNamedSave {
public:
    StoppedNamedSave(const std::string& path, const std::string& text) {
        if (::pipe(ready_) != 0 || ::pipe(resume_) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready_[0]);
            ::close(resume_[1]);
            if (!RefuseUnnamedFiles())
                ::_exit(3);
            SaveFileAtomically(path, [&](TStream& out) {
                out.WriteBuffer(text.data(), text.size());
                (void)!::write(ready_[1], "w", 1);
                char c = 0;
                (void)!::read(resume_[0], &c, 1);
            });
            ::_exit(0);
        }
        ::close(ready_[1]);
        ::close(resume_[0]);
        char c = 0;
        started_ = ::read(ready_[0], &c, 1) == 1;
    }
    ~StoppedNamedSave() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(ready_[0]);
        ::close(resume_[1]);
    }
    bool Started() const { return started_; }
    int Resume() {
        (void)!::write(resume_[1], "r", 1);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    int ready_[2] = {-1, -1}, resume_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool started_ = false;
};

std::vector<std::string> Temporaries(const fs::path& dir) {
    std::vector<std::string> found;
    for (const std::string& name : Names(dir))
        if (name.rfind(".gfsave-", 0) == 0)
            found.push_back(name);
    return found;
}

} // namespace

// Where the file system has no unnamed files the temporary has a name from the start: a save
// in the same folder meanwhile leaves it to its writer, and removes it once a kill left it.
TEST(FileSave, NamedTemporariesAreKeptWhileWrittenAndRemovedOnceLeft) {
    TempDir dir;
    const std::string slow = dir.File("slow.bmp");
    {
        StoppedNamedSave writer(slow, "slow contents");
        if (!writer.Started())
            GTEST_SKIP() << "a seccomp filter cannot be installed here";
        ASSERT_EQ(Temporaries(dir.Path()).size(), 1u);
        SaveText(dir.File("other.bmp"), "other"); // cleans the folder while the writer waits
        EXPECT_EQ(Temporaries(dir.Path()).size(), 1u);
        EXPECT_EQ(writer.Resume(), 0);
        EXPECT_EQ(ReadFileBytes(slow), Bytes("slow contents"));
        EXPECT_TRUE(Temporaries(dir.Path()).empty());
    }
    {
        StoppedNamedSave killed(slow, "never finished");
        ASSERT_TRUE(killed.Started());
        killed.Kill();
        ASSERT_EQ(Temporaries(dir.Path()).size(), 1u); // what a killed save leaves
        SaveText(dir.File("other.bmp"), "again");
        EXPECT_TRUE(Temporaries(dir.Path()).empty());
        EXPECT_EQ(ReadFileBytes(slow), Bytes("slow contents"));
    }
}
