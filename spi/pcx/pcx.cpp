// PCX import plug-in: 1, 2, 4 and 8 bits per pixel in one plane, 1 bit in 2 to 4 planes, and
// 24-bit colour in three 8-bit planes; run-length encoded or stored.
#include "../common/PluginKit.h"

#include <algorithm>
#include <cstring>

namespace {

// Four strings for spikit::PluginInfo, whose count in GetPluginInfo must match.
const char* const Texts[] = {"00IN", "Glyphforge PCX reader", "*.pcx", "PCX (ZSoft Paintbrush)"};

struct Header {
    int version, encoding, bits, planes, bytesPerLine, width, height;
};

// Needs the whole 128-byte header, a first byte of 0x0A, a version of at most 5 and an encoding of
// 0 or 1.
bool ParseHeader(const std::uint8_t* p, long len, Header& h) {
    if (len < 128 || p[0] != 0x0A || p[1] > 5 || p[2] > 1)
        return false;
    h.version = p[1];
    h.encoding = p[2];
    h.bits = p[3];
    const int xmin = spikit::U16(p + 4), ymin = spikit::U16(p + 6);
    const int xmax = spikit::U16(p + 8), ymax = spikit::U16(p + 10);
    h.planes = p[65];
    h.bytesPerLine = spikit::U16(p + 66);
    // Bounds are inclusive: xmin 0 and xmax 639 give width 640. xmax below xmin gives a width
    // under 1, which is refused.
    h.width = xmax - xmin + 1;
    h.height = ymax - ymin + 1;
    if (h.width < 1 || h.height < 1 || h.width > 32768 || h.height > 32768)
        return false;
    // 1, 2, 4 or 8 bits in one plane, 1 bit in 2 to 4 planes, or 8 bits in 3 planes (24-bit
    // colour).
    const bool known =
        (h.planes == 1 && (h.bits == 1 || h.bits == 2 || h.bits == 4 || h.bits == 8)) ||
        (h.bits == 1 && h.planes >= 2 && h.planes <= 4) || (h.bits == 8 && h.planes == 3);
    if (!known)
        return false;
    // Each plane's line must hold the width's bits.
    return static_cast<long>(h.bytesPerLine) * 8 >= static_cast<long>(h.width) * h.bits;
}

int Decode(const void* buf, long len, spikit::Picture& pic, GfSpiProgress proc, intptr_t data) {
    const auto* p = static_cast<const std::uint8_t*>(buf);
    Header h{};
    if (!buf || !ParseHeader(p, len, h))
        return GF_SPI_UNKNOWN_FORMAT;
    if (!spikit::SizeOk(h.width, h.height))
        return GF_SPI_NO_MEMORY;
    // Planes are stored one after another within each line: 3 planes of 640 bytes give 1920.
    const std::size_t lineBytes = static_cast<std::size_t>(h.bytesPerLine) * h.planes;
    // A run of two bytes gives at most 63.
    if (!spikit::Plausible(static_cast<std::uint64_t>(lineBytes) * h.height, len,
                           h.encoding ? 32 : 1))
        return spikit::Fail(GF_SPI_BROKEN_DATA, "file too short for its size");
    pic.Width = h.width;
    pic.Height = h.height;
    const int depth = h.bits * h.planes;
    // depth 1 gives 1 bit, 2 to 4 give 4 bits, 8 gives 8 bits and 24 gives 24 bits.
    pic.BitCount = depth == 24 ? 24 : depth == 1 ? 1 : depth <= 4 ? 4 : 8;
    // Allocated before the line loop because pic.Stride, read for inPlace below, is set by it.
    if (!pic.Allocate())
        return GF_SPI_NO_MEMORY;

    // Palette: the 16-entry header table, the 256-entry table after the data for 8 bits, fixed
    // black and white for 1 bit.
    pic.Palette.assign(768, 0);
    // Entry 0 stays black and entry 1 becomes white.
    if (depth == 1) {
        std::memset(pic.Palette.data() + 3, 255, 3);
    } else if (depth <= 4) {
        // The header holds 16 RGB triples (48 bytes) from offset 16.
        std::memcpy(pic.Palette.data(), p + 16, 48);
    } else if (depth == 8) {
        // The 8-bit table is a 0x0C marker followed by 768 bytes at the very end of the file. The
        // length test keeps it clear of the header. Without it, a grey ramp is used. The 24-bit
        // palette stays all zero.
        if (len >= 128 + 769 && p[len - 769] == 0x0C) {
            std::memcpy(pic.Palette.data(), p + len - 768, 768);
        } else {
            for (int i = 0; i < 256; ++i)
                std::memset(pic.Palette.data() + 3 * i, i, 3);
        }
    }

    std::vector<std::uint8_t> line(lineBytes);
    // One 8-bit plane whose line fits in the row (padding included) is decoded in place.
    const bool inPlace = h.planes == 1 && h.bits == 8 && lineBytes <= pic.Stride;
    // Pixel data starts right after the 128-byte header.
    long pos = 128;
    spikit::Progress progress(proc, data, h.height);
    int count = 0; // bytes of a run carried on from the previous line
    // Kept together with count, so a run carried into the next line repeats the same byte.
    std::uint8_t value = 0;
    for (int y = 0; y < h.height; ++y) {
        std::uint8_t* out = inPlace ? pic.Row(y) : line.data();
        std::size_t i = 0;
        // Stored lines are copied whole, and i = lineBytes skips the run loop.
        if (!h.encoding) {
            if (pos + static_cast<long>(lineBytes) > len)
                return spikit::Fail(GF_SPI_BROKEN_DATA, "truncated at row " + std::to_string(y));
            std::memcpy(out, p + pos, lineBytes);
            pos += static_cast<long>(lineBytes);
            i = lineBytes;
        } else if (count > 0) {
            // Runs may run on from one line into the next.
            i = std::min(static_cast<std::size_t>(count), lineBytes);
            std::memset(out, value, i);
            count -= static_cast<int>(i);
        }
        while (i < lineBytes) {
            if (pos >= len)
                return spikit::Fail(GF_SPI_BROKEN_DATA, "truncated at row " + std::to_string(y));
            const std::uint8_t b = p[pos++];
            // Bytes below 0xC0 are literal pixels. A byte of 0xC0 or more is a count in its low 6
            // bits followed by the value: 0xC5 0x20 gives five 0x20 bytes.
            if (b < 0xC0) {
                out[i++] = b;
                continue;
            }
            if (pos >= len)
                return spikit::Fail(GF_SPI_BROKEN_DATA, "truncated at row " + std::to_string(y));
            value = p[pos++];
            const int run = b & 0x3F; // a run of none is allowed and gives nothing
            // A run is cut at the line's end and the rest waits in count. A run of 10 with 4 bytes
            // left writes 4 and carries 6.
            const std::size_t n = std::min(static_cast<std::size_t>(run), lineBytes - i);
            std::memset(out + i, value, n);
            i += n;
            count = run - static_cast<int>(n);
        }
        // In-place rows are already final.
        if (inPlace) {
            if (progress.Stop(y + 1))
                return GF_SPI_ABORTED;
            continue;
        }
        std::uint8_t* row = pic.Row(y);
        if (depth == 24) {
            // Red, green and blue planes follow each other: pixel x takes line[x],
            // line[bytesPerLine + x] and line[2 * bytesPerLine + x].
            for (int x = 0; x < h.width; ++x)
                for (int c = 0; c < 3; ++c)
                    row[3 * x + c] = line[static_cast<std::size_t>(c) * h.bytesPerLine + x];
        } else if (h.planes == 1 && h.bits == 8) {
            std::memcpy(row, line.data(), static_cast<std::size_t>(h.width));
        } else if (h.planes == 1) {
            // Pixels are packed from the high bits down. With 2 bits, pixel 5 is in byte 1 at
            // shift 8 - 2 * 2 = 4.
            const int perByte = 8 / h.bits, mask = (1 << h.bits) - 1;
            for (int x = 0; x < h.width; ++x)
                row[x] = static_cast<std::uint8_t>(
                    (line[x / perByte] >> (8 - h.bits * (x % perByte + 1))) & mask);
        } else {
            // Several 1-bit planes, each bytesPerLine long, are combined into one index per pixel.
            spikit::UnpackPlanes(line.data(), static_cast<std::size_t>(h.bytesPerLine), h.planes,
                                 h.width, row);
        }
        if (progress.Stop(y + 1))
            return GF_SPI_ABORTED;
    }
    return GF_SPI_OK;
}

} // namespace

GF_SPI_EXPORT int GetPluginInfo(int infono, char* buf, int buflen) {
    return spikit::PluginInfo(Texts, 4, infono, buf, buflen);
}

GF_SPI_EXPORT int IsSupported(const char*, const void* head) {
    Header h{};
    // head is assumed to hold the 128-byte header.
    return head && ParseHeader(static_cast<const std::uint8_t*>(head), 128, h) ? 1 : 0;
}

GF_SPI_EXPORT int GetPictureInfo(const void* buf, long len, unsigned flag, GfSpiPictureInfo* info) {
    if (!(flag & GF_SPI_INPUT_MEMORY) || !info)
        return GF_SPI_NOT_IMPLEMENTED;
    Header h{};
    if (!buf || !ParseHeader(static_cast<const std::uint8_t*>(buf), len, h))
        return GF_SPI_UNKNOWN_FORMAT;
    // Reports bits times planes, so three 8-bit planes give 24.
    spikit::FillInfo(info, h.width, h.height, h.bits * h.planes);
    const auto* p = static_cast<const std::uint8_t*>(buf);
    // Header bytes 12 and 14 are passed on as the two densities.
    info->x_density = spikit::U16(p + 12);
    info->y_density = spikit::U16(p + 14);
    return GF_SPI_OK;
}

GF_SPI_EXPORT int GetPicture(const void* buf, long len, unsigned flag, GfSpiBlock** info,
                             GfSpiBlock** bits, GfSpiProgress progress, intptr_t data) {
    return spikit::ReadPicture(Decode, buf, len, flag, info, bits, progress, data);
}

GF_SPIKIT_LIMIT_ENTRY_POINTS
