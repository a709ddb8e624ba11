#pragma once
// The parts of a device-independent bitmap that travel together: info header, colour table,
// the spare mask words and the pixel storage. Conversions take one and produce another.
#include "bitmap/Types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace gf {

// The 40-byte BITMAPINFOHEADER, in memory order.
struct BitmapInfoHeader {
    std::uint32_t Size = 40;
    std::int32_t Width = 0;
    std::int32_t Height = 0; // negative for top-down rows
    std::uint16_t Planes = 1;
    std::uint16_t BitCount = 0;
    std::uint32_t Compression = 0; // 0 none, 1 RLE8, 2 RLE4, 3 bit fields (only while reading)
    std::uint32_t SizeImage = 0;
    std::int32_t XPelsPerMeter = 0;
    std::int32_t YPelsPerMeter = 0;
    std::uint32_t ClrUsed = 0;
    std::uint32_t ClrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;

// Bytes in one uncompressed row of the given width and bit count.
constexpr std::size_t DibRowSize(std::int64_t width, int bitCount) {
    return static_cast<std::size_t>(((width * bitCount + 31) / 32) * 4);
}

// Pixel storage of an exact size. Large blocks come from the system already zeroed, so making a
// big empty image costs no pass over its bytes, and are asked for as huge pages. Large blocks
// that are let go are kept for a while (a few, up to a bound) and handed out again, so opening
// picture after picture does not fault in and zero fresh pages each time.
class PixelSection {
public:
    PixelSection() = default;
    explicit PixelSection(std::size_t size) { Allocate(size); }
    ~PixelSection() { Release(); }
    PixelSection(PixelSection&& other) noexcept;
    PixelSection& operator=(PixelSection&& other) noexcept;
    PixelSection(const PixelSection&) = delete;
    PixelSection& operator=(const PixelSection&) = delete;

    // Zero-filled storage. Raises EOutOfResources "GetFileMap: Cannot Make File Mapping Object"
    // when memory is short.
    void Allocate(std::size_t size);
    // Storage whose bytes are left as they are: for a caller that writes every one of them.
    void AllocateForOverwrite(std::size_t size);
    // Takes a block from malloc whose `size` bytes from `data` on are the pixels, so a picture
    // another piece of code decoded into its own block is used without a copy; the block is
    // released with free().
    void Adopt(void* block, std::uint8_t* data, std::size_t size);
    void Release();
    // Hands the pixels over as a block from malloc that starts with them (moved to its start
    // when they lay further in), for the caller to free with free(); nullptr, with nothing
    // changed, when they live in mapped pages.
    std::uint8_t* ReleaseToMalloc();
    std::uint8_t* Data() { return data_; }
    const std::uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    void Take(std::size_t size, bool zeroed);

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0; // bytes of the block behind data_ (0: a small malloc block)
    void* adopted_ = nullptr;  // the malloc block data_ lies in, when adopted
};

struct TDvDIBInfos {
    std::int64_t BitsSize = 0; // byte size of the pixel storage
    PixelSection FileMap;      // owns the pixel bytes
    BitmapInfoHeader Header{};
    std::array<RGBQuad, 256> Colors{};
    std::array<std::uint32_t, 4> Masks{}; // bit-field masks while a 16- or 32-bit file is read

    TDvDIBInfos() = default;
    TDvDIBInfos(TDvDIBInfos&&) noexcept = default;
    TDvDIBInfos& operator=(TDvDIBInfos&&) noexcept = default;
    TDvDIBInfos(const TDvDIBInfos&) = delete;
    TDvDIBInfos& operator=(const TDvDIBInfos&) = delete;

    std::uint8_t* Bits() { return FileMap.Data(); }
    const std::uint8_t* Bits() const { return FileMap.Data(); }

    // A copy of header, colour table and masks, without pixel storage.
    TDvDIBInfos CopyFormat() const {
        TDvDIBInfos t;
        t.Header = Header;
        t.Colors = Colors;
        t.Masks = Masks;
        return t;
    }
    // A full copy, pixels included.
    TDvDIBInfos Clone() const;
    // Gives the infos a new zero-filled section of size bytes and sets BitsSize.
    void AllocateBits(std::size_t size) {
        FileMap.Allocate(size);
        BitsSize = static_cast<std::int64_t>(size);
    }
    // The same for a caller that writes every byte of the section.
    void AllocateBitsForOverwrite(std::size_t size) {
        FileMap.AllocateForOverwrite(size);
        BitsSize = static_cast<std::int64_t>(size);
    }
    void ReleaseBits() {
        FileMap.Release();
        BitsSize = 0;
    }

    int Width() const { return Header.Width; }
    int AbsHeight() const { return Header.Height < 0 ? -Header.Height : Header.Height; }
    std::size_t RowSize() const { return DibRowSize(Header.Width, Header.BitCount); }
    // Pointer to the storage row that holds picture line y counted from the top.
    std::uint8_t* TopDownRow(int y) {
        int r = Header.Height < 0 ? y : AbsHeight() - 1 - y;
        return Bits() + static_cast<std::size_t>(r) * RowSize();
    }
    const std::uint8_t* TopDownRow(int y) const {
        int r = Header.Height < 0 ? y : AbsHeight() - 1 - y;
        return Bits() + static_cast<std::size_t>(r) * RowSize();
    }
};

// Default colour-table size of a bit count: 2, 16, 256, or 0 for true colour.
constexpr int DefaultColorCount(int bitCount) {
    return bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0;
}

} // namespace gf
