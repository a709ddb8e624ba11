#pragma once
// Small value types shared by every picture operation.
#include <cstdint>

namespace gf {

using ColorIndex = std::uint8_t;

// The character cell sides the editor allows, in pixels (the drawing area, frames, the tools).
constexpr int MinCharaSide = 4;
constexpr int MaxCharaSide = 192;

// Colour-table entry of a bitmap or DIB: blue, green, red, reserved.
struct RGBQuad {
    std::uint8_t Blue = 0;
    std::uint8_t Green = 0;
    std::uint8_t Red = 0;
    std::uint8_t Reserved = 0;
    friend bool operator==(const RGBQuad&, const RGBQuad&) = default;
};
static_assert(sizeof(RGBQuad) == 4);

// Document palette entry: red, green, blue, flags.
struct PaletteEntry {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    std::uint8_t Flags = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};
static_assert(sizeof(PaletteEntry) == 4);

// A colour: red, green, blue.
struct RGBColor {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    friend bool operator==(const RGBColor&, const RGBColor&) = default;
};

// A colour in the editor's HSV model: hue 0..255 is one full turn, saturation and value 0..255.
struct HSVColor {
    std::uint8_t Hue = 0;
    std::uint8_t Saturation = 0;
    std::uint8_t Value = 0;
    friend bool operator==(const HSVColor&, const HSVColor&) = default;
};

constexpr RGBColor ColorOf(const PaletteEntry& e) {
    return {e.Red, e.Green, e.Blue};
}
constexpr PaletteEntry EntryOf(RGBColor c, std::uint8_t flags = 0) {
    return {c.Red, c.Green, c.Blue, flags};
}
// Colour tables written as hexadecimal literals keep red in the low byte: 0xBBGGRR.
constexpr RGBColor ColorFromHex(std::uint32_t bgr) {
    return {static_cast<std::uint8_t>(bgr & 0xFF), static_cast<std::uint8_t>((bgr >> 8) & 0xFF),
            static_cast<std::uint8_t>((bgr >> 16) & 0xFF)};
}

inline PaletteEntry ToPaletteEntry(const RGBQuad& q) {
    return {q.Red, q.Green, q.Blue, 0};
}
inline RGBQuad ToRGBQuad(const PaletteEntry& e) {
    return {e.Blue, e.Green, e.Red, 0};
}

struct Point {
    int X = 0;
    int Y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Left, top, right, bottom; right and bottom are exclusive.
struct Rect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Width() < 1 || Height() < 1; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace gf
