#include "widgets/Glyphs.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace gf {

namespace {

constexpr QRgb kTransparent = 0xFFFF00FF; // magenta: used by no picture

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

// clang-format off
constexpr const char* kGlyphArt[kToolbarGlyphCount][kGlyphSize] = {
    { // 0 New: a blank page with a folded corner
        "................",
        "..kkkkkkkkk.....",
        "..kwwwwwwwkk....",
        "..kwwwwwwwklk...",
        "..kwwwwwwwkllk..",
        "..kwwwwwwwkkkkk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kwwwwwwwwwwwk.",
        "..kkkkkkkkkkkkk.",
        "................",
    },
    { // 1 Open: an open folder
        "................",
        "................",
        "................",
        ".kkkk...........",
        "kqqqqk..........",
        "kqqqqqkkkkkkk...",
        "kqqqqqqqqqqqk...",
        "kqqqqqqqqqqqk...",
        "kqqkkkkkkkkkkkkk",
        "kqkyyyyyyyyyyyk.",
        "kqkyyyyyyyyyyyk.",
        "kkyyyyyyyyyyyk..",
        "kkyyyyyyyyyyyk..",
        "kkkkkkkkkkkkk...",
        "................",
        "................",
    },
    { // 2 Save: a floppy disk
        "................",
        ".kkkkkkkkkkkkkk.",
        ".knwwwwwwwwwwnk.",
        ".knwwwwwwwwwwnk.",
        ".knwggggggggwnk.",
        ".knwwwwwwwwwwnk.",
        ".knwggggggggwnk.",
        ".knwwwwwwwwwwnk.",
        ".knnnnnnnnnnnnk.",
        ".knnnnnnnnnnnnk.",
        ".knnllllllllnnk.",
        ".knnlnnlllllnnk.",
        ".knnlnnlllllnnk.",
        ".knnllllllllnnk.",
        ".kkkkkkkkkkkkkk.",
        "................",
    },
    { // 3 Undo: an arrow curving back to the left
        "................",
        "................",
        "....k...........",
        "...kk...........",
        "..kbkkkkkk......",
        ".kbbbbbbbbkk....",
        "kbbbbbbbbbbbk...",
        ".kbbbbbbbbbbbk..",
        "..kbkkkkkkkbbbk.",
        "...kk......kbbk.",
        "....k.......kbbk",
        "............kbbk",
        "............kbbk",
        "...........kbbk.",
        "..........kbbk..",
        "..........kkk...",
    },
    { // 4 Redo: an arrow curving on to the right
        "................",
        "................",
        "...........k....",
        "...........kk...",
        "......kkkkkkbk..",
        "....kkbbbbbbbbk.",
        "...kbbbbbbbbbbbk",
        "..kbbbbbbbbbbbk.",
        ".kbbbkkkkkkkbk..",
        ".kbbk......kk...",
        "kbbk.......k....",
        "kbbk............",
        "kbbk............",
        ".kbbk...........",
        "..kbbk..........",
        "...kkk..........",
    },
    { // 5 Cut: scissors
        "................",
        "...k........k...",
        "...kg......gk...",
        "....kg....gk....",
        "....kg....gk....",
        ".....kg..gk.....",
        ".....kg..gk.....",
        "......kggk......",
        "......kkkk......",
        ".....mm..mm.....",
        "..mmmm....mmmm..",
        ".mm..mm..mm..mm.",
        ".m....m..m....m.",
        ".mm..mm..mm..mm.",
        "..mmmm....mmmm..",
        "................",
    },
    { // 6 Copy: two pages
        "kkkkkkk.........",
        "kwwwwwkk........",
        "kwgggwklk.......",
        "kwwwwwkkkk......",
        "kwggggggwk......",
        "kwwwwwkkkkkkk...",
        "kwgggwkwwwwwkk..",
        "kwwwwwkwggggklk.",
        "kwggggkwwwwwkkkk",
        "kwwwwwkwgggggwwk",
        "kkkkkkkwwwwwwwwk",
        "......kwgggggggk",
        "......kwwwwwwwwk",
        "......kwgggggggk",
        "......kwwwwwwwwk",
        "......kkkkkkkkkk",
    },
    { // 7 Paste: a clipboard with a page
        "................",
        "....kkkkkk......",
        ".kkkkllllkkkk...",
        ".kuukllllkuuk...",
        ".kuukkkkkkuuk...",
        ".kuuuuuuuuuuk...",
        ".kuuuukkkkkkkkk.",
        ".kuuuukwwwwwwwk.",
        ".kuuuukwgggggwk.",
        ".kuuuukwwwwwwwk.",
        ".kuuuukwgggggwk.",
        ".kuuuukwwwwwwwk.",
        ".kuuuukwggggwwk.",
        ".kuuuukwwwwwwwk.",
        ".kkkkkkkkkkkkkk.",
        "................",
    },
    { // 8 Character size: a sprite in its cell with size arrows
        "gggggggggggg..k.",
        "g....kk....g.kkk",
        "g...kssk...g..k.",
        "g...kssk...g..k.",
        "g....kk....g..k.",
        "g..krrrrk..g..k.",
        "g.ksrrrrsk.g..k.",
        "g..krrrrk..g..k.",
        "g...kbbk...g..k.",
        "g...kbbk...g..k.",
        "g...kkkk...g.kkk",
        "gggggggggggg..k.",
        "................",
        ".k........k.....",
        "kkkkkkkkkkkk....",
        ".k........k.....",
    },
    { // 9 Main grid
        "................",
        ".nnnnnnnnnnnnn..",
        ".nwwwnwwwnwwwn..",
        ".nwwwnwwwnwwwn..",
        ".nwwwnwwwnwwwn..",
        ".nnnnnnnnnnnnn..",
        ".nwwwnwwwnwwwn..",
        ".nwwwnwwwnwwwn..",
        ".nwwwnwwwnwwwn..",
        ".nnnnnnnnnnnnn..",
        ".nwwwnwwwnwwwn..",
        ".nwwwnwwwnwwwn..",
        ".nwwwnwwwnwwwn..",
        ".nnnnnnnnnnnnn..",
        "................",
        "................",
    },
    { // 10 Sub grid: the main lines with finer dotted lines between them
        "................",
        ".nnnnnnnnnnnnn..",
        ".nwwgwwnwwgwwn..",
        ".nwwwwwnwwwwwn..",
        ".ngwgwgngwgwgn..",
        ".nwwwwwnwwwwwn..",
        ".nwwgwwnwwgwwn..",
        ".nnnnnnnnnnnnn..",
        ".nwwgwwnwwgwwn..",
        ".nwwwwwnwwwwwn..",
        ".ngwgwgngwgwgn..",
        ".nwwwwwnwwwwwn..",
        ".nwwgwwnwwgwwn..",
        ".nnnnnnnnnnnnn..",
        "................",
        "................",
    },
    { // 11 Zoom 1: a magnifier showing the factor
        "...kkkkk........",
        ".kkccccckk......",
        ".kcwccccck......",
        "kcwcckcccck.....",
        "kccckkcccck.....",
        "kcccckcccck.....",
        "kcccckcccck.....",
        "kccckkkccck.....",
        ".kccccccck......",
        ".kkccccckkk.....",
        "...kkkkkkuuk....",
        ".........kuuk...",
        "..........kuuk..",
        "...........kuuk.",
        "............kuuk",
        ".............kk.",
    },
    { // 12 Zoom 2
        "...kkkkk........",
        ".kkccccckk......",
        ".kcwccccck......",
        "kcwckkkccck.....",
        "kccccckccck.....",
        "kccckkkccck.....",
        "kccckccccck.....",
        "kccckkkccck.....",
        ".kccccccck......",
        ".kkccccckkk.....",
        "...kkkkkkuuk....",
        ".........kuuk...",
        "..........kuuk..",
        "...........kuuk.",
        "............kuuk",
        ".............kk.",
    },
    { // 13 Zoom 4
        "...kkkkk........",
        ".kkccccckk......",
        ".kcwccccck......",
        "kcwckckccck.....",
        "kccckckccck.....",
        "kccckkkccck.....",
        "kccccckccck.....",
        "kccccckccck.....",
        ".kccccccck......",
        ".kkccccckkk.....",
        "...kkkkkkuuk....",
        ".........kuuk...",
        "..........kuuk..",
        "...........kuuk.",
        "............kuuk",
        ".............kk.",
    },
    { // 14 Zoom 6
        "...kkkkk........",
        ".kkccccckk......",
        ".kcwccccck......",
        "kcwckkkccck.....",
        "kccckccccck.....",
        "kccckkkccck.....",
        "kccckckccck.....",
        "kccckkkccck.....",
        ".kccccccck......",
        ".kkccccckkk.....",
        "...kkkkkkuuk....",
        ".........kuuk...",
        "..........kuuk..",
        "...........kuuk.",
        "............kuuk",
        ".............kk.",
    },
    { // 15 Zoom 8
        "...kkkkk........",
        ".kkccccckk......",
        ".kcwccccck......",
        "kcwckkkccck.....",
        "kccckckccck.....",
        "kccckkkccck.....",
        "kccckckccck.....",
        "kccckkkccck.....",
        ".kccccccck......",
        ".kkccccckkk.....",
        "...kkkkkkuuk....",
        ".........kuuk...",
        "..........kuuk..",
        "...........kuuk.",
        "............kuuk",
        ".............kk.",
    },
    { // 16 Animation: a film strip with a bouncing ball
        "................",
        "kkkkkkkkkkkkkkkk",
        "kwwkkwwkkwwkkwwk",
        "kkkkkkkkkkkkkkkk",
        "kcrrckcccckcccck",
        "kcrrckcccckcccck",
        "kcccckcrrckcccck",
        "kcccckcrrckcccck",
        "kcccckcccckcrrck",
        "kcccckcccckcrrck",
        "keeeekeeeekeeeek",
        "kkkkkkkkkkkkkkkk",
        "kwwkkwwkkwwkkwwk",
        "kkkkkkkkkkkkkkkk",
        "................",
        "................",
    },
    { // 17 Text input: a letter A
        "................",
        "................",
        "................",
        ".......kk.......",
        "......kkkk......",
        ".....kk..kk.....",
        ".....kk..kk.....",
        "....kk....kk....",
        "....kkkkkkkk....",
        "...kk......kk...",
        "...kk......kk...",
        "..kk........kk..",
        ".kkkk......kkkk.",
        "................",
        "................",
        "................",
    },
    { // 18 Canvas size: a picture with a larger outline and a resize arrow
        "kkkkkkkkkkg.g.g.",
        "kcccccccck......",
        "kcccccyyck....g.",
        "kcccccyyck......",
        "kcccccccck....g.",
        "kcccccccck......",
        "keeeeeeeek....g.",
        "keeeeeeeek......",
        "keeeeeeeek....g.",
        "kkkkkkkkkk......",
        "g.........k...g.",
        "...........k....",
        "g...........k.k.",
        ".............kk.",
        "g.g.g.g.g.g.kkk.",
        "................",
    },
    { // 19 Load palette: colour table with a folder
        "kkkkkkkkkkkkk...",
        "krrrkyyykeeek...",
        "krrrkyyykeeek...",
        "krrrkyyykeeek...",
        "kkkkkkkkkkkkk...",
        "kaaakhhhkccck...",
        "kaaakhhhkccck...",
        "kaaakhhhkccck...",
        "kkkkkkkkkkkkk...",
        "kpppkwwwkkkkk...",
        "kpppkwwwkqqqkkk.",
        "kpppkwwwkqqqqqqk",
        "kkkkkkkkkqkkkkkk",
        "........kkyyyyyk",
        "........kyyyyyk.",
        "........kkkkkk..",
    },
    { // 20 Save palette: colour table with a disk
        "kkkkkkkkkkkkk...",
        "krrrkyyykeeek...",
        "krrrkyyykeeek...",
        "krrrkyyykeeek...",
        "kkkkkkkkkkkkk...",
        "kaaakhhhkccck...",
        "kaaakhhhkccck...",
        "kaaakhhhkccck...",
        "kkkkkkkkkkkkk...",
        "kpppkwwwkkkkkkkk",
        "kpppkwwwkknwwwnk",
        "kpppkwwwkknwwwnk",
        "kkkkkkkkkknnnnnk",
        ".........knlllnk",
        ".........knlnlnk",
        ".........kkkkkkk",
    },
    { // 21 Edit palette: colour table with a pencil
        "kkkkkkkkkkkkk...",
        "krrrkyyykeeek...",
        "krrrkyyykeeek...",
        "krrrkyyykeeek...",
        "kkkkkkkkkkkkk...",
        "kaaakhhhkccck...",
        "kaaakhhhkccckkk.",
        "kaaakhhhkccckppk",
        "kkkkkkkkkkkkppk.",
        "kpppkwwwkykllk..",
        "kpppkwwwkkyyk...",
        "kpppkwwwkyykk...",
        "kkkkkkkkyykkk...",
        "......ksskk.....",
        ".....kkk........",
        "................",
    },
    { // 22 Transparent colour effect: a checkerboard
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kgggwwwgggwwwk.",
        ".kgggwwwgggwwwk.",
        ".kgggwwwgggwwwk.",
        ".kwwwgggwwwgggk.",
        ".kwwwgggwwwgggk.",
        ".kwwwgggwwwgggk.",
        ".kgggwwwgggwwwk.",
        ".kgggwwwgggwwwk.",
        ".kgggwwwgggwwwk.",
        ".kwwwgggwwwgggk.",
        ".kwwwgggwwwgggk.",
        ".kwwwgggwwwgggk.",
        ".kkkkkkkkkkkkkk.",
        "................",
    },
    { // 23 Help: a question mark
        "................",
        ".....kkkkkk.....",
        "....kbbbbbbk....",
        "...kbbkkkkbbk...",
        "...kbbk..kbbk...",
        "....kk...kbbk...",
        ".........kbbk...",
        "........kbbk....",
        ".......kbbk.....",
        "......kbbk......",
        "......kbbk......",
        "......kkkk......",
        "......kbbk......",
        "......kbbk......",
        "......kkkk......",
        "................",
    },
    { // 24 Zoom 12
        "...kkkkk........",
        ".kkccccckk......",
        ".kcwccccck......",
        "kcwckckkkck.....",
        "kcckkccckck.....",
        "kccckckkkck.....",
        "kccckckccck.....",
        "kccckckkkck.....",
        ".kccccccck......",
        ".kkccccckkk.....",
        "...kkkkkkuuk....",
        ".........kuuk...",
        "..........kuuk..",
        "...........kuuk.",
        "............kuuk",
        ".............kk.",
    },
    { // 25 Clear mask: unmarked colour cells and an eraser
        "kkkkkkkkkkkkk...",
        "kccccckyyyyyk...",
        "kccccckyyyyyk...",
        "kccccckyyyyyk...",
        "kccccckyyyyyk...",
        "kccccckyyyyyk...",
        "kkkkkkkkkkkkkk..",
        "keeeeekhhhhkpkk.",
        "keeeeekhhhkpppk.",
        "keeeeekhhkwppk..",
        "keeeeekhkwwwk...",
        "keeeeekkwwwkk...",
        "kkkkkkkkkwkkk...",
        "........kk......",
        "................",
        "................",
    },
    { // 26 Invert mask: marked and unmarked cells swapped crosswise
        "kkkkkkkkkkkkk...",
        "kccccckyyyyyk...",
        "kkccckkyyyyyk...",
        "kckckckyyyyyk...",
        "kkccckkyyyyyk...",
        "kccccckyyyyyk...",
        "kkkkkkkkkkkkk...",
        "keeeeekhhhhhk...",
        "keeeeekkhhhkk...",
        "keeeeekhkhkhk...",
        "keeeeekkhhhkk...",
        "keeeeekhhhhhk...",
        "kkkkkkkkkkkkk...",
        "................",
        "................",
        "................",
    },
    { // 27 Automask: every cell marked but the background colour
        "kkkkkkkkkkkkk...",
        "kccccckyyyyyk...",
        "kkccckkkyyykk...",
        "kckckckykykyk...",
        "kkccckkkyyykk...",
        "kccccckyyyyyk...",
        "kkkkkkkkkkkkk...",
        "keeeeekwwwwwk...",
        "kkeeekkwwwwwk...",
        "kekekekwwwwwk...",
        "kkeeekkwwwwwk...",
        "keeeeekwwwwwk...",
        "kkkkkkkkkkkkk...",
        "................",
        "................",
        "................",
    },
};
// clang-format on

} // namespace

QRgb GlyphTransparentColor() {
    return kTransparent;
}

QImage GlyphStripFromArt(std::span<const char* const> rows) {
    size_t width = 0;
    for (const char* row : rows)
        width = std::max(width, row ? std::strlen(row) : 0);
    QImage strip(static_cast<int>(width), static_cast<int>(rows.size()), QImage::Format_RGB32);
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

QImage ToolbarGlyphStrip() {
    std::vector<const char*> rows;
    rows.reserve(kToolbarGlyphCount * kGlyphSize);
    for (const auto& glyph : kGlyphArt)
        rows.insert(rows.end(), std::begin(glyph), std::end(glyph));
    return GlyphStripFromArt(rows);
}

QImage DisabledGlyphStrip() {
    return DisabledGlyphStrip(ToolbarGlyphStrip());
}

QImage DisabledGlyphStrip(const QImage& strip, int glyphHeight) {
    if (strip.isNull() || glyphHeight < 1)
        return {};
    const QImage source = strip.convertToFormat(QImage::Format_RGB32);
    QImage result(source.size(), QImage::Format_RGB32);
    result.fill(kTransparent);
    const int width = source.width();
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
