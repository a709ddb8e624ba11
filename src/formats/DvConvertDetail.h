#pragma once
// Helpers shared by the RLE codecs and the pixel-format conversions: size checks on a source
// before any of its bytes is read, the target's fresh section, and the variance split that the
// adaptive palettes share.
#include "formats/DvConvert.h"
#include "formats/DvDIBInfos.h"
#include "formats/Exceptions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gf::detail {

// |Height| without overflow, also for the most negative height.
inline std::int64_t RowCount(const BitmapInfoHeader& header) {
    return header.Height < 0 ? -static_cast<std::int64_t>(header.Height) : header.Height;
}

// Bytes the section really holds: never more than were allocated, whatever BitsSize claims.
inline std::size_t SectionBytes(const TDvDIBInfos& infos) {
    if (!infos.Bits() || infos.BitsSize <= 0)
        return 0;
    return std::min(static_cast<std::size_t>(infos.BitsSize), infos.FileMap.Size());
}

// Width > 0 and Height not 0; anything else cannot describe rows at all.
inline void CheckDimensions(const TDvDIBInfos& infos, const char* routine) {
    if (infos.Header.Width <= 0 || infos.Header.Height == 0)
        throw EDvDIBInvalidDIB(std::string(routine) + ": Invalid Width or Height");
}

struct PlainLayout {
    int Width = 0;
    std::size_t Rows = 0;
    std::size_t RowSize = 0;
};

// For an uncompressed source: checks its size and that its section holds every row, so that the
// routines may then walk the rows freely.
inline PlainLayout CheckPlainSource(const TDvDIBInfos& source, const char* routine) {
    CheckDimensions(source, routine);
    PlainLayout layout;
    layout.Width = source.Header.Width;
    layout.Rows = static_cast<std::size_t>(RowCount(source.Header));
    layout.RowSize = DibRowSize(source.Header.Width, source.Header.BitCount);
    const std::size_t have = SectionBytes(source);
    if (layout.RowSize != 0 && (have / layout.RowSize < layout.Rows))
        throw EDvDIBInvalidDIB(std::string(routine) + ": Pixel Data Too Short");
    return layout;
}

// Gives the target (already a copy of the source's format) a zero-filled section of rows of the
// new bit count; Compression and SizeImage are cleared.
inline void AllocatePlainTarget(TDvDIBInfos& target, int bitCount) {
    target.Header.BitCount = static_cast<std::uint16_t>(bitCount);
    target.Header.Compression = BI_RGB;
    target.Header.SizeImage = 0;
    const std::uint64_t rowSize = DibRowSize(target.Header.Width, bitCount);
    const std::uint64_t rows = static_cast<std::uint64_t>(RowCount(target.Header));
    if (rows != 0 && rowSize > static_cast<std::uint64_t>(PTRDIFF_MAX) / rows)
        throw EOutOfResources("GetFileMap: Cannot Make File Mapping Object");
    target.AllocateBits(static_cast<std::size_t>(rowSize * rows));
}

// Runs body, which fills target; on failure the target is left without a section.
template <class Body> void ProduceTarget(TDvDIBInfos& target, Body&& body) {
    try {
        body();
    } catch (...) {
        target.ReleaseBits();
        throw;
    }
}

// Sets the colour table to the given colours, the rest of the 256 entries black.
inline void SetColorTable(TDvDIBInfos& target, const std::vector<RGBQuad>& colors) {
    target.Colors.fill(RGBQuad{});
    std::copy(colors.begin(), colors.end(), target.Colors.begin());
    target.Header.ClrUsed = static_cast<std::uint32_t>(colors.size());
}

// One colour of a weighted split: a histogram cell or a colour index.
struct SplitItem {
    int Red = 0;
    int Green = 0;
    int Blue = 0;
    std::uint64_t Weight = 0; // pixel count; holds the palette index once a leaf is reached
    int Key = 0;              // histogram cell number or colour index
};

// Recursive variance split of the items into at most 2^depth palette entries. Each item's Weight
// is replaced by the index of the entry it fell into. step is called once per leaf position.
std::vector<RGBQuad> DivideHistogram(std::vector<SplitItem>& items, int depth,
                                     const StepFunction& step);

} // namespace gf::detail
