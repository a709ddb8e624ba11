/*
 * Implements recording, stepping and the journal of the undo manager. Capture takes a snapshot of
 * a document's view settings, canvas size and palette, plus clipped copies of the bitmaps it is
 * given. The push methods append such a snapshot. StepBack pops the newest record, captures the
 * present state as its inverse onto the other list, and then restores the record with Apply. Every
 * list change passes through Append, Clear or PopBack, which log to the journal while it is open,
 * so RollbackJournal can replay that log backwards.
 */
#include "undo/UndoManager.h"

#include "bitmap/PixelOps.h"

#include <algorithm>
#include <utility>

namespace gf {

namespace {

// rect cut to the bitmap's extent; an empty result when nothing of it lies inside. Only min/max,
// no subtraction, so hostile coordinates cannot overflow.
Rect ClipToBitmap(const Rect& rect, const IndexedBitmap& bitmap) {
    // Example: rect {-5, 2, 40, 30} on a 32x16 bitmap becomes {0, 2, 32, 16}.
    Rect r{std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, bitmap.Width()),
           std::min(rect.Bottom, bitmap.Height())};
    // A rectangle lying wholly outside collapses here; for example, Left 40 on a width of 32 gives
    // Right 32, which is not greater than 40.
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return {};
    return r;
}

// A bitmap of exactly rect's size holding that rectangle of source (rect already clipped); the
// whole of it shares the source's pixels until either is written.
IndexedBitmap CopyRect(const IndexedBitmap& source, const Rect& rect) {
    // Only an 8-bit source that is covered whole takes this shortcut; every other case goes
    // through CopyIndexRect.
    if (source.BitCount() == 8 && rect == Rect{0, 0, source.Width(), source.Height()})
        return source; // (other depths are refused below)
    IndexedBitmap copy(rect.Width(), rect.Height());
    // The copy carries the source's colour table, so its indices read as the same colours.
    copy.ColorTable() = source.ColorTable();
    // Without a transparent index every pixel of rect is copied, landing at (0, 0) of the copy.
    CopyIndexRect(copy, 0, 0, nullptr, NoTransparentIndex, rect, source);
    return copy;
}

} // namespace

TUndoItem TUndoManager::Capture(IUndoDocument& document, const IndexedBitmap* areaImage,
                                Rect areaRect, const IndexedBitmap* canvasImage,
                                Rect canvasRect) const {
    TUndoItem item;
    item.DocumentID = document.DocumentID();
    item.ScrollPos = env_->ScrollPos();
    item.CharaWidth = env_->CharaWidth();
    item.CharaHeight = env_->CharaHeight();
    item.CharaZoom = env_->CharaZoom();
    // The canvas size comes from the document, not from canvasImage, so Apply can resize back even
    // when no canvas pixels were kept.
    const IndexedBitmap& canvas = document.CanvasImage();
    item.CanvasWidth = canvas.Width();
    item.CanvasHeight = canvas.Height();
    item.Palette = document.Palette();
    item.TransparentIndex = document.TransparentIndex();
    if (areaImage != nullptr) {
        const Rect r = ClipToBitmap(areaRect, *areaImage);
        // An empty clip leaves the optional unset and the rectangle at its default.
        if (!r.IsEmpty()) {
            item.AreaImage = CopyRect(*areaImage, r);
            item.AreaRect = r;
        }
    }
    if (canvasImage != nullptr) {
        const Rect r = ClipToBitmap(canvasRect, *canvasImage);
        if (!r.IsEmpty()) {
            item.CanvasImage = CopyRect(*canvasImage, r);
            item.CanvasRect = r;
        }
    }
    return item;
}

std::optional<TUndoItem> TUndoManager::BuildRecord(int documentID, const IndexedBitmap* areaImage,
                                                   Rect areaRect, const IndexedBitmap* canvasImage,
                                                   Rect canvasRect) {
    if (env_ == nullptr)
        return std::nullopt;
    // documentID 0 selects the active document.
    IUndoDocument* document =
        documentID == 0 ? env_->ActiveDocument() : env_->FindDocument(documentID);
    if (document == nullptr)
        return std::nullopt;
    return Capture(*document, areaImage, areaRect, canvasImage, canvasRect);
}

void TUndoManager::ListsChanged() {
    if (OnListsChanged)
        OnListsChanged();
}

void TUndoManager::Append(List& list, TUndoItem item, bool limited) {
    list.push_back(std::move(item));
    // A PushBack entry needs no item: rollback simply pops the back again.
    if (journalOpen_)
        journal_.push_back({TJournalEntry::Kind::PushBack, &list, std::nullopt, {}});
    // Trimming drops the oldest records from the front. They are journalled after the PushBack
    // entry, so the reverse replay puts them back before popping the pushed record.
    if (limited)
        while (list.size() > UndoLimit) {
            if (journalOpen_)
                journal_.push_back(
                    {TJournalEntry::Kind::PopFront, &list, std::move(list.front()), {}});
            list.pop_front();
        }
    ListsChanged();
}

void TUndoManager::Clear(List& list) {
    // Clearing an empty list logs nothing and sends no notification.
    if (list.empty())
        return;
    if (journalOpen_)
        journal_.push_back({TJournalEntry::Kind::Clear, &list, std::nullopt, std::move(list)});
    list.clear();
    ListsChanged();
}

TUndoItem TUndoManager::PopBack(List& list) {
    // Precondition: list is not empty.
    TUndoItem item = std::move(list.back());
    list.pop_back();
    if (journalOpen_)
        journal_.push_back({TJournalEntry::Kind::PopBack, &list, item, {}});
    return item;
}

void TUndoManager::BeginJournal() {
    // Any entries from an earlier journal are discarded, which restarts it.
    journal_.clear();
    journalOpen_ = true;
}

void TUndoManager::EndJournal() {
    journal_.clear();
    journalOpen_ = false;
}

void TUndoManager::RollbackJournal() {
    // Closing first means none of the replay below is logged.
    journalOpen_ = false;
    if (journal_.empty())
        return;
    std::optional<TUndoItem> oldestPushed;
    // Example: for [PushBack undo, PopFront undo], the dropped front comes back first, then the
    // pushed record is popped.
    for (auto entry = journal_.rbegin(); entry != journal_.rend(); ++entry) {
        List& list = *entry->Target;
        switch (entry->Change) {
        case TJournalEntry::Kind::PushBack:
            // PushBack entries are met newest first, so the last assignment holds the oldest
            // record pushed during the journal.
            oldestPushed = std::move(list.back());
            list.pop_back();
            break;
        case TJournalEntry::Kind::PopBack:
            list.push_back(std::move(*entry->Item));
            break;
        case TJournalEntry::Kind::PopFront:
            list.push_front(std::move(*entry->Item));
            break;
        case TJournalEntry::Kind::Clear:
            list = std::move(entry->Cleared);
            break;
        }
    }
    journal_.clear();
    ListsChanged();
    // That record is reapplied only while its document is still open.
    if (oldestPushed && env_ != nullptr)
        if (IUndoDocument* document = env_->FindDocument(oldestPushed->DocumentID))
            Apply(*document, std::move(*oldestPushed));
}

bool TUndoManager::PushUndoRecord(int documentID, const IndexedBitmap* areaImage, Rect areaRect,
                                  const IndexedBitmap* canvasImage, Rect canvasRect) {
    auto record = BuildRecord(documentID, areaImage, areaRect, canvasImage, canvasRect);
    if (!record)
        return false;
    Append(undoList_, std::move(*record), true);
    return true;
}

bool TUndoManager::PushRedoRecord(int documentID, const IndexedBitmap* areaImage, Rect areaRect,
                                  const IndexedBitmap* canvasImage, Rect canvasRect) {
    auto record = BuildRecord(documentID, areaImage, areaRect, canvasImage, canvasRect);
    if (!record)
        return false;
    Append(redoList_, std::move(*record), false);
    return true;
}

void TUndoManager::DropClosed(List& list) {
    bool dropped = false;
    // Callers have checked env_. Only records at the back are examined, so closed documents'
    // records behind an open one stay.
    while (!list.empty() && env_->FindDocument(list.back().DocumentID) == nullptr) {
        PopBack(list);
        dropped = true;
    }
    // A single notification covers all the records dropped.
    if (dropped)
        ListsChanged();
}

void TUndoManager::PurgeClosed() {
    if (env_ == nullptr)
        return;
    DropClosed(undoList_);
    DropClosed(redoList_);
}

bool TUndoManager::StepBack(List& from, List& to, bool limitTarget) {
    if (env_ == nullptr)
        return false;
    // After this, the back record's document is open, so the lookup below cannot yield nullptr.
    DropClosed(from);
    if (from.empty())
        return false;
    IUndoDocument& document = *env_->FindDocument(from.back().DocumentID);

    // The inverse holds the present: the same canvas rectangle while the canvas keeps the
    // recorded size, the whole canvas once its size has changed (the restore below resizes it,
    // so nothing less could bring it back), and always the drawing area's image.
    const TUndoItem& newest = from.back();
    const IndexedBitmap& canvas = document.CanvasImage();
    // Example: a record made at 64x64 against a present 128x64 canvas captures the whole 128x64
    // canvas, so redo can restore it after Apply shrinks it.
    const bool sameSize =
        canvas.Width() == newest.CanvasWidth && canvas.Height() == newest.CanvasHeight;
    const Rect canvasRect =
        sameSize ? newest.CanvasRect : Rect{0, 0, canvas.Width(), canvas.Height()};
    TUndoItem inverse = Capture(document, nullptr, {}, &canvas, canvasRect);
    IndexedBitmap composed;
    env_->ComposeImage(composed);
    // An empty composition leaves the inverse without an area image.
    if (!composed.Empty()) {
        inverse.AreaRect = {0, 0, composed.Width(), composed.Height()};
        inverse.AreaImage = std::move(composed);
    }

    // Both records exist before anything is changed; from here on the step cannot be lost.
    TUndoItem record = PopBack(from);
    // With limitTarget (Redo), the undo list may lose its oldest record here.
    Append(to, std::move(inverse), limitTarget);
    Apply(document, std::move(record));
    return true;
}

void TUndoManager::Apply(IUndoDocument& document, TUndoItem record) {
    // Settings first, so that each later step lays out against the restored view.
    env_->SetCharaSizeNumbers(record.CharaWidth, record.CharaHeight);
    // Zoom is set only when it differs, since setting it lays out every open document again.
    if (record.CharaZoom != env_->CharaZoom())
        env_->SetCharaZoom(record.CharaZoom);
    const IndexedBitmap& present = document.CanvasImage();
    // The resize comes before the pixels, so WriteCanvas fills a canvas of the recorded size.
    if (present.Width() != record.CanvasWidth || present.Height() != record.CanvasHeight)
        document.ResizeCanvasImage(record.CanvasWidth, record.CanvasHeight);
    if (!(record.Palette == document.Palette()))
        document.SetPalette(record.Palette);
    if (record.TransparentIndex != document.TransparentIndex())
        document.SetTransparentIndex(record.TransparentIndex);
    // The rectangle's top-left places the saved pixels back where they were taken.
    if (record.CanvasImage)
        document.WriteCanvas(*record.CanvasImage, record.CanvasRect.Left, record.CanvasRect.Top);
    if (record.AreaImage)
        env_->RestoreAreaImage(std::move(*record.AreaImage), record.ScrollPos);
}

} // namespace gf
