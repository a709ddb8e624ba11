/*
 * Turns lines of text into a 0/1 mask for the text tool. RasterTextMask measures the lines with
 * the same non-anti-aliased font it draws with, then paints them white on a black true-colour
 * image and thresholds each pixel into the mask. FontPixelHeight supplies the italic allowance
 * here and the size in the input dialog.
 */
#include "drawing/ui/TextRaster.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace gf {

int FontPixelHeight(const QFont& font) {
    // A font set in points reports a pixel size of -1, so the height is taken from the font
    // actually matched.
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

IndexedBitmap RasterTextMask(const QFont& font, const QStringList& lines) {
    QFont f(font);
    f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::NoAntialias));
    // Metrics and drawing on the same kind of device, so the two agree.
    QImage probe(1, 1, QImage::Format_RGB32);
    const QFontMetrics metrics(f, &probe);
    const int lineHeight = metrics.height();
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    if (f.italic())
        width += std::abs(FontPixelHeight(f)) / 4;
    // Computed in 64 bits so that many tall lines cannot overflow before the clamp to
    // MaxTextRasterSize.
    const std::int64_t fullHeight = std::int64_t{lineHeight} * lines.size();
    const int w = std::clamp(width, 0, MaxTextRasterSize);
    const int h = static_cast<int>(std::clamp<std::int64_t>(fullHeight, 0, MaxTextRasterSize));
    IndexedBitmap mask(w, h);
    if (w == 0 || h == 0)
        return mask;

    // Qt paints text onto true-colour images only: white on black, then each pixel to 0 or 1.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setFont(f);
        painter.setPen(Qt::white);
        // Lines whose top falls at or below the clamped height are not drawn.
        for (int i = 0; i < lines.size() && std::int64_t{i} * lineHeight < h; ++i)
            painter.drawText(QPoint(0, i * lineHeight + metrics.ascent()), lines[i]);
    }
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* dst = mask.Row(y);
        for (int x = 0; x < w; ++x)
            dst[x] = qGray(src[x]) >= 128 ? 1 : 0;
    }
    return mask;
}

} // namespace gf
