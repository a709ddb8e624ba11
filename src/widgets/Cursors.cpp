#include "widgets/Cursors.h"

#include "widgets/Glyphs.h"
#include "widgets/ImageList.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>

#include <array>
#include <memory>

namespace gf {

namespace {

// Hot spots of pointers 1..8, in picture coordinates.
constexpr QPoint kHotSpots[kProgramCursorCount] = {
    {15, 15}, // cross-hair: the centre
    {12, 12}, // magnifying glass: the middle of the lens
    {8, 27},  // paint bucket: the tip of the pouring paint
    {3, 28},  // pencil: the point
    {15, 15}, // four-way arrow: the centre
    {2, 29},  // pipette: the tip
    {18, 18}, // open hand: the palm
    {0, 0},   // arrow: its point
};

bool Known(int number) {
    return number >= 1 && number <= kProgramCursorCount;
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
    if (!Known(number))
        return {};
    static const QImage strip = ResourcePicture(QStringLiteral(":/pointers/pointers.png"));
    const QImage picture =
        strip.copy(0, (number - 1) * kProgramCursorSize, kProgramCursorSize, kProgramCursorSize);
    QImage image(kProgramCursorSize, kProgramCursorSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QRgb key = GlyphTransparentColor();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            if (c != key)
                image.setPixel(x, y, c);
        }
    return image;
}

QPoint ProgramCursorHotSpot(int number) {
    return Known(number) ? kHotSpots[number - 1] : QPoint();
}

QCursor ProgramCursor(int number) {
    if (!Known(number) || !qGuiApp)
        return QCursor(Qt::ArrowCursor);
    auto& cache = CursorCache();
    if (!cache) {
        // On a high-density screen the pointers grow by whole multiples, pixel for pixel.
        const int scale = WholeScale(qGuiApp->devicePixelRatio());
        cache = std::make_unique<std::array<QCursor, kProgramCursorCount>>();
        for (int n = 1; n <= kProgramCursorCount; ++n) {
            const QPoint hot = ProgramCursorHotSpot(n);
            (*cache)[n - 1] = QCursor(ScaledPixmap(ProgramCursorImage(n), scale), hot.x(), hot.y());
        }
        qAddPostRoutine(DropCursorCache);
    }
    return (*cache)[number - 1];
}

} // namespace gf
