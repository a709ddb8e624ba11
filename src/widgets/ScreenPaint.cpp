#include "widgets/ScreenPaint.h"

#include <QApplication>
#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace gf {

namespace {

const QPixmap& HatchTile() {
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

} // namespace

void FillHatch(QPainter& painter, const QRect& rect) {
    painter.save();
    painter.setBrushOrigin(0, 0);
    painter.fillRect(rect, QBrush(HatchTile()));
    painter.restore();
}

void BlitWithColorTable(QPainter& painter, const QRect& rect, const IndexedBitmap& bitmap,
                        const std::array<RGBQuad, 256>& colors) {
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
    image.setColorTable(table);
    painter.drawImage(rect.topLeft(), image, QRect(0, 0, w, h));
}

} // namespace gf
