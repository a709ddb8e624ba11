#include "formats/ZentilPng.h"

#include "formats/DvRLE.h"
#include "formats/Exceptions.h"
#include "formats/PictureLimits.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace gf {

namespace {

constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr const char* kInvalid = "Invalid PNG Image";
constexpr const char* kUnsupported = "Unsupported PNG Image";
constexpr const char* kZlibError = "Zlib Error";

// Chunk data is read, checked and inflated in pieces of this size, whatever the chunk claims.
constexpr std::size_t kReadPiece = 65536;
// Size of every IDAT chunk but the last one.
constexpr std::size_t kIdatSize = 65536;
// Rows are inflated and deflated in batches of about this many bytes, so zlib runs on big blocks.
constexpr std::size_t kBatchBytes = 256 * 1024;
// Deflate cannot expand more than about 1032:1; an image that needs more data than the rest of
// the file could inflate to is refused before its pixels are allocated.
constexpr std::uint64_t kMaxInflateRatio = 1032;
constexpr std::uint64_t kInflateSlack = 4096;

[[noreturn]] void ThrowInvalid() {
    throw EInvalidGraphic(kInvalid);
}

std::uint32_t GetBE32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

void PutBE32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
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

std::uint32_t Crc(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
    // zlib's length parameter is 32-bit; pieces here never come near that.
    return static_cast<std::uint32_t>(::crc32(crc, data, static_cast<uInt>(size)));
}

// ---------------------------------------------------------------- reading

// Reads the chunks of a stream one at a time. Lengths are checked against the rest of the
// stream before anything is read, and the CRC of every chunk is checked at its end.
class ChunkReader {
public:
    explicit ChunkReader(TStream& stream) : stream_(stream) {}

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
    std::uint32_t Left() const { return left_; }

    // Reads count bytes of the chunk's data (count <= Left()).
    void Read(std::uint8_t* buffer, std::size_t count) {
        stream_.ReadBuffer(buffer, count);
        crc_ = Crc(crc_, buffer, count);
        left_ -= static_cast<std::uint32_t>(count);
    }

    // Reads the data not yet read and the CRC, which must match.
    void Finish(std::vector<std::uint8_t>& scratch) {
        while (left_ > 0) {
            const std::size_t n = std::min<std::size_t>(left_, scratch.size());
            Read(scratch.data(), n);
        }
        std::uint8_t stored[4];
        stream_.ReadBuffer(stored, sizeof stored);
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION // lets a fuzzer reach past the CRC checks
        if (GetBE32(stored) != crc_)
            ThrowInvalid();
#endif
    }

private:
    TStream& stream_;
    std::uint32_t length_ = 0;
    std::uint32_t type_ = 0;
    std::uint32_t crc_ = 0;
    std::uint32_t left_ = 0;
};

class Inflater {
public:
    Inflater() {
        std::memset(&z_, 0, sizeof z_);
        if (inflateInit2(&z_, 15) != Z_OK)
            throw Exception(kZlibError);
    }
    ~Inflater() { inflateEnd(&z_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    z_stream& Z() { return z_; }

private:
    z_stream z_;
};

std::uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return static_cast<std::uint8_t>(a);
    if (pb <= pc)
        return static_cast<std::uint8_t>(b);
    return static_cast<std::uint8_t>(c);
}

// Undoes the filter of one row in place. row and prior exclude the filter byte; prior is the
// reconstructed row above (all zero above the first row).
void Unfilter(int filter, std::uint8_t* row, const std::uint8_t* prior, std::size_t size,
              std::size_t bpp) {
    switch (filter) {
    case 1: // Sub
        for (std::size_t i = bpp; i < size; ++i)
            row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
        break;
    case 2: // Up
        for (std::size_t i = 0; i < size; ++i)
            row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
        break;
    case 3: // Average
        for (std::size_t i = 0; i < bpp && i < size; ++i)
            row[i] = static_cast<std::uint8_t>(row[i] + (prior[i] >> 1));
        for (std::size_t i = bpp; i < size; ++i)
            row[i] = static_cast<std::uint8_t>(row[i] + ((row[i - bpp] + prior[i]) >> 1));
        break;
    case 4: // Paeth; with a = c = 0 the predictor is b
        for (std::size_t i = 0; i < bpp && i < size; ++i)
            row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
        for (std::size_t i = bpp; i < size; ++i)
            row[i] =
                static_cast<std::uint8_t>(row[i] + Paeth(row[i - bpp], prior[i], prior[i - bpp]));
        break;
    default: // 0 None, and unknown filter types leave the bytes as they are
        break;
    }
}

class PngReader {
public:
    // headerOnly: stop at the first IDAT chunk, allocate no pixels and decode none.
    PngReader(TStream& stream, bool headerOnly)
        : stream_(stream), chunks_(stream), io_(kReadPiece), headerOnly_(headerOnly) {}

    // The header-only reading: the file as far as its first IDAT chunk.
    PngInfo ReadInfo() {
        ReadChunks();
        if (!sawData_)
            ThrowInvalid();
        if (unsupported_)
            throw EInvalidGraphic(kUnsupported);
        return {width_, height_, bpp_ == 1 ? 8 : 24, paletteEntries_};
    }

    PngInfo Read(TDvDIB& dib) {
        ReadChunks();
        if (!sawData_)
            ThrowInvalid();
        if (unsupported_)
            throw EInvalidGraphic(kUnsupported);
        if (row_ < height_)
            ThrowInvalid();

        const bool palette = bpp_ == 1;
        for (int i = 0; i < 256; ++i) {
            infos_.Colors[i] = {palette_[i * 3 + 2], palette_[i * 3 + 1], palette_[i * 3], 0};
        }
        dib.UniqueDIB();
        TDvInternalDIB& internal = dib.MutableInternal();
        internal.Install(std::move(infos_));
        internal.Source = {palette ? 8 : 24, BI_RGB, 0};
        internal.PaletteChanged = false;
        dib.SetPaletteModified(true);
        if (dib.OnChange)
            dib.OnChange();
        return {width_, height_, palette ? 8 : 24, paletteEntries_};
    }

private:
    // Checks the signature and reads the chunks up to IEND, or only up to the first IDAT chunk
    // when reading the header only.
    void ReadChunks() {
        std::uint8_t signature[8];
        stream_.ReadBuffer(signature, sizeof signature);
        if (std::memcmp(signature, kSignature, sizeof signature) != 0)
            ThrowInvalid();

        for (;;) {
            chunks_.Begin();
            const std::uint32_t type = chunks_.Type();
            if (!haveHeader_ && type != kIHDR)
                ThrowInvalid();
            // Image data must come in one run of IDAT chunks.
            if (type != kIDAT && sawData_ && !unsupported_ && row_ < height_)
                ThrowInvalid();
            if (type == kIHDR) {
                ReadHeader();
            } else if (type == kPLTE) {
                ReadPalette();
            } else if (type == kIDAT) {
                if (headerOnly_) {
                    sawData_ = true;
                    return;
                }
                ReadData();
            } else if (type == kIEND) {
                if (chunks_.Length() != 0)
                    ThrowInvalid();
                chunks_.Finish(io_);
                break;
            } else {
                chunks_.Finish(io_); // ancillary chunks are checked and skipped
            }
        }
    }

    void ReadHeader() {
        if (haveHeader_ || chunks_.Length() != 13)
            ThrowInvalid();
        std::uint8_t h[13];
        chunks_.Read(h, sizeof h);
        chunks_.Finish(io_);
        haveHeader_ = true;

        const std::uint32_t width = GetBE32(h);
        const std::uint32_t height = GetBE32(h + 4);
        const int depth = h[8];
        const int colorType = h[9];
        if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
            ThrowInvalid();
        if (!headerOnly_) // describing a file allocates nothing; reading it would
            CheckPictureSize(width, height);
        bool validDepth = false;
        switch (colorType) {
        case 0:
            validDepth = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
            break;
        case 3:
            validDepth = depth == 1 || depth == 2 || depth == 4 || depth == 8;
            break;
        case 2:
        case 4:
        case 6:
            validDepth = depth == 8 || depth == 16;
            break;
        default:
            break;
        }
        // Compression, filter and interlace methods other than those defined make the data
        // unreadable as PNG.
        if (!validDepth || h[10] != 0 || h[11] != 0 || h[12] > 1)
            ThrowInvalid();
        // A valid file in a form we do not read: the rest of the file is still checked, so a
        // damaged file is reported as damaged.
        if ((colorType != 2 && colorType != 3) || depth != 8 || h[12] != 0 ||
            width > static_cast<std::uint32_t>(MaxImageSide) ||
            height > static_cast<std::uint32_t>(MaxImageSide)) {
            unsupported_ = true;
            return;
        }

        width_ = static_cast<int>(width);
        height_ = static_cast<int>(height);
        bpp_ = colorType == 3 ? 1 : 3;
        rowBytes_ = 1 + static_cast<std::size_t>(width_) * bpp_;
        const std::uint64_t rawSize = static_cast<std::uint64_t>(rowBytes_) * height;
        const auto remaining =
            static_cast<std::uint64_t>(std::max<std::int64_t>(stream_.Remaining(), 0));
        if (rawSize > kMaxInflateRatio * remaining + kInflateSlack)
            ThrowInvalid();

        infos_.Header.Size = 40;
        infos_.Header.Width = width_;
        infos_.Header.Height = -height_;
        infos_.Header.Planes = 1;
        infos_.Header.BitCount = static_cast<std::uint16_t>(bpp_ * 8);
        infos_.Header.Compression = BI_RGB;
        infos_.Header.ClrUsed = bpp_ == 1 ? 256 : 0;
        if (headerOnly_)
            return;
        infos_.AllocateBits(infos_.RowSize() * static_cast<std::size_t>(height_));

        const std::size_t batchRows =
            std::clamp<std::size_t>(kBatchBytes / rowBytes_, 1, static_cast<std::size_t>(height_));
        batch_.assign(batchRows * rowBytes_, 0);
        prior_.assign(rowBytes_, 0);
    }

    void ReadPalette() {
        const std::uint32_t length = chunks_.Length();
        if (length > 768 || length % 3 != 0)
            ThrowInvalid();
        std::array<std::uint8_t, 768> entries{};
        chunks_.Read(entries.data(), length);
        chunks_.Finish(io_);
        palette_ = entries; // entries the chunk does not fill are black
        paletteEntries_ = static_cast<int>(length / 3);
    }

    void ReadData() {
        sawData_ = true;
        if (unsupported_ || row_ >= height_) {
            chunks_.Finish(io_); // data after the last row is checked, not decoded
            return;
        }
        while (chunks_.Left() > 0) {
            const std::size_t n = std::min<std::size_t>(chunks_.Left(), io_.size());
            chunks_.Read(io_.data(), n);
            Inflate(io_.data(), n);
        }
        chunks_.Finish(io_);
    }

    void Inflate(const std::uint8_t* data, std::size_t size) {
        z_stream& z = inflater_.Z();
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(size);
        const std::size_t batchSize = batch_.size();
        while (z.avail_in > 0 && row_ < height_) {
            // Never ask for more than the rows still missing.
            const std::size_t missing =
                static_cast<std::size_t>(height_ - row_) * rowBytes_ - filled_;
            const std::size_t room = std::min(batchSize - filled_, missing);
            z.next_out = batch_.data() + filled_;
            z.avail_out = static_cast<uInt>(room);
            const int ret = inflate(&z, Z_NO_FLUSH);
            filled_ += room - z.avail_out;
            TakeRows();
            if (ret == Z_STREAM_END) {
                if (row_ < height_)
                    ThrowInvalid(); // the image data ended before the last row
                return;
            }
            if (ret == Z_MEM_ERROR)
                throw Exception(kZlibError);
            if (ret != Z_OK && !(ret == Z_BUF_ERROR && z.avail_in == 0))
                ThrowInvalid();
        }
    }

    // Reconstructs the complete rows in the batch buffer and moves them into the pixels; a
    // partial row is moved to the buffer's start.
    void TakeRows() {
        const std::size_t rows = filled_ / rowBytes_;
        if (rows == 0)
            return;
        const std::size_t width = static_cast<std::size_t>(width_);
        const std::size_t size = rowBytes_ - 1;
        const std::uint8_t* prior = prior_.data() + 1;
        for (std::size_t r = 0; r < rows; ++r) {
            std::uint8_t* raw = batch_.data() + r * rowBytes_;
            Unfilter(raw[0], raw + 1, prior, size, bpp_);
            std::uint8_t* target =
                infos_.Bits() + static_cast<std::size_t>(row_) * infos_.RowSize();
            if (bpp_ == 1) {
                std::memcpy(target, raw + 1, width);
            } else {
                const std::uint8_t* s = raw + 1;
                for (std::size_t x = 0; x < width; ++x, s += 3, target += 3) {
                    target[0] = s[2];
                    target[1] = s[1];
                    target[2] = s[0];
                }
            }
            prior = raw + 1;
            ++row_;
        }
        std::memcpy(prior_.data(), batch_.data() + (rows - 1) * rowBytes_, rowBytes_);
        const std::size_t rest = filled_ - rows * rowBytes_;
        if (rest > 0)
            std::memmove(batch_.data(), batch_.data() + rows * rowBytes_, rest);
        filled_ = rest;
    }

    TStream& stream_;
    ChunkReader chunks_;
    std::vector<std::uint8_t> io_;
    Inflater inflater_;

    bool haveHeader_ = false;
    bool unsupported_ = false;
    bool headerOnly_ = false;
    bool sawData_ = false;
    int width_ = 0;
    int height_ = 0;
    std::size_t bpp_ = 1;
    std::size_t rowBytes_ = 0;

    std::array<std::uint8_t, 768> palette_{};
    int paletteEntries_ = 0;

    TDvDIBInfos infos_;
    std::vector<std::uint8_t> batch_; // filtered rows as inflated, filter byte first
    std::vector<std::uint8_t> prior_; // the last reconstructed row
    std::size_t filled_ = 0;
    int row_ = 0;
};

// ---------------------------------------------------------------- writing

class Deflater {
public:
    Deflater() {
        std::memset(&z_, 0, sizeof z_);
        if (deflateInit2(&z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw Exception(kZlibError);
    }
    ~Deflater() { deflateEnd(&z_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    z_stream& Z() { return z_; }

private:
    z_stream z_;
};

void WriteChunk(TStream& stream, std::uint32_t type, const std::uint8_t* data, std::size_t size) {
    std::uint8_t head[8];
    PutBE32(head, static_cast<std::uint32_t>(size));
    PutBE32(head + 4, type);
    std::uint32_t crc = Crc(0, head + 4, 4);
    if (size > 0)
        crc = Crc(crc, data, size);
    std::uint8_t tail[4];
    PutBE32(tail, crc);
    stream.WriteBuffer(head, sizeof head);
    stream.WriteBuffer(data, size);
    stream.WriteBuffer(tail, sizeof tail);
}

// Writes a whole PNG. fillRow(y, out) puts picture line y (top first) into out: width indices,
// or width red, green, blue triples.
template <class FillRow>
void WritePng(TStream& stream, int width, int height, bool rgb,
              const std::array<RGBQuad, 256>* colors, int colorCount, FillRow fillRow) {
    if (width <= 0 || height <= 0)
        ThrowInvalid();
    Deflater deflater;
    z_stream& z = deflater.Z();

    stream.WriteBuffer(kSignature, sizeof kSignature);
    std::uint8_t ihdr[13];
    PutBE32(ihdr, static_cast<std::uint32_t>(width));
    PutBE32(ihdr + 4, static_cast<std::uint32_t>(height));
    ihdr[8] = 8;
    ihdr[9] = rgb ? 2 : 3;
    ihdr[10] = ihdr[11] = ihdr[12] = 0;
    WriteChunk(stream, kIHDR, ihdr, sizeof ihdr);
    if (!rgb) {
        std::array<std::uint8_t, 768> plte{};
        for (int i = 0; i < colorCount; ++i) {
            plte[i * 3] = (*colors)[i].Red;
            plte[i * 3 + 1] = (*colors)[i].Green;
            plte[i * 3 + 2] = (*colors)[i].Blue;
        }
        WriteChunk(stream, kPLTE, plte.data(), plte.size());
    }

    std::vector<std::uint8_t> out(kIdatSize);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    auto flushFull = [&] {
        if (z.avail_out == 0) {
            WriteChunk(stream, kIDAT, out.data(), out.size());
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
        }
    };

    // Several rows (each with filter byte 0, None) go to deflate at once; with Z_NO_FLUSH its
    // output does not depend on how the input is split.
    const std::size_t rowBytes = 1 + static_cast<std::size_t>(width) * (rgb ? 3 : 1);
    const int batchRows = static_cast<int>(
        std::clamp<std::size_t>(kBatchBytes / rowBytes, 1, static_cast<std::size_t>(height)));
    std::vector<std::uint8_t> batch(static_cast<std::size_t>(batchRows) * rowBytes);
    for (int y = 0; y < height;) {
        const int rows = std::min(batchRows, height - y);
        for (int r = 0; r < rows; ++r, ++y) {
            std::uint8_t* line = batch.data() + static_cast<std::size_t>(r) * rowBytes;
            line[0] = 0;
            fillRow(y, line + 1);
        }
        z.next_in = batch.data();
        z.avail_in = static_cast<uInt>(static_cast<std::size_t>(rows) * rowBytes);
        while (z.avail_in > 0) {
            if (deflate(&z, Z_NO_FLUSH) < 0)
                throw Exception(kZlibError);
            flushFull();
        }
    }
    for (;;) {
        const int ret = deflate(&z, Z_FINISH);
        if (ret < 0)
            throw Exception(kZlibError);
        if (ret == Z_STREAM_END)
            break;
        flushFull();
    }
    const std::size_t last = out.size() - z.avail_out;
    if (last > 0)
        WriteChunk(stream, kIDAT, out.data(), last);
    WriteChunk(stream, kIEND, nullptr, 0);
}

// Unpacks pixel x of a 1- or 4-bit row.
inline std::uint8_t PackedPixel(const std::uint8_t* row, std::size_t x, int bitCount) {
    if (bitCount == 4)
        return static_cast<std::uint8_t>((x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
    return static_cast<std::uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
}

void SaveDibInfos(const TDvDIBInfos& infos, TStream& stream) {
    const BitmapInfoHeader& h = infos.Header;
    const int width = infos.Width();
    const int height = infos.AbsHeight();
    const int bitCount = h.BitCount;
    if (width <= 0 || height <= 0 || h.Compression != BI_RGB ||
        (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) || infos.BitsSize < 0 ||
        infos.Bits() == nullptr ||
        static_cast<std::uint64_t>(infos.BitsSize) <
            static_cast<std::uint64_t>(infos.RowSize()) * static_cast<std::uint64_t>(height))
        throw EDvDIBInvalidDIB("SavePngToStream: Invalid DIB");
    const std::size_t w = static_cast<std::size_t>(width);
    if (bitCount == 24) {
        WritePng(stream, width, height, true, nullptr, 0, [&](int y, std::uint8_t* out) {
            const std::uint8_t* s = infos.TopDownRow(y);
            for (std::size_t x = 0; x < w; ++x, s += 3, out += 3) {
                out[0] = s[2];
                out[1] = s[1];
                out[2] = s[0];
            }
        });
        return;
    }
    // Entries beyond the colour table's count are written black.
    int count = h.ClrUsed == 0 ? DefaultColorCount(bitCount)
                               : static_cast<int>(std::min<std::uint32_t>(h.ClrUsed, 256));
    if (bitCount == 8) {
        WritePng(stream, width, height, false, &infos.Colors, count,
                 [&](int y, std::uint8_t* out) { std::memcpy(out, infos.TopDownRow(y), w); });
    } else {
        WritePng(stream, width, height, false, &infos.Colors, count, [&](int y, std::uint8_t* out) {
            const std::uint8_t* s = infos.TopDownRow(y);
            for (std::size_t x = 0; x < w; ++x)
                out[x] = PackedPixel(s, x, bitCount);
        });
    }
}

} // namespace

PngInfo LoadPngFromStream(TDvDIB& dib, TStream& stream) {
    PngReader reader(stream, false);
    return reader.Read(dib);
}

PngInfo LoadPngFromFile(TDvDIB& dib, const std::string& path) {
    TFileStream stream(path, TFileStream::Mode::OpenRead);
    try {
        return LoadPngFromStream(dib, stream);
    } catch (const EEndOfData&) {
        throw ETruncatedFile(path);
    }
}

PngInfo ReadPngInfo(TStream& stream) {
    PngReader reader(stream, true);
    return reader.ReadInfo();
}

void SavePngToStream(const IndexedBitmap& bitmap, TStream& stream) {
    const int bitCount = bitmap.BitCount();
    if (bitCount != 8 && bitCount != 4)
        throw EInvalidGraphic(kUnsupported);
    const std::size_t w = static_cast<std::size_t>(bitmap.Width());
    if (bitCount == 8) {
        WritePng(stream, bitmap.Width(), bitmap.Height(), false, &bitmap.ColorTable(), 256,
                 [&](int y, std::uint8_t* out) { std::memcpy(out, bitmap.Row(y), w); });
    } else {
        WritePng(stream, bitmap.Width(), bitmap.Height(), false, &bitmap.ColorTable(), 256,
                 [&](int y, std::uint8_t* out) {
                     const std::uint8_t* s = bitmap.Row(y);
                     for (std::size_t x = 0; x < w; ++x)
                         out[x] = PackedPixel(s, x, 4);
                 });
    }
}

void SavePngToStream(const TDvDIB& dib, TStream& stream) {
    const TDvDIBInfos& infos = dib.Infos();
    switch (dib.GetPixelFormat()) {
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

void SavePngToFile(const IndexedBitmap& bitmap, const std::string& path) {
    SaveFileAtomically(path, [&](TStream& stream) { SavePngToStream(bitmap, stream); });
}

void SavePngToFile(const TDvDIB& dib, const std::string& path) {
    SaveFileAtomically(path, [&](TStream& stream) { SavePngToStream(dib, stream); });
}

} // namespace gf
