#include "widgets/ImageList.h"

#include <algorithm>

namespace gf {

TImageList::TImageList(QObject* parent) : QObject(parent) {}

TImageList::TImageList(int width, int height, QObject* parent) : QObject(parent) {
    SetGlyphSize(width, height);
}

void TImageList::SetGlyphSize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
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
        const int columns = std::min(width_, source.width());
        images_.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const int top = i * height_;
            QImage glyph(width_, height_, QImage::Format_ARGB32);
            glyph.fill(Qt::transparent);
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

QIcon MakeIcon(const TImageList& normal, const TImageList& disabled, int index) {
    QIcon icon;
    const QPixmap picture = normal.Pixmap(index);
    if (picture.isNull())
        return icon;
    icon.addPixmap(picture, QIcon::Normal);
    const QPixmap grey = disabled.Pixmap(index);
    if (!grey.isNull())
        icon.addPixmap(grey, QIcon::Disabled);
    return icon;
}

} // namespace gf
