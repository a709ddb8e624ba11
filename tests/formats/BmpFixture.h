#pragma once
// Builds BMP files and packed DIBs byte by byte, so tests can state exactly what a file holds.
#include <cstdint>
#include <vector>

namespace gf::test {

struct BmpSpec {
    std::uint32_t HeaderSize = 40;
    std::int32_t Width = 1;
    std::int32_t Height = 1;
    std::uint16_t Planes = 1;
    std::uint16_t BitCount = 8;
    std::uint32_t Compression = 0;
    std::uint32_t ClrUsed = 0;
    std::uint32_t SizeImage = 0;
    std::int32_t XPelsPerMeter = 0;
    std::int32_t YPelsPerMeter = 0;
    std::vector<std::uint32_t> Masks;    // written after a 40-byte header when not empty
    std::vector<std::uint8_t> Table;     // colour table bytes exactly as stored
    std::vector<std::uint8_t> Pixels;    // pixel bytes exactly as stored
    std::int64_t TotalSizeOverride = -1; // file header's total size, when not the real one
    std::int64_t OffsetOverride = -1;    // file header's pixel offset, when not the real one
    std::vector<std::uint8_t> Gap;       // bytes between table and pixels
};

inline void Put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}
inline void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}

// The info header, masks and table: a packed DIB without its pixels.
inline std::vector<std::uint8_t> InfoBytes(const BmpSpec& s) {
    std::vector<std::uint8_t> v;
    Put32(v, s.HeaderSize);
    if (s.HeaderSize == 12) {
        Put16(v, static_cast<std::uint32_t>(s.Width));
        Put16(v, static_cast<std::uint32_t>(s.Height));
        Put16(v, s.Planes);
        Put16(v, s.BitCount);
    } else {
        Put32(v, static_cast<std::uint32_t>(s.Width));
        Put32(v, static_cast<std::uint32_t>(s.Height));
        Put16(v, s.Planes);
        Put16(v, s.BitCount);
        Put32(v, s.Compression);
        Put32(v, s.SizeImage);
        Put32(v, static_cast<std::uint32_t>(s.XPelsPerMeter));
        Put32(v, static_cast<std::uint32_t>(s.YPelsPerMeter));
        Put32(v, s.ClrUsed);
        Put32(v, 0);
        while (v.size() < s.HeaderSize)
            v.push_back(0);
    }
    for (auto m : s.Masks)
        Put32(v, m);
    v.insert(v.end(), s.Table.begin(), s.Table.end());
    return v;
}

inline std::vector<std::uint8_t> PackedDibBytes(const BmpSpec& s) {
    auto v = InfoBytes(s);
    v.insert(v.end(), s.Pixels.begin(), s.Pixels.end());
    return v;
}

inline std::vector<std::uint8_t> BmpBytes(const BmpSpec& s) {
    auto info = InfoBytes(s);
    std::uint32_t offset = static_cast<std::uint32_t>(14 + info.size() + s.Gap.size());
    std::uint32_t total = static_cast<std::uint32_t>(offset + s.Pixels.size());
    std::vector<std::uint8_t> v = {'B', 'M'};
    Put32(v, s.TotalSizeOverride >= 0 ? static_cast<std::uint32_t>(s.TotalSizeOverride) : total);
    Put32(v, 0);
    Put32(v, s.OffsetOverride >= 0 ? static_cast<std::uint32_t>(s.OffsetOverride) : offset);
    v.insert(v.end(), info.begin(), info.end());
    v.insert(v.end(), s.Gap.begin(), s.Gap.end());
    v.insert(v.end(), s.Pixels.begin(), s.Pixels.end());
    return v;
}

// A table of n entries (blue, green, red, reserved) where entry i is (i, 2i, 3i) in r, g, b.
inline std::vector<std::uint8_t> RampTable(int n, int bytesPerEntry = 4) {
    std::vector<std::uint8_t> t;
    for (int i = 0; i < n; ++i) {
        t.push_back(static_cast<std::uint8_t>(3 * i)); // blue
        t.push_back(static_cast<std::uint8_t>(2 * i)); // green
        t.push_back(static_cast<std::uint8_t>(i));     // red
        if (bytesPerEntry == 4)
            t.push_back(0x55); // a reserved byte that must not survive reading
    }
    return t;
}

} // namespace gf::test
