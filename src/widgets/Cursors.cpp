#include "widgets/Cursors.h"

#include "widgets/Glyphs.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>

#include <array>
#include <memory>

namespace gf {

namespace {

struct CursorArt {
    int hotX;
    int hotY;
    const char* rows[kProgramCursorSize];
};

// clang-format off
const CursorArt kCursorArt[kProgramCursorCount] = {
    {15, 15, // 1 cross-hair with an open centre; hot spot in the centre
     {
         "................................",
         "................................",
         "................................",
         "..............kkk...............",
         "..............kwk...............",
         "..............kwk...............",
         "..............kwk...............",
         "..............kwk...............",
         "..............kwk...............",
         "..............kwk...............",
         "..............kwk...............",
         "..............kwk...............",
         "..............kkk...............",
         "................................",
         "...kkkkkkkkkk.....kkkkkkkkkk....",
         "...kwwwwwwwwk.....kwwwwwwwwk....",
         "...kkkkkkkkkk.....kkkkkkkkkk....",
         "................................",
         "..............kkk...............",
         "..............kwk...............",
         "..............kwk...............",
         "..............kwk...............",
         "..............kwk...............",
         "..............kwk...............",
         "..............kwk...............",
         "..............kwk...............",
         "..............kwk...............",
         "..............kkk...............",
         "................................",
         "................................",
         "................................",
         "................................",
     }},
    {12, 12, // 2 magnifying glass; hot spot in the middle of the lens
     {
         "................................",
         "................................",
         "................................",
         "................................",
         ".........kkkkkkk................",
         ".......kkwwwwwwwkk..............",
         "......kwwwwwwwwwwwk.............",
         ".....kwwwwkkkkkwwwwk............",
         ".....kwwwk.....kwwwk............",
         "....kwwwk.......kwwwk...........",
         "....kwwk.........kwwk...........",
         "....kwwk.........kwwk...........",
         "....kwwk.........kwwk...........",
         "....kwwk.........kwwk...........",
         "....kwwk.........kwwk...........",
         "....kwwwk.......kwwwk...........",
         ".....kwwwk.....kwwwk............",
         ".....kwwwwkkkkkwwwwwk...........",
         "......kwwwwwwwwwwwwwwk..........",
         ".......kkwwwwwwwkwwwwwk.........",
         ".........kkkkkkk.kwwwwwk........",
         "..................kwwwwwk.......",
         "...................kwwwwwk......",
         "....................kwwwwwk.....",
         ".....................kwwwwwk....",
         "......................kwwwwwk...",
         ".......................kwwwwwk..",
         "........................kwwwk...",
         ".........................kwk....",
         "..........................k.....",
         "................................",
         "................................",
     }},
    {8, 27, // 3 paint bucket pouring; hot spot at the tip of the drop
     {
         "................................",
         "................................",
         "..........kkkkkkkk..............",
         ".........kk......kk.............",
         ".......kk..........k............",
         ".......k..........k.............",
         "......k.......kkkkk.............",
         ".....kk.....kkwwwwkk............",
         ".....k.....kwkkkkwkwk...........",
         ".....k....kwkkkkkwkwwk..........",
         ".....k....kkkkkkkwkwwwk.........",
         ".....k...kwkkkkkkkwwwwwk........",
         ".....k...kwkkkkkwkwwwwwwk.......",
         ".....k...kwkkkkwkwwwwwwwwk......",
         ".....kk.kkwwwwkkwwwwwwwwwwk.....",
         "......k.kkkkkkwwwwwwwwwwwwwk....",
         ".......kkwkwwwwwwwwwwwwwwwk.....",
         ".......kwk.kwwwwwwwwwwwwwk......",
         ".......kwk..kwwwwwwwwwwwk.......",
         ".......kwk...kwwwwwwwwwk........",
         ".......kwk....kwwwwwwwk.........",
         ".......kwk.....kwwwwwk..........",
         ".......kwk......kwwwk...........",
         ".......kwk.......kwk............",
         "......kwwwk.......k.............",
         "......kwwwk.....................",
         ".......kwk......................",
         "........k.......................",
         "................................",
         "................................",
         "................................",
         "................................",
     }},
    {3, 28, // 4 pencil; hot spot at the tip of the lead
     {
         "................................",
         "................................",
         "................................",
         "................................",
         "......................k.........",
         ".....................kwk........",
         "....................kwwwk.......",
         "...................kwwwwwk......",
         "..................kkkwwwwwk.....",
         ".................kwwkkwwwwwk....",
         "................kwwwwkkwwwk.....",
         "...............kwwwwwwkkwk......",
         "..............kwwwwwwwwkk.......",
         ".............kwwwwwwwwwk........",
         "............kwwwwwwwwwk.........",
         "...........kwwwwwwwwwk..........",
         "..........kwwwwwwwwwk...........",
         ".........kwwwwwwwwwk............",
         "........kwwwwwwwwwk.............",
         ".......kwwwwwwwwwk..............",
         "......kwwwwwwwwwk...............",
         "......kkwwwwwwwk................",
         ".....kwwkwwwwwk.................",
         ".....kwwwkwwwk..................",
         ".....kwwwwkwk...................",
         "....kwwwwwkk....................",
         "....kwwkkk......................",
         "...kkkk.........................",
         "...kk...........................",
         "................................",
         "................................",
         "................................",
     }},
    {15, 15, // 5 four-way arrow; hot spot where the arrows cross
     {
         "................................",
         "...............k................",
         "..............kwk...............",
         ".............kwwwk..............",
         "............kwwwwwk.............",
         "...........kwwwwwwwk............",
         "..........kkkkwwwkkkk...........",
         "..............kwk...............",
         "..............kwk...............",
         "..............kwk...............",
         "......k.......kwk.......k.......",
         ".....kk.......kwk.......kk......",
         "....kwk.......kwk.......kwk.....",
         "...kwwk.......kwk.......kwwk....",
         "..kwwwwkkkkkkkwwwkkkkkkkwwwwk...",
         ".kwwwwwwwwwwwwwwwwwwwwwwwwwwwk..",
         "..kwwwwkkkkkkkwwwkkkkkkkwwwwk...",
         "...kwwk.......kwk.......kwwk....",
         "....kwk.......kwk.......kwk.....",
         ".....kk.......kwk.......kk......",
         "......k.......kwk.......k.......",
         "..............kwk...............",
         "..............kwk...............",
         "..............kwk...............",
         "..........kkkkwwwkkkk...........",
         "...........kwwwwwwwk............",
         "............kwwwwwk.............",
         ".............kwwwk..............",
         "..............kwk...............",
         "...............k................",
         "................................",
         "................................",
     }},
    {2, 29, // 6 pipette; hot spot at the tip
     {
         "................................",
         "................................",
         "................................",
         "................................",
         "................................",
         "....................kkkk........",
         "..................kkwwwwk.......",
         ".................kwwwwwwwk......",
         ".................kwwwwwwwwk.....",
         ".................kwwwwwwwwk.....",
         ".................kwwwwwwwwk.....",
         "..............kk.kwwwwwwwwk.....",
         ".............kwwkkwwwwwwwk......",
         "..............kwwkkwwwwwwk......",
         "..............kwwwkkkkkkk.......",
         ".............kwwwwwk............",
         "............kwwwwwwwk...........",
         "...........kwwwwwkkwk...........",
         "..........kwwwwwk..k............",
         "..........kwwwwk................",
         ".........kwwwwk.................",
         "........kwwwkk..................",
         ".......kwwwk....................",
         "......kwwwk.....................",
         ".....kwwwk......................",
         "....kwwwk.......................",
         "...kwwkk........................",
         "..kwwk..........................",
         "..kwk...........................",
         "..kk............................",
         "................................",
         "................................",
     }},
    {18, 18, // 7 open hand; hot spot in the palm
     {
         "................................",
         "................................",
         "................................",
         "................................",
         "...............kk...............",
         "..............kwwk..kk..........",
         "..............kwwk.kwwk.........",
         "..........kk..kwwk.kwwk.........",
         ".........kwwk.kwwk.kwwk..kk.....",
         ".........kwwk.kwwk.kwwk.kwwk....",
         ".........kwwk.kwwk.kwwk.kwwk....",
         ".........kwwk.kwwk.kwwk.kwwk....",
         "....k....kwwk.kwwk.kwwk.kwwk....",
         "...kwk...kwwk.kwwk.kwwk.kwwk....",
         "..kwwwk..kwwk.kwwk.kwwk.kwwk....",
         "...kwwwk.kwwwkwwwwkwwwwkwwwk....",
         "...kwwwwkwwwwwwwwwwwwwwwwwwk....",
         "....kwwwwwwwwwwwwwwwwwwwwwwk....",
         ".....kwwwwwwwwwwwwwwwwwwwwwk....",
         "......kwwwwwwwwwwwwwwwwwwwwk....",
         ".......kwwwwwwwwwwwwwwwwwwwk....",
         "........kwwwwwwwwwwwwwwwwwwk....",
         ".........kwwwwwwwwwwwwwwwwwk....",
         ".........kwwwwwwwwwwwwwwwwwk....",
         "..........kwwwwwwwwwwwwwwwk.....",
         "...........kwwwwwwwwwwwwwk......",
         "............kwwwwwwwwwwwk.......",
         ".............kkkkkkkkkkk........",
         "................................",
         "................................",
         "................................",
         "................................",
     }},
    {0, 0, // 8 arrow with a small cross; hot spot at the arrow tip
     {
         "k...............................",
         "kk..............................",
         "kwk.............................",
         "kwwk............................",
         "kwwwk...........................",
         "kwwwwk..........................",
         "kwwwwwk.........................",
         "kwwwwwwk........................",
         "kwwwwwwwk.......................",
         "kwwwwwwwwk......................",
         "kwwwwwkkkkk.....................",
         "kwwkwwk.........................",
         "kwk.kwwk........................",
         "kk..kwwk......kkk...............",
         "k....kwwk.....kwk...............",
         ".....kwwk.....kwk...............",
         "......kk...kkkwwwkkk............",
         "...........kwwwwwwwk............",
         "...........kkkwwwkkk............",
         "..............kwk...............",
         "..............kwk...............",
         "..............kkk...............",
         "................................",
         "................................",
         "................................",
         "................................",
         "................................",
         "................................",
         "................................",
         "................................",
         "................................",
         "................................",
     }},
};
// clang-format on

const CursorArt* ArtOf(int number) {
    if (number < 1 || number > kProgramCursorCount)
        return nullptr;
    return &kCursorArt[number - 1];
}

// The built pointers live until the application object goes away: a QCursor holds a pixmap,
// which must not outlive the platform integration.
std::unique_ptr<std::array<QCursor, kProgramCursorCount>>& CursorCache() {
    static std::unique_ptr<std::array<QCursor, kProgramCursorCount>> cache;
    return cache;
}

void DropCursorCache() {
    CursorCache().reset();
}

} // namespace

QImage ProgramCursorImage(int number) {
    const CursorArt* art = ArtOf(number);
    if (!art)
        return {};
    const QImage strip = GlyphStripFromArt(art->rows);
    QImage image(kProgramCursorSize, kProgramCursorSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QRgb key = GlyphTransparentColor();
    for (int y = 0; y < kProgramCursorSize && y < strip.height(); ++y)
        for (int x = 0; x < kProgramCursorSize && x < strip.width(); ++x) {
            const QRgb c = strip.pixel(x, y);
            if (c != key)
                image.setPixel(x, y, c);
        }
    return image;
}

QPoint ProgramCursorHotSpot(int number) {
    const CursorArt* art = ArtOf(number);
    return art ? QPoint(art->hotX, art->hotY) : QPoint();
}

QCursor ProgramCursor(int number) {
    if (!ArtOf(number) || !qGuiApp)
        return QCursor(Qt::ArrowCursor);
    auto& cache = CursorCache();
    if (!cache) {
        cache = std::make_unique<std::array<QCursor, kProgramCursorCount>>();
        for (int n = 1; n <= kProgramCursorCount; ++n) {
            const QPoint hot = ProgramCursorHotSpot(n);
            (*cache)[n - 1] = QCursor(QPixmap::fromImage(ProgramCursorImage(n)), hot.x(), hot.y());
        }
        qAddPostRoutine(DropCursorCache);
    }
    return (*cache)[number - 1];
}

} // namespace gf
