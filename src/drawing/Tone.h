#pragma once
// Tone patterns: eight 4 x 4 stipples that thin out every pixel a tool draws. A pattern is
// anchored at the image's top-left pixel, not at the stroke, so strokes drawn one over another
// with the same tone never thicken each other's texture.
#include <array>

namespace gf {

constexpr int ToneCount = 8;

struct TTonePattern {
    // Cells[y][x]: the pixel (x, y) of every 4 x 4 tile is drawn.
    std::array<std::array<bool, 4>, 4> Cells{};

    // Any x and y, negative ones included (the tile repeats in every direction).
    bool Drawn(int x, int y) const { return Cells[y & 3][x & 3]; }
    int DrawnCount() const;
    friend bool operator==(const TTonePattern&, const TTonePattern&) = default;
};

// Pattern 1..8 (A..H; out-of-range numbers are taken as the nearest valid one). With shift the
// pattern moves one pixel to the right.
TTonePattern MakeTonePattern(int tone, bool shift);

} // namespace gf
