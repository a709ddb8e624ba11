#include "bitmap/IndexedBitmap.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace gf {

IndexedBitmap::IndexedBitmap(int width, int height, int bitCount) : bitCount_(bitCount) {
    if (bitCount != 4 && bitCount != 8)
        throw std::invalid_argument("IndexedBitmap: bit count must be 4 or 8");
    SetSize(width, height);
}

IndexedBitmap::IndexedBitmap(const IndexedBitmap& other)
    : width_(other.width_), height_(other.height_), bitCount_(other.bitCount_),
      stride_(other.stride_), colors_(other.colors_) {
    std::size_t bytes = stride_ * static_cast<std::size_t>(height_);
    if (bytes != 0) {
        pixels_.reset(static_cast<std::uint8_t*>(std::malloc(bytes)));
        if (!pixels_)
            throw std::bad_alloc();
        std::memcpy(pixels_.get(), other.pixels_.get(), bytes);
    }
}

IndexedBitmap& IndexedBitmap::operator=(const IndexedBitmap& other) {
    if (this != &other) {
        IndexedBitmap copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void IndexedBitmap::SetSize(int width, int height) {
    if (width < 0 || height < 0)
        throw std::invalid_argument("IndexedBitmap: negative size");
    width_ = width;
    height_ = height;
    Allocate();
}

void IndexedBitmap::SetBitCount(int bitCount) {
    if (bitCount != 4 && bitCount != 8)
        throw std::invalid_argument("IndexedBitmap: bit count must be 4 or 8");
    bitCount_ = bitCount;
    Allocate();
}

void IndexedBitmap::Allocate() {
    if (width_ == 0 || height_ == 0) {
        pixels_.reset();
        stride_ = width_ == 0 ? 0 : StrideFor(width_, bitCount_);
        return;
    }
    stride_ = StrideFor(width_, bitCount_);
    // Cleared: new pixels read as index 0.
    pixels_.reset(
        static_cast<std::uint8_t*>(std::calloc(stride_, static_cast<std::size_t>(height_))));
    if (!pixels_)
        throw std::bad_alloc();
}

IndexedBitmap IndexedBitmap::FromMallocRows(int width, int height, int bitCount,
                                            std::uint8_t* rows) {
    IndexedBitmap b;
    b.pixels_.reset(rows);
    if (bitCount != 4 && bitCount != 8)
        throw std::invalid_argument("IndexedBitmap: bit count must be 4 or 8");
    b.width_ = width;
    b.height_ = height;
    b.bitCount_ = bitCount;
    b.stride_ = StrideFor(width, bitCount);
    return b;
}

void IndexedBitmap::FreePixels::operator()(std::uint8_t* p) const noexcept {
    std::free(p);
}

} // namespace gf
