// Inflating the image data of a PNG in one go and walking its reconstructed rows.
#include "formats/Exceptions.h"
#include "formats/PngDecode.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace gf::png {

namespace {

struct FreeDecompressor {
    void operator()(libdeflate_decompressor* d) const noexcept { libdeflate_free_decompressor(d); }
};

// zlib's streaming inflate, stopping once `raw` is full: what a file with data after its last row
// or a damaged check value at the end (which libdeflate refuses) reads as.
void InflateStreaming(const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& raw) {
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit2(&z, 15) != Z_OK)
        throw Exception(kZlibError);
    std::size_t inAt = 0, outAt = 0;
    int ret = Z_OK;
    // zlib counts in 32 bits: feed it in pieces.
    constexpr std::size_t kPiece = 1u << 30;
    while (outAt < raw.size()) {
        if (z.avail_in == 0 && inAt < data.size()) {
            const std::size_t n = std::min(kPiece, data.size() - inAt);
            z.next_in = const_cast<Bytef*>(data.data() + inAt);
            z.avail_in = static_cast<uInt>(n);
            inAt += n;
        }
        const std::size_t room = std::min(kPiece, raw.size() - outAt);
        z.next_out = raw.data() + outAt;
        z.avail_out = static_cast<uInt>(room);
        ret = inflate(&z, Z_NO_FLUSH);
        outAt += room - z.avail_out;
        if (ret == Z_STREAM_END || ret == Z_MEM_ERROR)
            break;
        if (ret != Z_OK && !(ret == Z_BUF_ERROR && z.avail_in == 0 && inAt < data.size()))
            break;
    }
    inflateEnd(&z);
    if (ret == Z_MEM_ERROR)
        throw Exception(kZlibError);
    if (outAt < raw.size())
        ThrowInvalid(); // the image data ended (or broke) before the last row
}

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
// reconstructed row above (all zero above a pass's first row).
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

} // namespace

std::vector<std::uint8_t> InflateImageData(const PngStructure& s) {
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(s.RawSize()));
    std::unique_ptr<libdeflate_decompressor, FreeDecompressor> d(libdeflate_alloc_decompressor());
    if (!d)
        throw Exception(kZlibError);
    const libdeflate_result result = libdeflate_zlib_decompress(
        d.get(), s.Data.data(), s.Data.size(), raw.data(), raw.size(), nullptr);
    if (result != LIBDEFLATE_SUCCESS)
        InflateStreaming(s.Data, raw);
    return raw;
}

void ForEachRow(const PngStructure& s, std::vector<std::uint8_t>& raw,
                const std::function<void(const PngRow&)>& take) {
    struct Pass {
        std::uint32_t X0, Y0, Dx, Dy;
    };
    static constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static constexpr Pass kWhole[1] = {{0, 0, 1, 1}};
    const Pass* passes = s.Interlaced ? kAdam7 : kWhole;
    const int passCount = s.Interlaced ? 7 : 1;
    const std::size_t bpp = static_cast<std::size_t>(std::max(1, s.BitsPerPixel() / 8));
    const std::size_t widest = s.RowBytes(s.Width);
    const std::vector<std::uint8_t> zeros(widest, 0);
    std::size_t at = 0;
    for (int p = 0; p < passCount; ++p) {
        const Pass& pass = passes[p];
        if (pass.X0 >= s.Width || pass.Y0 >= s.Height)
            continue;
        const std::uint32_t count = (s.Width - pass.X0 + pass.Dx - 1) / pass.Dx;
        const std::size_t size = s.RowBytes(count);
        const std::uint8_t* prior = zeros.data();
        for (std::uint32_t y = pass.Y0; y < s.Height; y += pass.Dy) {
            std::uint8_t* row = raw.data() + at;
            Unfilter(row[0], row + 1, prior, size, bpp);
            take(PngRow{row + 1, count, y, pass.X0, pass.Dx});
            prior = row + 1;
            at += 1 + size;
        }
    }
}

} // namespace gf::png
