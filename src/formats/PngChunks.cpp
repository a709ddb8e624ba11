// Reading the chunks of a PNG: every length is checked against the rest of the stream before
// anything is read, and every CRC at the chunk's end.
#include "formats/DvDIB.h"
#include "formats/Exceptions.h"
#include "formats/PngDecode.h"
#include "formats/PictureLimits.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace gf::png {

void ThrowInvalid() {
    throw EInvalidGraphic(kInvalid);
}

namespace {

constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// Chunk data is read and checked in pieces of this size, whatever the chunk claims.
constexpr std::size_t kReadPiece = 65536;
// Deflate cannot expand more than about 1032:1; an image that needs more data than the rest of
// the file could inflate to is refused before anything is allocated for it.
constexpr std::uint64_t kMaxInflateRatio = 1032;
constexpr std::uint64_t kInflateSlack = 4096;

std::uint32_t GetBE32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

constexpr std::uint32_t ChunkType(const char (&name)[5]) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[3]));
}

constexpr std::uint32_t kIHDR = ChunkType("IHDR");
constexpr std::uint32_t kPLTE = ChunkType("PLTE");
constexpr std::uint32_t kIDAT = ChunkType("IDAT");
constexpr std::uint32_t kIEND = ChunkType("IEND");
constexpr std::uint32_t kTRNS = ChunkType("tRNS");

std::uint32_t Crc(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
    return static_cast<std::uint32_t>(::crc32(crc, data, static_cast<uInt>(size)));
}

class ChunkReader {
public:
    explicit ChunkReader(TStream& stream) : stream_(stream), scratch_(kReadPiece) {}

    // Reads the length and type of the next chunk.
    void Begin() {
        std::uint8_t head[8];
        stream_.ReadBuffer(head, sizeof head);
        length_ = GetBE32(head);
        type_ = GetBE32(head + 4);
        if (length_ > 0x7FFFFFFFu)
            ThrowInvalid();
        for (int i = 4; i < 8; ++i) {
            const std::uint8_t c = head[i];
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
                ThrowInvalid();
        }
        // The data and its CRC must still be in the stream: a length from a damaged or cut
        // file must not make us read (or allocate) for data that is not there.
        if (static_cast<std::int64_t>(length_) + 4 > stream_.Remaining())
            throw EEndOfData("Stream read error");
        crc_ = Crc(0, head + 4, 4);
        left_ = length_;
    }

    std::uint32_t Length() const { return length_; }
    std::uint32_t Type() const { return type_; }

    void Read(std::uint8_t* buffer, std::size_t count) {
        stream_.ReadBuffer(buffer, count);
        crc_ = Crc(crc_, buffer, count);
        left_ -= static_cast<std::uint32_t>(count);
    }

    // Appends the rest of the chunk's data to `out` (nullptr: reads it for the CRC only), then
    // checks the CRC.
    void Finish(std::vector<std::uint8_t>* out = nullptr) {
        if (out) {
            const std::size_t at = out->size();
            out->resize(at + left_);
            Read(out->data() + at, left_);
        }
        while (left_ > 0)
            Read(scratch_.data(), std::min<std::size_t>(left_, scratch_.size()));
        std::uint8_t stored[4];
        stream_.ReadBuffer(stored, sizeof stored);
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION // lets a fuzzer reach past the CRC checks
        if (GetBE32(stored) != crc_)
            ThrowInvalid();
#endif
    }

private:
    TStream& stream_;
    std::vector<std::uint8_t> scratch_;
    std::uint32_t length_ = 0;
    std::uint32_t type_ = 0;
    std::uint32_t crc_ = 0;
    std::uint32_t left_ = 0;
};

bool ValidDepth(int colorType, int depth) {
    switch (colorType) {
    case Grey:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case Palette:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case Rgb:
    case GreyAlpha:
    case Rgba:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

void ReadHeader(ChunkReader& chunks, PngStructure& s, TStream& stream) {
    if (chunks.Length() != 13)
        ThrowInvalid();
    std::uint8_t h[13];
    chunks.Read(h, sizeof h);
    chunks.Finish();
    s.Width = GetBE32(h);
    s.Height = GetBE32(h + 4);
    s.Depth = h[8];
    s.ColorType = h[9];
    if (s.Width == 0 || s.Height == 0 || s.Width > 0x7FFFFFFFu || s.Height > 0x7FFFFFFFu)
        ThrowInvalid();
    // Compression, filter and interlace methods other than those defined make the data
    // unreadable as PNG.
    if (!ValidDepth(s.ColorType, s.Depth) || h[10] != 0 || h[11] != 0 || h[12] > 1)
        ThrowInvalid();
    s.Interlaced = h[12] == 1;
    // Too large for the editor: the rest of the file is still checked, so a damaged file is
    // reported as damaged.
    if (s.Width > static_cast<std::uint32_t>(MaxImageSide) ||
        s.Height > static_cast<std::uint32_t>(MaxImageSide)) {
        s.Unsupported = true;
        return;
    }
    const auto remaining =
        static_cast<std::uint64_t>(std::max<std::int64_t>(stream.Remaining(), 0));
    if (s.RawSize() > kMaxInflateRatio * remaining + kInflateSlack)
        ThrowInvalid();
}

void ReadPalette(ChunkReader& chunks, PngStructure& s) {
    const std::uint32_t length = chunks.Length();
    if (length > 768 || length % 3 != 0)
        ThrowInvalid();
    std::array<std::uint8_t, 768> entries{};
    chunks.Read(entries.data(), length);
    chunks.Finish();
    s.Palette = entries; // entries the chunk does not fill are black
    s.PaletteEntries = static_cast<int>(length / 3);
}

// tRNS: alpha per palette entry, or the transparent grey or RGB value. A chunk of the wrong size
// for its image, or one in an image that has an alpha channel, is ignored as other decoders do.
void ReadTransparency(ChunkReader& chunks, PngStructure& s) {
    const std::uint32_t length = chunks.Length();
    std::uint8_t data[256];
    const bool fits = (s.ColorType == Palette && length <= 256) ||
                      (s.ColorType == Grey && length == 2) || (s.ColorType == Rgb && length == 6);
    if (!fits) {
        chunks.Finish();
        return;
    }
    chunks.Read(data, length);
    chunks.Finish();
    if (s.ColorType == Palette) {
        std::copy_n(data, length, s.PaletteAlpha.begin());
        return;
    }
    s.HasKey = true;
    for (std::uint32_t c = 0; c * 2 < length; ++c)
        s.Key[c] = static_cast<std::uint16_t>(data[2 * c] << 8 | data[2 * c + 1]);
}

} // namespace

int PngStructure::Channels() const {
    switch (ColorType) {
    case Rgb:
        return 3;
    case GreyAlpha:
        return 2;
    case Rgba:
        return 4;
    default:
        return 1;
    }
}

std::size_t PngStructure::RowBytes(std::uint32_t width) const {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(width) * BitsPerPixel() + 7) / 8);
}

std::uint64_t PngStructure::RawSize() const {
    if (!Interlaced)
        return static_cast<std::uint64_t>(Height) * (1 + RowBytes(Width));
    static constexpr int kX0[7] = {0, 4, 0, 2, 0, 1, 0}, kY0[7] = {0, 0, 4, 0, 2, 0, 1};
    static constexpr int kDx[7] = {8, 8, 4, 4, 2, 2, 1}, kDy[7] = {8, 8, 8, 4, 4, 2, 2};
    std::uint64_t total = 0;
    for (int p = 0; p < 7; ++p) {
        const std::uint64_t w = (Width + kDx[p] - 1 - kX0[p]) / kDx[p];
        const std::uint64_t h = (Height + kDy[p] - 1 - kY0[p]) / kDy[p];
        if (w > 0 && h > 0)
            total += h * (1 + RowBytes(static_cast<std::uint32_t>(w)));
    }
    return total;
}

PngStructure ReadPngChunks(TStream& stream, bool headerOnly) {
    std::uint8_t signature[8];
    stream.ReadBuffer(signature, sizeof signature);
    if (std::memcmp(signature, kSignature, sizeof signature) != 0)
        ThrowInvalid();

    PngStructure s;
    s.PaletteAlpha.fill(255);
    ChunkReader chunks(stream);
    bool haveHeader = false;
    bool sawData = false;
    bool dataEnded = false; // a chunk other than IDAT came after the image data
    for (;;) {
        chunks.Begin();
        const std::uint32_t type = chunks.Type();
        if (!haveHeader && type != kIHDR)
            ThrowInvalid();
        if (sawData && type != kIDAT)
            dataEnded = true;
        if (type == kIHDR) {
            if (haveHeader)
                ThrowInvalid();
            ReadHeader(chunks, s, stream);
            // Describing a file allocates nothing; reading it would.
            if (!headerOnly && !s.Unsupported)
                CheckPictureSize(s.Width, s.Height);
            haveHeader = true;
        } else if (type == kPLTE) {
            ReadPalette(chunks, s);
        } else if (type == kTRNS && !sawData) {
            ReadTransparency(chunks, s);
        } else if (type == kIDAT) {
            sawData = true;
            if (headerOnly)
                break;
            // Only the first run of IDAT chunks is image data; a later run is checked, not
            // decoded, and the first must hold every row.
            chunks.Finish(dataEnded || s.Unsupported ? nullptr : &s.Data);
        } else if (type == kIEND) {
            if (chunks.Length() != 0)
                ThrowInvalid();
            chunks.Finish();
            break;
        } else {
            chunks.Finish(); // ancillary chunks are checked and skipped
        }
    }
    if (!sawData)
        ThrowInvalid();
    if (s.Unsupported)
        throw EInvalidGraphic(kUnsupported);
    return s;
}

} // namespace gf::png
