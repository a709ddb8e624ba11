#include "formats/Stream.h"

#include "formats/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gf {

namespace {

std::string ErrnoText(int err) {
    return std::strerror(err);
}

std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void TStream::ReadBuffer(void* buffer, std::size_t count) {
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError("Stream write error");
}

void TStream::Skip(std::int64_t count) {
    if (count < 0 || count > Remaining())
        throw EReadError("Stream read error");
    Seek(Position() + count);
}

// ---- TReadMemoryStream

std::size_t TReadMemoryStream::Read(void* buffer, std::size_t count) {
    std::size_t n = std::min(count, data_.size() - pos_);
    if (n != 0)
        std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return n;
}

std::size_t TReadMemoryStream::Write(const void*, std::size_t) {
    return 0;
}

void TReadMemoryStream::Seek(std::int64_t position) {
    if (position < 0 || position > Size())
        throw EReadError("Stream read error");
    pos_ = static_cast<std::size_t>(position);
}

// ---- TMemoryStream

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    std::size_t n = std::min(count, data_.size() - pos_);
    if (n != 0)
        std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0)
        return 0;
    if (pos_ + count > data_.size())
        data_.resize(pos_ + count);
    std::memcpy(data_.data() + pos_, buffer, count);
    pos_ += count;
    return count;
}

void TMemoryStream::Seek(std::int64_t position) {
    if (position < 0)
        throw EReadError("Stream read error");
    if (static_cast<std::size_t>(position) > data_.size())
        data_.resize(static_cast<std::size_t>(position));
    pos_ = static_cast<std::size_t>(position);
}

// ---- TFileStream

TFileStream::TFileStream(const std::string& path, Mode mode) : path_(path) {
    if (mode == Mode::OpenRead) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ >= 0) {
            struct stat st {};
            if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
                int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
                ::close(fd_);
                fd_ = -1;
                errno = err;
            }
        }
        if (fd_ < 0)
            throw EFOpenError("Cannot open file \"" + path + "\". " + ErrnoText(errno));
    } else {
        // An existing file is overwritten in place and cut to the written length when closed:
        // its pages are reused instead of being freed and allocated again.
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0)
            throw EFCreateError("Cannot create file \"" + path + "\". " + ErrnoText(errno));
        writable_ = true;
    }
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) {
        if (writable_)
            (void)::ftruncate(fd_, end_);
        ::close(fd_);
    }
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd_, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EReadError("Stream read error");
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    pos_ += static_cast<std::int64_t>(done);
    return done;
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd_, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    pos_ += static_cast<std::int64_t>(done);
    end_ = std::max(end_, pos_);
    size_ = -1;
    return done;
}

std::int64_t TFileStream::Size() const {
    if (size_ >= 0 && !writable_)
        return size_;
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return 0;
    size_ = st.st_size;
    return size_;
}

void TFileStream::Seek(std::int64_t position) {
    if (position < 0 || ::lseek(fd_, position, SEEK_SET) < 0)
        throw EReadError("Stream read error");
    pos_ = position;
}

void TFileStream::Flush() {
    if (fd_ >= 0 && writable_ && ::ftruncate(fd_, end_) != 0)
        throw EWriteError("Stream write error");
    if (fd_ >= 0 && ::fsync(fd_) != 0 && errno != EINVAL)
        throw EWriteError("Stream write error");
}

void TFileStream::Close() {
    if (fd_ < 0)
        return;
    int rc = writable_ && ::ftruncate(fd_, end_) != 0 ? -1 : 0;
    rc |= ::close(fd_);
    fd_ = -1;
    if (rc != 0)
        throw EWriteError("Stream write error");
}

// ---- helpers

void SaveFileAtomically(const std::string& path, const std::function<void(TStream&)>& writer) {
    const std::string dir = DirectoryOf(path);
    std::string tmpl = dir + "/." + BaseNameOf(path) + ".XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        throw EFCreateError("Cannot create file \"" + path + "\". " + ErrnoText(errno));
    ::close(fd);
    const std::string tmp = tmpl;
    try {
        {
            TFileStream out(tmp, TFileStream::Mode::Create);
            writer(out);
            out.Flush();
            out.Close();
        }
        // Keep the permissions of the file being replaced; a new file gets the usual ones.
        struct stat st {};
        mode_t mode;
        if (::stat(path.c_str(), &st) == 0) {
            mode = st.st_mode & 07777;
        } else {
            mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        ::chmod(tmp.c_str(), mode);
        if (::rename(tmp.c_str(), path.c_str()) != 0)
            throw EFCreateError("Cannot create file \"" + path + "\". " + ErrnoText(errno));
    } catch (...) {
        ::unlink(tmp.c_str());
        throw;
    }
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    TFileStream in(path, TFileStream::Mode::OpenRead);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(in.Size()));
    in.ReadBuffer(data.data(), data.size());
    return data;
}

} // namespace gf
