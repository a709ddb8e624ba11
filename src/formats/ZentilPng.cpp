/*
 * Decodes PNG data into a TDvDIB or a plain RGBA buffer, and encodes indexed bitmaps and DIBs as
 * PNG. Reading parses and inflates the chunks with the png helpers, then walks the rows through
 * ForEachRow. Palette images and plain greyscale ones are unpacked to one index per byte; all
 * other images go to RGBA, which IndexRgba turns into a picture. Each row is scattered to its
 * columns, so partial rows land in place. Writing builds every row in memory, deflates the whole
 * image in one libdeflate call, and emits the signature, IHDR, PLTE, an optional tRNS, the IDAT
 * pieces and IEND. File saves go through SaveFileAtomically.
 */
#include "formats/ZentilPng.h"

#include "formats/AlphaIndexing.h"
#include "formats/DvRLE.h"
#include "formats/Exceptions.h"
#include "formats/PngDecode.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace gf {

namespace {

using namespace png;

constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// Size of every IDAT chunk but the last one.
constexpr std::size_t kIdatSize = 65536;
// libdeflate's level for the image data: files no larger than zlib's default level made.
constexpr int kDeflateLevel = 6;

// PNG stores every multi-byte number big-endian, most significant byte first.
void PutBE32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// ---------------------------------------------------------------- reading

// Sample i of a row: 1, 2, 4 or 8 bits as stored, 16 bits whole.
inline std::uint32_t Sample(const std::uint8_t* bytes, std::size_t i, int depth) {
    // For 16 bits, i counts samples, so the pair starts at byte 2*i. For low depths, samples are
    // packed with the first one in the high bits.
    switch (depth) {
    case 8:
        return bytes[i];
    case 16:
        return std::uint32_t{bytes[2 * i]} << 8 | bytes[2 * i + 1];
    default: {
        // Example for depth 2, i = 5: bit is 10, so the sample is in byte 1. The shift is 8-2-2 =
        // 4, and the mask is 3.
        const std::size_t bit = i * static_cast<std::size_t>(depth);
        const int shift = 8 - depth - static_cast<int>(bit & 7);
        return (bytes[bit >> 3] >> shift) & ((1u << depth) - 1);
    }
    }
}

// A sample of `depth` bits as 8 bits: low depths scaled to the full range, 16 by the high byte.
inline std::uint8_t Level(std::uint32_t v, int depth) {
    // The multipliers map the top value to 255. For example, depth 2 gives 3*85 = 255, and depth 4
    // gives 15*17 = 255.
    switch (depth) {
    case 1:
        return static_cast<std::uint8_t>(v * 255);
    case 2:
        return static_cast<std::uint8_t>(v * 85);
    case 4:
        return static_cast<std::uint8_t>(v * 17);
    case 16:
        return static_cast<std::uint8_t>(v >> 8);
    default:
        return static_cast<std::uint8_t>(v);
    }
}

// Palette images, and greyscale ones without a transparent value, are read as indices.
bool ReadsAsIndices(const PngStructure& s) {
    // A grey image with a tRNS key needs per-pixel alpha, so it takes the RGBA path instead.
    return s.ColorType == Palette || (s.ColorType == Grey && !s.HasKey);
}

void UnpackIndices(const PngStructure& s, const PngRow& row, std::uint8_t* out) {
    // At 8 bits, the row bytes are already one index per byte.
    if (s.Depth == 8) {
        std::memcpy(out, row.Bytes, row.Count);
        return;
    }
    // At 16 bits, each index is the high byte of its sample, which matches the grey ramp built in
    // ReadIndices.
    for (std::uint32_t i = 0; i < row.Count; ++i)
        out[i] = static_cast<std::uint8_t>(s.Depth == 16 ? row.Bytes[2 * i]
                                                         : Sample(row.Bytes, i, s.Depth));
}

// Writes four bytes per pixel: red, green, blue, alpha. Fully opaque pixels get 255.
void UnpackRgba(const PngStructure& s, const PngRow& row, std::uint8_t* out) {
    const std::uint8_t* b = row.Bytes;
    const int d = s.Depth;
    for (std::uint32_t i = 0; i < row.Count; ++i, out += 4) {
        switch (s.ColorType) {
        case Grey: {
            const std::uint32_t v = Sample(b, i, d);
            out[0] = out[1] = out[2] = Level(v, d);
            // The tRNS key is compared with the raw sample before scaling, so only that exact
            // stored value becomes transparent.
            out[3] = s.HasKey && v == s.Key[0] ? 0 : 255;
            break;
        }
        case Rgb: {
            const std::uint32_t r = Sample(b, i * 3, d), g = Sample(b, i * 3 + 1, d),
                                bl = Sample(b, i * 3 + 2, d);
            out[0] = Level(r, d);
            out[1] = Level(g, d);
            out[2] = Level(bl, d);
            out[3] = s.HasKey && r == s.Key[0] && g == s.Key[1] && bl == s.Key[2] ? 0 : 255;
            break;
        }
        case Palette: {
            const std::uint32_t v = Sample(b, i, d);
            // Palette and PaletteAlpha are indexed by the raw sample. Palette holds red, green,
            // blue triples.
            std::memcpy(out, &s.Palette[v * 3], 3);
            out[3] = s.PaletteAlpha[v];
            break;
        }
        case GreyAlpha:
            out[0] = out[1] = out[2] = Level(Sample(b, i * 2, d), d);
            out[3] = Level(Sample(b, i * 2 + 1, d), d);
            break;
        default: // Rgba
            for (int c = 0; c < 4; ++c)
                out[c] = Level(Sample(b, i * 4 + c, d), d);
            break;
        }
    }
}

// Puts a row of `unit`-byte pixels at its columns of a picture row.
void Scatter(const PngRow& row, const std::uint8_t* pixels, std::uint8_t* target,
             std::size_t unit) {
    // A full row starting at column 0 is copied in one piece. Otherwise pixel i goes to column X0
    // + i*Dx.
    if (row.Dx == 1 && row.X0 == 0) {
        std::memcpy(target, pixels, row.Count * unit);
        return;
    }
    for (std::uint32_t i = 0; i < row.Count; ++i)
        std::memcpy(target + (row.X0 + static_cast<std::size_t>(i) * row.Dx) * unit,
                    pixels + i * unit, unit);
}

// The picture as indices, with the file's palette or a grey ramp.
TDvDIBInfos ReadIndices(const PngStructure& s, std::vector<std::uint8_t>& raw) {
    // Builds an 8-bit top-down picture. Its colour table is filled below.
    TDvDIBInfos infos = TopDownInfos(static_cast<int>(s.Width), static_cast<int>(s.Height), 8);
    if (s.ColorType == Palette) {
        // RGBQuad takes blue first, so the file's red, green, blue triple is reversed here.
        for (int i = 0; i < 256; ++i)
            infos.Colors[i] = {s.Palette[i * 3 + 2], s.Palette[i * 3 + 1], s.Palette[i * 3], 0};
    } else {
        // The ramp has one entry per level: 2, 4 or 16 for low depths, and 256 for 8 and 16 bits.
        const int levels = s.Depth >= 8 ? 256 : 1 << s.Depth;
        for (int i = 0; i < levels; ++i) {
            // At 16 bits the indices are already high bytes, so entry i is grey i. Otherwise Level
            // spreads the levels over 0..255.
            const std::uint8_t v = s.Depth == 16 ? static_cast<std::uint8_t>(i) : Level(i, s.Depth);
            infos.Colors[i] = {v, v, v, 0};
        }
    }
    // Only non-interlaced 8-bit rows can be copied straight into the picture row. All other cases
    // are unpacked into the scratch row first.
    const bool direct = s.Depth == 8 && !s.Interlaced;
    std::vector<std::uint8_t> unpacked(direct ? 0 : s.Width);
    ForEachRow(s, raw, [&](const PngRow& row) {
        std::uint8_t* target = infos.TopDownRow(static_cast<int>(row.Y));
        if (direct) {
            std::memcpy(target, row.Bytes, row.Count);
            return;
        }
        UnpackIndices(s, row, unpacked.data());
        Scatter(row, unpacked.data(), target, 1);
    });
    return infos;
}

std::vector<std::uint8_t> ReadRgba(const PngStructure& s, std::vector<std::uint8_t>& raw) {
    // Four bytes per pixel, rows stored top first with no padding.
    const std::size_t rowSize = static_cast<std::size_t>(s.Width) * 4;
    std::vector<std::uint8_t> rgba(rowSize * s.Height);
    std::vector<std::uint8_t> unpacked(rowSize);
    ForEachRow(s, raw, [&](const PngRow& row) {
        UnpackRgba(s, row, unpacked.data());
        Scatter(row, unpacked.data(), rgba.data() + row.Y * rowSize, 4);
    });
    return rgba;
}

PngInfo InfoOf(const PngStructure& s) {
    return {static_cast<int>(s.Width), static_cast<int>(s.Height), s.BitsPerPixel(),
            s.PaletteEntries, -1};
}

} // namespace

PngInfo LoadPngFromStream(TDvDIB& dib, TStream& stream) {
    // All parsing and decoding happens before the DIB is touched, so any exception leaves it
    // unchanged.
    PngStructure s = ReadPngChunks(stream, false);
    std::vector<std::uint8_t> raw = InflateImageData(s);
    PngInfo info = InfoOf(s);
    TDvDIBInfos infos;
    // Palette images also move their transparent entries and record the index they moved to.
    if (ReadsAsIndices(s)) {
        infos = ReadIndices(s, raw);
        if (s.ColorType == Palette)
            info.TransparentIndex = MoveTransparentEntries(s.PaletteAlpha, infos);
    } else {
        const std::vector<std::uint8_t> rgba = ReadRgba(s, raw);
        // Frees the inflated data before IndexRgba builds its own buffers.
        raw = {};
        IndexedRgba indexed = IndexRgba(info.Width, info.Height, rgba);
        infos = std::move(indexed.Infos);
        info.TransparentIndex = indexed.TransparentIndex;
    }
    // The bit count is read before infos is moved into the DIB.
    const int bitCount = infos.Header.BitCount;
    // The DIB is made unique before it is changed in place.
    dib.UniqueDIB();
    TDvInternalDIB& internal = dib.MutableInternal();
    internal.Install(std::move(infos));
    // Source records the PNG's resulting bit count with header size 0.
    internal.Source = {bitCount, BI_RGB, 0};
    internal.PaletteChanged = false;
    dib.SetPaletteModified(true);
    if (dib.OnChange)
        dib.OnChange();
    return info;
}

PngInfo LoadPngFromFile(TDvDIB& dib, const std::string& path) {
    TFileStream stream(path, TFileStream::Mode::OpenRead);
    try {
        return LoadPngFromStream(dib, stream);
    } catch (const EEndOfData&) {
        // Running out of data is reported against the file's path.
        throw ETruncatedFile(path);
    }
}

PngInfo ReadPngInfo(TStream& stream) {
    // Only the chunk pass runs. InfoOf always reports TransparentIndex as -1.
    return InfoOf(ReadPngChunks(stream, true));
}

PngRgba LoadPngRgba(TStream& stream) {
    const PngStructure s = ReadPngChunks(stream, false);
    std::vector<std::uint8_t> raw = InflateImageData(s);
    PngRgba out;
    out.Width = static_cast<int>(s.Width);
    out.Height = static_cast<int>(s.Height);
    // The RGBA pixels are returned without any reduction to indices.
    out.Pixels = ReadRgba(s, raw);
    return out;
}

namespace {

// ---------------------------------------------------------------- writing

void WriteChunk(TStream& stream, std::uint32_t type, const std::uint8_t* data, std::size_t size) {
    std::uint8_t head[8];
    PutBE32(head, static_cast<std::uint32_t>(size));
    PutBE32(head + 4, type);
    // The CRC covers the chunk type and data but not the length field.
    std::uint32_t crc = Crc(0, head + 4, 4);
    if (size > 0)
        crc = Crc(crc, data, size);
    std::uint8_t tail[4];
    PutBE32(tail, crc);
    stream.WriteBuffer(head, sizeof head);
    // Writes the data even when size is 0, as IEND does with a null pointer.
    stream.WriteBuffer(data, size);
    stream.WriteBuffer(tail, sizeof tail);
}

// What a written file holds besides its pixels.
struct PngLayout {
    int Width = 0;
    int Height = 0;
    int Depth = 8;
    bool Rgb = false;
    std::vector<std::uint8_t> Plte; // red, green, blue per entry (palette images)
    std::vector<std::uint8_t> Trns; // alpha per entry; empty: no tRNS chunk
};

struct FreeCompressor {
    void operator()(libdeflate_compressor* c) const noexcept { libdeflate_free_compressor(c); }
};

// Writes a whole PNG. fillRow(y, out) puts picture line y (top first) into out as the file
// stores it: packed indices, or red, green, blue triples. Every row is filtered with None; the
// whole image is deflated in one call.
template <class FillRow> void WritePng(TStream& stream, const PngLayout& layout, FillRow fillRow) {
    // A zero or negative side is rejected before any byte is written.
    if (layout.Width <= 0 || layout.Height <= 0)
        ThrowInvalid();
    // One filter-type byte plus the packed pixels, rounded up to whole bytes. For example, width
    // 10 at 4 bits gives 1 + 47/8 = 6 bytes, and width 10 in RGB gives 1 + 30 = 31 bytes.
    const std::size_t rowBytes =
        1 + (static_cast<std::size_t>(layout.Width) * (layout.Rgb ? 24 : layout.Depth) + 7) / 8;
    const std::size_t rawSize = rowBytes * static_cast<std::size_t>(layout.Height);
    std::vector<std::uint8_t> raw(rawSize);
    for (int y = 0; y < layout.Height; ++y) {
        std::uint8_t* line = raw.data() + static_cast<std::size_t>(y) * rowBytes;
        // Filter type 0 (None) for every row.
        line[0] = 0;
        fillRow(y, line + 1);
    }
    std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(
        libdeflate_alloc_compressor(kDeflateLevel));
    if (!compressor)
        throw Exception(kZlibError);
    // The buffer is sized to the compressor's bound. A result of 0 means the data did not fit or
    // compression failed.
    std::vector<std::uint8_t> packed(libdeflate_zlib_compress_bound(compressor.get(), rawSize));
    const std::size_t packedSize = libdeflate_zlib_compress(compressor.get(), raw.data(), rawSize,
                                                            packed.data(), packed.size());
    if (packedSize == 0)
        throw Exception(kZlibError);
    // Frees the uncompressed image before the chunks are written.
    raw = {};

    stream.WriteBuffer(kSignature, sizeof kSignature);
    std::uint8_t ihdr[13];
    PutBE32(ihdr, static_cast<std::uint32_t>(layout.Width));
    PutBE32(ihdr + 4, static_cast<std::uint32_t>(layout.Height));
    // RGB images use 8 bits per channel, and palette images use the layout's index depth.
    ihdr[8] = static_cast<std::uint8_t>(layout.Rgb ? 8 : layout.Depth);
    // Colour type 2 is RGB and 3 is palette. The compression, filter and interlace bytes are all
    // 0.
    ihdr[9] = layout.Rgb ? 2 : 3;
    ihdr[10] = ihdr[11] = ihdr[12] = 0;
    WriteChunk(stream, kIHDR, ihdr, sizeof ihdr);
    // Every palette image gets a PLTE chunk; RGB images get none.
    if (!layout.Rgb)
        WriteChunk(stream, kPLTE, layout.Plte.data(), layout.Plte.size());
    if (!layout.Trns.empty())
        WriteChunk(stream, kTRNS, layout.Trns.data(), layout.Trns.size());
    // The zlib stream is split into IDAT chunks of kIdatSize bytes. For example, 150000 bytes
    // become chunks of 65536, 65536 and 18928 bytes.
    for (std::size_t at = 0; at < packedSize; at += kIdatSize)
        WriteChunk(stream, kIDAT, packed.data() + at, std::min(kIdatSize, packedSize - at));
    WriteChunk(stream, kIEND, nullptr, 0);
}

// The PLTE data of the first `count` entries of a colour table.
std::vector<std::uint8_t> PlteOf(const std::array<RGBQuad, 256>& colors, int count) {
    // Three bytes per entry: red, green, blue.
    std::vector<std::uint8_t> plte(static_cast<std::size_t>(count) * 3);
    for (int i = 0; i < count; ++i) {
        plte[i * 3] = colors[i].Red;
        plte[i * 3 + 1] = colors[i].Green;
        plte[i * 3 + 2] = colors[i].Blue;
    }
    return plte;
}

// Unpacks pixel x of a 1- or 4-bit row.
inline std::uint8_t PackedPixel(const std::uint8_t* row, std::size_t x, int bitCount) {
    // At 4 bits an even x is the high nibble. For example, x = 3 is the low nibble of byte 1.
    if (bitCount == 4)
        return static_cast<std::uint8_t>((x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
    // At 1 bit, x = 10 is bit 5 of byte 1, counting from the least significant bit.
    return static_cast<std::uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
}

// Packs `count` indices of `depth` bits (below 8), the first in the high bits.
void PackIndices(const std::uint8_t* indices, std::size_t count, int depth, std::uint8_t* out) {
    // For example, depth 2 gives 4 indices per byte. Five indices then fill two bytes, the second
    // holding the fifth index shifted up by 6 with zeros below.
    const std::size_t perByte = static_cast<std::size_t>(8 / depth);
    for (std::size_t at = 0, b = 0; at < count; at += perByte, ++b) {
        unsigned byte = 0;
        for (std::size_t k = 0; k < perByte; ++k) {
            // Each slot is shifted even past the end, so a short last byte stays left-aligned.
            byte <<= depth;
            if (at + k < count)
                byte |= indices[at + k];
        }
        out[b] = static_cast<std::uint8_t>(byte);
    }
}

void SaveDibInfos(const TDvDIBInfos& infos, TStream& stream) {
    const BitmapInfoHeader& h = infos.Header;
    const int width = infos.Width();
    const int height = infos.AbsHeight();
    const int bitCount = h.BitCount;
    // Only uncompressed 1-, 4-, 8- and 24-bit DIBs are accepted, and only when the bits buffer
    // holds at least RowSize times height bytes.
    if (width <= 0 || height <= 0 || h.Compression != BI_RGB ||
        (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) || infos.BitsSize < 0 ||
        infos.Bits() == nullptr ||
        static_cast<std::uint64_t>(infos.BitsSize) <
            static_cast<std::uint64_t>(infos.RowSize()) * static_cast<std::uint64_t>(height))
        throw EDvDIBInvalidDIB("SavePngToStream: Invalid DIB");
    const std::size_t w = static_cast<std::size_t>(width);
    // The depth is 8 for every case, so 1- and 4-bit DIBs are written with one index per byte.
    PngLayout layout{width, height, 8, bitCount == 24, {}, {}};
    if (bitCount == 24) {
        WritePng(stream, layout, [&](int y, std::uint8_t* out) {
            const std::uint8_t* s = infos.TopDownRow(y);
            for (std::size_t x = 0; x < w; ++x, s += 3, out += 3) {
                // The DIB stores blue, green, red; PNG wants red, green, blue.
                out[0] = s[2];
                out[1] = s[1];
                out[2] = s[0];
            }
        });
        return;
    }
    // 256 PLTE entries; those beyond the colour table's count are written black.
    std::array<RGBQuad, 256> colors{};
    // ClrUsed 0 means the default count for the bit count. Larger values are capped at the
    // 256-entry table.
    const int count = h.ClrUsed == 0 ? DefaultColorCount(bitCount)
                                     : static_cast<int>(std::min<std::uint32_t>(h.ClrUsed, 256));
    std::copy_n(infos.Colors.begin(), count, colors.begin());
    // The PLTE chunk always has 256 entries. Entries past count stay zero, which is black.
    layout.Plte = PlteOf(colors, 256);
    if (bitCount == 8) {
        WritePng(stream, layout,
                 [&](int y, std::uint8_t* out) { std::memcpy(out, infos.TopDownRow(y), w); });
    } else {
        WritePng(stream, layout, [&](int y, std::uint8_t* out) {
            const std::uint8_t* s = infos.TopDownRow(y);
            for (std::size_t x = 0; x < w; ++x)
                out[x] = PackedPixel(s, x, bitCount);
        });
    }
}

// How an 8-bit bitmap's indices go into the file: the depth, the number of PLTE entries and
// the index each table entry is written as.
struct IndexPlan {
    int Depth = 8;
    int Entries = 256;
    std::array<std::uint8_t, 256> Map{};
    std::array<bool, 256> Used{};
    bool Identity = true;
};

IndexPlan PlanIndices(const IndexedBitmap& bitmap, const PngWriteOptions& options) {
    IndexPlan plan;
    // Starts as the identity mapping at 8 bits with 256 entries. It is returned as is when
    // FewestBits is off.
    for (int i = 0; i < 256; ++i)
        plan.Map[i] = static_cast<std::uint8_t>(i);
    if (!options.FewestBits)
        return plan;
    std::array<bool, 256>& used = plan.Used;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = bitmap.Row(y);
        for (int x = 0; x < bitmap.Width(); ++x)
            used[row[x]] = true;
    }
    // The transparent entry counts as used even when no pixel has it, so it gets a slot in the
    // plan.
    if (options.TransparentIndex >= 0)
        used[options.TransparentIndex] = true;
    int count = 0, highest = 0;
    for (int i = 0; i < 256; ++i)
        if (used[i]) {
            ++count;
            highest = i;
        }
    // With more than 16 distinct indices, the plan keeps 8 bits and the identity mapping. Used
    // stays filled but is not consulted.
    if (count > 16)
        return plan;
    // If every used index is below 16, the indices stay as they are and the entry count is the
    // highest index plus one. For example, indices 0..9 give 10 entries at 4 bits.
    const int needed = highest < 16 ? highest + 1 : count;
    plan.Depth = needed <= 2 ? 1 : needed <= 4 ? 2 : 4;
    plan.Entries = needed;
    // Otherwise the used indices are renumbered in order. For example, {0, 3, 200} becomes 0, 1, 2
    // at 2 bits with 3 entries.
    if (highest >= 16) {
        plan.Identity = false;
        int next = 0;
        for (int i = 0; i < 256; ++i)
            if (used[i])
                plan.Map[i] = static_cast<std::uint8_t>(next++);
    }
    return plan;
}

} // namespace

void SavePngToStream(const IndexedBitmap& bitmap, TStream& stream, const PngWriteOptions& options) {
    const int bitCount = bitmap.BitCount();
    // The upper bound is checked here; TransparentIndex is also used to index 256-entry arrays.
    if (bitCount != 8 && bitCount != 4)
        throw EInvalidGraphic(kUnsupported);
    if (options.TransparentIndex > 255)
        throw EInvalidGraphic(kUnsupported);
    const std::size_t w = static_cast<std::size_t>(bitmap.Width());
    // A 4-bit bitmap is unpacked to one index per byte and written at 8 bits with all 256 colour
    // table entries.
    if (bitCount == 4) {
        PngLayout layout{
            bitmap.Width(), bitmap.Height(), 8, false, PlteOf(bitmap.ColorTable(), 256), {}};
        WritePng(stream, layout, [&](int y, std::uint8_t* out) {
            const std::uint8_t* s = bitmap.Row(y);
            for (std::size_t x = 0; x < w; ++x)
                out[x] = PackedPixel(s, x, 4);
        });
        return;
    }
    const IndexPlan plan = PlanIndices(bitmap, options);
    std::array<RGBQuad, 256> colors = bitmap.ColorTable();
    // With renumbering, each used colour moves to its new index, and all other entries become
    // zero.
    if (!plan.Identity) {
        colors = {};
        for (int i = 0; i < 256; ++i)
            if (plan.Used[i])
                colors[plan.Map[i]] = bitmap.ColorTable()[i];
    }
    PngLayout layout{
        bitmap.Width(), bitmap.Height(), plan.Depth, false, PlteOf(colors, plan.Entries), {}};
    // tRNS lists alpha up to the mapped transparent entry: 255 for the entries before it and 0 for
    // it. For example, t = 2 gives {255, 255, 0}.
    if (options.TransparentIndex >= 0) {
        const int t = plan.Map[options.TransparentIndex];
        layout.Trns.assign(static_cast<std::size_t>(t) + 1, 255);
        layout.Trns[t] = 0;
    }
    // The scratch row for mapped indices is allocated only when they are packed below 8 bits.
    std::vector<std::uint8_t> mapped(plan.Depth < 8 ? w : 0);
    WritePng(stream, layout, [&](int y, std::uint8_t* out) {
        const std::uint8_t* s = bitmap.Row(y);
        // At 8 bits the plan is the identity, so the row is copied unchanged.
        if (plan.Depth == 8) {
            std::memcpy(out, s, w);
            return;
        }
        for (std::size_t x = 0; x < w; ++x)
            mapped[x] = plan.Map[s[x]];
        PackIndices(mapped.data(), w, plan.Depth, out);
    });
}

void SavePngToStream(const TDvDIB& dib, TStream& stream) {
    const TDvDIBInfos& infos = dib.Infos();
    switch (dib.GetPixelFormat()) {
    // RLE-compressed DIBs are first expanded into a plain DIB of the same bit count, because
    // SaveDibInfos accepts only BI_RGB.
    case TDvPixelFormat::dvpf8BitRLE: {
        TDvDIBInfos plain;
        Convert8BitRLETo8BitRGB(infos, plain);
        SaveDibInfos(plain, stream);
        break;
    }
    case TDvPixelFormat::dvpf4BitRLE: {
        TDvDIBInfos plain;
        Convert4BitRLETo4BitRGB(infos, plain);
        SaveDibInfos(plain, stream);
        break;
    }
    default:
        SaveDibInfos(infos, stream);
        break;
    }
}

void SavePngToFile(const IndexedBitmap& bitmap, const std::string& path,
                   const PngWriteOptions& options) {
    SaveFileAtomically(path, [&](TStream& stream) { SavePngToStream(bitmap, stream, options); });
}

void SavePngToFile(const TDvDIB& dib, const std::string& path) {
    SaveFileAtomically(path, [&](TStream& stream) { SavePngToStream(dib, stream); });
}

} // namespace gf
