// Shared pieces of the import plug-ins shipped with the program: the information texts, the
// blocks handed to the host and the progress calls. Each plug-in compiles this into itself.
#pragma once

#include "formats/PictureLimits.h"

#include <glyphforge/spi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace spikit {

// Information 0 "00IN", 1 the name, then pattern list and description pairs.
inline int PluginInfo(const char* const* texts, int count, int infono, char* buf, int buflen) {
    if (infono < 0 || infono >= count || !buf || buflen <= 0)
        return 0;
    const std::size_t length = std::strlen(texts[infono]);
    const std::size_t n = length < static_cast<std::size_t>(buflen - 1)
                              ? length
                              : static_cast<std::size_t>(buflen - 1);
    std::memcpy(buf, texts[infono], n);
    buf[n] = 0;
    return static_cast<int>(n);
}

inline std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint16_t U16BE(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t U32BE(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Whether a picture of outBytes bytes can come from an input of len bytes whose encoding expands
// at most `ratio` times: a header that claims more than its data can hold is refused before any
// allocation.
inline bool Plausible(std::uint64_t outBytes, long len, std::uint64_t ratio) {
    return len > 0 && outBytes / ratio <= static_cast<std::uint64_t>(len) + 1024;
}

// The largest picture the host takes (SetPixelLimit), and why the last call failed.
inline std::uint64_t& PixelLimit() {
    static std::uint64_t limit = gf::DefaultMaxPixels;
    return limit;
}
inline std::string& ErrorText() {
    thread_local std::string text;
    return text;
}
// The transparent index of the picture the last successful GetPicture handed over, or -1.
inline int& LastTransparentIndex() {
    thread_local int index = -1;
    return index;
}
// Returns code after noting why it is returned.
inline int Fail(int code, std::string why) {
    ErrorText() = std::move(why);
    return code;
}
// True when a width x height picture is within the host's limit; otherwise notes why not
// (prefixed with what, "picture" or "image").
inline bool SizeOk(std::int64_t width, std::int64_t height, const char* what = "picture") {
    std::string problem = gf::PictureSizeProblem(width, height, PixelLimit());
    if (problem.empty())
        return true;
    ErrorText() = std::string(what) + " " + problem;
    return false;
}
inline int CopyErrorText(char* buf, int buflen) {
    const std::string& text = ErrorText();
    if (!buf || buflen <= 0 || text.empty())
        return 0;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(buflen - 1));
    std::memcpy(buf, text.data(), n);
    buf[n] = 0;
    return static_cast<int>(n);
}

// Reports progress every so many rows; true when the host asks to stop.
class Progress {
public:
    Progress(GfSpiProgress proc, intptr_t data, int total)
        : proc_(proc), data_(data), total_(total) {}
    bool Stop(int done) {
        if (!proc_ || (done != 0 && done != total_ && (done & 63) != 0))
            return false;
        return proc_(done, total_, data_) != 0;
    }

private:
    GfSpiProgress proc_;
    intptr_t data_;
    int total_;
};

// The picture as the plug-ins build it: rows top row first, then handed over bottom row first.
// Indexed pictures keep one byte per pixel here and are packed to 1, 4 or 8 bits when handed.
struct Picture {
    int Width = 0;
    int Height = 0;
    int BitCount = 8;                  // 1, 4, 8 (indexed) or 24 (blue, green, red)
    std::vector<std::uint8_t> Palette; // red, green, blue triples for indexed pictures
    std::vector<std::uint8_t> Pixels;  // Width (x3 for 24 bits) bytes per row, top row first
    // 8-bit pictures are decoded straight into the rows block the host gets, bottom row first.
    GfSpiBlock* Direct = nullptr;
    std::size_t Stride = 0;
    int TransparentIndex = -1; // the colour table index marked transparent, or -1

    Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() { std::free(Direct); }

    std::size_t RowBytes() const {
        return static_cast<std::size_t>(Width) * (BitCount == 24 ? 3 : 1);
    }
    // Allocates the rows once the size is known; refuses a size beyond the host's limit.
    bool Allocate() {
        if (!SizeOk(Width, Height))
            return false;
        if (BitCount == 8) {
            Stride = (static_cast<std::size_t>(Width) + 3) / 4 * 4;
            Direct = gf_spi_block_alloc(Stride * static_cast<std::size_t>(Height));
            return Direct != nullptr;
        }
        try {
            Pixels.assign(RowBytes() * static_cast<std::size_t>(Height), 0);
            return true;
        } catch (...) {
            return false;
        }
    }
    std::uint8_t* Row(int y) {
        if (Direct)
            return static_cast<std::uint8_t*>(gf_spi_block_data(Direct)) +
                   Stride * static_cast<std::size_t>(Height - 1 - y);
        return Pixels.data() + RowBytes() * static_cast<std::size_t>(y);
    }
};

inline void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Builds the header block and the rows block. Returns GF_SPI_OK or GF_SPI_NO_MEMORY.
inline int Hand(Picture& pic, GfSpiBlock** info, GfSpiBlock** bits) {
    const int colors = pic.BitCount == 24 ? 0 : 1 << pic.BitCount;
    const std::size_t stride = (static_cast<std::size_t>(pic.BitCount) * pic.Width + 31) / 32 * 4;
    GfSpiBlock* head = gf_spi_block_alloc(40 + 4 * static_cast<std::size_t>(colors));
    GfSpiBlock* rows =
        pic.Direct ? nullptr : gf_spi_block_alloc(stride * static_cast<std::size_t>(pic.Height));
    if (!head || (!rows && !pic.Direct)) {
        std::free(head);
        std::free(rows);
        return GF_SPI_NO_MEMORY;
    }
    auto* h = static_cast<std::uint8_t*>(gf_spi_block_data(head));
    Put32(h, 40);
    Put32(h + 4, static_cast<std::uint32_t>(pic.Width));
    Put32(h + 8, static_cast<std::uint32_t>(pic.Height));
    h[12] = 1;
    h[14] = static_cast<std::uint8_t>(pic.BitCount);
    Put32(h + 20, static_cast<std::uint32_t>(stride * pic.Height));
    Put32(h + 32, static_cast<std::uint32_t>(colors));
    for (int i = 0; i < colors && static_cast<std::size_t>(3 * i + 2) < pic.Palette.size(); ++i) {
        h[40 + 4 * i] = pic.Palette[3 * i + 2];
        h[40 + 4 * i + 1] = pic.Palette[3 * i + 1];
        h[40 + 4 * i + 2] = pic.Palette[3 * i];
    }
    if (pic.Direct) {
        *info = head;
        *bits = pic.Direct;
        pic.Direct = nullptr;
        return GF_SPI_OK;
    }
    auto* out = static_cast<std::uint8_t*>(gf_spi_block_data(rows));
    const std::size_t rowBytes = pic.RowBytes();
    for (int y = 0; y < pic.Height; ++y) {
        const std::uint8_t* src = pic.Pixels.data() + rowBytes * y;
        std::uint8_t* dst = out + stride * static_cast<std::size_t>(pic.Height - 1 - y);
        if (pic.BitCount == 24) {
            for (int x = 0; x < pic.Width; ++x) { // red, green, blue to blue, green, red
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
        } else if (pic.BitCount == 8) {
            std::memcpy(dst, src, rowBytes);
        } else {
            const int perByte = 8 / pic.BitCount;
            const int mask = (1 << pic.BitCount) - 1;
            for (int x = 0; x < pic.Width; ++x) {
                const int shift = 8 - pic.BitCount * (x % perByte + 1);
                dst[x / perByte] |= static_cast<std::uint8_t>((src[x] & mask) << shift);
            }
        }
    }
    *info = head;
    *bits = rows;
    return GF_SPI_OK;
}

// Bit-planes to indices: bit x of plane p (most significant bit first) is bit p of pixel x.
inline void UnpackPlanes(const std::uint8_t* line, std::size_t planeBytes, int planes, int width,
                         std::uint8_t* row) {
    for (int x = 0; x < width; ++x) {
        int v = 0;
        for (int plane = 0; plane < planes; ++plane)
            v |= ((line[planeBytes * plane + x / 8] >> (7 - x % 8)) & 1) << plane;
        row[x] = static_cast<std::uint8_t>(v);
    }
}

// The body of every plug-in's GetPicture: decode into a Picture, hand it over; nothing thrown
// crosses the C boundary.
template <typename Decode>
int ReadPicture(Decode decode, const void* buf, long len, unsigned flag, GfSpiBlock** info,
                GfSpiBlock** bits, GfSpiProgress progress, intptr_t data) {
    ErrorText().clear();
    LastTransparentIndex() = -1;
    if (!(flag & GF_SPI_INPUT_MEMORY) || !info || !bits)
        return GF_SPI_NOT_IMPLEMENTED;
    try {
        Picture pic;
        const int result = decode(buf, len, pic, progress, data);
        if (result == GF_SPI_OK && !SizeOk(pic.Width, pic.Height))
            return GF_SPI_NO_MEMORY; // a decoder that forgot to ask: nothing larger leaves here
        if (result != GF_SPI_OK)
            return result;
        const int handed = Hand(pic, info, bits);
        if (handed == GF_SPI_OK && pic.BitCount <= 8)
            LastTransparentIndex() = pic.TransparentIndex;
        return handed;
    } catch (...) {
        return Fail(GF_SPI_NO_MEMORY, "out of memory");
    }
}

// The two optional entry points every shipped plug-in exports, for its own file to expand once.
#define GF_SPIKIT_LIMIT_ENTRY_POINTS                                                               \
    GF_SPI_EXPORT void SetPixelLimit(uint64_t max_pixels) {                                        \
        spikit::PixelLimit() = max_pixels ? max_pixels : gf::DefaultMaxPixels;                     \
    }                                                                                              \
    GF_SPI_EXPORT int GetErrorText(char* buf, int buflen) {                                        \
        return spikit::CopyErrorText(buf, buflen);                                                 \
    }

inline void FillInfo(GfSpiPictureInfo* info, int width, int height, int depth) {
    std::memset(info, 0, sizeof *info);
    info->width = width;
    info->height = height;
    info->color_depth = static_cast<int16_t>(depth);
}

} // namespace spikit
