/*
 * Returns the three button glyph strips, each read by ResourcePicture from its file in the Qt
 * resource system.
 */
#include "widgets/ToolGlyphs.h"

#include "widgets/Glyphs.h"

namespace gf {

QImage ToolButtonGlyphStrip() {
    return ResourcePicture(QStringLiteral(":/glyphs/tools.png"));
}

QImage ToneButtonGlyphStrip() {
    return ResourcePicture(QStringLiteral(":/glyphs/tones.png"));
}

QImage TransformButtonGlyphStrip() {
    return ResourcePicture(QStringLiteral(":/glyphs/transforms.png"));
}

} // namespace gf
