#pragma once
// Pixel-format conversions between 1, 4, 8 and 24 bits, colour reduction (Low: histogram of
// 5-6-5 cells; High: every pixel) and the two halftone forms. Each routine takes a source and
// fills a target that starts as a copy of the source's format with its own zero-filled section of
// |Height| rows of the target row size. Row order and the sign of Height are kept. On failure the
// target holds no section and the source is unchanged.
#include "formats/DvDIBInfos.h"

#include <array>
#include <functional>
#include <vector>

namespace gf {

// Called once per leaf position of a colour split (progress).
using StepFunction = std::function<void()>;

void Convert1BitRGBTo4BitRGB(const TDvDIBInfos& source, TDvDIBInfos& target);
void Convert1BitRGBTo8BitRGB(const TDvDIBInfos& source, TDvDIBInfos& target);
void Convert4BitRGBTo8BitRGB(const TDvDIBInfos& source, TDvDIBInfos& target);
void Convert1BitRGBToTrueColor(const TDvDIBInfos& source, TDvDIBInfos& target);
void Convert4BitRGBToTrueColor(const TDvDIBInfos& source, TDvDIBInfos& target);
void Convert8BitRGBToTrueColor(const TDvDIBInfos& source, TDvDIBInfos& target);
// monochrome: the colour  whose pixels become 1 (white).
void ConvertTrueColorTo1BitRGB(const TDvDIBInfos& source, TDvDIBInfos& target, RGBColor monochrome);
void Convert8BitTo1BitRGB(const TDvDIBInfos& source, TDvDIBInfos& target, RGBColor monochrome);
void Convert4BitRGBTo1BitRGB(const TDvDIBInfos& source, TDvDIBInfos& target, RGBColor monochrome);
void Convert8BitRGBTo4BitRGB(const TDvDIBInfos& source, TDvDIBInfos& target,
                             const StepFunction& step);
void ConvertTrueColorTo8BitRGBLow(const TDvDIBInfos& source, TDvDIBInfos& target,
                                  const StepFunction& step);
void ConvertTrueColorTo4BitRGBLow(const TDvDIBInfos& source, TDvDIBInfos& target,
                                  const StepFunction& step);
void ConvertTrueColorTo8BitRGBHigh(const TDvDIBInfos& source, TDvDIBInfos& target,
                                   const StepFunction& step);
void ConvertTrueColorTo4BitRGBHigh(const TDvDIBInfos& source, TDvDIBInfos& target,
                                   const StepFunction& step);
void ConvertToHalfTone(const TDvDIBInfos& source, TDvDIBInfos& target);
void ConvertToHalfToneBW(const TDvDIBInfos& source, TDvDIBInfos& target);

// Adaptive palettes of a 24-bit DIB (depth 8: at most 256 entries), pixels untouched.
std::vector<RGBQuad> CreateLowPalette(const TDvDIBInfos& source, int depth,
                                      const StepFunction& step);
std::vector<RGBQuad> CreateHighPalette(const TDvDIBInfos& source, int depth,
                                       const StepFunction& step);

// The 215-entry halftone palette (6 x 7 x 5 levels plus five extra colours).
const std::array<PaletteEntry, 215>& HalftonePalette();

} // namespace gf
