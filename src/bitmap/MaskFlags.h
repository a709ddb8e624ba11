#pragma once
// The colour mask: one flag per palette index. An index whose flag is exactly 1 is protected from
// drawing; the protected copy operations consult this table.
#include <array>
#include <cstdint>

namespace gf {

extern std::array<std::uint8_t, 256> MaskFlags;

} // namespace gf
