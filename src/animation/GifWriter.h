#pragma once
// Animated GIF files of indexed frames, written with giflib: the palette as the global colour
// table, every frame a full image with its own delay, looping for ever. Pixels are written as
// they are: no dithering, no colour reduction, no optimisation between frames. The frames' LZW
// data is coded here, several frames at once, and handed to giflib as compressed blocks.
#include "bitmap/IndexedBitmap.h"
#include "formats/Stream.h"

#include <array>
#include <functional>
#include <string>

namespace gf {

// The GIF delay for a wait in milliseconds: in hundredths of a second, rounded half to even,
// at least 1 (a delay of 0 lets each viewer choose its own speed) and at most 65535.
int GifDelayOf(int waitMs);

// Renders frame n (0-based) into frame, width x height at 8 bits, and returns its wait in ms.
using GifFrameSource = std::function<int(int n, IndexedBitmap& frame)>;

// Writes frameCount frames; raises EWriteError with giflib's reason on failure, and what the
// source raises passes on. A transparent index (0..255) is every frame's transparent colour, and
// every frame is then disposed to the background; -1: opaque frames left in place.
void WriteAnimatedGif(TStream& out, int width, int height, const std::array<RGBQuad, 256>& colors,
                      int frameCount, const GifFrameSource& source, int transparentIndex = -1);
// The same into a file, replacing it only when the whole file was written.
void SaveAnimatedGif(const std::string& path, int width, int height,
                     const std::array<RGBQuad, 256>& colors, int frameCount,
                     const GifFrameSource& source, int transparentIndex = -1);

} // namespace gf
