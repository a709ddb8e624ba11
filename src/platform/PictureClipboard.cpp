/*
 * Puts a bitmap in document colours on the system clipboard as both BMP and PNG data, and turns
 * clipboard data back into such a bitmap. A paste tries the exact indexed formats first and falls
 * back to a generic Qt image matched by nearest colour.
 */
#include "platform/PictureClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <span>

namespace gf {

namespace {

const QString BmpFormat = QStringLiteral("image/bmp");
const QString PngFormat = QStringLiteral("image/png");

// A view of the array's bytes with no copy. It is valid only while that array lives, which here is
// the full expression of the call it is passed to.
std::span<const std::uint8_t> Bytes(const QByteArray& a) {
    return {reinterpret_cast<const std::uint8_t*>(a.constData()),
            static_cast<std::size_t>(a.size())};
}

QByteArray ToByteArray(const std::vector<std::uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

} // namespace

// The returned object is newly allocated, and the caller owns it until it is handed to the
// clipboard.
QMimeData* MakePictureMimeData(const IndexedBitmap& pixels, const DocumentPalette& palette) {
    auto* data = new QMimeData;
    data->setData(BmpFormat, ToByteArray(MakeClipboardBmpFile(pixels, palette)));
    data->setData(PngFormat, ToByteArray(MakeClipboardPng(pixels, palette)));
    return data;
}

void CopyPictureToClipboard(const IndexedBitmap& pixels, const DocumentPalette& palette) {
    // The clipboard takes ownership of the mime data.
    QApplication::clipboard()->setMimeData(MakePictureMimeData(pixels, palette));
}

bool OffersPicture(const QMimeData* data) {
    return data && (data->hasFormat(BmpFormat) || data->hasImage());
}

std::optional<IndexedBitmap> PictureFromMimeData(const QMimeData& data,
                                                 const DocumentPalette& palette) {
    if (!OffersPicture(&data))
        return std::nullopt;
    // When the DIB yields no picture, the PNG and then the generic image are tried in turn.
    if (data.hasFormat(BmpFormat))
        if (auto picture = PictureFromClipboardDIB(Bytes(data.data(BmpFormat)), palette))
            return picture;
    if (data.hasFormat(PngFormat))
        if (auto picture = PictureFromPng(Bytes(data.data(PngFormat)), palette))
            return picture;
    // Anything else Qt can decode, by nearest colour.
    QImage image = qvariant_cast<QImage>(data.imageData());
    // Having no decodable image at all is a data error, not an empty result.
    if (image.isNull())
        throw EClipboardDataWrong();
    // Images with alpha are read at four bytes per pixel, others at three. The row lambda holds a
    // reference, so its rows stay valid while image lives.
    if (image.hasAlphaChannel()) {
        image = image.convertToFormat(QImage::Format_RGBA8888);
        return PictureFromRgbaRows(
            image.width(), image.height(), [&image](int y) { return image.constScanLine(y); },
            palette);
    }
    image = image.convertToFormat(QImage::Format_RGB888);
    return PictureFromRgbRows(
        image.width(), image.height(), [&image](int y) { return image.constScanLine(y); }, palette);
}

// No clipboard data means no picture.
std::optional<IndexedBitmap> PictureFromClipboard(const DocumentPalette& palette) {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data ? PictureFromMimeData(*data, palette) : std::nullopt;
}

} // namespace gf
