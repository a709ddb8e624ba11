#include "bitmap/MaskFlags.h"

namespace gf {

// Global on purpose: the mask survives switching documents.
std::array<std::uint8_t, 256> MaskFlags{};

} // namespace gf
