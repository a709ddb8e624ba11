#include "bitmap/IndexedBitmap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include <sys/mman.h>

namespace gf {

namespace {

// Large pictures ask for 2 MB pages where the kernel grants them on request: a fresh 64 MB
// picture then costs 32 page faults instead of 16384, which is most of the time a whole-picture
// operation (a turn, a stretch, an undo copy) would otherwise spend on memory it just received.
constexpr std::size_t LargeBlock = std::size_t{4} << 20;

std::uint8_t* PreferLargePages(void* block, std::size_t bytes) {
    if (block != nullptr && bytes >= LargeBlock) {
        constexpr std::uintptr_t page = 4096;
        const auto start = reinterpret_cast<std::uintptr_t>(block) & ~(page - 1);
        const auto end = reinterpret_cast<std::uintptr_t>(block) + bytes;
        // Only a hint: where it is refused the ordinary pages serve.
        (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
    return static_cast<std::uint8_t*>(block);
}

} // namespace

IndexedBitmap::IndexedBitmap(int width, int height, int bitCount) : bitCount_(bitCount) {
    if (bitCount != 4 && bitCount != 8)
        throw std::invalid_argument("IndexedBitmap: bit count must be 4 or 8");
    SetSize(width, height);
}

namespace {

std::shared_ptr<std::uint8_t> Own(void* block, std::size_t bytes) {
    if (block == nullptr)
        throw std::bad_alloc();
    try {
        return std::shared_ptr<std::uint8_t>(PreferLargePages(block, bytes),
                                             [](std::uint8_t* p) { std::free(p); });
    } catch (...) {
        std::free(block);
        throw;
    }
}

} // namespace

void IndexedBitmap::MakeOwn() {
    if (pixels_.use_count() <= 1)
        return;
    const std::size_t bytes = stride_ * static_cast<std::size_t>(height_);
    std::shared_ptr<std::uint8_t> own = Own(std::malloc(bytes), bytes);
    std::memcpy(own.get(), pixels_.get(), bytes);
    pixels_ = std::move(own);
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
    const std::size_t bytes = stride_ * static_cast<std::size_t>(height_);
    pixels_ = Own(std::calloc(stride_, static_cast<std::size_t>(height_)), bytes);
}

IndexedBitmap IndexedBitmap::FromMallocRows(int width, int height, int bitCount,
                                            std::uint8_t* rows) {
    if (bitCount != 4 && bitCount != 8) {
        std::free(rows);
        throw std::invalid_argument("IndexedBitmap: bit count must be 4 or 8");
    }
    IndexedBitmap b;
    b.width_ = width;
    b.height_ = height;
    b.bitCount_ = bitCount;
    b.stride_ = StrideFor(width, bitCount);
    b.pixels_ = Own(rows, b.stride_ * static_cast<std::size_t>(height));
    return b;
}

} // namespace gf
