#pragma once
// Byte streams the readers and writers work on: memory blocks (clipboard data, tests, fuzzing)
// and files. Reads past the end raise EReadError; nothing is ever read outside a buffer.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace gf {

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to count bytes; returns how many were read (0 at the end).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes count bytes; returns how many were written.
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    virtual std::int64_t Size() const = 0;
    virtual std::int64_t Position() const = 0;
    virtual void Seek(std::int64_t position) = 0;

    std::int64_t Remaining() const { return Size() - Position(); }
    // Reads exactly count bytes or raises EReadError "Stream read error".
    void ReadBuffer(void* buffer, std::size_t count);
    // Writes exactly count bytes or raises EWriteError "Stream write error".
    void WriteBuffer(const void* buffer, std::size_t count);
    // Moves forward by count bytes; skipping past the end raises EReadError.
    void Skip(std::int64_t count);
};

// Read-only view on a block of memory owned by someone else.
class TReadMemoryStream final : public TStream {
public:
    explicit TReadMemoryStream(std::span<const std::uint8_t> data) : data_(data) {}
    TReadMemoryStream(const void* data, std::size_t size)
        : data_(static_cast<const std::uint8_t*>(data), size) {}
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Size() const override { return static_cast<std::int64_t>(data_.size()); }
    std::int64_t Position() const override { return static_cast<std::int64_t>(pos_); }
    void Seek(std::int64_t position) override;

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

// Growable memory block that can be written and read back.
class TMemoryStream final : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> data) : data_(std::move(data)) {}
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Size() const override { return static_cast<std::int64_t>(data_.size()); }
    std::int64_t Position() const override { return static_cast<std::int64_t>(pos_); }
    void Seek(std::int64_t position) override;
    const std::vector<std::uint8_t>& Data() const { return data_; }
    std::vector<std::uint8_t>& Data() { return data_; }

private:
    std::vector<std::uint8_t> data_;
    std::size_t pos_ = 0;
};

// A file opened through a POSIX descriptor.
class TFileStream final : public TStream {
public:
    enum class Mode { OpenRead, Create };
    // OpenRead raises EFOpenError, Create raises EFCreateError when the file cannot be had.
    // OpenRead refuses anything but a plain file (or a link to one) with ENotRegularFile before
    // reading a byte: a FIFO or a device never blocks the reader.
    TFileStream(const std::string& path, Mode mode);
    // Takes over a descriptor open for writing; name is the file the messages speak of.
    TFileStream(int fd, const std::string& name);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Size() const override;
    std::int64_t Position() const override { return pos_; }
    void Seek(std::int64_t position) override;
    // Flushes the written data to the disk; raises EWriteFailed on failure (as do writes).
    void Flush();
    // Closes the descriptor; raises EWriteFailed when the close reports a failure.
    void Close();
    // Gives the descriptor back to the caller, still open; the stream no longer owns it.
    int Release();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
    std::int64_t pos_ = 0;
    std::int64_t end_ = 0;           // furthest byte written: the length the file is cut to
    mutable std::int64_t size_ = -1; // cached for read-only files
    bool writable_ = false;
};

// Writes a file atomically: the writer fills a temporary file in the target's folder, which
// replaces the target only once it was written, flushed and closed completely. On any failure
// the temporary file is gone, the target is left as it was and the error passes on.
//  - A symbolic link is followed to its final target, which is replaced; the link stays.
//  - A target that exists but is not a plain file is refused with ENotRegularFile; nothing is
//    written.
//  - The replaced file keeps its permission bits, and its owner where the system lets us.
//  - The temporary file has no name until it is complete where the file system allows that, so
//    a killed save leaves nothing behind; elsewhere it is named ".gfsave-XXXXXX", and such files
//    of ours older than an hour are removed by the next save into that folder.
//  - When the folder cannot be written but the file can, the file is written in place (its new
//    size is reserved first, so a full disk is found before a byte of it changes).
// Raises EFCreateError "Cannot create file \"PATH\". REASON" when the file cannot be created
// and EWriteFailed "Writing 'PATH' failed: REASON" when writing it fails (a full disk).
void SaveFileAtomically(const std::string& path, const std::function<void(TStream&)>& writer);
void SaveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// Whole contents of a file; raises EFOpenError or EReadError.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

} // namespace gf
