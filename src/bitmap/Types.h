#pragma once
// Small value types shared by every picture operation.
#include <cstdint>

namespace gf {

using ColorIndex = std::uint8_t;

// Red in bits 0-7, green 8-15, blue 16-23.
using PackedColor = std::uint32_t;
// Hue in bits 0-7 (0..255 is one turn), saturation 8-15, value 16-23.
using PackedHSV = std::uint32_t;

constexpr PackedColor MakePackedColor(int r, int g, int b) {
    return static_cast<PackedColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(PackedColor c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GreenOf(PackedColor c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int BlueOf(PackedColor c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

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
constexpr PackedColor Pack(RGBColor c) {
    return MakePackedColor(c.Red, c.Green, c.Blue);
}
constexpr RGBColor UnpackColor(PackedColor c) {
    return {static_cast<std::uint8_t>(RedOf(c)), static_cast<std::uint8_t>(GreenOf(c)),
            static_cast<std::uint8_t>(BlueOf(c))};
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
