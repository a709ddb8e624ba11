/*
 * Produces RGB32 strips of glyphs in which one fixed colour marks transparency. They come from
 * compiled-in resource files, from character art through a letter-to-colour table, or, for the
 * disabled look, from an existing strip. Resources are registered once, before the first picture
 * is loaded. The disabled strip is rebuilt glyph by glyph, and each glyph is keyed by its own
 * bottom-left pixel.
 */
#include "widgets/Glyphs.h"

#include <algorithm>
#include <cstring>
#include <mutex>

// The pictures are compiled into the program's static library, which does not register them on
// its own.
static void InitResources() {
    Q_INIT_RESOURCE(resources);
}

namespace gf {

namespace {

constexpr QRgb kTransparent = 0xFFFF00FF; // magenta: used by no picture

// The default branch is what turns '.' and any unlisted letter into the key colour.
QRgb LegendColor(char c) {
    switch (c) {
    case 'k':
        return 0xFF000000;
    case 'g':
        return 0xFF808080;
    case 'l':
        return 0xFFC0C0C0;
    case 'w':
        return 0xFFFFFFFF;
    case 'r':
        return 0xFFFF0000;
    case 'm':
        return 0xFF800000;
    case 'y':
        return 0xFFFFFF00;
    case 'q':
        return 0xFFD8B000;
    case 'o':
        return 0xFF808000;
    case 'e':
        return 0xFF00FF00;
    case 'd':
        return 0xFF008000;
    case 'b':
        return 0xFF0000FF;
    case 'n':
        return 0xFF000080;
    case 'c':
        return 0xFF00FFFF;
    case 't':
        return 0xFF008080;
    case 'v':
        return 0xFF800080;
    case 's':
        return 0xFFFFC890;
    case 'h':
        return 0xFFFF8000;
    case 'u':
        return 0xFF804000;
    case 'p':
        return 0xFFFFA0C0;
    case 'a':
        return 0xFF4080FF;
    default:
        return kTransparent;
    }
}

} // namespace

QRgb GlyphTransparentColor() {
    return kTransparent;
}

QImage GlyphStripFromArt(std::span<const char* const> rows) {
    size_t width = 0;
    for (const char* row : rows)
        width = std::max(width, row ? std::strlen(row) : 0);
    QImage strip(static_cast<int>(width), static_cast<int>(rows.size()), QImage::Format_RGB32);
    // The strip is filled with the key first, so the ends of short rows and all of a null row come
    // out transparent.
    strip.fill(kTransparent);
    for (int y = 0; y < strip.height(); ++y) {
        const char* row = rows[static_cast<size_t>(y)];
        if (!row)
            continue;
        auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; row[x] != '\0'; ++x)
            line[x] = LegendColor(row[x]);
    }
    return strip;
}

QImage ResourcePicture(const QString& path) {
    static std::once_flag once;
    // call_once registers the resources exactly once, even if the first pictures are requested
    // from several threads at the same moment.
    std::call_once(once, InitResources);
    QImage picture(path);
    // A missing path gives a null picture, which is returned unconverted. Converting gives every
    // caller the same 32-bit pixel layout, whatever format the file is stored in.
    return picture.isNull() ? picture : picture.convertToFormat(QImage::Format_RGB32);
}

QImage ToolbarGlyphStrip() {
    return ResourcePicture(QStringLiteral(":/glyphs/toolbar.png"));
}

QImage ProgramIconPicture() {
    return ResourcePicture(QStringLiteral(":/icon.png"));
}

QImage DisabledGlyphStrip() {
    return DisabledGlyphStrip(ToolbarGlyphStrip());
}

QImage DisabledGlyphStrip(const QImage& strip, int glyphHeight) {
    // An empty strip or a glyph height below 1 gives a null image instead of a division by zero.
    if (strip.isNull() || glyphHeight < 1)
        return {};
    const QImage source = strip.convertToFormat(QImage::Format_RGB32);
    QImage result(source.size(), QImage::Format_RGB32);
    result.fill(kTransparent);
    const int width = source.width();
    // Rows below the last whole glyph keep the key colour. A strip 40 rows tall with glyphHeight
    // 16 gives two glyphs and leaves rows 32..39 untouched.
    const int count = source.height() / glyphHeight;
    for (int i = 0; i < count; ++i) {
        const int top = i * glyphHeight;
        const QRgb key = source.pixel(0, top + glyphHeight - 1);
        const auto inShape = [&](int x, int y) {
            const QRgb c = source.pixel(x, top + y);
            if (c == key)
                return false;
            // Outlines (black, navy, dark fills) and greys make the shape; bright fills drop out
            // so a coloured area does not turn into a grey blob.
            const int gray = qGray(c);
            const int spread =
                std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)});
            // With qGray weighting, pure blue has gray 39 and is kept. Pure red has gray 87 and
            // spread 255, so it drops out. Mid grey (128) is kept with spread 0, and light grey
            // (192) drops out.
            return gray < 64 || (spread < 48 && gray < 160);
        };
        // The white shadow first, then the grey shape over it.
        for (int y = 0; y + 1 < glyphHeight; ++y)
            for (int x = 0; x + 1 < width; ++x)
                if (inShape(x, y))
                    result.setPixel(x + 1, top + y + 1, 0xFFFFFFFF);
        for (int y = 0; y < glyphHeight; ++y)
            for (int x = 0; x < width; ++x)
                if (inShape(x, y))
                    result.setPixel(x, top + y, 0xFF808080);
    }
    return result;
}

} // namespace gf
