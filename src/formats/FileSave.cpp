// Saving a file so that a failure or a kill never leaves a torn one: SaveFileAtomically.
//
// The new contents go to a temporary file beside the target that is renamed over it. A named
// temporary (".gfsave-XXXXXX") is locked (flock) by its writer for as long as it lives, so that
// the next save in the folder can tell one a killed save left (nobody holds its lock: removed)
// from one another save is still writing.
#include "formats/Exceptions.h"
#include "formats/Stream.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gf {

namespace {

constexpr const char* TempPrefix = ".gfsave-";
constexpr std::size_t TempSuffixLength = 6;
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

// Whether the link (described by its lstat) in dir may be followed: in a folder everyone may
// write to and only owners may delete from (the shared temporary folder), a link is followed only
// when it is the user's own or the folder owner's, as the system does for its own lookups.
// Otherwise anyone could point a name there at a file of ours and have the save replace it.
bool MayFollowLink(const struct stat& link, const std::string& dir) {
    struct stat folder {};
    if (::stat(dir.c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// The name a chain of symbolic links ends at (the name itself when it is no link). The end may
// not exist yet: a dangling link creates its target.
std::string FinalTarget(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < MaxLinkDepth; ++depth) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        if (!MayFollowLink(st, DirectoryOf(current)))
            throw EFCreateError(CreateErrorText(path, EACCES));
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

// Opens a temporary of ours in the folder without following links, for its lock; -1 when it
// is not one (another user's, no plain file) or cannot be opened.
int OpenTemporaryOfOurs(int dirFd, const char* name) {
    for (int mode : {O_RDONLY, O_WRONLY}) {
        const int fd = ::openat(dirFd, name, mode | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            return fd;
        ::close(fd);
        return -1;
    }
    return -1;
}

// Removes the temporary files of ours that killed saves left in dir: those whose lock no
// process holds. A save still writing holds its lock, whatever the file's age.
void RemoveStaleTemporaries(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    while (const dirent* e = ::readdir(d)) {
        if (!IsTempName(e->d_name))
            continue;
        const int fd = OpenTemporaryOfOurs(::dirfd(d), e->d_name);
        if (fd < 0)
            continue;
        // Removed while locked: a writer that meets this file afterwards finds it unlinked
        // (LockTemporary) and takes another.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(d), e->d_name, 0);
        ::close(fd);
    }
    ::closedir(d);
}

// Takes the writer's lock on a named temporary just made at name. False when a cleaner got
// to it between its creation and the lock (it is locked by the cleaner, or already unlinked).
bool LockTemporary(int fd, const std::string& name) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && opened.st_nlink > 0 && ::lstat(name.c_str(), &named) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Makes the rename that finished a save last: the folder's entry is on the disk too.
void SyncDirectory(const std::string& dir, const std::string& path) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    const int result = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (result != 0 && err != EINVAL && err != EROFS)
        throw EWriteFailed(path, err);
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
// files, or when it cannot link one. The file is locked before it has a name and stays locked
// until it was renamed, so a cleaner never takes it for a leftover.
bool SaveThroughUnnamedFile(const std::string& path, const std::string& target,
                            const std::string& dir, const struct stat* old,
                            const std::function<void(TStream&)>& writer) {
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX) != 0) {
        ::close(fd);
        return false;
    }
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
    if (!linked) {
        ::close(fd);
        return false;
    }
    try {
        RenameOrThrow(name, target, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    SyncDirectory(dir, path);
    return true;
}

// The named way: a ".gfsave-XXXXXX" file beside the target, locked through its own descriptor
// (lockFd) until it was renamed: the written one is closed first, to see its errors.
void SaveThroughNamedFile(const std::string& path, const std::string& target, int fd, int lockFd,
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
        ::close(lockFd);
        throw;
    }
    try {
        RenameOrThrow(temp, target, path);
    } catch (...) {
        ::close(lockFd);
        throw;
    }
    ::close(lockFd);
    SyncDirectory(DirectoryOf(target), path);
}

// Makes and locks a named temporary in dir: its descriptor for writing and the one holding the
// lock, or fd -1 with errno set.
struct TNamedTemporary {
    int Fd = -1;
    int LockFd = -1;
    std::string Name;
};

TNamedTemporary MakeNamedTemporary(const std::string& dir) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        TNamedTemporary temp;
        temp.Name = dir + "/" + TempPrefix + std::string(TempSuffixLength, 'X');
        temp.Fd = ::mkstemp(temp.Name.data());
        if (temp.Fd < 0)
            return temp;
        ::fcntl(temp.Fd, F_SETFD, FD_CLOEXEC);
        // The lock lives on a descriptor of its own: the written one is closed before the
        // rename. A file whose lock a cleaner won is left to it.
        temp.LockFd = ::open(temp.Name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (temp.LockFd >= 0 && LockTemporary(temp.LockFd, temp.Name))
            return temp;
        const int err = errno;
        if (temp.LockFd >= 0)
            ::close(temp.LockFd);
        ::close(temp.Fd);
        if (temp.LockFd < 0 && err != ENOENT) {
            ::unlink(temp.Name.c_str());
            errno = err;
            return {};
        }
    }
    errno = EEXIST;
    return {};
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

    const TNamedTemporary temp = MakeNamedTemporary(dir);
    if (temp.Fd < 0) {
        const int err = errno;
        if ((err == EACCES || err == EPERM) && exists && ::access(target.c_str(), W_OK) == 0) {
            SaveInPlace(path, target, writer);
            return;
        }
        if (err == ENOSPC || err == EDQUOT)
            throw EWriteFailed(path, err);
        throw EFCreateError(CreateErrorText(path, err));
    }
    SaveThroughNamedFile(path, target, temp.Fd, temp.LockFd, temp.Name, old, writer);
}

void SaveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    SaveFileAtomically(path,
                       [bytes](TStream& out) { out.WriteBuffer(bytes.data(), bytes.size()); });
}

} // namespace gf
