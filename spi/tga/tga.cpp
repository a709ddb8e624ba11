// TGA import plug-in: colour-mapped (types 1 and 9), true colour (2 and 10, 15/16/24/32 bits) and
// grey (3 and 11) pictures, stored or run-length encoded, with either origin.
#include "../common/PluginKit.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

// Four strings for spikit::PluginInfo, whose count in GetPluginInfo must match.
const char* const Texts[] = {"00IN", "Glyphforge TGA reader", "*.tga;*.tpic",
                             "TGA (Truevision Targa)"};

struct Header {
    int idLength, mapType, type, mapFirst, mapLength, mapBits, width, height, depth, descriptor;
};

// Reads the 18-byte little-endian header. With no signature, every field check here is what tells
// TGA from other data.
bool ParseHeader(const std::uint8_t* p, long len, Header& h) {
    if (len < 18)
        return false;
    h.idLength = p[0];
    h.mapType = p[1];
    h.type = p[2];
    h.mapFirst = spikit::U16(p + 3);
    h.mapLength = spikit::U16(p + 5);
    h.mapBits = p[7];
    h.width = spikit::U16(p + 12);
    h.height = spikit::U16(p + 14);
    h.depth = p[16];
    h.descriptor = p[17];
    // A map type above 1, a zero size or either of the descriptor's top two bits set refuses the
    // file.
    if (h.mapType > 1 || h.width < 1 || h.height < 1 || (h.descriptor & 0xC0))
        return false;
    if (h.mapType == 1 && h.mapBits != 15 && h.mapBits != 16 && h.mapBits != 24 && h.mapBits != 32)
        return false;
    // Colour-mapped types need a map and 8-bit indexes. True colour takes 15 to 32 bits. Grey
    // takes 8 bits.
    switch (h.type) {
    case 1:
    case 9:
        return h.mapType == 1 && h.depth == 8;
    case 2:
    case 10:
        return h.depth == 15 || h.depth == 16 || h.depth == 24 || h.depth == 32;
    case 3:
    case 11:
        return h.depth == 8;
    default:
        return false;
    }
}

// A 15/16/24/32-bit TGA colour as red, green, blue.
void Color(const std::uint8_t* s, int bits, std::uint8_t* rgb) {
    // Two bytes, little-endian, with 5 bits each for red, green and blue and the top bit unused.
    // Each 5-bit value is widened by repeating its high bits: 31 gives 255 and 16 gives 128 | 4 =
    // 132.
    if (bits <= 16) {
        const int v = s[0] | (s[1] << 8);
        const int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        rgb[0] = static_cast<std::uint8_t>((r << 3) | (r >> 2));
        rgb[1] = static_cast<std::uint8_t>((g << 3) | (g >> 2));
        rgb[2] = static_cast<std::uint8_t>((b << 3) | (b >> 2));
    } else {
        // 24- and 32-bit colours are stored blue, green, red, and any fourth byte is dropped.
        rgb[0] = s[2];
        rgb[1] = s[1];
        rgb[2] = s[0];
    }
}

// Accepts the extensions tga, tpic, vda, icb and vst in any case. A name with no dot is refused.
bool TgaName(const char* name) {
    if (!name || !*name)
        return true; // no name: the header alone decides
    std::string n(name);
    const auto dot = n.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = n.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "tga" || ext == "tpic" || ext == "vda" || ext == "icb" || ext == "vst";
}

int Decode(const void* buf, long len, spikit::Picture& pic, GfSpiProgress proc, intptr_t data) {
    const auto* p = static_cast<const std::uint8_t*>(buf);
    Header h{};
    if (!buf || !ParseHeader(p, len, h))
        return GF_SPI_UNKNOWN_FORMAT;
    if (!spikit::SizeOk(h.width, h.height))
        return GF_SPI_NO_MEMORY;
    // The 32768 limit is checked only after spikit::SizeOk.
    if (h.width > 32768 || h.height > 32768)
        return spikit::Fail(GF_SPI_BROKEN_DATA, "wider or taller than 32768");
    // Bytes per stored pixel: 15 and 16 bits give 2, 24 gives 3 and 32 gives 4.
    const int pixelBytes = (h.depth + 7) / 8;
    // Types 9, 10 and 11 are the run-length encoded forms of 1, 2 and 3.
    const bool rle = h.type >= 9;
    const std::uint64_t count = static_cast<std::uint64_t>(h.width) * h.height;
    // A two-byte packet gives at most 128 pixels.
    if (!spikit::Plausible(count * pixelBytes, len, rle ? 128u * pixelBytes : 1))
        return spikit::Fail(GF_SPI_BROKEN_DATA, "file too short for its size");
    // Pixel data follows the header, the image ID and the colour map.
    long pos = 18 + h.idLength;
    const int mapEntryBytes = h.mapType ? (h.mapBits + 7) / 8 : 0;
    // 256 entries of 24 bits take 768 bytes. With no map the size is 0.
    const long mapBytes = static_cast<long>(h.mapLength) * mapEntryBytes;
    if (pos + mapBytes > len)
        return spikit::Fail(GF_SPI_BROKEN_DATA, "colour map cut short");
    pic.Width = h.width;
    pic.Height = h.height;
    // True colour is decoded to 24 bits. Indexed and grey stay at 8 bits.
    pic.BitCount = h.type == 2 || h.type == 10 ? 24 : 8;
    pic.Palette.assign(768, 0);
    if (h.type == 3 || h.type == 11) {
        for (int i = 0; i < 256; ++i)
            std::memset(pic.Palette.data() + 3 * i, i, 3);
    } else if (h.type == 1 || h.type == 9) {
        // Entry k of the map is the colour of index mapFirst + k.
        for (int k = 0; k < h.mapLength; ++k) {
            // Indexes from 256 up are dropped: mapFirst 250 with 10 entries fills 250 to 255 only.
            const int index = h.mapFirst + k;
            if (index < 256)
                Color(p + pos + static_cast<long>(k) * mapEntryBytes, h.mapBits,
                      pic.Palette.data() + 3 * index);
        }
    }
    pos += mapBytes;
    if (!pic.Allocate())
        return GF_SPI_NO_MEMORY;

    // Descriptor bit 0x20 stores rows top first. Otherwise the first stored row is the bottom row,
    // height - 1.
    const bool topDown = h.descriptor & 0x20;
    const bool rightToLeft = h.descriptor & 0x10;
    const int outBytes = pic.BitCount == 24 ? 3 : 1;
    spikit::Progress progress(proc, data, h.height);
    // run, repeat and value live outside the row loops, so a packet can continue from one row into
    // the next.
    int run = 0;         // pixels left in the current packet
    bool repeat = false; // the packet repeats one pixel
    const std::uint8_t* value = nullptr;
    // Reads an RLE packet's header and, for a repeat packet, its pixel.
    auto startPacket = [&]() {
        if (pos >= len)
            return false;
        const int packet = p[pos++];
        run = (packet & 0x7F) + 1;
        repeat = packet & 0x80;
        if (repeat) {
            if (pos + pixelBytes > len)
                return false;
            value = p + pos;
            pos += pixelBytes;
        }
        return true;
    };
    // One byte in and one out, left to right: whole packet spans are copied or set at once.
    if (outBytes == 1 && pixelBytes == 1 && !rightToLeft) {
        // One byte per pixel, left to right: whole packets at a time.
        for (int line = 0; line < h.height; ++line) {
            std::uint8_t* row = pic.Row(topDown ? line : h.height - 1 - line);
            int x = 0;
            while (x < h.width) {
                // Stored data: the whole row is copied and the packet loop is left.
                if (!rle) {
                    if (pos + h.width > len)
                        return GF_SPI_BROKEN_DATA;
                    std::memcpy(row, p + pos, static_cast<std::size_t>(h.width));
                    pos += h.width;
                    break;
                }
                if (run == 0 && !startPacket())
                    return spikit::Fail(GF_SPI_BROKEN_DATA, "truncated at row " + std::to_string(line));
                // Clipped to the row. What remains of run goes on to the next row.
                const int n = std::min(run, h.width - x);
                if (repeat) {
                    std::memset(row + x, value[0], static_cast<std::size_t>(n));
                } else {
                    if (pos + n > len)
                        return GF_SPI_BROKEN_DATA;
                    std::memcpy(row + x, p + pos, static_cast<std::size_t>(n));
                    pos += n;
                }
                run -= n;
                x += n;
            }
            if (progress.Stop(line + 1))
                return GF_SPI_ABORTED;
        }
        return GF_SPI_OK;
    }
    // Every other case goes pixel by pixel, which allows mirroring and colour conversion.
    for (int line = 0; line < h.height; ++line) {
        const int y = topDown ? line : h.height - 1 - line;
        std::uint8_t* row = pic.Row(y);
        for (int i = 0; i < h.width; ++i) {
            if (rle) {
                if (run == 0 && !startPacket())
                    return spikit::Fail(GF_SPI_BROKEN_DATA, "truncated at row " + std::to_string(line));
                // Raw packets read each pixel separately. Repeat packets reuse value.
                if (!repeat) {
                    if (pos + pixelBytes > len)
                        return GF_SPI_BROKEN_DATA;
                    value = p + pos;
                    pos += pixelBytes;
                }
                --run;
            } else {
                if (pos + pixelBytes > len)
                    return GF_SPI_BROKEN_DATA;
                value = p + pos;
                pos += pixelBytes;
            }
            // Right-to-left pictures store pixel i at column width - 1 - i.
            const int x = rightToLeft ? h.width - 1 - i : i;
            if (outBytes == 1)
                row[x] = value[0];
            else
                Color(value, h.depth, row + 3 * x);
        }
        if (progress.Stop(line + 1))
            return GF_SPI_ABORTED;
    }
    return GF_SPI_OK;
}

} // namespace

GF_SPI_EXPORT int GetPluginInfo(int infono, char* buf, int buflen) {
    return spikit::PluginInfo(Texts, 4, infono, buf, buflen);
}

// TGA has no signature: a sane header and a TGA name (or none) are needed.
GF_SPI_EXPORT int IsSupported(const char* filename, const void* head) {
    // Only the 18 header bytes of head are read.
    Header h{};
    return head && TgaName(filename) && ParseHeader(static_cast<const std::uint8_t*>(head), 18, h)
               ? 1
               : 0;
}

GF_SPI_EXPORT int GetPictureInfo(const void* buf, long len, unsigned flag, GfSpiPictureInfo* info) {
    if (!(flag & GF_SPI_INPUT_MEMORY) || !info)
        return GF_SPI_NOT_IMPLEMENTED;
    Header h{};
    if (!buf || !ParseHeader(static_cast<const std::uint8_t*>(buf), len, h))
        return GF_SPI_UNKNOWN_FORMAT;
    // The stored depth is reported, so 15 stays 15.
    spikit::FillInfo(info, h.width, h.height, h.depth);
    // The image ID, when there is one, is the picture's text.
    if (h.idLength > 0 && 18 + h.idLength <= len) {
        // One byte more than the ID is allocated, and only the ID bytes are copied. If allocation
        // fails, no text is set and the call still succeeds.
        if (GfSpiBlock* text = gf_spi_block_alloc(static_cast<std::size_t>(h.idLength) + 1)) {
            std::memcpy(gf_spi_block_data(text), static_cast<const std::uint8_t*>(buf) + 18,
                        static_cast<std::size_t>(h.idLength));
            info->info_text = text;
        }
    }
    return GF_SPI_OK;
}

GF_SPI_EXPORT int GetPicture(const void* buf, long len, unsigned flag, GfSpiBlock** info,
                             GfSpiBlock** bits, GfSpiProgress progress, intptr_t data) {
    return spikit::ReadPicture(Decode, buf, len, flag, info, bits, progress, data);
}

GF_SPIKIT_LIMIT_ENTRY_POINTS
