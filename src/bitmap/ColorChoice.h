#pragma once
// The colour choice and the colour mask as values: what the drawing tools, the palette area and
// the colour controls read, held once by the editor session.
#include "bitmap/Types.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace gf {

// The drawing and background colours and which of them the colour controls edit.
struct TColorChoice {
    ColorIndex DrawColor = 255;
    ColorIndex BackColor = 0;
    bool DrawColorActive = true;
    ColorIndex Active() const { return DrawColorActive ? DrawColor : BackColor; }
    friend bool operator==(const TColorChoice&, const TColorChoice&) = default;
};

// One flag per palette index. An index whose flag is exactly 1 is protected from drawing.
struct TColorMask {
    std::array<std::uint8_t, 256> Flags{};
    bool Protected(ColorIndex index) const { return Flags[index] == 1; }
    bool Any() const {
        return std::any_of(Flags.begin(), Flags.end(), [](std::uint8_t f) { return f != 0; });
    }
    friend bool operator==(const TColorMask&, const TColorMask&) = default;
};

} // namespace gf
