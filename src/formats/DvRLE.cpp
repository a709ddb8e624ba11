#include "formats/DvRLE.h"

#include "formats/DvConvertDetail.h"
#include "formats/Exceptions.h"

#include <cstring>
#include <memory>
#include <string>

namespace gf {

namespace {

using detail::ProduceTarget;
using detail::RowCount;
using detail::SectionBytes;

// Messages of one decoder: the routine name and the numbers of its four malformed-data checks.
struct DecoderNames {
    const char* Routine;
    int EndOfLine;
    int Delta;
    int Absolute;
    int Run;
};

constexpr DecoderNames Rle8Names{"Convert8BitRLETo8BitRGB", 1, 2, 3, 4};
constexpr DecoderNames Rle4Names{"Convert4BitRLETo4BitRGB", 5, 6, 7, 8};

[[noreturn]] void BadData(const DecoderNames& names, int number) {
    throw EDvDIBInvalidDIB(std::string(names.Routine) + ": Bad RLE Data " + std::to_string(number));
}

// Writes 4-bit pixels column by column: an even column assigns the high nibble (clearing the
// low one), an odd column ORs in the low nibble.
inline void PutNibble(std::uint8_t* row, std::int64_t column, unsigned value) {
    std::uint8_t& b = row[column >> 1];
    if ((column & 1) == 0)
        b = static_cast<std::uint8_t>(value << 4);
    else
        b = static_cast<std::uint8_t>(b | value);
}

// Both decoders share the walk. Every position check happens before anything is written, and
// every code is only taken when all its bytes lie inside the compressed data: a stream that stops
// early (no end-of-bitmap code, or a code cut off) ends the walk, keeping the rows decoded so far.
void DecodeRle(const TDvDIBInfos& source, TDvDIBInfos& target, int bitCount) {
    const DecoderNames& names = bitCount == 8 ? Rle8Names : Rle4Names;
    const std::uint32_t compression = bitCount == 8 ? BI_RLE8 : BI_RLE4;
    target.ReleaseBits(); // whatever fails below, the target holds no section
    if (source.Header.BitCount != bitCount || source.Header.Compression != compression)
        throw EDvDIBBadDIBType(std::string(names.Routine) +
                               ": Invalid Bitcount & Compression Combination");
    detail::CheckDimensions(source, names.Routine);

    target = source.CopyFormat();
    ProduceTarget(target, [&] {
        detail::AllocatePlainTarget(target, bitCount);
        const std::int64_t width = source.Header.Width;
        // A 4-bit run may fill the spare nibble of an odd-width row.
        const std::int64_t limit = bitCount == 8 ? width : width + (width & 1);
        const std::int64_t rows = RowCount(source.Header);
        const std::size_t rowSize = DibRowSize(width, bitCount);

        const std::uint8_t* in = source.Bits();
        const std::size_t size = SectionBytes(source);
        std::uint8_t* out = target.Bits();
        std::size_t pos = 0;
        std::int64_t x = 0;
        std::int64_t y = 0;
        auto rowAt = [&](std::int64_t row) {
            return out + static_cast<std::size_t>(row) * rowSize;
        };

        while (size - pos >= 2) {
            const unsigned first = in[pos];
            const unsigned second = in[pos + 1];
            pos += 2;
            if (first != 0) {
                // Encoded run.
                if (x + first > limit || y >= rows)
                    BadData(names, names.Run);
                std::uint8_t* row = rowAt(y);
                if (bitCount == 8) {
                    std::memset(row + x, static_cast<int>(second), first);
                } else {
                    for (unsigned k = 0; k < first; ++k)
                        PutNibble(row, x + k, (k & 1) == 0 ? second >> 4 : second & 0x0F);
                }
                x += first;
            } else if (second == 0) {
                // End of line.
                ++y;
                x = 0;
                if (y > rows)
                    BadData(names, names.EndOfLine);
            } else if (second == 1) {
                // End of bitmap.
                break;
            } else if (second == 2) {
                // Delta.
                if (size - pos < 2)
                    break;
                x += in[pos];
                y += in[pos + 1];
                pos += 2;
                if (x > limit || y > rows)
                    BadData(names, names.Delta);
            } else {
                // Absolute string of `second` pixels, padded to an even byte count.
                const unsigned count = second;
                if (x + count > limit || y >= rows)
                    BadData(names, names.Absolute);
                const std::size_t dataBytes = bitCount == 8 ? count : (count + 1) / 2;
                const std::size_t paddedBytes =
                    bitCount == 8 ? (count + 1) & ~1u : (count + 3) / 4 * 2;
                if (size - pos < dataBytes)
                    break;
                std::uint8_t* row = rowAt(y);
                const std::uint8_t* literal = in + pos;
                if (bitCount == 8) {
                    std::memcpy(row + x, literal, count);
                } else {
                    for (unsigned k = 0; k < count; ++k) {
                        const unsigned b = literal[k >> 1];
                        PutNibble(row, x + k, (k & 1) == 0 ? b >> 4 : b & 0x0F);
                    }
                }
                // The padding may be missing at the very end of the data.
                pos += std::min(paddedBytes, size - pos);
                x += count;
            }
        }
    });
}

// The output of an encoder: a work buffer the size of the plain image. Each code first checks
// the room it needs (including the codes that must still follow), so the encoding either comes
// out smaller than the plain image or fails.
class RleWriter {
public:
    RleWriter(std::size_t capacity, const char* routine)
        : buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(capacity ? capacity : 1)),
          capacity_(capacity), routine_(routine) {}

    void Run(unsigned count, std::uint8_t value) {
        Need(6);
        Put(static_cast<std::uint8_t>(count));
        Put(value);
    }
    // An absolute string: count pixels held in the given bytes, padded to an even byte count.
    void Absolute(unsigned count, const std::uint8_t* bytes, std::size_t length) {
        const std::size_t padded = (length + 1) & ~static_cast<std::size_t>(1);
        Need(padded + 6);
        Put(0);
        Put(static_cast<std::uint8_t>(count));
        std::memcpy(buffer_.get() + written_, bytes, length);
        written_ += length;
        if (padded != length)
            Put(0);
    }
    void EndOfLine() {
        Need(4);
        Put(0);
        Put(0);
    }
    void EndOfBitmap() {
        Need(2);
        Put(0);
        Put(1);
    }
    [[noreturn]] void AssertFailed() const {
        throw EDvDIBAssert(std::string(routine_) + ": WriteAbsolute Error");
    }
    std::size_t Written() const { return written_; }
    const std::uint8_t* Data() const { return buffer_.get(); }

private:
    void Need(std::size_t bytes) const {
        if (capacity_ - written_ < bytes)
            throw EDvDIBCompressionFailed(std::string(routine_) + ": Compression Failed");
    }
    void Put(std::uint8_t b) { buffer_[written_++] = b; }

    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t capacity_;
    std::size_t written_ = 0;
    const char* routine_;
};

// RLE8 codes for runs and literals of whole bytes.
class Rle8Emitter {
public:
    explicit Rle8Emitter(RleWriter& writer) : writer_(writer) {}
    void StartRow() {}
    void Run(unsigned count, std::uint8_t value) { writer_.Run(count, value); }
    void Literal(const std::uint8_t* bytes, std::size_t length) {
        if (length == 0)
            writer_.AssertFailed();
        // One or two bytes cannot form an absolute string (0,1 and 0,2 are escapes).
        if (length <= 2) {
            for (std::size_t i = 0; i < length; ++i)
                writer_.Run(1, bytes[i]);
            return;
        }
        writer_.Absolute(static_cast<unsigned>(length), bytes, length);
    }

private:
    RleWriter& writer_;
};

// RLE4 codes: each byte is two pixels; the counts never pass the row's last real pixel.
class Rle4Emitter {
public:
    Rle4Emitter(RleWriter& writer, std::int64_t width) : writer_(writer), width_(width) {}
    void StartRow() { done_ = 0; }
    void Run(unsigned bytes, std::uint8_t value) { writer_.Run(Take(bytes), value); }
    void Literal(const std::uint8_t* bytes, std::size_t length) {
        if (length == 0)
            writer_.AssertFailed();
        if (length == 1) {
            Run(1, bytes[0]);
            return;
        }
        writer_.Absolute(Take(static_cast<unsigned>(length)), bytes, length);
    }

private:
    // Pixels covered by the next `bytes` bytes of the row, counted as done.
    unsigned Take(unsigned bytes) {
        const std::int64_t count = std::min<std::int64_t>(2 * bytes, width_ - done_);
        done_ += count;
        return static_cast<unsigned>(count);
    }

    RleWriter& writer_;
    std::int64_t width_;
    std::int64_t done_ = 0;
};

// The four-state machine over the symbols (bytes) of one row. A pending literal is always a
// stretch of the row itself, so it is kept as a start and a length.
template <class Emitter>
void EncodeRow(const std::uint8_t* row, std::size_t count, std::size_t maxLength, Emitter& emit) {
    enum class State { Empty, Single, Run, Literal };
    State state = State::Empty;
    std::uint8_t value = 0;
    std::size_t runCount = 0;
    std::size_t literalStart = 0;
    std::size_t literalLength = 0;
    emit.StartRow();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t v = row[i];
        switch (state) {
        case State::Empty:
            value = v;
            state = State::Single;
            break;
        case State::Single:
            if (v == value) {
                runCount = 2;
                state = State::Run;
            } else {
                literalStart = i - 1;
                literalLength = 2;
                state = State::Literal;
            }
            break;
        case State::Run:
            if (v == value && runCount < maxLength) {
                ++runCount;
            } else {
                emit.Run(static_cast<unsigned>(runCount), value);
                value = v;
                state = State::Single;
            }
            break;
        case State::Literal:
            if (v == row[literalStart + literalLength - 1]) {
                // The literal's last byte and this one start a run.
                emit.Literal(row + literalStart, literalLength - 1);
                value = v;
                runCount = 2;
                state = State::Run;
            } else if (literalLength < maxLength) {
                ++literalLength;
            } else {
                emit.Literal(row + literalStart, literalLength);
                value = v;
                state = State::Single;
            }
            break;
        }
    }
    switch (state) {
    case State::Empty:
        break;
    case State::Single:
        emit.Run(1, value);
        break;
    case State::Run:
        emit.Run(static_cast<unsigned>(runCount), value);
        break;
    case State::Literal:
        emit.Literal(row + literalStart, literalLength);
        break;
    }
}

void EncodeRle(const TDvDIBInfos& source, TDvDIBInfos& target, int bitCount) {
    const char* routine = bitCount == 8 ? "Convert8BitRGBTo8BitRLE" : "Convert4BitRGBTo4BitRLE";
    target.ReleaseBits(); // whatever fails below, the target holds no section
    if (source.Header.BitCount != bitCount || source.Header.Compression != BI_RGB)
        throw EDvDIBBadDIBType(std::string(routine) +
                               ": Invalid Bitcount & Compression Combination");
    const detail::PlainLayout layout = detail::CheckPlainSource(source, routine);

    target = source.CopyFormat();
    ProduceTarget(target, [&] {
        RleWriter writer(layout.RowSize * layout.Rows, routine);
        const bool topDown = source.Header.Height < 0;
        const std::size_t symbols = bitCount == 8
                                        ? static_cast<std::size_t>(layout.Width)
                                        : (static_cast<std::size_t>(layout.Width) + 1) / 2;
        Rle8Emitter emit8(writer);
        Rle4Emitter emit4(writer, layout.Width);
        // Rows go out bottom line first.
        for (std::size_t r = 0; r < layout.Rows; ++r) {
            const std::size_t storageRow = topDown ? layout.Rows - 1 - r : r;
            const std::uint8_t* row = source.Bits() + storageRow * layout.RowSize;
            if (bitCount == 8)
                EncodeRow(row, symbols, 255, emit8);
            else
                EncodeRow(row, symbols, 127, emit4);
            writer.EndOfLine();
        }
        writer.EndOfBitmap();

        target.AllocateBits(writer.Written());
        std::memcpy(target.Bits(), writer.Data(), writer.Written());
        target.Header.Height = static_cast<std::int32_t>(layout.Rows);
        target.Header.BitCount = static_cast<std::uint16_t>(bitCount);
        target.Header.Compression = bitCount == 8 ? BI_RLE8 : BI_RLE4;
        target.Header.SizeImage = static_cast<std::uint32_t>(writer.Written());
    });
}

} // namespace

void Convert8BitRLETo8BitRGB(const TDvDIBInfos& source, TDvDIBInfos& target) {
    DecodeRle(source, target, 8);
}

void Convert4BitRLETo4BitRGB(const TDvDIBInfos& source, TDvDIBInfos& target) {
    DecodeRle(source, target, 4);
}

void Convert8BitRGBTo8BitRLE(const TDvDIBInfos& source, TDvDIBInfos& target) {
    EncodeRle(source, target, 8);
}

void Convert4BitRGBTo4BitRLE(const TDvDIBInfos& source, TDvDIBInfos& target) {
    EncodeRle(source, target, 4);
}

} // namespace gf
