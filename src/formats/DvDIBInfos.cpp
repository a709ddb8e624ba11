#include "formats/DvDIBInfos.h"

#include "formats/Exceptions.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <utility>
#include <vector>

namespace gf {

namespace {

// Blocks from this size on are mapped pages of their own; smaller ones come from malloc.
constexpr std::size_t LargeBlock = 1u << 20;
constexpr std::size_t HugePage = 2u << 20;
// Freed large blocks kept for reuse: at most this many, holding at most this many bytes.
constexpr std::size_t PoolBlocks = 4;
constexpr std::size_t PoolBytes = 256u << 20;

std::size_t RoundUp(std::size_t size, std::size_t unit) {
    return (size + unit - 1) / unit * unit;
}

class BlockPool {
public:
    // A kept block of at least size bytes and not much more, or nullptr.
    std::uint8_t* Take(std::size_t size, std::size_t& capacity) {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            const auto [data, cap] = blocks_[i];
            if (cap >= size && cap - size <= cap / 4) {
                blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i));
                bytes_ -= cap;
                capacity = cap;
                return data;
            }
        }
        return nullptr;
    }
    // Keeps the block, dropping the oldest ones beyond the bounds.
    void Give(std::uint8_t* data, std::size_t capacity) {
        std::vector<std::pair<std::uint8_t*, std::size_t>> dropped;
        {
            std::lock_guard lock(mutex_);
            blocks_.emplace_back(data, capacity);
            bytes_ += capacity;
            while (blocks_.size() > PoolBlocks || bytes_ > PoolBytes) {
                dropped.push_back(blocks_.front());
                bytes_ -= blocks_.front().second;
                blocks_.erase(blocks_.begin());
            }
        }
        for (auto [d, cap] : dropped)
            ::munmap(d, cap);
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<std::uint8_t*, std::size_t>> blocks_;
    std::size_t bytes_ = 0;
};

BlockPool& Pool() {
    static BlockPool* pool = new BlockPool; // never destroyed: sections may outlive statics
    return *pool;
}

[[noreturn]] void ThrowNoMemory() {
    throw EOutOfResources("GetFileMap: Cannot Make File Mapping Object");
}

// Zeroed pages on a huge-page boundary (the kernel backs only aligned ranges with huge pages):
// one huge page more is mapped, and the unaligned ends are given back.
std::uint8_t* MapAligned(std::size_t capacity) {
    void* p = ::mmap(nullptr, capacity + HugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        ThrowNoMemory();
    auto* raw = static_cast<std::uint8_t*>(p);
    const std::size_t head = RoundUp(reinterpret_cast<std::uintptr_t>(raw), HugePage) -
                             reinterpret_cast<std::uintptr_t>(raw);
    if (head != 0)
        ::munmap(raw, head);
    if (HugePage - head != 0)
        ::munmap(raw + head + capacity, HugePage - head);
    ::madvise(raw + head, capacity, MADV_HUGEPAGE);
    return raw + head;
}

} // namespace

PixelSection::PixelSection(PixelSection&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      adopted_(std::exchange(other.adopted_, nullptr)) {}

PixelSection& PixelSection::operator=(PixelSection&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        adopted_ = std::exchange(other.adopted_, nullptr);
    }
    return *this;
}

void PixelSection::Allocate(std::size_t size) {
    Take(size, true);
}

void PixelSection::AllocateForOverwrite(std::size_t size) {
    Take(size, false);
}

void PixelSection::Take(std::size_t size, bool zeroed) {
    Release();
    if (size < LargeBlock) {
        // calloc hands out zeroed memory; the small blocks are never worth keeping.
        auto* p = static_cast<std::uint8_t*>(std::calloc(size ? size : 1, 1));
        if (!p)
            ThrowNoMemory();
        data_ = p;
        size_ = size;
        return;
    }
    std::size_t capacity = 0;
    if (std::uint8_t* kept = Pool().Take(size, capacity)) {
        if (zeroed)
            std::memset(kept, 0, size);
        data_ = kept;
    } else {
        // Fresh mapped pages read as zero; huge pages make faulting them in far cheaper.
        capacity = RoundUp(size, HugePage);
        data_ = MapAligned(capacity);
    }
    size_ = size;
    capacity_ = capacity;
}

void PixelSection::Adopt(void* block, std::uint8_t* data, std::size_t size) {
    Release();
    adopted_ = block;
    data_ = data;
    size_ = size;
}

std::uint8_t* PixelSection::ReleaseToMalloc() {
    std::uint8_t* block = nullptr;
    if (adopted_) {
        block = static_cast<std::uint8_t*>(adopted_);
        std::memmove(block, data_, size_);
    } else if (data_ && capacity_ == 0) {
        block = data_;
    }
    if (block) {
        adopted_ = nullptr;
        data_ = nullptr;
        size_ = 0;
    }
    return block;
}

void PixelSection::Release() {
    if (adopted_) {
        std::free(std::exchange(adopted_, nullptr));
        data_ = nullptr;
        size_ = 0;
        return;
    }
    if (!data_)
        return;
    if (capacity_ == 0)
        std::free(data_);
    else
        Pool().Give(data_, capacity_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

TDvDIBInfos TDvDIBInfos::Clone() const {
    TDvDIBInfos t = CopyFormat();
    if (FileMap.Data()) {
        t.FileMap.AllocateForOverwrite(FileMap.Size());
        std::memcpy(t.FileMap.Data(), FileMap.Data(), FileMap.Size());
    }
    t.BitsSize = BitsSize;
    return t;
}

} // namespace gf
