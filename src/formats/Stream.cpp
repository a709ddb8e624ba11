/*
 * Implements the byte streams the readers use. TStream's ReadBuffer, WriteBuffer and Skip call the
 * virtual Read, Write and Seek and turn a short transfer into an exception. The two memory streams
 * hold a vector and a position, and only TMemoryStream grows on write or seek. TFileStream wraps a
 * POSIX descriptor and refuses to read anything but a regular file. It tracks the furthest offset
 * written, so that Flush, Close and the destructor cut an overwritten file to that length.
 */
#include "formats/Stream.h"

#include "formats/Exceptions.h"

#include <algorithm>
#include <cctype>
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

} // namespace

void TStream::ReadBuffer(void* buffer, std::size_t count) {
    if (count != 0 && Read(buffer, count) != count)
        throw EEndOfData("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError("Stream write error");
}

void TStream::Skip(std::int64_t count) {
    // Checking against Remaining first means Seek is never asked to move past the end.
    if (count < 0 || count > Remaining())
        throw EEndOfData("Stream read error");
    Seek(Position() + count);
}

// ---- TReadMemoryStream

std::size_t TReadMemoryStream::Read(void* buffer, std::size_t count) {
    // At the end n is 0, nothing is copied, and the 0 returned makes ReadBuffer throw EEndOfData.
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
        throw EEndOfData("Stream read error");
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
    // Writing past the end grows the vector: at pos_ 10 in 4 bytes of data, writing 3 bytes
    // resizes it to 13, and bytes 4 to 9 are zero.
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
        // Without O_NONBLOCK opening a FIFO waits for a writer; the type check below refuses it
        // (and every other file that is not a plain file) before a byte is read.
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0)
            throw EFOpenError("Cannot open file \"" + path + "\". " + ErrnoText(errno));
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd_);
            fd_ = -1;
            throw ENotRegularFile(path);
        }
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        size_ = st.st_size;
    } else {
        // An existing file is overwritten in place and cut to the written length when closed:
        // its pages are reused instead of being freed and allocated again.
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd_ < 0)
            throw EFCreateError("Cannot create file \"" + path + "\". " + ErrnoText(errno));
        writable_ = true;
    }
}

TFileStream::TFileStream(int fd, const std::string& name) : path_(name), fd_(fd), writable_(true) {}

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
        // read may return fewer bytes than asked, so the loop retries after EINTR and stops at 0
        // (end of file), leaving done short for ReadBuffer to report.
        ssize_t n = ::read(fd_, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EReadError("Reading '" + path_ + "' failed: " + ErrnoText(errno));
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
            throw EWriteFailed(path_, errno);
        }
        done += static_cast<std::size_t>(n);
    }
    pos_ += static_cast<std::int64_t>(done);
    end_ = std::max(end_, pos_);
    // The value -1 drops the cached size, so Size() calls fstat again after a write.
    size_ = -1;
    return done;
}

std::int64_t TFileStream::Size() const {
    // A read-only stream answers from the cached size, while a writable one calls fstat each time
    // because writes and truncation change the length; a failing fstat yields 0.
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
        throw EWriteFailed(path_, errno);
    // fsync gives EINVAL for a descriptor that cannot be synced, and that case is not treated as a
    // write failure.
    if (fd_ >= 0 && ::fsync(fd_) != 0 && errno != EINVAL)
        throw EWriteFailed(path_, errno);
}

void TFileStream::Close() {
    if (fd_ < 0)
        return;
    int err = 0;
    // The truncation error takes precedence over a close error, and fd_ is cleared either way so
    // the destructor does not close the descriptor again.
    if (writable_ && ::ftruncate(fd_, end_) != 0)
        err = errno;
    if (::close(fd_) != 0 && err == 0)
        err = errno;
    fd_ = -1;
    if (err != 0)
        throw EWriteFailed(path_, err);
}

int TFileStream::Release() {
    int fd = fd_;
    // The caller now owns the descriptor: Close and the destructor neither truncate nor close it.
    fd_ = -1;
    return fd;
}

std::string EWriteFailed::Text(const std::string& name, int err) {
    std::string reason = ErrnoText(err);
    if (!reason.empty())
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return "Writing '" + name + "' failed: " + reason;
}

// ---- helpers

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    TFileStream in(path, TFileStream::Mode::OpenRead);
    // The buffer is sized once from fstat; a file that is shorter when read makes ReadBuffer throw
    // EEndOfData.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(in.Size()));
    in.ReadBuffer(data.data(), data.size());
    return data;
}

} // namespace gf
