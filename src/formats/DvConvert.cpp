// Plain pixel-format conversions: unpacking 1- and 4-bit pixels, widening to true colour through
// the colour table, and the exact-colour conversions to 1 bit.
#include "formats/DvConvert.h"

#include "formats/DvConvertDetail.h"
#include "formats/Exceptions.h"

#include <array>
#include <string>

namespace gf {

namespace {

using detail::PlainLayout;

// Pixel x of a 1-bit row sits in byte x/8, the leftmost pixel in the top bit: x = 10 reads byte 1
// shifted right by 7 - 2 = 5.
inline unsigned Read1(const std::uint8_t* row, std::size_t x) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1u;
}
// Even pixels are the high nibble, odd pixels the low one: x = 3 reads the low nibble of byte 1.
inline unsigned Read4(const std::uint8_t* row, std::size_t x) {
    return (x & 1) == 0 ? row[x >> 1] >> 4 : row[x >> 1] & 0x0Fu;
}
// Target rows start zero-filled, so setting a pixel only needs to OR in its bits.
inline void Write4(std::uint8_t* row, std::size_t x, unsigned v) {
    // v must fit in four bits, or it would spill into the neighbouring pixel's nibble.
    row[x >> 1] = static_cast<std::uint8_t>(row[x >> 1] | ((x & 1) == 0 ? v << 4 : v));
}
inline void Write1(std::uint8_t* row, std::size_t x) {
    // Only ever sets a bit to 1; a pixel never written keeps 0, which is entry 0 (black) of the
    // table the monochrome conversions install.
    row[x >> 3] = static_cast<std::uint8_t>(row[x >> 3] | (0x80u >> (x & 7)));
}

// Checks the source's bit count (uncompressed), gives the target its new section and calls
// convertRow(sourceRow, targetRow, width) for every storage row.
template <class ConvertRow>
void ConvertRows(const TDvDIBInfos& source, TDvDIBInfos& target, int sourceBits, int targetBits,
                 const char* routine, const std::string& badTypeMessage, ConvertRow&& convertRow) {
    target.ReleaseBits(); // whatever fails below, the target holds no section
    // Only the exact bit count, uncompressed, is accepted; a run-length source must be decoded to
    // plain rows first.
    if (source.Header.BitCount != sourceBits || source.Header.Compression != BI_RGB)
        throw EDvDIBBadDIBType(badTypeMessage);
    // Validates the source before the target gets anything: once it returns, Rows x RowSize bytes
    // of the section are known to exist, so the loop below reads within it.
    const PlainLayout layout = detail::CheckPlainSource(source, routine);
    // The target inherits the source's header, including the sign of Height, so its rows stay in
    // the source's storage order; the bit count is changed afterwards.
    target = source.CopyFormat();
    detail::ProduceTarget(target, [&] {
        detail::AllocatePlainTarget(target, targetBits);
        const std::size_t targetRowSize = target.RowSize();
        // Row r of the source maps to row r of the target, each side stepping by its own row size:
        // a 10-pixel row is 4 bytes at 1 bit and 12 bytes at 8 bits.
        for (std::size_t r = 0; r < layout.Rows; ++r)
            convertRow(source.Bits() + r * layout.RowSize, target.Bits() + r * targetRowSize,
                       static_cast<std::size_t>(layout.Width));
    });
}

std::string BadCombination(const char* routine) {
    return std::string(routine) + ": Invalid Bitcount & Compression Combination";
}

// A 24-bit pixel is stored blue, green, red.
inline void PutColor(std::uint8_t* out, const RGBQuad& c) {
    out[0] = c.Blue;
    out[1] = c.Green;
    out[2] = c.Red;
}

// Which colour-table entries have exactly the monochrome colour.
std::array<bool, 256> WhiteEntries(const TDvDIBInfos& source, RGBColor monochrome) {
    // All 256 entries are tested, not only the ClrUsed ones, so any 8-bit pixel value can index
    // the result.
    std::array<bool, 256> white{};
    for (std::size_t i = 0; i < 256; ++i) {
        const RGBQuad& c = source.Colors[i];
        white[i] =
            c.Red == monochrome.Red && c.Green == monochrome.Green && c.Blue == monochrome.Blue;
    }
    return white;
}

void SetBlackWhiteTable(TDvDIBInfos& target) {
    // Entry 0 black, entry 1 white, ClrUsed 2; this is why a set bit stands for the monochrome
    // colour.
    detail::SetColorTable(target, {RGBQuad{0, 0, 0, 0}, RGBQuad{255, 255, 255, 0}});
}

} // namespace

void Convert1BitRGBTo4BitRGB(const TDvDIBInfos& source, TDvDIBInfos& target) {
    const char* routine = "Convert1BitRGBTo4BitRGB";
    ConvertRows(source, target, 1, 4, routine, BadCombination(routine),
                [](const std::uint8_t* in, std::uint8_t* out, std::size_t width) {
                    for (std::size_t x = 0; x < width; ++x)
                        Write4(out, x, Read1(in, x));
                });
}

void Convert1BitRGBTo8BitRGB(const TDvDIBInfos& source, TDvDIBInfos& target) {
    const char* routine = "Convert1BitRGBTo8BitRGB";
    ConvertRows(source, target, 1, 8, routine, BadCombination(routine),
                [](const std::uint8_t* in, std::uint8_t* out, std::size_t width) {
                    // Each 0 or 1 becomes a whole byte; the index values are unchanged, only their
                    // width grows.
                    for (std::size_t x = 0; x < width; ++x)
                        out[x] = static_cast<std::uint8_t>(Read1(in, x));
                });
}

void Convert4BitRGBTo8BitRGB(const TDvDIBInfos& source, TDvDIBInfos& target) {
    const char* routine = "Convert4BitRGBTo8BitRGB";
    ConvertRows(source, target, 4, 8, routine, BadCombination(routine),
                [](const std::uint8_t* in, std::uint8_t* out, std::size_t width) {
                    for (std::size_t x = 0; x < width; ++x)
                        out[x] = static_cast<std::uint8_t>(Read4(in, x));
                });
}

void Convert1BitRGBToTrueColor(const TDvDIBInfos& source, TDvDIBInfos& target) {
    const char* routine = "Convert1BitRGBToTrueColor";
    // Taken by reference: the source is not changed while its rows are converted.
    const auto& colors = source.Colors;
    ConvertRows(source, target, 1, 24, routine, BadCombination(routine),
                [&](const std::uint8_t* in, std::uint8_t* out, std::size_t width) {
                    for (std::size_t x = 0; x < width; ++x)
                        PutColor(out + 3 * x, colors[Read1(in, x)]);
                });
}

void Convert4BitRGBToTrueColor(const TDvDIBInfos& source, TDvDIBInfos& target) {
    const char* routine = "Convert4BitRGBToTrueColor";
    const auto& colors = source.Colors;
    ConvertRows(source, target, 4, 24, routine, BadCombination(routine),
                [&](const std::uint8_t* in, std::uint8_t* out, std::size_t width) {
                    for (std::size_t x = 0; x < width; ++x)
                        PutColor(out + 3 * x, colors[Read4(in, x)]);
                });
}

void Convert8BitRGBToTrueColor(const TDvDIBInfos& source, TDvDIBInfos& target) {
    const char* routine = "Convert8BitRGBToTrueColor";
    const auto& colors = source.Colors;
    ConvertRows(source, target, 8, 24, routine, BadCombination(routine),
                [&](const std::uint8_t* in, std::uint8_t* out, std::size_t width) {
                    for (std::size_t x = 0; x < width; ++x)
                        PutColor(out + 3 * x, colors[in[x]]);
                });
}

void ConvertTrueColorTo1BitRGB(const TDvDIBInfos& source, TDvDIBInfos& target,
                               RGBColor monochrome) {
    const std::uint8_t red = monochrome.Red;
    const std::uint8_t green = monochrome.Green;
    const std::uint8_t blue = monochrome.Blue;
    ConvertRows(source, target, 24, 1, "ConvertTrueColorTo1BitRGB",
                "ConvertTrueColorTo1BitRGB: Invalid Bitcount",
                [&](const std::uint8_t* in, std::uint8_t* out, std::size_t width) {
                    // in walks three bytes per pixel in blue, green, red order; only an exact
                    // match of all three sets the bit, every other colour stays 0.
                    for (std::size_t x = 0; x < width; ++x, in += 3)
                        if (in[0] == blue && in[1] == green && in[2] == red)
                            Write1(out, x);
                });
    // Installed after the rows, so a conversion that throws never reaches it; the colour table
    // taken over from the source is replaced by black and white.
    SetBlackWhiteTable(target);
}

void Convert8BitTo1BitRGB(const TDvDIBInfos& source, TDvDIBInfos& target, RGBColor monochrome) {
    // Computed once before any row, so each pixel costs a table lookup instead of a three-way
    // colour compare.
    const auto white = WhiteEntries(source, monochrome);
    ConvertRows(source, target, 8, 1, "Convert8BitTo1BitRGB",
                "Convert8BitTo1BitRGB: Invalid Bitcount or Compression",
                [&](const std::uint8_t* in, std::uint8_t* out, std::size_t width) {
                    for (std::size_t x = 0; x < width; ++x)
                        if (white[in[x]])
                            Write1(out, x);
                });
    SetBlackWhiteTable(target);
}

void Convert4BitRGBTo1BitRGB(const TDvDIBInfos& source, TDvDIBInfos& target, RGBColor monochrome) {
    const auto white = WhiteEntries(source, monochrome);
    ConvertRows(source, target, 4, 1, "Convert4BitRGBTo1BitRGB",
                "Convert4BitRGBTo1BitRGB: Invalid Bitcount",
                [&](const std::uint8_t* in, std::uint8_t* out, std::size_t width) {
                    for (std::size_t x = 0; x < width; ++x)
                        if (white[Read4(in, x)])
                            Write1(out, x);
                });
    SetBlackWhiteTable(target);
}

} // namespace gf
