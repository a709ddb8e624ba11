// The Edit menu's selection commands: Cut, Copy, Paste, Clear, Select All and Prepare Shadow.
#include "app/CommandHandlers.h"
#include "drawing/ui/UDrawArea.h"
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

void EditCut(TCommandContext& c) {
    TDrawAreaModel& area = c.DrawArea.Model;
    if (area.Cell().IsFloating())
        CopyPictureToClipboard(area.SelectionImage(), c.DrawArea.DocumentPalette());
    area.DeleteSelection();
}

void EditCopy(TCommandContext& c) {
    TDrawAreaModel& area = c.DrawArea.Model;
    if (area.Cell().IsFloating())
        CopyPictureToClipboard(area.SelectionImage(), c.DrawArea.DocumentPalette());
    area.CommitSelection();
}

void EditPaste(TCommandContext& c) {
    if (!c.ActiveDocument())
        return;
    TDrawAreaModel& area = c.DrawArea.Model;
    const TDrawAreaModel::TPasteStart start = area.BeginPaste();
    const WaitPointer wait;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!OffersPicture(data))
        return;
    // The record comes before the picture is read: a refused picture leaves it, with the
    // former selection drawn in.
    area.PushUndo();
    std::optional<IndexedBitmap> picture = PictureFromMimeData(*data, c.DrawArea.DocumentPalette());
    if (picture)
        area.PlacePasted(start, std::move(*picture));
}

void EditClear(TCommandContext& c) {
    c.DrawArea.Model.DeleteSelection();
}

void EditSelectAll(TCommandContext& c) {
    if (c.ActiveDocument())
        c.DrawArea.Model.SelectAll();
}

void EditShadow(TCommandContext& c) {
    if (c.ActiveDocument())
        c.DrawArea.Model.MakeShadow();
}

} // namespace gf
