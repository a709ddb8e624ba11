#pragma once
// Run-length codecs of BMP files (RLE8, RLE4). Each takes a source and fills a target that starts
// as a copy of the source's format with its own pixel section. The source is never changed; on
// failure the target holds no section and the exception passes on.
#include "formats/DvDIBInfos.h"

namespace gf {

void Convert8BitRLETo8BitRGB(const TDvDIBInfos& source, TDvDIBInfos& target);
void Convert4BitRLETo4BitRGB(const TDvDIBInfos& source, TDvDIBInfos& target);
void Convert8BitRGBTo8BitRLE(const TDvDIBInfos& source, TDvDIBInfos& target);
void Convert4BitRGBTo4BitRLE(const TDvDIBInfos& source, TDvDIBInfos& target);

} // namespace gf
