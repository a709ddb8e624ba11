/*
 * Reads BMP files and packed DIB clipboard blocks into a TDvDIBInfos, writes both forms back out,
 * and wraps the result in TDvDIB, whose copies share one TDvInternalDIB through a shared_ptr until
 * UniqueDIB clones it for a write. A load runs header, colour table, size checks and only then
 * pixels: ReadHeaderAndTable turns a 40- or 12-byte header into the 40-byte form, ReadPixels keeps
 * plain and run-length data as stored and widens 16- and 32-bit rows to 24 bits, and Install
 * replaces the held picture last. Install raises PaletteChanged, which UpdatePaletteModified turns
 * into paletteModified_ and which needs the TDvDIB to be the picture's only owner.
 */
#include "formats/DvDIB.h"

#include "formats/DvRLE.h"
#include "formats/Exceptions.h"
#include "formats/PictureLimits.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace gf {

namespace {

constexpr std::uint16_t BitmapFileType = 0x4D42; // "BM"
constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::size_t CoreHeaderSize = 12;

// A compressed image may unpack to this much without further questions; beyond it the unpacked
// size must stay within a ratio a run-length encoder can reach from the bytes the file holds.
constexpr std::uint64_t RleFreeAllowance = 64ull << 20;
// Example: a plain image of 128 MiB, above the 64 MiB allowance, needs at least 128 MiB / 4096 =
// 32 KiB of run-length data to be accepted.
constexpr std::uint64_t RleMaxRatio = 4096;

// Little-endian, as every number in a BMP header is.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
// Keeps only the low 16 bits of v.
void PutU16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Offsets follow the 40-byte info header; Width and Height are reinterpreted as signed, so a
// negative Height (rows stored top first) survives.
BitmapInfoHeader DecodeInfoHeader(const std::uint8_t* p) {
    BitmapInfoHeader h;
    h.Size = U32(p);
    h.Width = static_cast<std::int32_t>(U32(p + 4));
    h.Height = static_cast<std::int32_t>(U32(p + 8));
    h.Planes = U16(p + 12);
    h.BitCount = U16(p + 14);
    h.Compression = U32(p + 16);
    h.SizeImage = U32(p + 20);
    h.XPelsPerMeter = static_cast<std::int32_t>(U32(p + 24));
    h.YPelsPerMeter = static_cast<std::int32_t>(U32(p + 28));
    h.ClrUsed = U32(p + 32);
    h.ClrImportant = U32(p + 36);
    return h;
}

// The exact inverse of DecodeInfoHeader, writing every field at the offset it is read from.
void EncodeInfoHeader(const BitmapInfoHeader& h, std::uint8_t* p) {
    PutU32(p, h.Size);
    PutU32(p + 4, static_cast<std::uint32_t>(h.Width));
    PutU32(p + 8, static_cast<std::uint32_t>(h.Height));
    PutU16(p + 12, h.Planes);
    PutU16(p + 14, h.BitCount);
    PutU32(p + 16, h.Compression);
    PutU32(p + 20, h.SizeImage);
    PutU32(p + 24, static_cast<std::uint32_t>(h.XPelsPerMeter));
    PutU32(p + 28, static_cast<std::uint32_t>(h.YPelsPerMeter));
    PutU32(p + 32, h.ClrUsed);
    PutU32(p + 36, h.ClrImportant);
}

// count must not exceed 256, the capacity of buf; each entry's fourth byte is dropped and Reserved
// set to 0.
void ReadQuads(TStream& stream, std::array<RGBQuad, 256>& colors, std::size_t count) {
    std::uint8_t buf[256 * 4];
    stream.ReadBuffer(buf, count * 4);
    for (std::size_t i = 0; i < count; ++i)
        colors[i] = {buf[4 * i], buf[4 * i + 1], buf[4 * i + 2], 0};
}

// The 3-byte entries that follow a 12-byte core header, under the same limit of 256.
void ReadTriples(TStream& stream, std::array<RGBQuad, 256>& colors, std::size_t count) {
    std::uint8_t buf[256 * 3];
    stream.ReadBuffer(buf, count * 3);
    for (std::size_t i = 0; i < count; ++i)
        colors[i] = {buf[3 * i], buf[3 * i + 1], buf[3 * i + 2], 0};
}

// Where a header and its colour table came from: a BMP file or a packed DIB in memory.
enum class Origin { File, Block };

// Width and height must describe a picture we are willing to hold.
void CheckDimensions(const BitmapInfoHeader& h) {
    // The most negative height is refused here because negating it on the next line would overflow
    // int.
    if (h.Width <= 0 || h.Height == 0 || h.Height == std::numeric_limits<std::int32_t>::min())
        throw EDvDIBInvalidDIB("TDvInternalDIB.LoadFromStream: Invalid Width or Height");
    int absHeight = h.Height < 0 ? -h.Height : h.Height;
    if (h.Width > MaxImageSide || absHeight > MaxImageSide)
        throw EDvDIBInvalidDIB("TDvInternalDIB.LoadFromStream: Image Too Large");
}

// Fields no genuine file gets wrong. A header that claims more image data than the file holds,
// a plane count other than 1 or a resolution beyond any device is a damaged or forged file.
constexpr std::int32_t MaxPelsPerMeter = 1000000; // 25400 dots per inch

// available is what the stream holds from the pixels on; a SizeImage of 0 always passes.
void CheckHeaderFields(const BitmapInfoHeader& h, std::int64_t available) {
    if (h.Planes != 1)
        throw EDvDIBInvalidDIB("TDvInternalDIB.LoadFromStream: Invalid Planes");
    if (h.XPelsPerMeter < 0 || h.YPelsPerMeter < 0 || h.XPelsPerMeter > MaxPelsPerMeter ||
        h.YPelsPerMeter > MaxPelsPerMeter)
        throw EDvDIBInvalidDIB("TDvInternalDIB.LoadFromStream: Invalid Resolution");
    if (static_cast<std::int64_t>(h.SizeImage) > available)
        throw EDvDIBInvalidDIB("TDvInternalDIB.LoadFromStream: Invalid Image Size");
}

// Pixels of a colour-table image must name entries of that table.
void CheckIndices(const TDvDIBInfos& infos) {
    const int bits = infos.Header.BitCount;
    const std::uint32_t used = infos.Header.ClrUsed;
    // Only uncompressed images of 8 bits or fewer whose table is shorter than the bit count allows
    // are walked: with 8 bits and ClrUsed 16, any byte of 16 or more throws. A full table makes
    // every value valid.
    if (bits > 8 || infos.Header.Compression != BI_RGB || used >= (1u << bits))
        return;
    // Walks every row, which the caller has already made sure the section holds.
    const int width = infos.Width();
    const std::size_t rowSize = infos.RowSize();
    for (int y = 0; y < infos.AbsHeight(); ++y) {
        const std::uint8_t* row = infos.Bits() + static_cast<std::size_t>(y) * rowSize;
        for (int x = 0; x < width; ++x) {
            unsigned v;
            if (bits == 8)
                v = row[x];
            else if (bits == 4)
                v = (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
            else
                v = (row[x >> 3] >> (7 - (x & 7))) & 1;
            if (v >= used)
                throw EDvDIBInvalidDIB("TDvInternalDIB.LoadFromStream: Invalid Colour Index");
        }
    }
}

// The bit-field masks of a 16- or 32-bit image and the shift that brings each mask's top bit to
// bit 7 (negative: a left shift).
struct ChannelMask {
    std::uint32_t Mask;
    int Shift;
};

ChannelMask MakeChannel(std::uint32_t mask) {
    // A zero mask would keep the second loop shifting forever, so it is refused before the loops.
    if (mask == 0)
        throw EDvDIBInvalidDIB("TDvInternalDIB.LoadFromStream: Invalid Masks");
    int shift = 0;
    std::uint32_t v = mask;
    // Example: red 0x7C00 is shifted right 7 times to 0xF8 (shift 7), green 0x03E0 twice (shift
    // 2), blue 0x001F left three times to 0xF8 (shift -3).
    while (v >= 256) {
        v >>= 1;
        ++shift;
    }
    while (v < 128) {
        v <<= 1;
        --shift;
    }
    return {mask, shift};
}

inline std::uint8_t Extract(std::uint32_t pixel, const ChannelMask& c) {
    // A positive shift moves the channel down so its top bit lands on bit 7; a negative one only
    // comes from a mask inside the low byte, whose value is moved up instead, so 5-bit blue 31
    // becomes 248.
    if (c.Shift >= 0)
        return static_cast<std::uint8_t>((pixel & c.Mask) >> c.Shift);
    return static_cast<std::uint8_t>(((pixel & 0xFF) & (c.Mask & 0xFF)) << -c.Shift);
}

// Widens 16- or 32-bit rows (read from the stream) to 24 bits per pixel.
void ExpandBitFields(TStream& stream, TDvDIBInfos& infos,
                     const std::array<std::uint32_t, 3>& masks) {
    const BitmapInfoHeader& h = infos.Header;
    const int width = h.Width;
    const int rows = infos.AbsHeight();
    // Source rows are padded to four bytes: a 3-pixel 16-bit row holds 6 bytes of pixels and takes
    // 8; a 32-bit row is already a multiple of four.
    const std::size_t srcRow = h.BitCount == 16 ? (2 * static_cast<std::size_t>(width) + 3) / 4 * 4
                                                : 4 * static_cast<std::size_t>(width);
    const std::size_t dstRow = DibRowSize(width, 24);
    ChannelMask red, green, blue;
    // Any compression other than BI_RGB takes the masks, which stay zero unless the header was
    // BI_BITFIELDS, so MakeChannel refuses every other compression. Plain 16-bit is 5-5-5, plain
    // 32-bit 8-8-8 with the top byte ignored.
    if (h.Compression != BI_RGB) {
        red = MakeChannel(masks[0]);
        green = MakeChannel(masks[1]);
        blue = MakeChannel(masks[2]);
    } else if (h.BitCount == 16) {
        red = MakeChannel(0x7C00);
        green = MakeChannel(0x03E0);
        blue = MakeChannel(0x001F);
    } else {
        red = MakeChannel(0xFF0000);
        green = MakeChannel(0x00FF00);
        blue = MakeChannel(0x0000FF);
    }
    const bool wide = h.BitCount == 32;
    // All source rows must be present before the 24-bit section is allocated, so a header cannot
    // demand memory the stream does not back.
    if (stream.Remaining() < static_cast<std::int64_t>(srcRow * rows))
        throw EEndOfData("Stream read error");
    infos.AllocateBits(dstRow * rows);
    std::vector<std::uint8_t> src(srcRow);
    for (int y = 0; y < rows; ++y) {
        stream.ReadBuffer(src.data(), srcRow);
        std::uint8_t* out = infos.Bits() + static_cast<std::size_t>(y) * dstRow;
        for (int x = 0; x < width; ++x) {
            std::uint32_t px = wide ? U32(&src[4 * static_cast<std::size_t>(x)])
                                    : U16(&src[2 * static_cast<std::size_t>(x)]);
            out[3 * x] = Extract(px, blue);
            out[3 * x + 1] = Extract(px, green);
            out[3 * x + 2] = Extract(px, red);
        }
    }
    // From here on the image is plain 24-bit; the callers keep the depth as stored in Source.
    infos.Header.BitCount = 24;
    infos.Header.Compression = BI_RGB;
    infos.Header.SizeImage = 0;
}

// Reads the pixel data that follows a header: `available` bytes at most belong to the image.
// Rows stored as they are held are taken from `adopt` when it holds them, instead of copied.
void ReadPixels(TStream& stream, TDvDIBInfos& infos, std::int64_t available,
                const std::array<std::uint32_t, 3>& masks, const char* badBitCount,
                PixelSection* adopt = nullptr) {
    const BitmapInfoHeader& h = infos.Header;
    // A negative count is treated as none, and no more than the stream still holds is believed.
    if (available < 0)
        available = 0;
    available = std::min(available, stream.Remaining());
    switch (h.BitCount) {
    case 1:
    case 4:
    case 8:
    case 24: {
        // RLE8 goes only with 8 bits and RLE4 only with 4; any other pairing except plain rows is
        // refused, BI_BITFIELDS at these depths included.
        const bool rle = (h.BitCount == 8 && h.Compression == BI_RLE8) ||
                         (h.BitCount == 4 && h.Compression == BI_RLE4);
        if (!rle && h.Compression != BI_RGB) {
            throw EDvDIBInvalidDIB(std::string("TDvInternalDIB.GetPixelFormat: Invalid DIB(") +
                                   (h.BitCount == 24 ? "24" : std::to_string(h.BitCount)) + "Bit)");
        }
        // Size of the uncompressed rows; for run-length data it only measures how far the data
        // would unpack.
        const std::uint64_t plain = static_cast<std::uint64_t>(infos.RowSize()) * infos.AbsHeight();
        if (rle) {
            // Run-length rows are always stored bottom-up.
            if (h.Height < 0)
                throw EDvDIBInvalidDIB("TDvInternalDIB.LoadFromStream: Invalid RLE Height");
            if (plain > RleFreeAllowance &&
                plain / RleMaxRatio > static_cast<std::uint64_t>(available))
                throw EDvDIBInvalidDIB("TDvInternalDIB.LoadFromStream: Invalid RLE Size");
            // Run-length data is kept exactly as the file holds it, every available byte, and is
            // decoded only when converted.
            infos.AllocateBitsForOverwrite(static_cast<std::size_t>(available));
            stream.ReadBuffer(infos.Bits(), static_cast<std::size_t>(available));
        } else {
            // Short plain rows raise EEndOfData, which LoadFromFile reports as a truncated file.
            if (plain > static_cast<std::uint64_t>(available))
                throw EEndOfData("Stream read error");
            // An adopted section is used only when its size matches exactly; the stream is still
            // moved past the rows, so its position is the same as after a read.
            if (adopt && adopt->Size() == plain) {
                infos.FileMap = std::move(*adopt);
                infos.BitsSize = static_cast<std::int64_t>(plain);
                stream.Skip(static_cast<std::int64_t>(plain));
            } else {
                infos.AllocateBitsForOverwrite(static_cast<std::size_t>(plain));
                stream.ReadBuffer(infos.Bits(), static_cast<std::size_t>(plain));
            }
            // Runs on the stored rows once they are present, for the adopted and the read section
            // alike.
            CheckIndices(infos);
        }
        break;
    }
    case 16:
    case 32:
        ExpandBitFields(stream, infos, masks);
        break;
    default:
        throw EDvDIBInvalidDIB(badBitCount);
    }
}

// Reads an info header (40 or 12 bytes, its size already read) and its colour table, leaving the
// stream at the end of the table. Returns the masks of a bit-field image.
std::array<std::uint32_t, 3> ReadHeaderAndTable(TStream& stream, std::uint32_t headerSize,
                                                TDvDIBInfos& infos, Origin origin,
                                                std::int64_t tableLimit) {
    std::array<std::uint32_t, 3> masks{};
    BitmapInfoHeader& h = infos.Header;
    if (headerSize == InfoHeaderSize) {
        std::uint8_t raw[InfoHeaderSize];
        PutU32(raw, headerSize);
        stream.ReadBuffer(raw + 4, InfoHeaderSize - 4);
        h = DecodeInfoHeader(raw);
        // The bit count is checked here only for a file; a clipboard block with an unknown count
        // is refused later by ReadPixels with its own message.
        if (origin == Origin::File && h.BitCount != 1 && h.BitCount != 4 && h.BitCount != 8 &&
            h.BitCount != 16 && h.BitCount != 24 && h.BitCount != 32)
            throw EDvDIBInvalidDIB("TDvInternalDIB.LoadFromStream: Invalid BitCout");
        // ClrUsed 0 stands for the default count of the bit count; images deeper than 8 bits then
        // have no table.
        if (h.ClrUsed == 0)
            h.ClrUsed =
                static_cast<std::uint32_t>(h.BitCount <= 8 ? DefaultColorCount(h.BitCount) : 0);
        // A table larger than what is left of the file cannot be genuine.
        if (static_cast<std::int64_t>(h.ClrUsed) * 4 > tableLimit)
            throw EEndOfData("Stream read error");
        // The three masks sit between the header and the colour table.
        if (h.Compression == BI_BITFIELDS) {
            std::uint8_t m[12];
            stream.ReadBuffer(m, sizeof m);
            masks = {U32(m), U32(m + 4), U32(m + 8)};
        }
        // Entries past 256 are skipped in the stream, and ClrUsed is cut to the number actually
        // held.
        std::size_t inTable = std::min<std::size_t>(h.ClrUsed, 256);
        ReadQuads(stream, infos.Colors, inTable);
        if (h.ClrUsed > 256)
            stream.Skip(static_cast<std::int64_t>(h.ClrUsed - 256) * 4);
        h.ClrUsed = static_cast<std::uint32_t>(inTable);
    } else if (headerSize == CoreHeaderSize) {
        std::uint8_t raw[8];
        stream.ReadBuffer(raw, sizeof raw);
        // Core header: 16-bit width, height, planes and bit count, all unsigned, so such a picture
        // is always stored bottom row first.
        int bitCount = U16(raw + 6);
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
            throw EDvDIBInvalidDIB("TDvInternalDIB.LoadFromStream: Invalid BitCount");
        std::size_t entries = static_cast<std::size_t>(DefaultColorCount(bitCount));
        // Some files carry a shorter table than their bit count allows; the pixel offset says so.
        if (origin == Origin::File && tableLimit >= 0 &&
            tableLimit / 3 < static_cast<std::int64_t>(entries))
            entries = static_cast<std::size_t>(tableLimit / 3);
        h = BitmapInfoHeader{};
        h.Width = U16(raw);
        h.Height = U16(raw + 2);
        h.Planes = U16(raw + 4);
        h.BitCount = static_cast<std::uint16_t>(bitCount);
        h.ClrUsed = static_cast<std::uint32_t>(entries);
        ReadTriples(stream, infos.Colors, entries);
    } else {
        throw EDvDIBInvalidDIB(origin == Origin::File
                                   ? "TDvInternalDIB.LoadFromStream: Invalid Bitmap Header Size"
                                   : "TDvDIB.LoadFromClipboardFormat: Invalid Clipboard Data");
    }
    // Whatever was read, the header now held is the 40-byte form, and that is what a later save
    // writes.
    h.Size = InfoHeaderSize;
    return masks;
}

const char* PixelFormatName(TDvPixelFormat f) {
    switch (f) {
    case TDvPixelFormat::dvpf1Bit:
        return "1Bit";
    case TDvPixelFormat::dvpf4Bit:
        return "4Bit";
    case TDvPixelFormat::dvpf4BitRLE:
        return "4BitRLE";
    case TDvPixelFormat::dvpf8Bit:
        return "8Bit";
    case TDvPixelFormat::dvpf8BitRLE:
        return "8BitRLE";
    case TDvPixelFormat::dvpf24Bit:
        return "24Bit";
    default:
        return "";
    }
}

} // namespace

// ---------------------------------------------------------------- TDvInternalDIB

TDvInternalDIB::TDvInternalDIB() {
    // Even a new object holds a valid 1 x 1, 8-bit picture with two table entries.
    CreateDIB(1, 1, 8, 2);
}

void TDvInternalDIB::CreateDIB(int width, int height, int bitCount, int colorCount) {
    // The most negative height is excluded because std::abs of it would overflow.
    if (width <= 0 || height == 0 || height == std::numeric_limits<int>::min() || colorCount < 0 ||
        colorCount > 256 || (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) ||
        width > MaxImageSide || std::abs(height) > MaxImageSide)
        throw EDvDIBInvalidDIBPara("TDvInternalDIB.CreateDIB: Invalid Parameters");
    TDvDIBInfos infos;
    infos.Header.Size = 40;
    infos.Header.Width = width;
    infos.Header.Height = height;
    infos.Header.Planes = 1;
    infos.Header.BitCount = static_cast<std::uint16_t>(bitCount);
    infos.Header.ClrUsed = static_cast<std::uint32_t>(colorCount);
    infos.AllocateBits(infos.RowSize() * static_cast<std::size_t>(std::abs(height)));
    Install(std::move(infos));
    // Source remembers the stored depth, compression and header size, here those of the picture
    // just made.
    Source = {bitCount, BI_RGB, 40};
}

void TDvInternalDIB::FreeDIB() {
    Infos.ReleaseBits();
    Palette.reset();
}

// Height is kept as an absolute value; the sign, and with it the row order, lives only in the
// header.
void TDvInternalDIB::Install(TDvDIBInfos&& infos) {
    Infos = std::move(infos);
    Width = Infos.Header.Width;
    Height = Infos.AbsHeight();
    UpdatePalette();
}

void TDvInternalDIB::UpdatePalette() {
    // Drops the cached palette and raises PaletteChanged; GetPalette rebuilds the cache and
    // UpdatePaletteModified consumes the flag.
    Palette.reset();
    PaletteChanged = true;
}

namespace {

// A BMP file read as far as its colour table: the stream is left where the pixels begin.
struct BmpFileHead {
    TDvDIBInfos Infos;
    std::array<std::uint32_t, 3> Masks{};
    std::uint32_t HeaderSize = 0;
    int FileBitCount = 0;
    std::uint32_t FileCompression = BI_RGB;
    std::int64_t Available = 0; // bytes that may belong to the pixels
};

BmpFileHead ReadBmpFileHead(TStream& stream) {
    BmpFileHead head;
    const std::int64_t start = stream.Position();
    std::uint8_t fileHeader[FileHeaderSize];
    stream.ReadBuffer(fileHeader, sizeof fileHeader);
    if (U16(fileHeader) != BitmapFileType)
        throw EDvDIBInvalidDIBFile("TDvInternalDIB.LoadFromFile: File type is invalid");
    const std::uint32_t totalSize = U32(fileHeader + 2);
    const std::uint32_t pixelOffset = U32(fileHeader + 10);

    std::uint8_t sizeField[4];
    stream.ReadBuffer(sizeField, sizeof sizeField);
    head.HeaderSize = U32(sizeField);

    // The colour table may not run past the pixel offset when that offset is believable.
    const std::int64_t afterHeader =
        start + static_cast<std::int64_t>(FileHeaderSize) + head.HeaderSize;
    // By default the table may use everything after the header.
    std::int64_t tableLimit = stream.Size() - afterHeader;
    // Only a core header is bounded by the pixel offset, and only when that offset lies past both
    // headers and inside the file.
    if (head.HeaderSize == CoreHeaderSize && pixelOffset >= FileHeaderSize + CoreHeaderSize &&
        start + pixelOffset <= stream.Size())
        tableLimit = start + pixelOffset - afterHeader;

    head.Masks = ReadHeaderAndTable(stream, head.HeaderSize, head.Infos, Origin::File, tableLimit);
    // Dimensions are checked right after the header, before any pixel is read or allocated.
    CheckDimensions(head.Infos.Header);
    // Recorded before ReadPixels can widen 16- and 32-bit rows to 24 bits.
    head.FileBitCount = head.Infos.Header.BitCount;
    head.FileCompression = head.Infos.Header.Compression;

    // The pixels follow the colour table, unless the file's pixel offset points further on
    // (some writers leave a gap) while still inside the file.
    const std::int64_t tableEnd = stream.Position();
    // Only a forward jump to a point still inside the file is taken; otherwise the pixels are read
    // from the end of the table.
    if (pixelOffset != 0 && start + pixelOffset > tableEnd && start + pixelOffset < stream.Size())
        stream.Seek(start + pixelOffset);
    head.Available = stream.Remaining();
    // A total size beyond the end of the file means the file was cut short.
    if (static_cast<std::int64_t>(totalSize) > stream.Size() - start)
        throw EEndOfData("Stream read error");
    CheckHeaderFields(head.Infos.Header, head.Available);
    // The declared total size bounds compressed data when it is smaller than what the file holds.
    const std::int64_t declared =
        static_cast<std::int64_t>(totalSize) - (stream.Position() - start);
    // Example: a run-length file declaring 2000 bytes whose pixels start at 1078 bounds the data
    // at 922 bytes even if 1500 follow; plain and bit-field data are bounded by their row sizes
    // instead.
    if (declared > 0 && declared < head.Available && head.FileCompression != BI_RGB &&
        head.FileCompression != BI_BITFIELDS)
        head.Available = declared;
    return head;
}

} // namespace

// Everything is read into head.Infos first; the held picture is replaced only after every check
// and read has passed, so a failing load leaves it as it was.
void TDvInternalDIB::LoadFromStream(TStream& stream) {
    BmpFileHead head = ReadBmpFileHead(stream);
    // Runs before ReadPixels allocates anything.
    CheckPictureSize(head.Infos.Width(), head.Infos.AbsHeight());
    ReadPixels(stream, head.Infos, head.Available, head.Masks,
               "TDvInternalDIB.LoadFromStream: Invalid BitCout");
    FreeDIB();
    Install(std::move(head.Infos));
    Source = {head.FileBitCount, head.FileCompression, static_cast<int>(head.HeaderSize)};
}

// Reads only as far as the colour table, leaving the stream at the pixels; the height is absolute
// and the colour count at most 256.
BmpHeadInfo ReadBmpHeadInfo(TStream& stream) {
    BmpFileHead head = ReadBmpFileHead(stream);
    return {head.Infos.Header.Width, head.Infos.AbsHeight(), head.FileBitCount,
            static_cast<int>(head.Infos.Header.ClrUsed), head.FileCompression};
}

void TDvInternalDIB::SaveToStream(TStream& stream) const {
    const std::uint32_t colors = Infos.Header.ClrUsed;
    // Pixels follow the file header, the 40-byte header and the table: 14 + 40 + 4 x 256 = 1078
    // for a full 8-bit table.
    const std::uint32_t offset =
        static_cast<std::uint32_t>(FileHeaderSize + InfoHeaderSize) + 4 * colors;
    std::vector<std::uint8_t> head(offset);
    head[0] = 'B';
    head[1] = 'M';
    // The total-size field counts the whole file; the header and the rows, run-length ones
    // included, are written as held.
    PutU32(&head[2], offset + static_cast<std::uint32_t>(Infos.BitsSize));
    PutU32(&head[10], offset);
    EncodeInfoHeader(Infos.Header, &head[FileHeaderSize]);
    for (std::uint32_t i = 0; i < colors && i < 256; ++i) {
        const RGBQuad& q = Infos.Colors[i];
        std::uint8_t* p = &head[FileHeaderSize + InfoHeaderSize + 4 * i];
        p[0] = q.Blue;
        p[1] = q.Green;
        p[2] = q.Red;
        p[3] = 0;
    }
    stream.WriteBuffer(head.data(), head.size());
    stream.WriteBuffer(Infos.Bits(), static_cast<std::size_t>(Infos.BitsSize));
}

// One block: header, table and rows come from the same stream, the rows right after the table.
void TDvInternalDIB::LoadFromClipboardFormat(std::span<const std::uint8_t> block) {
    TReadMemoryStream stream(block);
    LoadFromClipboardStreams(stream, stream);
}

void TDvInternalDIB::LoadFromClipboardParts(std::span<const std::uint8_t> headAndTable,
                                            std::span<const std::uint8_t> rows,
                                            PixelSection* adopt) {
    TReadMemoryStream head(headAndTable);
    TReadMemoryStream pixels(rows);
    LoadFromClipboardStreams(head, pixels, adopt);
}

// The header and colour table come from `head`, the rows from `pixels` (the same stream when the
// block is one piece).
void TDvInternalDIB::LoadFromClipboardStreams(TStream& head, TStream& pixels, PixelSection* adopt) {
    std::uint8_t sizeField[4];
    // A block too small for the size field is refused before it is read.
    if (head.Size() < 4)
        throw EDvDIBInvalidDIB("TDvDIB.LoadFromClipboardFormat: Invalid Clipboard Data");
    head.ReadBuffer(sizeField, 4);
    const std::uint32_t headerSize = U32(sizeField);
    if (headerSize != InfoHeaderSize && headerSize != CoreHeaderSize)
        throw EDvDIBInvalidDIB("TDvDIB.LoadFromClipboardFormat: Invalid Clipboard Data");
    TDvDIBInfos infos;
    std::array<std::uint32_t, 3> masks{};
    // Read errors inside the block are reported as invalid clipboard data rather than as a short
    // stream.
    try {
        masks = ReadHeaderAndTable(head, headerSize, infos, Origin::Block, head.Size());
    } catch (const EReadError&) {
        throw EDvDIBInvalidDIB("TDvDIB.LoadFromClipboardFormat: Invalid Clipboard Data");
    }
    if (infos.Header.Width == 0 || infos.Header.Height == 0)
        throw EDvDIBInvalidDIB("TDvInternalDIB.LoadFromStream: Invalid Width or Height");
    CheckDimensions(infos.Header);
    CheckPictureSize(infos.Width(), infos.AbsHeight());
    // SizeImage is weighed against the rows' stream, which for a split block is a different stream
    // from the header's.
    CheckHeaderFields(infos.Header, pixels.Remaining());
    // Kept before ReadPixels may widen the rows to 24 bits.
    const int blockBitCount = infos.Header.BitCount;
    const std::uint32_t blockCompression = infos.Header.Compression;
    try {
        // adopt lets a split block hand its rows over without a copy.
        ReadPixels(pixels, infos, pixels.Remaining(), masks,
                   "TDvInternalDIB.LoadFromClipboardFormat: Invalid biBitCount", adopt);
    } catch (const EReadError&) {
        throw EDvDIBInvalidDIB("TDvDIB.LoadFromClipboardFormat: Invalid Clipboard Data");
    }
    FreeDIB();
    Install(std::move(infos));
    Source = {blockBitCount, blockCompression, static_cast<int>(headerSize)};
}

// Same layout as the file without the 14-byte file header; the vector starts zeroed, so every
// table entry's fourth byte is 0.
std::vector<std::uint8_t> TDvInternalDIB::SaveToClipboardFormat() const {
    const std::uint32_t colors = std::min<std::uint32_t>(Infos.Header.ClrUsed, 256);
    std::vector<std::uint8_t> block(InfoHeaderSize + 4 * colors +
                                    static_cast<std::size_t>(Infos.BitsSize));
    EncodeInfoHeader(Infos.Header, block.data());
    for (std::uint32_t i = 0; i < colors; ++i) {
        const RGBQuad& q = Infos.Colors[i];
        std::uint8_t* p = &block[InfoHeaderSize + 4 * i];
        p[0] = q.Blue;
        p[1] = q.Green;
        p[2] = q.Red;
    }
    if (Infos.BitsSize)
        std::memcpy(&block[InfoHeaderSize + 4 * colors], Infos.Bits(),
                    static_cast<std::size_t>(Infos.BitsSize));
    return block;
}

// Loading widens 16 and 32 bits to 24 and CreateDIB accepts only 1, 4, 8 and 24, so other counts
// end at the default branch.
TDvPixelFormat TDvInternalDIB::GetPixelFormat() const {
    const auto& h = Infos.Header;
    switch (h.BitCount) {
    case 1:
        if (h.Compression == BI_RGB)
            return TDvPixelFormat::dvpf1Bit;
        throw EDvDIBInvalidDIB("TDvInternalDIB.GetPixelFormat: Invalid DIB(1Bit)");
    case 4:
        if (h.Compression == BI_RGB)
            return TDvPixelFormat::dvpf4Bit;
        if (h.Compression == BI_RLE4)
            return TDvPixelFormat::dvpf4BitRLE;
        throw EDvDIBInvalidDIB("TDvInternalDIB.GetPixelFormat: Invalid DIB(4Bit)");
    case 8:
        if (h.Compression == BI_RGB)
            return TDvPixelFormat::dvpf8Bit;
        if (h.Compression == BI_RLE8)
            return TDvPixelFormat::dvpf8BitRLE;
        throw EDvDIBInvalidDIB("TDvInternalDIB.GetPixelFormat: Invalid DIB(8Bit)");
    case 24:
        if (h.Compression == BI_RGB)
            return TDvPixelFormat::dvpf24Bit;
        throw EDvDIBInvalidDIB("TDvInternalDIB.GetPixelFormat: Invalid DIB(24Bit)");
    default:
        throw EDvDIBInvalidDIB("TDvInternalDIB.GetPixelFormat: Invalid DIB(Illegal BitCount)");
    }
}

// ---------------------------------------------------------------- TDvDIB

TDvDIB::TDvDIB() : internal_(std::make_shared<TDvInternalDIB>()) {
    // A new object is the sole owner of its fresh picture, as UpdatePaletteModified requires; the
    // flag raised by Install becomes paletteModified_.
    UpdatePaletteModified();
}

// A copy shares the other's picture; nothing is cloned until one side writes.
TDvDIB::TDvDIB(const TDvDIB& other) : TDvDIB() {
    Assign(&other);
}

TDvDIB& TDvDIB::operator=(const TDvDIB& other) {
    Assign(&other);
    return *this;
}

TDvDIB::~TDvDIB() {
    ReleaseInternalDIB();
}

void TDvDIB::RequireInternal(const char* operation) const {
    if (!internal_)
        throw EDvDIBAssert(std::string("TDvDIB.") + operation + ": InternalDIB Should not be Nil");
}

const TDvInternalDIB& TDvDIB::Internal() const {
    RequireInternal("Internal");
    return *internal_;
}

TDvInternalDIB& TDvDIB::MutableInternal() {
    // Callers get a writable picture only after it has been made unshared.
    UniqueDIB();
    return *internal_;
}

void TDvDIB::ReleaseInternalDIB() {
    internal_.reset();
}

void TDvDIB::UniqueDIB() {
    RequireInternal("UniqueDIB");
    // Sole owner: writes may go to the picture directly.
    if (internal_.use_count() == 1)
        return;
    // Otherwise the pixels are cloned into a fresh picture and this object moves to it, while
    // other holders keep the old one; the palette cache is not carried and is rebuilt on demand.
    auto copy = std::make_shared<TDvInternalDIB>();
    copy->Install(internal_->Infos.Clone());
    copy->Source = internal_->Source;
    internal_ = std::move(copy);
}

void TDvDIB::UpdatePaletteModified() {
    // Holds only for an unshared picture, so callers invoke it right after giving internal_ a
    // fresh or unique picture.
    if (internal_.use_count() != 1)
        throw EDvDIBAssert("TDvDIB.UpdatePaletteModified RefCount Must be 1");
    if (internal_->PaletteChanged) {
        internal_->PaletteChanged = false;
        paletteModified_ = true;
    }
}

void TDvDIB::Changed() {
    if (OnChange)
        OnChange();
}

void TDvDIB::Assign(const TDvDIB* source) {
    if (source == this)
        return;
    // A null source resets this object to a fresh default picture.
    if (!source) {
        ReleaseInternalDIB();
        internal_ = std::make_shared<TDvInternalDIB>();
        UpdatePaletteModified();
        return;
    }
    source->RequireInternal("Assign");
    ReleaseInternalDIB();
    // Shares the source's picture; the first write on either side clones it through UniqueDIB.
    internal_ = source->internal_;
    MonochromeColor = source->MonochromeColor;
    ReductionQuality = source->ReductionQuality;
    DrawMode = source->DrawMode;
    // Set whether or not the palette actually differs.
    paletteModified_ = true;
}

void TDvDIB::Assign(const IndexedBitmap& source) {
    RequireInternal("Assign");
    // CreateDIB refuses bit counts other than 1, 4, 8 and 24 before internal_ is touched.
    const int bitCount = source.BitCount();
    auto fresh = std::make_shared<TDvInternalDIB>();
    fresh->CreateDIB(source.Width(), source.Height(), bitCount, 0);
    TDvDIBInfos& infos = fresh->Infos;
    // At most the shorter of the two row sizes is copied, so no row is read or written past its
    // own size.
    const std::size_t rowBytes = std::min(infos.RowSize(), source.Stride());
    for (int y = 0; y < source.Height(); ++y)
        std::memcpy(infos.TopDownRow(y), source.Row(y), rowBytes);
    infos.Colors = source.ColorTable();
    for (auto& q : infos.Colors)
        q.Reserved = 0;
    // The whole default table of the bit count is declared used.
    infos.Header.ClrUsed = static_cast<std::uint32_t>(DefaultColorCount(bitCount));
    internal_ = std::move(fresh);
    internal_->UpdatePalette();
    UpdatePaletteModified();
    Changed();
}

void TDvDIB::AssignTo(IndexedBitmap& dest) const {
    RequireInternal("AssignTo");
    // Run-length data is unpacked and 1-bit rows widened to 8 bits; 4- and 8-bit rows are taken as
    // held and 24 bits is refused.
    TDvPixelFormat format = GetPixelFormat();
    const TDvDIBInfos* infos = &internal_->Infos;
    TDvDIBInfos decoded;
    if (format == TDvPixelFormat::dvpf4BitRLE) {
        Convert4BitRLETo4BitRGB(*infos, decoded);
        infos = &decoded;
    } else if (format == TDvPixelFormat::dvpf8BitRLE) {
        Convert8BitRLETo8BitRGB(*infos, decoded);
        infos = &decoded;
    } else if (format == TDvPixelFormat::dvpf1Bit) {
        Convert1BitRGBTo8BitRGB(*infos, decoded);
        infos = &decoded;
    } else if (format != TDvPixelFormat::dvpf4Bit && format != TDvPixelFormat::dvpf8Bit) {
        throw EDvDIBAssert("TDvDIB.AssignTo: Illegal PixelFormat");
    }
    const int bitCount = infos->Header.BitCount;
    IndexedBitmap result(infos->Width(), infos->AbsHeight(), bitCount);
    const std::size_t rowBytes = std::min(infos->RowSize(), result.Stride());
    for (int y = 0; y < result.Height(); ++y)
        std::memcpy(result.Row(y), infos->TopDownRow(y), rowBytes);
    CopyColorTable(*infos, result);
    dest = std::move(result);
}

void TDvDIB::CopyColorTable(const TDvDIBInfos& infos, IndexedBitmap& dest) {
    auto& table = dest.ColorTable();
    table.fill(RGBQuad{});
    // Entries past ClrUsed stay zero.
    const std::size_t used = std::min<std::size_t>(infos.Header.ClrUsed, 256);
    for (std::size_t i = 0; i < used; ++i)
        table[i] = {infos.Colors[i].Blue, infos.Colors[i].Green, infos.Colors[i].Red, 0};
}

void TDvDIB::MoveTo(IndexedBitmap& dest) {
    RequireInternal("MoveTo");
    const TDvPixelFormat format = GetPixelFormat();
    TDvDIBInfos& infos = internal_->Infos;
    const std::size_t stride = infos.RowSize();
    const int rows = infos.AbsHeight();
    // The rows are handed over without a copy only when this object is the sole owner, the rows
    // are plain 4 or 8 bits and the section is exactly rows x stride; otherwise AssignTo copies.
    if (internal_.use_count() != 1 ||
        (format != TDvPixelFormat::dvpf8Bit && format != TDvPixelFormat::dvpf4Bit) ||
        infos.FileMap.Size() != stride * static_cast<std::size_t>(rows)) {
        AssignTo(dest);
        return;
    }
    std::uint8_t* block = infos.FileMap.ReleaseToMalloc();
    // A section that cannot be given up as malloc memory falls back to copying.
    if (!block) {
        AssignTo(dest);
        return;
    }
    // The section now belongs to the bitmap, so the DIB no longer counts it.
    infos.BitsSize = 0;
    IndexedBitmap result = IndexedBitmap::FromMallocRows(infos.Width(), rows,
                                                         infos.Header.BitCount, block);
    // Bottom-up rows are turned over in place: top row first is the bitmap's order.
    if (infos.Header.Height > 0) {
        std::vector<std::uint8_t> spare(stride);
        // Example: with 5 rows, rows 0 and 4 and rows 1 and 3 swap; row 2 stays.
        for (int top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
            std::memcpy(spare.data(), result.Row(top), stride);
            std::memcpy(result.Row(top), result.Row(bottom), stride);
            std::memcpy(result.Row(bottom), spare.data(), stride);
        }
    }
    // The header and colour table are still intact after the section was released.
    CopyColorTable(infos, result);
    dest = std::move(result);
    // This object is left holding a fresh default picture.
    internal_ = std::make_shared<TDvInternalDIB>();
    UpdatePaletteModified();
    Changed();
}

void TDvDIB::LoadFromStream(TStream& stream) {
    // The old picture is dropped first; if reading fails the object holds the default 1 x 1
    // picture, not the previous one.
    ReleaseInternalDIB();
    internal_ = std::make_shared<TDvInternalDIB>();
    internal_->LoadFromStream(stream);
    UpdatePaletteModified();
    Changed();
}

void TDvDIB::SaveToStream(TStream& stream) const {
    RequireInternal("SaveToStream");
    internal_->SaveToStream(stream);
}

void TDvDIB::LoadFromFile(const std::string& path) {
    TFileStream stream(path, TFileStream::Mode::OpenRead);
    try {
        LoadFromStream(stream);
    } catch (const EEndOfData&) {
        // A short file is reported together with its path.
        throw ETruncatedFile(path);
    }
}

void TDvDIB::SaveToFile(const std::string& path) const {
    RequireInternal("SaveToFile");
    SaveFileAtomically(path, [this](TStream& out) { internal_->SaveToStream(out); });
}

void TDvDIB::LoadFromClipboardFormat(unsigned format, std::span<const std::uint8_t> data) {
    // Only CF_DIB with a data pointer is taken; an empty block that passes here is refused later
    // as too short.
    if (format != CF_DIB || data.data() == nullptr)
        throw EInvalidGraphic(
            "TDvDIB.LoadFromClipboardFormat: Invalid Clipboard Format or No Data");
    ReleaseInternalDIB();
    internal_ = std::make_shared<TDvInternalDIB>();
    internal_->LoadFromClipboardFormat(data);
    UpdatePaletteModified();
    Changed();
}

void TDvDIB::LoadFromClipboardParts(std::span<const std::uint8_t> headAndTable,
                                    std::span<const std::uint8_t> rows, PixelSection* adopt) {
    ReleaseInternalDIB();
    internal_ = std::make_shared<TDvInternalDIB>();
    internal_->LoadFromClipboardParts(headAndTable, rows, adopt);
    UpdatePaletteModified();
    Changed();
}

std::vector<std::uint8_t> TDvDIB::SaveToClipboardFormat(unsigned& format) const {
    RequireInternal("SaveToClipboardFormat");
    format = CF_DIB;
    return internal_->SaveToClipboardFormat();
}

int TDvDIB::GetWidth() const {
    RequireInternal("GetWidth");
    // The height is absolute; the header keeps the sign.
    return internal_->Width;
}

int TDvDIB::GetHeight() const {
    RequireInternal("GetHeight");
    return internal_->Height;
}

int TDvDIB::GetBitCount() const {
    RequireInternal("GetBitCount");
    return internal_->Infos.Header.BitCount;
}

void TDvDIB::SetWidth(int value) {
    RequireInternal("SetWidth");
    if (value <= 0)
        throw EDvDIBInvalidDIBPara("TDvDIB.SetWidth: Invalid Width");
    // The same width changes nothing and raises no OnChange.
    if (value == internal_->Width)
        return;
    // A new blank picture of the new width replaces the old; its pixels are not carried over,
    // while height, bit count and ClrUsed are.
    auto fresh = std::make_shared<TDvInternalDIB>();
    fresh->CreateDIB(value, internal_->Height, GetBitCount(),
                     static_cast<int>(internal_->Infos.Header.ClrUsed));
    internal_ = std::move(fresh);
    UpdatePaletteModified();
    Changed();
}

void TDvDIB::SetHeight(int value) {
    RequireInternal("SetHeight");
    if (value == 0)
        throw EDvDIBInvalidDIBPara("TDvDIB.SetWidth: Invalid Height");
    // Compared with the signed header Height, so changing only the sign builds a new picture with
    // the other row order.
    if (value == internal_->Infos.Header.Height)
        return;
    auto fresh = std::make_shared<TDvInternalDIB>();
    fresh->CreateDIB(internal_->Width, value, GetBitCount(),
                     static_cast<int>(internal_->Infos.Header.ClrUsed));
    internal_ = std::move(fresh);
    UpdatePaletteModified();
    Changed();
}

void TDvDIB::SetBitCount(int value) {
    RequireInternal("SetBitCount");
    if (value != 1 && value != 4 && value != 8 && value != 24)
        throw EDvDIBInvalidDIBPara("TDvDIB.SetBitCount: Invalid BitCount");
    if (value == GetBitCount())
        return;
    auto fresh = std::make_shared<TDvInternalDIB>();
    // The new picture takes the default colour count of the new bit count.
    fresh->CreateDIB(internal_->Width, internal_->Infos.Header.Height, value,
                     DefaultColorCount(value));
    internal_ = std::move(fresh);
    UpdatePaletteModified();
    Changed();
}

std::optional<LogPalette> TDvDIB::GetPalette() const {
    RequireInternal("GetPalette");
    // DrawMode 1 and 2 return fixed palettes whatever the picture holds: the halftone palette and
    // black and white.
    if (DrawMode == 1) {
        const auto& ht = HalftonePalette();
        return LogPalette(ht.begin(), ht.end());
    }
    if (DrawMode == 2)
        return LogPalette{{0, 0, 0, 0}, {255, 255, 255, 0}};
    TDvInternalDIB& storage = *internal_;
    // The cache is built lazily on a const call, inside the possibly shared picture; with ClrUsed
    // 0 and no cache the result is empty.
    if (!storage.Palette && storage.Infos.Header.ClrUsed != 0) {
        LogPalette p;
        const std::size_t used = std::min<std::size_t>(storage.Infos.Header.ClrUsed, 256);
        for (std::size_t i = 0; i < used; ++i)
            p.push_back(ToPaletteEntry(storage.Infos.Colors[i]));
        storage.Palette = std::move(p);
    }
    return storage.Palette;
}

void TDvDIB::SetPalette(const LogPalette* value) {
    // Made unshared first, so other holders keep their colours.
    UniqueDIB();
    TDvInternalDIB& storage = *internal_;
    if (!value) {
        storage.Infos.Header.ClrUsed = 0;
        storage.Palette.reset();
    } else {
        if (value->empty())
            throw EDvDIBInvalidPalette("TDvDIB.SetPalette: Invalid Palette");
        // More than 256 entries are cut to 256, and the cache keeps the same cut.
        const std::size_t n = std::min<std::size_t>(value->size(), 256);
        storage.Infos.Header.ClrUsed = static_cast<std::uint32_t>(n);
        for (std::size_t i = 0; i < n; ++i)
            storage.Infos.Colors[i] = ToRGBQuad((*value)[i]);
        storage.Palette = LogPalette(value->begin(), value->begin() + static_cast<long>(n));
    }
    storage.PaletteChanged = true;
    UpdatePaletteModified();
    Changed();
}

TDvPixelFormat TDvDIB::GetPixelFormat() const {
    RequireInternal("GetPixelFormat");
    return internal_->GetPixelFormat();
}

void TDvDIB::ProgressStart(int total, const std::string& message) {
    progressTotal_ = total;
    progressCount_ = 0;
    progressMessage_ = message;
    if (OnProgress)
        OnProgress(ProgressStage::Starting, 0, progressMessage_);
}

void TDvDIB::ProgressStep() {
    ++progressCount_;
    // The final step is not reported here; ProgressEnd reports 100. With total 16, steps 1 to 15
    // report 6 to 93 percent.
    if (progressCount_ != progressTotal_ && OnProgress && progressTotal_ > 0)
        OnProgress(ProgressStage::Running, progressCount_ * 100 / progressTotal_, progressMessage_);
}

void TDvDIB::ProgressEnd() {
    if (OnProgress)
        OnProgress(ProgressStage::Ending, 100, progressMessage_);
}

void TDvDIB::SetPixelFormat(TDvPixelFormat value) {
    RequireInternal("SetPixelFormat");
    const TDvPixelFormat from = GetPixelFormat();
    if (from == value)
        return;
    UniqueDIB();
    // Conversions that build an adaptive palette report their progress.
    int total = 0;
    const bool to4 = value == TDvPixelFormat::dvpf4Bit || value == TDvPixelFormat::dvpf4BitRLE;
    const bool to8 = value == TDvPixelFormat::dvpf8Bit || value == TDvPixelFormat::dvpf8BitRLE;
    // Reductions to a 4-bit table count 16 steps and 24 bits to an 8-bit table 256; other
    // conversions report no progress.
    if ((from == TDvPixelFormat::dvpf8Bit || from == TDvPixelFormat::dvpf8BitRLE) && to4)
        total = 16;
    else if (from == TDvPixelFormat::dvpf24Bit && to4)
        total = 16;
    else if (from == TDvPixelFormat::dvpf24Bit && to8)
        total = 256;
    if (total)
        ProgressStart(total, std::string("PixelFormat ") + PixelFormatName(from) + " -> " +
                                 PixelFormatName(value));
    // On failure the picture may already be changed, so the flags, the progress end and OnChange
    // still run before the exception goes on.
    try {
        internal_->SetPixelFormat(
            value, ReductionQuality, [this] { ProgressStep(); }, MonochromeColor);
    } catch (...) {
        UpdatePaletteModified();
        if (total)
            ProgressEnd();
        Changed();
        throw;
    }
    UpdatePaletteModified();
    if (total)
        ProgressEnd();
    Changed();
}

void TDvDIB::CreateTrueColorPalette() {
    UniqueDIB();
    // Always reports 256 steps; unlike SetPixelFormat, a failure raises no OnChange.
    ProgressStart(256, "Create True Color Palette");
    try {
        internal_->CreateTrueColorPalette(ReductionQuality, [this] { ProgressStep(); });
    } catch (...) {
        UpdatePaletteModified();
        ProgressEnd();
        throw;
    }
    UpdatePaletteModified();
    ProgressEnd();
    Changed();
}

} // namespace gf
