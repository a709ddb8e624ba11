// Pixel-format changes of a held DIB: a chain of conversions from the current format to the
// asked one, and the adaptive colour table of a true-colour image.
#include "formats/DvConvert.h"
#include "formats/DvDIB.h"
#include "formats/DvRLE.h"
#include "formats/Exceptions.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace gf {

namespace {

using ChainStep = std::function<void(const TDvDIBInfos&, TDvDIBInfos&)>;

// Raised for a source or target format no chain can link, for a quality other than 0 or 1 on a
// true-colour reduction, and for a bit-count pair with no conversion.
[[noreturn]] void PixelFormatError() {
    throw EDvDIBAssert("TDvIntenalDIB.SetPixelsFormat: PixelFormat Error");
}

// The plain bit count a format is unpacked to or packed from.
int PlainBits(TDvPixelFormat format) {
    // The two halftone formats map to 0. MakeChain rejects 0 as a source and accepts it as a
    // target only for those two.
    switch (format) {
    case TDvPixelFormat::dvpf1Bit:
        return 1;
    case TDvPixelFormat::dvpf4Bit:
    case TDvPixelFormat::dvpf4BitRLE:
        return 4;
    case TDvPixelFormat::dvpf8Bit:
    case TDvPixelFormat::dvpf8BitRLE:
        return 8;
    case TDvPixelFormat::dvpf24Bit:
        return 24;
    default:
        return 0;
    }
}

// The conversion between two plain bit counts (none when they are equal).
void AddPlainStep(std::vector<ChainStep>& chain, int from, int to, int quality,
                  const StepFunction& step, RGBColor monochrome) {
    if (from == to)
        return;
    // The chain step keeps a reference to step, so the chain must run while the caller's step
    // function is alive. SetPixelFormat builds and runs it within one call.
    auto withStep = [&step](void (*f)(const TDvDIBInfos&, TDvDIBInfos&, const StepFunction&)) {
        return ChainStep([f, &step](const TDvDIBInfos& s, TDvDIBInfos& t) { f(s, t, step); });
    };
    // The monochrome colour is copied into the step, unlike step above.
    auto withMono = [monochrome](void (*f)(const TDvDIBInfos&, TDvDIBInfos&, RGBColor)) {
        return ChainStep(
            [f, monochrome](const TDvDIBInfos& s, TDvDIBInfos& t) { f(s, t, monochrome); });
    };
    // Both counts are below 100, so each pair gives its own key. For example, 8 to 4 is 804 and 24
    // to 1 is 2401.
    switch (from * 100 + to) {
    case 104:
        chain.emplace_back(Convert1BitRGBTo4BitRGB);
        return;
    case 108:
        chain.emplace_back(Convert1BitRGBTo8BitRGB);
        return;
    case 124:
        chain.emplace_back(Convert1BitRGBToTrueColor);
        return;
    case 401:
        chain.push_back(withMono(Convert4BitRGBTo1BitRGB));
        return;
    case 408:
        chain.emplace_back(Convert4BitRGBTo8BitRGB);
        return;
    case 424:
        chain.emplace_back(Convert4BitRGBToTrueColor);
        return;
    case 801:
        chain.push_back(withMono(Convert8BitTo1BitRGB));
        return;
    case 804:
        chain.push_back(withStep(Convert8BitRGBTo4BitRGB));
        return;
    case 824:
        chain.emplace_back(Convert8BitRGBToTrueColor);
        return;
    case 2401:
        chain.push_back(withMono(ConvertTrueColorTo1BitRGB));
        return;
    case 2404:
    case 2408:
        // 0 selects the low-quality reduction and 1 the high-quality one.
        if (quality == 0)
            chain.push_back(
                withStep(to == 4 ? ConvertTrueColorTo4BitRGBLow : ConvertTrueColorTo8BitRGBLow));
        else if (quality == 1)
            chain.push_back(
                withStep(to == 4 ? ConvertTrueColorTo4BitRGBHigh : ConvertTrueColorTo8BitRGBHigh));
        else
            PixelFormatError();
        return;
    default:
        PixelFormatError();
    }
}

std::vector<ChainStep> MakeChain(TDvPixelFormat from, TDvPixelFormat to, int quality,
                                 const StepFunction& step, RGBColor monochrome) {
    std::vector<ChainStep> chain;
    const int fromBits = PlainBits(from);
    // Halftone targets take any plain or RLE source. A halftone source has plain bits 0 and is
    // refused just below.
    const bool halftone =
        to == TDvPixelFormat::dvpfHalftone || to == TDvPixelFormat::dvpfHalftoneBW;
    const int toBits = PlainBits(to);
    if (fromBits == 0 || (toBits == 0 && !halftone))
        PixelFormatError();

    // An RLE source is unpacked first.
    if (from == TDvPixelFormat::dvpf4BitRLE)
        chain.emplace_back(Convert4BitRLETo4BitRGB);
    else if (from == TDvPixelFormat::dvpf8BitRLE)
        chain.emplace_back(Convert8BitRLETo8BitRGB);

    // The halftone diffusion reads 1-, 4-, 8- or 24-bit rows itself. After any RLE unpacking it is
    // the only step, and no RLE packing follows.
    if (halftone) {
        chain.emplace_back(to == TDvPixelFormat::dvpfHalftone ? ConvertToHalfTone
                                                              : ConvertToHalfToneBW);
        return chain;
    }
    // For example, 8-bit RLE to 4-bit RLE becomes three steps: unpack to 8-bit, reduce 8 to 4 bits
    // using step, then pack to RLE4.
    AddPlainStep(chain, fromBits, toBits, quality, step, monochrome);
    if (to == TDvPixelFormat::dvpf4BitRLE)
        chain.emplace_back(Convert4BitRGBTo4BitRLE);
    else if (to == TDvPixelFormat::dvpf8BitRLE)
        chain.emplace_back(Convert8BitRGBTo8BitRLE);
    return chain;
}

} // namespace

void TDvInternalDIB::SetPixelFormat(TDvPixelFormat target, int quality, const StepFunction& step,
                                    RGBColor monochrome) {
    const TDvPixelFormat current = GetPixelFormat();
    if (current == target)
        return;
    const std::vector<ChainStep> chain = MakeChain(current, target, quality, step, monochrome);
    // When no step was produced there is nothing to install, and Infos stays as it is.
    if (chain.empty())
        return;

    // Each intermediate is dropped as soon as the next one exists; the held image is only
    // replaced once the whole chain has succeeded.
    TDvDIBInfos result;
    // The first step reads the held Infos, and each later step reads the previous result.
    const TDvDIBInfos* from = &Infos;
    for (const ChainStep& convert : chain) {
        TDvDIBInfos next;
        convert(*from, next);
        // Moving next into result frees the previous intermediate after the step that read it. At
        // most two intermediates are alive at once. A throwing step leaves Infos untouched.
        result = std::move(next);
        from = &result;
    }
    // Install takes the sizes from the new header and drops the cached logical palette.
    Install(std::move(result));
}

void TDvInternalDIB::CreateTrueColorPalette(int quality, const StepFunction& step) {
    // Only an uncompressed 24-bit image qualifies. Its pixels stay 24-bit, and only the colour
    // table is filled.
    if (Infos.Header.BitCount != 24 || Infos.Header.Compression != BI_RGB)
        throw EDvDIBBadDIBType("TDvInternalDIB.CreateTrueColorPalette: Bad DIB Type");
    std::vector<RGBQuad> palette;
    if (quality == 0)
        palette = CreateLowPalette(Infos, 8, step);
    else if (quality == 1)
        palette = CreateHighPalette(Infos, 8, step);
    else
        throw EDvDIBAssert("TDvInternalDIB.CreateTrueColorPalette: Invalid Quality");
    // Clearing the table first keeps no old entries beyond the new palette. ClrUsed then records
    // how many entries the palette holds.
    Infos.Colors.fill(RGBQuad{});
    std::copy(palette.begin(), palette.end(), Infos.Colors.begin());
    Infos.Header.ClrUsed = static_cast<std::uint32_t>(palette.size());
    // UpdatePalette rebuilds the logical palette from the new colour table.
    UpdatePalette();
}

} // namespace gf
