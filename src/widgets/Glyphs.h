#pragma once
// The 16 x 16 pictures of the toolbar and the menus, drawn in code as character art and
// assembled into strips of glyphs stacked one above the other, ready for TImageList. In every
// glyph the bottom-left pixel holds the transparent colour.
#include <QImage>

#include <span>

namespace gf {

// Number of pictures in the toolbar strip (picture numbers 0 .. kToolbarGlyphCount - 1).
inline constexpr int kToolbarGlyphCount = 28;
inline constexpr int kGlyphSize = 16;

// The colour that stands for transparency in the strips ('.' in the character art).
QRgb GlyphTransparentColor();

// The toolbar pictures: 16 x (16 * kToolbarGlyphCount), RGB32.
QImage ToolbarGlyphStrip();
// Their disabled look: the shapes in grey with a white shadow one pixel down and right.
QImage DisabledGlyphStrip();
// The disabled look of any strip of glyphs of the given height whose bottom-left pixels are
// transparent. Dark pixels (black, navy, blue, maroon, ...) and greys down to mid grey make the
// shape; white, light grey and brighter colours (red, green, yellow, ...) drop out.
QImage DisabledGlyphStrip(const QImage& strip, int glyphHeight = kGlyphSize);

// Builds a strip from character art: rows of equal length, top to bottom, in this legend:
//   '.' transparent  'k' black       'g' grey      'l' light grey  'w' white
//   'r' red          'm' maroon      'y' yellow    'q' gold        'o' olive
//   'e' green        'd' dark green  'b' blue      'n' navy        'c' cyan
//   't' teal         'v' purple      's' skin      'h' orange      'u' brown
//   'p' pink         'a' azure
// Unknown characters and short rows read as transparent.
QImage GlyphStripFromArt(std::span<const char* const> rows);

} // namespace gf
