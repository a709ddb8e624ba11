#pragma once
// The drawing area's pictures on the system clipboard. A copy offers the selection as image/bmp
// (the 8-bit DIB behind a BMP file header) and as an 8-bit palette image/png, so other programs
// get the exact colours; a paste takes image/bmp, then image/png, then any image Qt decodes,
// each turned into pixels of the document palette.
#include "bitmap/IndexedBitmap.h"
#include "formats/ClipboardPicture.h"

#include <optional>

class QMimeData;

namespace gf {

// The clipboard data of a copy.
QMimeData* MakePictureMimeData(const IndexedBitmap& pixels, const DocumentPalette& palette);
void CopyPictureToClipboard(const IndexedBitmap& pixels, const DocumentPalette& palette);

// The data offers a picture (image/bmp or any image format).
bool OffersPicture(const QMimeData* data);

// The picture of the data in document colours; empty when none is offered. Raises
// EClipboardDataWrong when the picture is refused or no form of it can be read.
std::optional<IndexedBitmap> PictureFromMimeData(const QMimeData& data,
                                                 const DocumentPalette& palette);
// The same from the system clipboard.
std::optional<IndexedBitmap> PictureFromClipboard(const DocumentPalette& palette);

} // namespace gf
