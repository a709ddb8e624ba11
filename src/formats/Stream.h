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
    TFileStream(const std::string& path, Mode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Size() const override;
    std::int64_t Position() const override { return pos_; }
    void Seek(std::int64_t position) override;
    // Flushes the written data to the disk; raises EWriteError on failure.
    void Flush();
    // Closes the descriptor; raises EWriteError when the close reports a failure.
    void Close();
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
// the temporary file is removed, the target is left as it was and the error passes on. A target
// that cannot be created raises EFCreateError "Cannot create file \"PATH\". REASON".
void SaveFileAtomically(const std::string& path, const std::function<void(TStream&)>& writer);

// Whole contents of a file; raises EFOpenError or EReadError.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

} // namespace gf
