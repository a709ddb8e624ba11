#pragma once
// The PNG reader's inner steps, shared by the reader's entry points in ZentilPng.cpp: reading and
// checking the chunks (PngChunks.cpp), then inflating, unfiltering and walking the rows of the
// image data, Adam7 passes included (PngRows.cpp).
#include "formats/Stream.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace gf::png {

inline constexpr const char* kInvalid = "Invalid PNG Image";
inline constexpr const char* kUnsupported = "Unsupported PNG Image";
inline constexpr const char* kZlibError = "Zlib Error";

[[noreturn]] void ThrowInvalid();

enum ColorType { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

// What the chunks before and around the image data say.
struct PngStructure {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    int Depth = 0;     // bits per sample (per index for palette images)
    int ColorType = 0; // a ColorType
    bool Interlaced = false;
    // A valid file in a form this reader does not take (a side above MaxImageSide).
    bool Unsupported = false;

    std::array<std::uint8_t, 768> Palette{}; // red, green, blue; entries past the chunk black
    int PaletteEntries = 0;
    std::array<std::uint8_t, 256> PaletteAlpha{}; // from tRNS, 255 where it says nothing
    // tRNS of a grey or RGB image: the one sample value (per channel) that is transparent.
    bool HasKey = false;
    std::array<std::uint16_t, 3> Key{};

    // The first run of IDAT chunks, joined (empty when reading the header only).
    std::vector<std::uint8_t> Data;

    int Channels() const;
    int BitsPerPixel() const { return Channels() * Depth; }
    // Filtered bytes of one row of `width` pixels, filter byte excluded.
    std::size_t RowBytes(std::uint32_t width) const;
    // Bytes the inflated image data holds: every pass's rows with their filter bytes.
    std::uint64_t RawSize() const;
};

// Checks the signature and reads the chunks up to IEND (or only up to the first IDAT when
// headerOnly), checking each one's CRC. Damaged files raise EInvalidGraphic kInvalid; a stream
// that ends early raises EEndOfData.
PngStructure ReadPngChunks(TStream& stream, bool headerOnly);

// Inflates the image data into exactly s.RawSize() bytes. Data after the last row is ignored;
// data that ends before it raises kInvalid.
std::vector<std::uint8_t> InflateImageData(const PngStructure& s);

// One reconstructed row: `count` pixels of the picture's row `y`, at columns x0, x0 + dx, ...;
// `bytes` holds them packed as the file stores them.
struct PngRow {
    const std::uint8_t* Bytes;
    std::uint32_t Count;
    std::uint32_t Y;
    std::uint32_t X0;
    std::uint32_t Dx;
};

// Undoes the filters of the inflated data in place and hands every row to `take`, pass by pass
// for an interlaced image.
void ForEachRow(const PngStructure& s, std::vector<std::uint8_t>& raw,
                const std::function<void(const PngRow&)>& take);

} // namespace gf::png
