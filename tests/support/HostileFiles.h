#pragma once
// Small files that claim huge pictures: each is a few hundred kilobytes at most and would take
// gigabytes if a reader believed its header. Built byte by byte so a test states what it holds.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gf::test::hostile {

using Bytes = std::vector<std::uint8_t>;

inline void Le16(Bytes& v, std::uint32_t x) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}
inline void Le32(Bytes& v, std::uint32_t x) {
    Le16(v, x & 0xFFFF);
    Le16(v, x >> 16);
}
inline void Be32(Bytes& v, std::uint32_t x) {
    for (int s = 24; s >= 0; s -= 8)
        v.push_back(static_cast<std::uint8_t>(x >> s));
}

inline void PngChunk(Bytes& out, const char* type, const Bytes& data) {
    Be32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Be32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(4 + data.size()))));
}

// A palette PNG of width x height whose IDAT holds `zeros` zero bytes, stored: 1.1 MB is as much
// as deflate needs for a 32768 x 32768 picture of one colour, so the file passes any check of
// its data's size against its header's.
inline Bytes PngBomb(std::uint32_t width, std::uint32_t height, std::size_t zeros = 1100000) {
    Bytes out = {137, 80, 78, 71, 13, 10, 26, 10};
    Bytes ihdr;
    Be32(ihdr, width);
    Be32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});
    PngChunk(out, "IHDR", ihdr);
    PngChunk(out, "PLTE", Bytes(3, 0));
    const Bytes raw(zeros, 0);
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 0);
    packed.resize(size);
    PngChunk(out, "IDAT", packed);
    PngChunk(out, "IEND", {});
    return out;
}

// An RLE8 (bitCount 8) or RLE4 (bitCount 4) BMP of width x height whose data is `runs` runs of
// 255 pixels: 300 kilobytes of runs pass any ratio a run-length encoder can reach.
inline Bytes BmpRleBomb(std::uint32_t width, std::uint32_t height, int bitCount,
                        std::size_t runs = 150000) {
    Bytes data;
    for (std::size_t i = 0; i < runs; ++i)
        data.insert(data.end(), {0xFF, 0x11});
    data.insert(data.end(), {0, 1});
    const std::uint32_t colours = bitCount == 8 ? 256 : 16;
    const std::uint32_t offset = 14 + 40 + 4 * colours;
    Bytes v = {'B', 'M'};
    Le32(v, offset + static_cast<std::uint32_t>(data.size()));
    Le32(v, 0);
    Le32(v, offset);
    Le32(v, 40);
    Le32(v, width);
    Le32(v, height);
    Le16(v, 1);
    Le16(v, static_cast<std::uint32_t>(bitCount));
    Le32(v, bitCount == 8 ? 1 : 2);
    Le32(v, static_cast<std::uint32_t>(data.size()));
    Le32(v, 0);
    Le32(v, 0);
    Le32(v, colours);
    Le32(v, 0);
    v.resize(offset, 0x40);
    v.insert(v.end(), data.begin(), data.end());
    return v;
}

// A GIF with the given logical screen and one image of the given size at (0, 0), its data a
// run of LZW codes `dataBytes` long (cut short: the header alone must decide). Padded with a
// comment so the file is large enough for the screen's size to look plausible.
inline Bytes GifBomb(std::uint16_t screenW, std::uint16_t screenH, std::uint16_t imageW,
                     std::uint16_t imageH, std::size_t padding = 200000) {
    Bytes v = {'G', 'I', 'F', '8', '9', 'a'};
    Le16(v, screenW);
    Le16(v, screenH);
    v.insert(v.end(), {0x80, 0, 0}); // a global table of two entries
    v.insert(v.end(), {0, 0, 0, 255, 255, 255});
    v.insert(v.end(), {0x21, 0xFE}); // comment extension
    for (std::size_t left = padding; left > 0;) {
        const std::size_t n = left < 255 ? left : 255;
        v.push_back(static_cast<std::uint8_t>(n));
        v.insert(v.end(), n, 'x');
        left -= n;
    }
    v.push_back(0);
    v.push_back(0x2C);
    Le16(v, 0);
    Le16(v, 0);
    Le16(v, imageW);
    Le16(v, imageH);
    v.push_back(0);
    v.push_back(2); // minimum code size
    for (int block = 0; block < 4; ++block) {
        v.push_back(255);
        v.insert(v.end(), 255, 0);
    }
    v.push_back(0);
    v.push_back(0x3B);
    return v;
}

// An 8-bit run-length PCX of width x height: runs of 63 bytes, `runs` of them.
inline Bytes PcxRleBomb(std::uint16_t width, std::uint16_t height, std::size_t runs = 150000) {
    Bytes v(128, 0);
    v[0] = 0x0A;
    v[1] = 5;
    v[2] = 1;
    v[3] = 8;
    v[8] = static_cast<std::uint8_t>((width - 1) & 0xFF);
    v[9] = static_cast<std::uint8_t>((width - 1) >> 8);
    v[10] = static_cast<std::uint8_t>((height - 1) & 0xFF);
    v[11] = static_cast<std::uint8_t>((height - 1) >> 8);
    v[65] = 1;
    v[66] = static_cast<std::uint8_t>(width & 0xFF);
    v[67] = static_cast<std::uint8_t>(width >> 8);
    for (std::size_t i = 0; i < runs; ++i)
        v.insert(v.end(), {0xFF, 0x07});
    return v;
}

// A run-length true-colour TGA (type 10, 24 bits) of width x height: repeat packets of 128
// pixels, `runs` of them.
inline Bytes TgaRleBomb(std::uint16_t width, std::uint16_t height, std::size_t runs = 100000) {
    Bytes v(18, 0);
    v[2] = 10;
    v[12] = static_cast<std::uint8_t>(width & 0xFF);
    v[13] = static_cast<std::uint8_t>(width >> 8);
    v[14] = static_cast<std::uint8_t>(height & 0xFF);
    v[15] = static_cast<std::uint8_t>(height >> 8);
    v[16] = 24;
    for (std::size_t i = 0; i < runs; ++i)
        v.insert(v.end(), {0xFF, 1, 2, 3});
    return v;
}

} // namespace gf::test::hostile
