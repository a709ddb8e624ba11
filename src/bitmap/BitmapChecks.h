#pragma once
// Internal guard shared by the pixel operations: they address one byte per pixel, so a bitmap
// still holding packed 4-bit rows must be expanded first.
#include "bitmap/IndexedBitmap.h"

#include <stdexcept>
#include <string>

namespace gf::detail {

inline void RequireEightBit(const IndexedBitmap& bitmap, const char* operation) {
    if (bitmap.BitCount() != 8)
        throw std::invalid_argument(std::string(operation) + ": bitmap must have 8 bits per pixel");
}

} // namespace gf::detail
