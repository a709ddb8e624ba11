// Saving a file so that a failure or a kill never leaves a torn one: SaveFileAtomically.
#include "formats/Exceptions.h"
#include "formats/Stream.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace gf {

namespace {

constexpr const char* TempPrefix = ".gfsave-";
constexpr std::size_t TempSuffixLength = 6;
constexpr std::time_t StaleTempSeconds = 3600;
constexpr int MaxLinkDepth = 40;

std::string CreateErrorText(const std::string& path, int err) {
    return "Cannot create file \"" + path + "\". " + std::strerror(err);
}

std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The name a chain of symbolic links ends at (the name itself when it is no link). The end may
// not exist yet: a dangling link creates its target.
std::string FinalTarget(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < MaxLinkDepth; ++depth) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size())
            throw EFCreateError(CreateErrorText(path, n < 0 ? errno : ENAMETOOLONG));
        link.resize(static_cast<std::size_t>(n));
        current = link.front() == '/' ? link : DirectoryOf(current) + "/" + link;
    }
    throw EFCreateError(CreateErrorText(path, ELOOP));
}

bool IsTempName(const char* name) {
    const std::size_t prefix = std::strlen(TempPrefix);
    return std::strncmp(name, TempPrefix, prefix) == 0 &&
           std::strlen(name) == prefix + TempSuffixLength;
}

// Removes temporary files of ours that a killed save left in dir more than an hour ago.
void RemoveStaleTemporaries(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    const std::time_t now = std::time(nullptr);
    const uid_t me = ::geteuid();
    while (const dirent* e = ::readdir(d)) {
        if (!IsTempName(e->d_name))
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == me && now - st.st_mtime > StaleTempSeconds)
            ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

std::string RandomTempName(const std::string& dir) {
    static thread_local std::mt19937 random{std::random_device{}()};
    static constexpr char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = dir + "/" + TempPrefix;
    for (std::size_t i = 0; i < TempSuffixLength; ++i)
        name += Letters[random() % (sizeof Letters - 1)];
    return name;
}

mode_t NewFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The replaced file's owner and permission bits go to the new one; the owner only where the
// system lets us (changing the owner may clear set-id bits, so the mode comes after it).
void TakeOverAttributes(int fd, const struct stat* old) {
    if (!old) {
        ::fchmod(fd, NewFileMode());
        return;
    }
    if (::fchown(fd, old->st_uid, old->st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
    ::fchmod(fd, old->st_mode & 07777);
}

// Fills the descriptor through the writer and flushes it; the descriptor stays open.
void FillAndFlush(int fd, const std::string& path, const std::function<void(TStream&)>& writer) {
    TFileStream out(fd, path);
    try {
        writer(out);
        out.Flush();
    } catch (...) {
        out.Release();
        throw;
    }
    out.Release();
}

// Gives an unnamed, complete temporary file the name `name`. False when the system cannot.
bool LinkUnnamed(int fd, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

void CloseOrThrow(int fd, const std::string& path) {
    if (::close(fd) != 0)
        throw EWriteFailed(path, errno);
}

void RenameOrThrow(const std::string& from, const std::string& to, const std::string& path) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        int err = errno;
        ::unlink(from.c_str());
        throw EFCreateError(CreateErrorText(path, err));
    }
}

// The unnamed way: O_TMPFILE, filled, then linked under a temporary name and renamed over the
// target. Returns false (having written nothing anywhere) when the file system has no unnamed
// files, or when it cannot link one.
bool SaveThroughUnnamedFile(const std::string& path, const std::string& target,
                            const std::string& dir, const struct stat* old,
                            const std::function<void(TStream&)>& writer) {
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    try {
        FillAndFlush(fd, path, writer);
        TakeOverAttributes(fd, old);
    } catch (...) {
        ::close(fd);
        throw;
    }
    std::string name;
    bool linked = false;
    for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
        name = RandomTempName(dir);
        linked = LinkUnnamed(fd, name);
        if (!linked && errno != EEXIST)
            break;
    }
    ::close(fd);
    if (!linked)
        return false;
    RenameOrThrow(name, target, path);
    return true;
}

// The named way: a ".gfsave-XXXXXX" file beside the target.
void SaveThroughNamedFile(const std::string& path, const std::string& target, int fd,
                          const std::string& temp, const struct stat* old,
                          const std::function<void(TStream&)>& writer) {
    try {
        FillAndFlush(fd, path, writer);
        TakeOverAttributes(fd, old);
        int closing = fd;
        fd = -1;
        CloseOrThrow(closing, path);
    } catch (...) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    RenameOrThrow(temp, target, path);
}

// A folder we may not write in, holding a file we may: the file is rewritten in place. The new
// contents are made in memory first and their size reserved on the disk, so a writer failure or
// a full disk leaves the file as it was.
void SaveInPlace(const std::string& path, const std::string& target,
                 const std::function<void(TStream&)>& writer) {
    TMemoryStream contents;
    writer(contents);
    const std::vector<std::uint8_t>& bytes = contents.Data();
    int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw EFCreateError(CreateErrorText(path, errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw ENotRegularFile(path);
    }
    if (!bytes.empty()) {
        int err = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
        if (err != 0 && err != EOPNOTSUPP && err != EINVAL) {
            ::close(fd);
            throw EWriteFailed(path, err);
        }
    }
    TFileStream out(fd, path);
    out.WriteBuffer(bytes.data(), bytes.size());
    out.Flush();
    out.Close();
}

} // namespace

void SaveFileAtomically(const std::string& path, const std::function<void(TStream&)>& writer) {
    const std::string target = FinalTarget(path);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        throw ENotRegularFile(path);
    const struct stat* old = exists ? &st : nullptr;
    const std::string dir = DirectoryOf(target);
    RemoveStaleTemporaries(dir);

    if (SaveThroughUnnamedFile(path, target, dir, old, writer))
        return;

    std::string temp = dir + "/" + TempPrefix + std::string(TempSuffixLength, 'X');
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        const int err = errno;
        if ((err == EACCES || err == EPERM) && exists && ::access(target.c_str(), W_OK) == 0) {
            SaveInPlace(path, target, writer);
            return;
        }
        if (err == ENOSPC || err == EDQUOT)
            throw EWriteFailed(path, err);
        throw EFCreateError(CreateErrorText(path, err));
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    SaveThroughNamedFile(path, target, fd, temp, old, writer);
}

void SaveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    SaveFileAtomically(path,
                       [bytes](TStream& out) { out.WriteBuffer(bytes.data(), bytes.size()); });
}

} // namespace gf
