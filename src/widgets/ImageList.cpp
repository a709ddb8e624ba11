/*
 * Cuts a strip into separate ARGB32 glyphs, each with its key colour made fully transparent, and
 * wraps them in icons whose engine only enlarges by whole factors. Load always emits Changed;
 * Clear emits it only when something was removed. Each engine holds its own QImage values, so a
 * later Load or Clear leaves existing icons alone.
 */
#include "widgets/ImageList.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace gf {

TImageList::TImageList(QObject* parent) : QObject(parent) {}

TImageList::TImageList(int width, int height, QObject* parent) : QObject(parent) {
    SetGlyphSize(width, height);
}

void TImageList::SetGlyphSize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // At the same size the glyphs stay. Any real change empties the list, because glyphs cut at
    // the old size no longer fit.
    if (width == width_ && height == height_)
        return;
    width_ = width;
    height_ = height;
    Clear();
}

void TImageList::Clear() {
    if (images_.empty())
        return;
    images_.clear();
    emit Changed();
}

int TImageList::Load(const QImage& strip) {
    images_.clear();
    if (!strip.isNull()) {
        const QImage source = strip.convertToFormat(QImage::Format_ARGB32);
        const int count = source.height() / height_;
        // A strip narrower than the glyph fills only its own columns; a wider one is cut at
        // Width().
        const int columns = std::min(width_, source.width());
        images_.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const int top = i * height_;
            QImage glyph(width_, height_, QImage::Format_ARGB32);
            glyph.fill(Qt::transparent);
            // The key is read per glyph, so each glyph may use its own transparent colour.
            const QRgb key = source.pixel(0, top + height_ - 1);
            for (int y = 0; y < height_; ++y) {
                const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(top + y));
                auto* out = reinterpret_cast<QRgb*>(glyph.scanLine(y));
                for (int x = 0; x < columns; ++x)
                    out[x] = in[x] == key ? qRgba(0, 0, 0, 0) : in[x];
            }
            images_.push_back(std::move(glyph));
        }
    }
    // Emitted even for a null strip, after which the list is empty.
    emit Changed();
    return Count();
}

QImage TImageList::Image(int index) const {
    if (index < 0 || index >= Count())
        return {};
    return images_[static_cast<size_t>(index)];
}

QPixmap TImageList::Pixmap(int index) const {
    if (index < 0 || index >= Count())
        return {};
    return QPixmap::fromImage(images_[static_cast<size_t>(index)]);
}

namespace {

// Draws a small picture at whole multiples of its size only.
class TPixelIconEngine : public QIconEngine {
public:
    TPixelIconEngine(QImage normal, QImage disabled)
        : normal_(std::move(normal)), disabled_(std::move(disabled)) {}

    QIconEngine* clone() const override { return new TPixelIconEngine(normal_, disabled_); }
    QString key() const override { return QStringLiteral("gf-pixel"); }
    // Every requested size is reported as available, so Qt asks pixmap for exactly that size.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    // size is in device pixels: the picture grows by the largest whole factor that fits.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // A disabled icon with no disabled glyph builds the normal pixmap at this size and lets
        // the application style grey it. Without a QApplication it shows the normal picture.
        if (mode == QIcon::Disabled && disabled_.isNull()) {
            // No disabled look of its own: the style greys the normal picture, as for any icon.
            const QPixmap normal = pixmap(size, QIcon::Normal, QIcon::Off);
            QStyleOption option;
            return qApp ? QApplication::style()->generatedIconPixmap(QIcon::Disabled, normal,
                                                                     &option)
                        : normal;
        }
        const QImage& source = mode == QIcon::Disabled ? disabled_ : normal_;
        QImage result(size, QImage::Format_ARGB32_Premultiplied);
        result.fill(Qt::transparent);
        // A 16 x 16 glyph asked for at 40 x 36 gets scale 2 and becomes a 32 x 32 block drawn at
        // (4, 2). Below 16 in either direction the scale is 0 and the result stays empty.
        const int scale = Scale(size);
        if (scale >= 1) {
            const QImage big =
                source.scaled(source.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            QPainter painter(&result);
            painter.drawImage((size.width() - big.width()) / 2, (size.height() - big.height()) / 2,
                              big);
        }
        return QPixmap::fromImage(result);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The pixmap is requested in device pixels and tagged with the same ratio, so it fills
        // rect in logical units.
        QPixmap picture = pixmap(rect.size() * dpr, mode, state);
        picture.setDevicePixelRatio(dpr);
        painter->drawPixmap(rect.topLeft(), picture);
    }

private:
    int Scale(const QSize& size) const {
        if (normal_.isNull())
            return 0;
        return std::min(size.width() / normal_.width(), size.height() / normal_.height());
    }

    QImage normal_;
    QImage disabled_;
};

} // namespace

QIcon MakeIcon(const TImageList& normal, const TImageList& disabled, int index) {
    const QImage picture = normal.Image(index);
    if (picture.isNull())
        return QIcon();
    // disabled.Image(index) is null when disabled has no such glyph, which sends the engine to the
    // style's greying.
    return QIcon(new TPixelIconEngine(picture, disabled.Image(index)));
}

QIcon MakeIcon(const TImageList& normal, int index) {
    const QImage picture = normal.Image(index);
    if (picture.isNull())
        return QIcon();
    return QIcon(new TPixelIconEngine(picture, QImage()));
}

int WholeScale(qreal devicePixelRatio) {
    // The epsilon keeps a ratio stored as slightly under 2 from flooring to 1. A ratio of 2.0
    // gives 2; 1.5 and 0.75 give 1.
    return std::max(1, static_cast<int>(std::floor(devicePixelRatio + 1e-6)));
}

QPixmap ScaledPixmap(const QImage& image, int scale) {
    QPixmap pixmap =
        QPixmap::fromImage(scale == 1 ? image
                                      : image.scaled(image.size() * scale, Qt::IgnoreAspectRatio,
                                                     Qt::FastTransformation));
    // Setting the ratio to the factor keeps the logical size equal to the source. A 32 x 32 image
    // at scale 2 is 64 x 64 pixels but still measures 32 x 32.
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

} // namespace gf
