// The Edit menu's selection commands: Cut, Copy, Paste, Clear, Select All and Prepare Shadow.
#include "app/MainUnit.h"
#include "platform/PictureClipboard.h"

#include <QApplication>
#include <QClipboard>

namespace gf {

namespace {

// The hourglass while a paste reads and converts the picture.
class WaitPointer {
public:
    WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitPointer() { QApplication::restoreOverrideCursor(); }
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;
};

} // namespace

void TGlyphforgeMainForm::EditCut() {
    TDrawAreaModel& area = drawArea_->Model;
    if (area.Cell().IsFloating())
        CopyPictureToClipboard(area.SelectionImage(), drawArea_->DocumentPalette());
    area.DeleteSelection();
}

void TGlyphforgeMainForm::EditCopy() {
    TDrawAreaModel& area = drawArea_->Model;
    if (area.Cell().IsFloating())
        CopyPictureToClipboard(area.SelectionImage(), drawArea_->DocumentPalette());
    area.CommitSelection();
}

void TGlyphforgeMainForm::EditPaste() {
    if (!ActiveDocument())
        return;
    TDrawAreaModel& area = drawArea_->Model;
    const TDrawAreaModel::TPasteStart start = area.BeginPaste();
    const WaitPointer wait;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!OffersPicture(data))
        return;
    // The record comes before the picture is read: a refused picture leaves it, with the
    // former selection drawn in.
    area.PushUndo();
    std::optional<IndexedBitmap> picture = PictureFromMimeData(*data, drawArea_->DocumentPalette());
    if (picture)
        area.PlacePasted(start, std::move(*picture));
}

void TGlyphforgeMainForm::EditClear() {
    drawArea_->Model.DeleteSelection();
}

void TGlyphforgeMainForm::EditSelectAll() {
    if (ActiveDocument())
        drawArea_->Model.SelectAll();
}

void TGlyphforgeMainForm::EditShadow() {
    if (ActiveDocument())
        drawArea_->Model.MakeShadow();
}

} // namespace gf
