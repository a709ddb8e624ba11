// Error diffusion onto the fixed halftone palette (6 x 7 x 5 levels) and onto black and white.
// Rows are scanned in serpentine order; each pixel takes 12/32 of the error above, 12/32 of the
// error of the pixel before it and 5/32 of the error above and behind.
#include "formats/DvConvert.h"

#include "formats/DvConvertDetail.h"
#include "formats/Exceptions.h"

#include <algorithm>
#include <string>
#include <vector>

namespace gf {

namespace {

constexpr int RedLevels[6] = {0, 51, 102, 153, 204, 255};
constexpr int GreenLevels[7] = {0, 43, 85, 128, 171, 214, 255};
constexpr int BlueLevels[5] = {0, 64, 128, 192, 255};

constexpr std::array<PaletteEntry, 215> MakeHalftonePalette() {
    std::array<PaletteEntry, 215> p{};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 7; ++j)
            for (int k = 0; k < 5; ++k)
                p[static_cast<std::size_t>((i * 7 + j) * 5 + k)] =
                    PaletteEntry{static_cast<std::uint8_t>(RedLevels[i]),
                                 static_cast<std::uint8_t>(GreenLevels[j]),
                                 static_cast<std::uint8_t>(BlueLevels[k]), 0};
    p[210] = PaletteEntry{128, 0, 0, 0};
    p[211] = PaletteEntry{128, 128, 0, 0};
    p[212] = PaletteEntry{128, 0, 128, 0};
    p[213] = PaletteEntry{192, 192, 192, 0};
    p[214] = PaletteEntry{128, 128, 128, 0};
    return p;
}

constexpr std::array<PaletteEntry, 215> HalftoneColors = MakeHalftonePalette();

// Level index of an adjusted channel value, for values from -256 to 512. Values outside that
// range cannot arise from the diffusion; they are clamped so no lookup can leave the table.
constexpr int TableLow = -256;
constexpr int TableHigh = 512;
using LevelTable = std::array<std::uint8_t, TableHigh - TableLow + 1>;

constexpr LevelTable MakeLevelTable(const int* starts, int levels) {
    LevelTable t{};
    for (int v = TableLow; v <= TableHigh; ++v) {
        int level = 0;
        for (int l = 1; l < levels; ++l)
            if (v >= starts[l])
                level = l;
        t[static_cast<std::size_t>(v - TableLow)] = static_cast<std::uint8_t>(level);
    }
    return t;
}

constexpr int RedStarts[6] = {0, 26, 77, 128, 179, 231};
constexpr int GreenStarts[7] = {0, 22, 64, 107, 150, 193, 234};
constexpr int BlueStarts[5] = {0, 32, 96, 160, 224};
constexpr LevelTable RedTable = MakeLevelTable(RedStarts, 6);
constexpr LevelTable GreenTable = MakeLevelTable(GreenStarts, 7);
constexpr LevelTable BlueTable = MakeLevelTable(BlueStarts, 5);

inline int LevelOf(const LevelTable& table, int value) {
    return table[static_cast<std::size_t>(std::clamp(value, TableLow, TableHigh) - TableLow)];
}

struct ChannelError {
    std::int16_t C[3] = {0, 0, 0}; // red, green, blue
};

struct Rgb {
    int C[3]; // red, green, blue
};

// Reads one storage row of a 1-, 4-, 8- or 24-bit source as red, green, blue values.
void ReadRow(const TDvDIBInfos& source, const std::uint8_t* row, std::size_t width,
             std::vector<Rgb>& out) {
    const int bits = source.Header.BitCount;
    for (std::size_t x = 0; x < width; ++x) {
        if (bits == 24) {
            const std::uint8_t* p = row + 3 * x;
            out[x] = Rgb{{p[2], p[1], p[0]}};
            continue;
        }
        unsigned index;
        if (bits == 8)
            index = row[x];
        else if (bits == 4)
            index = (x & 1) == 0 ? row[x >> 1] >> 4 : row[x >> 1] & 0x0Fu;
        else
            index = (row[x >> 3] >> (7 - (x & 7))) & 1u;
        const RGBQuad& c = source.Colors[index];
        out[x] = Rgb{{c.Red, c.Green, c.Blue}};
    }
}

// The shared scan. quantize(adjusted, error) turns a pixel's adjusted red, green, blue into its
// output, filling in the error it leaves; write(targetRow, x, output) stores it.
template <class Quantize, class Write>
void Diffuse(const TDvDIBInfos& source, TDvDIBInfos& target, int targetBits, const char* routine,
             Quantize&& quantize, Write&& write) {
    target.ReleaseBits(); // whatever fails below, the target holds no section
    if (source.Header.Compression != BI_RGB)
        throw EDvDIBAssert(std::string(routine) + ": Invalid DIB Format");
    const int bits = source.Header.BitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        throw EDvDIBAssert(std::string(routine) + ": Invalid Bit Count");
    const detail::PlainLayout layout = detail::CheckPlainSource(source, routine);
    target = source.CopyFormat();
    detail::ProduceTarget(target, [&] {
        detail::AllocatePlainTarget(target, targetBits);
        const std::size_t width = static_cast<std::size_t>(layout.Width);
        const std::size_t targetRowSize = target.RowSize();
        // One zero guard entry at each end of both error rows.
        std::vector<ChannelError> above(width + 2), current(width + 2);
        std::vector<Rgb> pixels(width);
        for (std::size_t y = 0; y < layout.Rows; ++y) {
            above = current;
            ReadRow(source, source.Bits() + y * layout.RowSize, width, pixels);
            std::uint8_t* out = target.Bits() + y * targetRowSize;
            const bool leftToRight = (y & 1) == 0;
            ChannelError previous;
            for (std::size_t k = 0; k < width; ++k) {
                const std::size_t x = leftToRight ? k : width - 1 - k;
                const std::size_t i = x + 1;
                const std::size_t behind = leftToRight ? i - 1 : i + 1;
                int adjusted[3];
                for (int c = 0; c < 3; ++c) {
                    const int adjustment =
                        (12 * above[i].C[c] + 12 * previous.C[c] + 5 * above[behind].C[c]) / 32;
                    adjusted[c] = pixels[x].C[c] - adjustment;
                }
                ChannelError error;
                write(out, x, quantize(adjusted, error));
                current[i] = error;
                previous = error;
            }
        }
    });
}

inline std::int16_t ToError(int value) {
    // The diffusion keeps errors far inside 16 bits; the clamp only guards odd inputs.
    return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

} // namespace

const std::array<PaletteEntry, 215>& HalftonePalette() {
    return HalftoneColors;
}

void ConvertToHalfTone(const TDvDIBInfos& source, TDvDIBInfos& target) {
    Diffuse(
        source, target, 8, "ConvertToHalfTone",
        [](const int* adjusted, ChannelError& error) {
            const int r = LevelOf(RedTable, adjusted[0]);
            const int g = LevelOf(GreenTable, adjusted[1]);
            const int b = LevelOf(BlueTable, adjusted[2]);
            error.C[0] = ToError(RedLevels[r] - adjusted[0]);
            error.C[1] = ToError(GreenLevels[g] - adjusted[1]);
            error.C[2] = ToError(BlueLevels[b] - adjusted[2]);
            return (r * 7 + g) * 5 + b;
        },
        [](std::uint8_t* row, std::size_t x, int index) {
            row[x] = static_cast<std::uint8_t>(index);
        });
    std::vector<RGBQuad> colors;
    for (const PaletteEntry& e : HalftoneColors)
        colors.push_back(ToRGBQuad(e));
    detail::SetColorTable(target, colors);
}

void ConvertToHalfToneBW(const TDvDIBInfos& source, TDvDIBInfos& target) {
    Diffuse(
        source, target, 1, "ConvertToHalfToneBW",
        [](const int* adjusted, ChannelError& error) {
            const bool white = adjusted[0] + adjusted[1] + adjusted[2] >= 384;
            const int level = white ? 255 : 0;
            for (int c = 0; c < 3; ++c)
                error.C[c] = ToError(level - adjusted[c]);
            return white ? 1 : 0;
        },
        [](std::uint8_t* row, std::size_t x, int bit) {
            if (bit)
                row[x >> 3] = static_cast<std::uint8_t>(row[x >> 3] | (0x80u >> (x & 7)));
        });
    detail::SetColorTable(target, {RGBQuad{0, 0, 0, 0}, RGBQuad{255, 255, 255, 0}});
}

} // namespace gf
