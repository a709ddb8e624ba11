#pragma once
// The 16 x 16 pictures of the toolbar and the menus: strips of glyphs stacked one above the
// other, ready for TImageList, kept as indexed PNG files in resources/ (compiled in through
// resources.qrc) so they can be edited with the editor itself. In every glyph the bottom-left
// pixel holds the transparent colour.
#include <QImage>
#include <QString>

#include <span>

namespace gf {

// Number of pictures in the toolbar strip (picture numbers 0 .. kToolbarGlyphCount - 1).
inline constexpr int kToolbarGlyphCount = 28;
inline constexpr int kGlyphSize = 16;

// The colour that stands for transparency in the strips ('.' in the character art).
QRgb GlyphTransparentColor();

// A picture of the resource file (":/glyphs/toolbar.png") as RGB32; null when there is none.
QImage ResourcePicture(const QString& path);

// The toolbar pictures (resources/glyphs/toolbar.png): 16 x (16 * kToolbarGlyphCount), RGB32.
QImage ToolbarGlyphStrip();
// The program's icon (resources/icon.png): 16 x 16, RGB32, transparent where it holds the
// transparent colour.
QImage ProgramIconPicture();
// Their disabled look: the shapes in grey with a white shadow one pixel down and right.
QImage DisabledGlyphStrip();
// The disabled look of any strip of glyphs of the given height whose bottom-left pixels are
// transparent. Dark pixels (black, navy, blue, maroon, ...) and greys down to mid grey make the
// shape; white, light grey and brighter colours (red, green, yellow, ...) drop out.
QImage DisabledGlyphStrip(const QImage& strip, int glyphHeight = kGlyphSize);

// Builds a strip from character art (handy for small pictures made in code): rows of equal length,
// top to bottom, in this legend:
//   '.' transparent  'k' black       'g' grey      'l' light grey  'w' white
//   'r' red          'm' maroon      'y' yellow    'q' gold        'o' olive
//   'e' green        'd' dark green  'b' blue      'n' navy        'c' cyan
//   't' teal         'v' purple      's' skin      'h' orange      'u' brown
//   'p' pink         'a' azure
// Unknown characters and short rows read as transparent.
QImage GlyphStripFromArt(std::span<const char* const> rows);

} // namespace gf
