#pragma once
// The in-memory picture every part of the editor works on: one byte per pixel, each a colour
// index, with its own 256-entry colour table. Rows are padded to a multiple of 4 bytes and must
// be reached through Row(); no code may assume the rows are contiguous.
//
// Copies share their pixels until one of them is written: a copy (an undo record, the
// checkpoint of a command) costs nothing until the picture changes. Writing means asking for a
// non-const Row(); that call gives the bitmap pixels of its own first, so a row pointer taken
// before the bitmap was copied must not be written through after the copy. Threads that write
// one bitmap call MakeOwn() before they start.
//
// A bitmap may also hold 4 bits per pixel (two pixels a byte, high nibble first). That form only
// exists between reading a 16-colour file and Expand4BitTo8Bit; every pixel operation expects 8.
#include "bitmap/Types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace gf {

class IndexedBitmap {
public:
    IndexedBitmap() = default;
    IndexedBitmap(int width, int height, int bitCount = 8);
    IndexedBitmap(const IndexedBitmap& other) = default;
    IndexedBitmap& operator=(const IndexedBitmap& other) = default;
    IndexedBitmap(IndexedBitmap&&) noexcept = default;
    IndexedBitmap& operator=(IndexedBitmap&&) noexcept = default;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitCount() const { return bitCount_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    // Bytes from one row to the next.
    std::size_t Stride() const { return stride_; }

    // Resizing leaves the pixels undefined (zero here); setting a side to 0 releases the storage.
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    // 4 or 8; the pixels become undefined (zero here).
    void SetBitCount(int bitCount);

    std::uint8_t* Row(int y) {
        if (pixels_.use_count() > 1)
            MakeOwn();
        return pixels_.get() + static_cast<std::size_t>(y) * stride_;
    }
    const std::uint8_t* Row(int y) const {
        return pixels_.get() + static_cast<std::size_t>(y) * stride_;
    }

    std::array<RGBQuad, 256>& ColorTable() { return colors_; }
    const std::array<RGBQuad, 256>& ColorTable() const { return colors_; }

    // Takes over a block from malloc that holds the rows (StrideFor bytes each, top row first),
    // so a picture decoded elsewhere becomes a bitmap without a copy; freed with free().
    static IndexedBitmap FromMallocRows(int width, int height, int bitCount, std::uint8_t* rows);

    static std::size_t StrideFor(int width, int bitCount) {
        return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32) *
               4;
    }

    // Gives the bitmap pixels no other bitmap shares (a copy of them when shared).
    void MakeOwn();
    // Whether other bitmaps share these pixels (what a write would copy).
    bool SharesPixels() const { return pixels_.use_count() > 1; }

private:
    void Allocate();

    int width_ = 0;
    int height_ = 0;
    int bitCount_ = 8;
    std::size_t stride_ = 0;
    // calloc'd: a large fresh block comes from the system already cleared, so new pictures
    // are not cleared twice. Shared by copies until written.
    std::shared_ptr<std::uint8_t> pixels_;
    std::array<RGBQuad, 256> colors_{};
};

} // namespace gf
