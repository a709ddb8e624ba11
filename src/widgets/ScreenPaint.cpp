/*
 * Paints three things on screen: the hatch for the empty area around magnified pictures, 8-bit
 * indexed bitmaps shown through a colour table, and a dotted frame whose dots crawl as time
 * passes. Under a transparent index the bitmap shows a checkerboard. Both tiles are built once and
 * shared by every later call.
 */
#include "widgets/ScreenPaint.h"

#include <QApplication>
#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPixmap>

namespace gf {

namespace {

const QPixmap& HatchTile() {
    // Built on first use from the application palette's Button and Dark colours, then kept for the
    // rest of the run.
    static const QPixmap tile = [] {
        const QPalette pal = QApplication::palette();
        QPixmap p(8, 8);
        p.fill(pal.color(QPalette::Button));
        QPainter painter(&p);
        painter.fillRect(p.rect(), QBrush(pal.color(QPalette::Dark), Qt::DiagCrossPattern));
        return p;
    }();
    return tile;
}

// What shows through transparent pixels.
const QPixmap& CheckerTile() {
    static const QPixmap tile = [] {
        QPixmap p(8, 8);
        p.fill(Qt::white);
        QPainter painter(&p);
        painter.fillRect(0, 0, 4, 4, QColor(204, 204, 204));
        painter.fillRect(4, 4, 4, 4, QColor(204, 204, 204));
        return p;
    }();
    return tile;
}

} // namespace

void FillHatch(QPainter& painter, const QRect& rect) {
    painter.save();
    // Anchoring the brush at the painter's origin makes hatches from separate repaints of
    // neighbouring clips line up.
    painter.setBrushOrigin(0, 0);
    painter.fillRect(rect, QBrush(HatchTile()));
    painter.restore();
}

void BlitWithColorTable(QPainter& painter, const QRect& rect, const IndexedBitmap& bitmap,
                        const std::array<RGBQuad, 256>& colors, int transparentIndex) {
    // Only the part that both rect and bitmap cover is drawn: a 100 x 50 rect over a 64 x 64
    // bitmap copies 64 x 50 pixels.
    const int w = std::min(rect.width(), bitmap.Width());
    const int h = std::min(rect.height(), bitmap.Height());
    if (w <= 0 || h <= 0 || bitmap.BitCount() != 8)
        return;
    // Wraps the bitmap's own rows: no copy of the pixels is made.
    QImage image(bitmap.Row(0), bitmap.Width(), bitmap.Height(),
                 static_cast<qsizetype>(bitmap.Stride()), QImage::Format_Indexed8);
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(colors[i].Red, colors[i].Green, colors[i].Blue);
    // The transparent entry gets alpha 0, so the checkerboard filled first shows through those
    // pixels; an index outside 0..255 leaves the whole table opaque.
    if (transparentIndex >= 0 && transparentIndex < 256) {
        table[transparentIndex] = qRgba(0, 0, 0, 0);
        painter.fillRect(QRect(rect.topLeft(), QSize(w, h)), QBrush(CheckerTile()));
    }
    image.setColorTable(table);
    painter.drawImage(rect.topLeft(), image, QRect(0, 0, w, h));
}

void DrawMarchingFrame(QPainter& painter, std::int64_t ticks, int speed, QColor gapColor,
                       QColor dotColor, Qt::PenStyle style, const QRect& rect) {
    if (rect.isEmpty())
        return;
    // Halves round away from zero.
    const std::int64_t product = ticks * speed;
    // Example: ticks 1000 at speed 100 gives 100000 / 1024 = 97.66, rounded to 98, and the offset
    // is 98 mod 96 = 2.
    const std::int64_t rounded = product >= 0 ? (product + 512) / 1024 : -((-product + 512) / 1024);
    const int o = static_cast<int>(rounded % 96);
    const int l = rect.left(), t = rect.top(), r = rect.right() + 1, b = rect.bottom() + 1;
    painter.save();
    painter.setClipRect(rect);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(dotColor, 1, style);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBackground(gapColor);
    painter.setBackgroundMode(Qt::OpaqueMode);
    // Each line runs towards the corner it ends at and leaves out its end point.
    auto line = [&painter](int x1, int y1, int x2, int y2) {
        const int dx = (x2 > x1) - (x2 < x1), dy = (y2 > y1) - (y2 < y1);
        painter.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 - dx + 0.5, y2 - dy + 0.5));
    };
    // Each line starts o pixels outside the rect, where the clip hides it, so the dot pattern
    // shifts by o; each corner pixel is painted by exactly one line.
    line(r - 1 + o, t, l, t);
    line(r - 1, b - 1 + o, r - 1, t);
    line(l - o, b - 1, r - 1, b - 1);
    line(l, t - o, l, b - 1);
    painter.restore();
}

} // namespace gf
