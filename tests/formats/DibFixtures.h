#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
// Small DIBs built in code for the codec and conversion tests: plain images of any bit count with
// pixel access by storage row, and compressed ones from a list of RLE bytes.
#include "formats/DvDIBInfos.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace gf::test {

// A zero-filled plain DIB; height < 0 gives top-down rows.
inline TDvDIBInfos MakeDib(int width, int height, int bitCount, int clrUsed = -1) {
    TDvDIBInfos d;
    d.Header.Width = width;
    d.Header.Height = height;
    d.Header.BitCount = static_cast<std::uint16_t>(bitCount);
    d.Header.ClrUsed =
        static_cast<std::uint32_t>(clrUsed >= 0 ? clrUsed : DefaultColorCount(bitCount));
    const int rows = height < 0 ? -height : height;
    d.AllocateBits(DibRowSize(width, bitCount) * static_cast<std::size_t>(rows));
    return d;
}

// A compressed DIB holding exactly the given bytes.
inline TDvDIBInfos MakeRle(int width, int height, int bitCount,
                           const std::vector<std::uint8_t>& bytes) {
    TDvDIBInfos d;
    d.Header.Width = width;
    d.Header.Height = height;
    d.Header.BitCount = static_cast<std::uint16_t>(bitCount);
    d.Header.Compression = bitCount == 8 ? BI_RLE8 : BI_RLE4;
    d.Header.SizeImage = static_cast<std::uint32_t>(bytes.size());
    d.Header.ClrUsed = static_cast<std::uint32_t>(DefaultColorCount(bitCount));
    d.AllocateBits(bytes.size());
    if (!bytes.empty())
        std::memcpy(d.Bits(), bytes.data(), bytes.size());
    return d;
}

inline std::vector<std::uint8_t> SectionOf(const TDvDIBInfos& d) {
    if (!d.Bits())
        return {};
    return {d.Bits(), d.Bits() + d.BitsSize};
}

// Pixel value of a 1-, 4- or 8-bit DIB at column x of storage row `row`.
inline int GetIndex(const TDvDIBInfos& d, int x, int row) {
    const std::uint8_t* p = d.Bits() + static_cast<std::size_t>(row) * d.RowSize();
    switch (d.Header.BitCount) {
    case 1:
        return (p[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        return x % 2 == 0 ? p[x / 2] >> 4 : p[x / 2] & 15;
    default:
        return p[x];
    }
}

inline void SetIndex(TDvDIBInfos& d, int x, int row, int value) {
    std::uint8_t* p = d.Bits() + static_cast<std::size_t>(row) * d.RowSize();
    switch (d.Header.BitCount) {
    case 1:
        p[x / 8] = static_cast<std::uint8_t>((p[x / 8] & ~(0x80 >> (x % 8))) |
                                             ((value & 1) << (7 - x % 8)));
        break;
    case 4:
        if (x % 2 == 0)
            p[x / 2] = static_cast<std::uint8_t>((p[x / 2] & 0x0F) | (value << 4));
        else
            p[x / 2] = static_cast<std::uint8_t>((p[x / 2] & 0xF0) | (value & 15));
        break;
    default:
        p[x] = static_cast<std::uint8_t>(value);
    }
}

struct Rgb {
    int R = 0, G = 0, B = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline Rgb GetRgb(const TDvDIBInfos& d, int x, int row) {
    const std::uint8_t* p = d.Bits() + static_cast<std::size_t>(row) * d.RowSize() + 3 * x;
    return {p[2], p[1], p[0]};
}

inline void SetRgb(TDvDIBInfos& d, int x, int row, Rgb c) {
    std::uint8_t* p = d.Bits() + static_cast<std::size_t>(row) * d.RowSize() + 3 * x;
    p[0] = static_cast<std::uint8_t>(c.B);
    p[1] = static_cast<std::uint8_t>(c.G);
    p[2] = static_cast<std::uint8_t>(c.R);
}

inline Rgb ColorOf(const RGBQuad& q) {
    return {q.Red, q.Green, q.Blue};
}
inline RGBQuad Quad(Rgb c) {
    return RGBQuad{static_cast<std::uint8_t>(c.B), static_cast<std::uint8_t>(c.G),
                   static_cast<std::uint8_t>(c.R), 0};
}

// A 24-bit DIB of one row per entry of `rows` (storage order), each a list of colours.
inline TDvDIBInfos MakeTrueColor(const std::vector<std::vector<Rgb>>& rows) {
    TDvDIBInfos d = MakeDib(static_cast<int>(rows.at(0).size()), static_cast<int>(rows.size()), 24);
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            SetRgb(d, static_cast<int>(x), static_cast<int>(y), rows[y][x]);
    return d;
}

// Runs f, which must raise E with exactly `message`.
template <class E> void ExpectError(const std::function<void()>& f, const std::string& message) {
    try {
        f();
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const E& e) {
        EXPECT_EQ(e.what(), message);
    }
}

} // namespace gf::test
