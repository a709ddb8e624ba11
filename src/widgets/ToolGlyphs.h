#pragma once
// The pictures of the tool panel's buttons: the drawing tools, the tones and the buttons that
// shift, flip, rotate and stretch the cell or the selection. Indexed PNG files in
// resources/glyphs/ (tools.png, tones.png, transforms.png) of 16 x 16 glyphs stacked one above
// the other, ready for TImageList; the
// bottom-left pixel of every glyph holds the transparent colour, so DisabledGlyphStrip makes the
// disabled look of any of these strips.
#include <QImage>

namespace gf {

// Tools 1..12 at glyph index tool - 1: rectangle selection, zoom, fill, thin pen, thick pen,
// line, rectangle, rounded rectangle, ellipse, filled rectangle, filled rounded rectangle,
// filled ellipse.
inline constexpr int kToolGlyphCount = 12;
// Tones A..H (tone numbers 1..8) at glyph index tone - 1, each a preview of its pattern as it
// lands on the image, then the tone-shift button at index 8.
inline constexpr int kToneGlyphCount = 9;
inline constexpr int kToneShiftGlyph = 8;
// The buttons S1..S12 at glyph index n - 1: shift up, right, down, left; flip top to bottom,
// mirror left to right; copy the top half flipped onto the bottom half, the left half mirrored
// onto the right half; rotate clockwise, counter-clockwise; free rotation; stretch.
inline constexpr int kTransformGlyphCount = 12;

// 16 x (16 * count), RGB32, transparent pixels in GlyphTransparentColor().
QImage ToolButtonGlyphStrip();
QImage ToneButtonGlyphStrip();
QImage TransformButtonGlyphStrip();

} // namespace gf
