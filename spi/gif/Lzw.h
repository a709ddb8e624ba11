// The LZW decoder for a GIF image's data.
//
// Codes grow from one bit more than the minimum code size up to 12 bits; a clear code starts the
// table again, the end code before the last row means the data ends too soon, and a full table
// keeps being used until the next clear code. A code may name the entry it is about to define
// (the string of the previous code followed by that string's first byte); any code beyond that is
// corrupt data.
//
// Every table entry knows its string as a chain (the entry it extends and its last byte) and,
// where it can, as a place in the rows already written that holds it in one piece: most codes are
// then one short copy from earlier output instead of a walk down the chain.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace gifspi {

// The data sub-blocks of an image (a length byte, then that many bytes, up to a zero length)
// joined into `out`, followed by 8 zero bytes the bit reader may look at. `p` points at the first
// length byte; nothing at or beyond p + available is read. False when the blocks end without
// their terminator.
inline bool JoinSubBlocks(const std::uint8_t* p, std::size_t available,
                          std::vector<std::uint8_t>& out) {
    out.clear();
    out.reserve(available + 8);
    std::size_t at = 0;
    for (;;) {
        if (at >= available)
            return false;
        const std::size_t n = p[at++];
        if (n == 0)
            break;
        if (n > available - at)
            return false;
        out.insert(out.end(), p + at, p + at + n);
        at += n;
    }
    out.resize(out.size() + 8, 0);
    return true;
}

enum class LzwResult { Ok, Broken, Aborted };

class LzwDecoder {
public:
    static constexpr int MaxCodes = 4096;

    // `data` holds `bytes` bytes of joined image data and 8 more readable bytes after them.
    // `minCodeSize` is the byte before the data, 0..8.
    LzwDecoder(const std::uint8_t* data, std::size_t bytes, int minCodeSize)
        : in_(data), bits_(static_cast<std::uint64_t>(bytes) * 8), minCodeSize_(minCodeSize),
          clear_(1 << minCodeSize), firstFree_((1 << minCodeSize) + 2) {
        for (int v = 0; v < 256; ++v)
            alphabet_[v] = static_cast<std::uint8_t>(v);
        for (int code = 0; code < firstFree_; ++code) {
            const auto v = static_cast<std::uint8_t>(code);
            // The clear and end codes have no string: their entries send them to the careful path.
            table_[code] = {code < clear_ ? &alphabet_[code] : nullptr, 1, 0, v, v};
        }
    }

    // Decodes rows until the last one is full. `rows` provides:
    //   int Width() const, int Height() const;
    //   bool Stable() const: written rows stay where they are until the end, so strings may be
    //                        copied from them;
    //   std::uint8_t* Begin(int k): memory for the k-th row in data order, Width() bytes;
    //   bool End(int k): the k-th row is full; false stops decoding (Aborted).
    template <typename Rows> LzwResult Decode(Rows& rows) {
        const std::uint8_t* const in = in_;
        const std::ptrdiff_t width = rows.Width();
        const int height = rows.Height();
        const bool stable = rows.Stable();
        int row = 0;
        std::uint8_t* dst = rows.Begin(0);
        std::uint8_t* end = dst + width;

        int next = firstFree_, codeBits = minCodeSize_ + 1, limit = 1 << codeBits;
        // The previous code, its string's length and first byte, and where that string lies in
        // one piece with the current string starting right after it (null where not).
        int prev = -1, prevLength = 0;
        std::uint8_t prevFirst = 0;
        const std::uint8_t* prevAt = nullptr;
        std::uint64_t pos = 0;
        // A code starting at or before this position ends within the data, whatever its size.
        const std::uint64_t quickBits = bits_ >= 12 ? bits_ - 12 : 0;

        for (;;) {
            // The quick loop: codes whose string is one copy that ends inside the current row.
            if (stable && prev >= 0) {
                while (pos <= quickBits) {
                    const unsigned code = Peek(in, pos) & ((1u << codeBits) - 1);
                    std::ptrdiff_t n;
                    std::uint8_t first;
                    if (code < static_cast<unsigned>(next)) {
                        const Entry& e = table_[code];
                        n = e.Length;
                        if (!e.At || n >= end - dst)
                            break;
                        first = e.First;
                        Copy(dst, e.At, static_cast<std::size_t>(n));
                    } else {
                        // The entry being defined: the previous string and its first byte.
                        n = prevLength + 1;
                        if (code != static_cast<unsigned>(next) || !prevAt || n >= end - dst)
                            break;
                        first = prevFirst;
                        Copy(dst, prevAt, static_cast<std::size_t>(prevLength));
                        dst[prevLength] = prevFirst;
                    }
                    pos += static_cast<unsigned>(codeBits);
                    if (next < MaxCodes) {
                        table_[next] = {prevAt, static_cast<std::uint16_t>(prevLength + 1),
                                        static_cast<std::uint16_t>(prev), first, prevFirst};
                        if (++next == limit && codeBits < 12) {
                            ++codeBits;
                            limit <<= 1;
                        }
                    }
                    prev = static_cast<int>(code);
                    prevLength = static_cast<int>(n);
                    prevFirst = first;
                    prevAt = dst;
                    dst += n;
                }
            }

            // The careful path: one code of any kind.
            if (pos + static_cast<unsigned>(codeBits) > bits_)
                return LzwResult::Broken; // the data ends before the last row
            const unsigned code = Peek(in, pos) & ((1u << codeBits) - 1);
            pos += static_cast<unsigned>(codeBits);
            if (code == static_cast<unsigned>(clear_)) {
                next = firstFree_;
                codeBits = minCodeSize_ + 1;
                limit = 1 << codeBits;
                prev = -1;
                prevAt = nullptr;
                continue;
            }
            if (code == static_cast<unsigned>(clear_ + 1))
                return LzwResult::Broken; // the end code before the last row
            const bool pending = code == static_cast<unsigned>(next);
            if (code > static_cast<unsigned>(next) || (pending && prev < 0))
                return LzwResult::Broken;
            std::uint8_t first = pending ? prevFirst : table_[code].First;
            if (prev >= 0 && next < MaxCodes)
                table_[next++] = {prevAt, static_cast<std::uint16_t>(prevLength + 1),
                                  static_cast<std::uint16_t>(prev), first, prevFirst};
            if (next >= limit && codeBits < 12) {
                ++codeBits;
                limit <<= 1;
            }

            // The string: from its copy in the rows, or spelt backwards from its chain.
            const Entry& e = table_[code];
            const std::size_t n = e.Length;
            const std::uint8_t* from = e.At;
            if (!from || pending) {
                std::uint8_t* p = spelt_ + n;
                unsigned k = code;
                while (k >= static_cast<unsigned>(firstFree_) && p > spelt_ + 1) {
                    *--p = table_[k].Last;
                    k = table_[k].Prefix;
                }
                *--p = static_cast<std::uint8_t>(k);
                from = spelt_;
            }

            std::uint8_t* const start = dst;
            bool wrapped = false;
            for (std::size_t done = 0; done < n;) {
                const std::size_t take = std::min(n - done, static_cast<std::size_t>(end - dst));
                std::memcpy(dst, from + done, take);
                dst += take;
                done += take;
                if (dst == end) {
                    wrapped = true;
                    if (!rows.End(row))
                        return LzwResult::Aborted;
                    if (++row == height)
                        return LzwResult::Ok;
                    dst = rows.Begin(row);
                    end = dst + width;
                }
            }
            prev = static_cast<int>(code);
            prevLength = static_cast<int>(n);
            prevFirst = first;
            prevAt = stable && !wrapped ? start : nullptr;
        }
    }

private:
    struct Entry {
        const std::uint8_t* At; // the string in one piece, or null
        std::uint16_t Length;
        std::uint16_t Prefix; // the code whose string this one extends by Last
        std::uint8_t Last;
        std::uint8_t First;
    };

    // The bits from `pos` on, the first in the lowest bit; at least 57 of them are valid.
    static std::uint64_t Peek(const std::uint8_t* in, std::uint64_t pos) {
        std::uint64_t v;
        std::memcpy(&v, in + (pos >> 3), 8);
        if constexpr (std::endian::native == std::endian::big)
            v = __builtin_bswap64(v);
        return v >> (pos & 7);
    }

    // Copies n >= 1 bytes; the source ends at or before the destination, or lies elsewhere.
    // Reads and writes stay within the n bytes.
    static void Copy(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
        if (n <= 16) {
            if (n >= 8) {
                std::uint64_t a, b;
                std::memcpy(&a, s, 8);
                std::memcpy(&b, s + n - 8, 8);
                std::memcpy(d, &a, 8);
                std::memcpy(d + n - 8, &b, 8);
            } else if (n >= 4) {
                std::uint32_t a, b;
                std::memcpy(&a, s, 4);
                std::memcpy(&b, s + n - 4, 4);
                std::memcpy(d, &a, 4);
                std::memcpy(d + n - 4, &b, 4);
            } else {
                const std::uint8_t a = s[0], b = s[n / 2], c = s[n - 1];
                d[0] = a;
                d[n / 2] = b;
                d[n - 1] = c;
            }
            return;
        }
        std::size_t i = 0;
        do {
            std::uint8_t chunk[16];
            std::memcpy(chunk, s + i, 16);
            std::memcpy(d + i, chunk, 16);
            i += 16;
        } while (i + 16 < n);
        std::uint8_t tail[16];
        std::memcpy(tail, s + n - 16, 16);
        std::memcpy(d + n - 16, tail, 16);
    }

    const std::uint8_t* in_;
    std::uint64_t bits_;
    int minCodeSize_, clear_, firstFree_;
    Entry table_[MaxCodes];
    std::uint8_t alphabet_[256];
    std::uint8_t spelt_[MaxCodes];
};

} // namespace gifspi
