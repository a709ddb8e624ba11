/*
 * Converts between the document's indexed pictures and clipboard data. Writing builds an 8-bit,
 * bottom-up DIB with the document palette, optionally wrapped in a BMP file header, or a PNG
 * through the PNG saver. Reading checks a DIB or BMP header itself, unpacks 4- and 8-bit rows and
 * maps their colour table to document indices through one table. Other depths and PNGs go through
 * the DIB class and are matched by colour with a cached nearest-colour search. Every result
 * carries the 256 document colours as its table; headers or sizes refused here throw
 * EClipboardDataWrong.
 */
#include "formats/ClipboardPicture.h"

#include "formats/AlphaIndexing.h"

#include "bitmap/PaletteOps.h"
#include "formats/DvDIB.h"
#include "formats/Stream.h"
#include "formats/ZentilPng.h"

#include <cstring>
#include <vector>

namespace gf {

namespace {

constexpr std::size_t InfoHeaderSize = 40;
constexpr std::size_t FileHeaderSize = 14;

// Little-endian writes and reads, the byte order of BMP header fields.
void PutU16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::uint8_t* p, std::uint32_t v) {
    PutU16(p, v & 0xFFFF);
    PutU16(p + 2, v >> 16);
}
std::uint32_t U16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}
std::uint32_t U32(const std::uint8_t* p) {
    return U16(p) | U16(p + 2) << 16;
}

// Taking 64 bits lets a negative 32-bit side or a large PNG side be refused before any size is
// computed from it.
bool SideOk(std::int64_t side) {
    return side >= 1 && side <= MaxPasteSide;
}

// Colours go to the nearest document entry; pictures with few colours (the usual clipboard
// sprite) ask the palette search once per colour.
class NearestColors {
public:
    // Searches entries first..255: 1 keeps opaque colours off the transparent entry 0.
    explicit NearestColors(const DocumentPalette& palette, int first = 0)
        : palette_(palette), first_(first) {}
    ColorIndex Of(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        // Bit 24 is set in every key, so that black does not match an empty slot's key of 0.
        const std::uint32_t key =
            0x1000000u | r | (std::uint32_t{g} << 8) | (std::uint32_t{b} << 16);
        // The top 12 bits of the product pick one of 4096 slots. A colour landing on a slot held
        // by another colour replaces it, so the search is repeated only after such collisions.
        Slot& slot = slots_[(key * 2654435761u) >> (32 - SlotBits)];
        if (slot.Key != key) {
            slot.Key = key;
            // Searches 256 - first entries starting at first; with first 1, that is entries 1 to
            // 255.
            slot.Index = static_cast<ColorIndex>(NearestColorIndex(
                palette_, first_, 256 - first_, RGBColor{r, g, b}, NoPreferredIndex));
        }
        return slot.Index;
    }

private:
    static constexpr int SlotBits = 12;
    struct Slot {
        std::uint32_t Key = 0; // colour with bit 24 set; 0 is empty
        ColorIndex Index = 0;
    };
    const DocumentPalette& palette_;
    int first_ = 0;
    std::vector<Slot> slots_ = std::vector<Slot>(std::size_t{1} << SlotBits);
};

IndexedBitmap WithPalette(int width, int height, const DocumentPalette& palette) {
    IndexedBitmap out(width, height);
    // Every output carries all 256 document colours, whatever the source's table held.
    for (std::size_t i = 0; i < 256; ++i)
        out.ColorTable()[i] = ToRGBQuad(palette[i]);
    return out;
}

// Indexed rows (one byte per pixel after unpacking) through a table built from their colours.
IndexedBitmap RemapIndexed(int width, int height, const std::array<PaletteEntry, 256>& colors,
                           const std::function<void(int y, std::uint8_t* out)>& row,
                           const DocumentPalette& palette) {
    RemapTable table{};
    // table maps each of the 256 source indices to a document index. It is built once from the
    // source colours; entries the caller left unset are zero.
    BuildRemapTable(table, palette, 0, 256, colors);
    IndexedBitmap out = WithPalette(width, height, palette);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* d = out.Row(y);
        // The row callback first fills d with source indices, and the loop then replaces them in
        // place.
        row(y, d);
        for (int x = 0; x < width; ++x)
            d[x] = table[d[x]];
    }
    return out;
}

// A DIB already read by the DIB class: indexed pictures through their table, others by colour.
IndexedBitmap FromDib(TDvDIB& dib, const DocumentPalette& palette) {
    const int bits = dib.Infos().Header.BitCount;
    // Other depths are converted by the DIB class: 1 and 4 bits to 8 bits, anything else to 24
    // bits.
    if (bits != 8 && bits != 24)
        dib.SetPixelFormat(bits == 4 || bits == 1 ? TDvPixelFormat::dvpf8Bit
                                                  : TDvPixelFormat::dvpf24Bit);
    const TDvDIBInfos& infos = dib.Infos();
    const int w = infos.Width();
    const int h = infos.AbsHeight();
    if (infos.Header.BitCount == 8) {
        std::array<PaletteEntry, 256> colors{};
        for (std::size_t i = 0; i < 256; ++i)
            colors[i] = ToPaletteEntry(infos.Colors[i]);
        return RemapIndexed(
            w, h, colors,
            [&](int y, std::uint8_t* out) {
                std::memcpy(out, infos.TopDownRow(y), static_cast<std::size_t>(w));
            },
            palette);
    }
    NearestColors nearest(palette);
    IndexedBitmap out = WithPalette(w, h, palette);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = infos.TopDownRow(y); // blue, green, red
        std::uint8_t* d = out.Row(y);
        for (int x = 0; x < w; ++x, s += 3)
            d[x] = nearest.Of(s[2], s[1], s[0]);
    }
    return out;
}

} // namespace

EClipboardDataWrong::EClipboardDataWrong() : Exception("Data form in Clipboard is wrong") {}

std::vector<std::uint8_t> MakeClipboardDIB(const IndexedBitmap& pixels,
                                           const DocumentPalette& palette) {
    const int w = pixels.Width();
    const int h = pixels.Height();
    // Rows are padded to a multiple of 4 bytes; for example, width 5 gives a stride of 8.
    const std::size_t stride = (static_cast<std::size_t>(w) + 3) / 4 * 4;
    std::vector<std::uint8_t> block(ClipboardDIBHeadSize + stride * static_cast<std::size_t>(h));
    std::uint8_t* p = block.data();
    PutU32(p, InfoHeaderSize);
    PutU32(p + 4, static_cast<std::uint32_t>(w));
    // A positive height marks rows stored bottom first.
    PutU32(p + 8, static_cast<std::uint32_t>(h));
    PutU16(p + 12, 1);
    PutU16(p + 14, 8);
    // Compression at offset 16 and ClrUsed at 32 stay zero from the vector's initialisation; for 8
    // bits, a ClrUsed of 0 means all 256 entries follow.
    PutU32(p + 20, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(h)));
    for (std::size_t i = 0; i < 256; ++i) {
        std::uint8_t* q = p + InfoHeaderSize + 4 * i;
        q[0] = palette[i].Blue;
        q[1] = palette[i].Green;
        q[2] = palette[i].Red;
    }
    // Bottom row first.
    for (int y = 0; y < h; ++y)
        std::memcpy(p + ClipboardDIBHeadSize + static_cast<std::size_t>(h - 1 - y) * stride,
                    pixels.Row(y), static_cast<std::size_t>(w));
    return block;
}

std::vector<std::uint8_t> MakeClipboardBmpFile(const IndexedBitmap& pixels,
                                               const DocumentPalette& palette) {
    const std::vector<std::uint8_t> dib = MakeClipboardDIB(pixels, palette);
    std::vector<std::uint8_t> file(FileHeaderSize + dib.size());
    file[0] = 'B';
    file[1] = 'M';
    PutU32(&file[2], static_cast<std::uint32_t>(file.size()));
    // The pixels start right after the file header and the DIB's head.
    PutU32(&file[10], static_cast<std::uint32_t>(FileHeaderSize + ClipboardDIBHeadSize));
    std::memcpy(&file[FileHeaderSize], dib.data(), dib.size());
    return file;
}

std::vector<std::uint8_t> MakeClipboardPng(const IndexedBitmap& pixels,
                                           const DocumentPalette& palette) {
    // The copy takes the document palette as its table, so the PNG saver writes those colours.
    IndexedBitmap picture = pixels;
    for (std::size_t i = 0; i < 256; ++i)
        picture.ColorTable()[i] = ToRGBQuad(palette[i]);
    TMemoryStream stream;
    SavePngToStream(picture, stream);
    return std::move(stream.Data());
}

std::optional<IndexedBitmap> PictureFromClipboardDIB(std::span<const std::uint8_t> data,
                                                     const DocumentPalette& palette) {
    // A BMP file: the DIB follows the file header, its rows start where the header says.
    std::optional<std::size_t> rowsAt;
    // A BMP file header is stripped. Its pixel offset is kept, made relative to the DIB, only when
    // it does not point into the file header.
    if (data.size() >= FileHeaderSize && data[0] == 'B' && data[1] == 'M') {
        const std::size_t offBits = U32(&data[10]);
        data = data.subspan(FileHeaderSize);
        if (offBits >= FileHeaderSize)
            rowsAt = offBits - FileHeaderSize;
    }
    if (data.size() < InfoHeaderSize)
        throw EClipboardDataWrong();
    const std::uint8_t* p = data.data();
    const std::size_t headerSize = U32(p);
    const auto width = static_cast<std::int32_t>(U32(p + 4));
    const auto height = static_cast<std::int32_t>(U32(p + 8));
    const std::uint32_t planes = U16(p + 12);
    const std::uint32_t bitCount = U16(p + 14);
    const std::uint32_t compression = U32(p + 16);
    const std::uint32_t colorsUsed = U32(p + 32);
    // Rows stored top first (a negative height) are refused with the rest.
    if (headerSize < InfoHeaderSize || headerSize > data.size() || !SideOk(width) ||
        !SideOk(height) || planes != 1 || compression != BI_RGB || colorsUsed > 256)
        throw EClipboardDataWrong();

    if (bitCount != 4 && bitCount != 8) {
        // Other depths go through the DIB class, then by colour.
        TDvDIB dib;
        // Data the DIB class cannot load gives no picture rather than an exception, unlike a
        // header refused above.
        try {
            dib.LoadFromClipboardFormat(TDvDIB::CF_DIB, data);
        } catch (const Exception&) {
            return std::nullopt;
        }
        return FromDib(dib, palette);
    }

    // A ClrUsed of 0 means the full table for the depth: 16 entries at 4 bits, 256 at 8.
    const std::size_t count = colorsUsed ? colorsUsed : (std::size_t{1} << bitCount);
    const std::size_t tableEnd = headerSize + 4 * count;
    const std::size_t stride = DibRowSize(width, static_cast<int>(bitCount));
    const std::size_t rowBytes = stride * static_cast<std::size_t>(height);
    if (tableEnd > data.size())
        throw EClipboardDataWrong();
    std::size_t first = tableEnd;
    // The BMP's offset is used only when it lies past the colour table and leaves room for every
    // row; otherwise the rows are taken right after the table.
    if (rowsAt && *rowsAt >= tableEnd && *rowsAt <= data.size() &&
        data.size() - *rowsAt >= rowBytes)
        first = *rowsAt;
    // Here first is at most data.size(), so the subtraction cannot wrap.
    if (data.size() - first < rowBytes)
        throw EClipboardDataWrong();

    std::array<PaletteEntry, 256> colors{};
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* q = p + headerSize + 4 * i;
        // Table entries are stored blue, green, red, reserved; the fourth value is set to 0.
        colors[i] = {q[2], q[1], q[0], 0};
    }
    const std::uint8_t* rows = p + first;
    const auto w = static_cast<std::size_t>(width);
    return RemapIndexed(
        width, height, colors,
        [&](int y, std::uint8_t* out) {
            // Bottom row first.
            const std::uint8_t* s = rows + static_cast<std::size_t>(height - 1 - y) * stride;
            if (bitCount == 8) {
                std::memcpy(out, s, w);
                return;
            }
            for (std::size_t x = 0; x < w; ++x)
                out[x] = x % 2 == 0 ? s[x / 2] >> 4 : s[x / 2] & 0x0F;
        },
        palette);
}

std::optional<IndexedBitmap> PictureFromPng(std::span<const std::uint8_t> data,
                                            const DocumentPalette& palette) {
    TDvDIB dib;
    PngInfo loaded;
    try {
        TReadMemoryStream head(data);
        // The header is read first, so an oversized picture throws EClipboardDataWrong before it
        // is decoded. That error passes on, while any other load error gives no picture.
        const PngInfo info = ReadPngInfo(head);
        if (!SideOk(info.Width) || !SideOk(info.Height))
            throw EClipboardDataWrong();
        TReadMemoryStream stream(data);
        loaded = LoadPngFromStream(dib, stream);
    } catch (const EClipboardDataWrong&) {
        throw;
    } catch (const Exception&) {
        return std::nullopt;
    }
    // Without a transparent index, the PNG is matched like any other DIB. With one, the file is
    // read again as RGBA, so each pixel's alpha decides.
    if (loaded.TransparentIndex < 0)
        return FromDib(dib, palette);
    // Transparent pixels: by their alpha, as the file holds it.
    TReadMemoryStream stream(data);
    const PngRgba rgba = LoadPngRgba(stream);
    const std::size_t rowSize = static_cast<std::size_t>(rgba.Width) * 4;
    return PictureFromRgbaRows(
        rgba.Width, rgba.Height, [&](int y) { return rgba.Pixels.data() + y * rowSize; }, palette);
}

IndexedBitmap PictureFromRgbaRows(int width, int height, const RgbRowSource& row,
                                  const DocumentPalette& palette) {
    if (!SideOk(width) || !SideOk(height))
        throw EClipboardDataWrong();
    bool transparent = false;
    // A single transparent pixel anywhere reserves index 0, so the scan stops at the first one.
    for (int y = 0; y < height && !transparent; ++y) {
        const std::uint8_t* s = row(y);
        for (int x = 0; x < width && !transparent; ++x)
            transparent = IsTransparentAlpha(s[x * 4 + 3]);
    }
    // With transparency, opaque colours search only entries 1 to 255, so none of them lands on the
    // transparent index.
    NearestColors nearest(palette, transparent ? TransparentIndexConvention + 1 : 0);
    IndexedBitmap out = WithPalette(width, height, palette);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = row(y);
        std::uint8_t* d = out.Row(y);
        for (int x = 0; x < width; ++x, s += 4)
            d[x] = IsTransparentAlpha(s[3]) ? TransparentIndexConvention
                                            : nearest.Of(s[0], s[1], s[2]);
    }
    return out;
}

IndexedBitmap PictureFromRgbRows(int width, int height, const RgbRowSource& row,
                                 const DocumentPalette& palette) {
    if (!SideOk(width) || !SideOk(height))
        throw EClipboardDataWrong();
    NearestColors nearest(palette);
    IndexedBitmap out = WithPalette(width, height, palette);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = row(y);
        std::uint8_t* d = out.Row(y);
        // RGB rows here come red, green, blue, the reverse of DIB rows.
        for (int x = 0; x < width; ++x, s += 3)
            d[x] = nearest.Of(s[0], s[1], s[2]);
    }
    return out;
}

} // namespace gf
