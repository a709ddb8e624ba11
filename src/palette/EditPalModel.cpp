/*
 * Holds the state behind the palette editing box: a working copy of the document's 256 entries, a
 * caret in the gaps between entries, an anchor, and the selection between the two. Keyboard and
 * mouse handlers move the caret, then recompute or clear the selection. Edits shift entries, set
 * Changed and call Notify. Repainting goes through the optional Invalidate callback, using
 * rectangles from the layout functions. The clipboard block is a two-byte little-endian count
 * followed by red, green, blue triples.
 */
#include "palette/EditPalModel.h"

#include <algorithm>

namespace gf {

// ---------------------------------------------------------------- the palette clipboard block

TPaletteClipBlock MakePaletteClipBlock(std::span<const RGBColor> colors) {
    TPaletteClipBlock block{};
    const std::size_t n = std::min<std::size_t>(colors.size(), 256);
    // The count is little-endian. The high byte is nonzero only for 256, which is stored as 0x00,
    // 0x01.
    block[0] = static_cast<std::uint8_t>(n & 0xFF);
    block[1] = static_cast<std::uint8_t>(n >> 8);
    for (std::size_t i = 0; i < n; ++i) {
        block[2 + 3 * i] = colors[i].Red;
        block[3 + 3 * i] = colors[i].Green;
        block[4 + 3 * i] = colors[i].Blue;
    }
    return block;
}

std::vector<RGBColor> ReadPaletteClipBlock(std::span<const std::uint8_t> block) {
    if (block.size() < 2)
        return {};
    const std::size_t n = block[0] + 256u * block[1];
    // A zero count, a count above 256, or a block shorter than its triples yields an empty list.
    if (n < 1 || n > 256 || block.size() < 2 + 3 * n)
        return {};
    std::vector<RGBColor> colors(n);
    for (std::size_t i = 0; i < n; ++i)
        colors[i] = {block[2 + 3 * i], block[3 + 3 * i], block[4 + 3 * i]};
    return colors;
}

// ---------------------------------------------------------------- layout of the box

Rect EntryFrameRect(int index) {
    // Sixteen entries per row. The frame is 15 by 15 pixels, one pixel in from the cell's corner.
    const int x = EditPalCell * (index % 16) + EditPalOrigin + 1;
    const int y = EditPalCell * (index / 16) + EditPalOrigin + 1;
    return {x, y, x + 15, y + 15};
}

Rect EntrySwatchRect(int index) {
    const Rect f = EntryFrameRect(index);
    return {f.Left + 1, f.Top + 1, f.Right - 1, f.Bottom - 1};
}

Rect EntryInvalidRect(int index) {
    // Starts one pixel left of the frame, on the column where CaretRect draws, so the caret line
    // beside the entry is repainted as well.
    const int x = EditPalCell * (index % 16) + EditPalOrigin;
    const int y = EditPalCell * (index / 16) + EditPalOrigin + 1;
    return {x, y, x + 17, y + 15};
}

TCaretPos TCaretPos::At(int position) {
    // Positions run from 0 to 256. Position 256, after the last entry, is column 16 of row 15.
    position = std::clamp(position, 0, 256);
    if (position == 256)
        return {16, 15};
    return {position % 16, position / 16};
}

TCaretPos PositionAt(int x, int y) {
    // Integer division truncating toward zero, as everywhere in the program; the clamps take
    // care of points left of or above the box.
    return {std::clamp((x + 6) / EditPalCell, 0, 16), std::clamp((y - 2) / EditPalCell, 0, 15)};
}

// A one-pixel-wide line in the gap to the left of the caret's column.
Rect CaretRect(TCaretPos caret) {
    const int x = EditPalCell * caret.Col + EditPalOrigin;
    const int y = EditPalCell * caret.Row + EditPalOrigin + 1;
    return {x, y, x + 1, y + 15};
}

// ---------------------------------------------------------------- the model

TEditPalModel::TEditPalModel(const std::array<PaletteEntry, 256>& documentPalette,
                             const IndexedBitmap& documentImage)
    : EditPalette(documentPalette), documentPalette_(documentPalette),
      documentImage_(documentImage) {}

void TEditPalModel::InvalidateEntry(int index) {
    // Does nothing without a callback or for an index outside 0..255.
    if (Invalidate && index >= 0 && index < 256)
        Invalidate(EntryInvalidRect(index), false);
}

void TEditPalModel::InvalidateCaret() {
    if (Invalidate)
        Invalidate(CaretRect(Caret), true);
}

void TEditPalModel::InvalidateAll() {
    // An empty Rect is what this model passes for the whole box.
    if (Invalidate)
        Invalidate(Rect{}, false);
}

void TEditPalModel::Notify() {
    if (StateChanged)
        StateChanged();
}

void TEditPalModel::ClearSelection() {
    SelStart = -1;
    SelEnd = -1;
}

void TEditPalModel::SetCaret(TCaretPos caret) {
    // Both the old and the new caret rectangles are invalidated, so the old caret is erased.
    InvalidateCaret();
    Caret = caret;
    CaretVisible = true;
    InvalidateCaret();
}

void TEditPalModel::UpdateSelection() {
    const int a = Caret.Position(), b = Anchor.Position();
    const int oldStart = SelStart, oldEnd = SelEnd;
    SelStart = std::min(a, b);
    // The selection covers the entries between the two gaps. For example, anchor 3 and caret 7
    // select entries 3..6. Equal positions give an end one below the start.
    SelEnd = std::max(a, b) - 1;
    auto wasSelected = [&](int i) { return i >= oldStart && i <= oldEnd; };
    // Only entries whose selected state changed are repainted.
    for (int i = 0; i < 256; ++i)
        if (wasSelected(i) != IsSelected(i))
            InvalidateEntry(i);
    Notify();
}

void TEditPalModel::CaretMoved(bool shift) {
    if (shift) {
        UpdateSelection();
        return;
    }
    // Without shift, any selection is dropped and the anchor follows the caret, so the next
    // shifted move starts from here.
    if (SelStart != -1 || SelEnd != -1) {
        ClearSelection();
        InvalidateAll();
        Notify();
    }
    Anchor = Caret;
}

void TEditPalModel::MoveCaret(TCaretMove move, bool shift) {
    TCaretPos c = Caret;
    switch (move) {
    case TCaretMove::Up:
        c.Row = std::max(0, c.Row - 1);
        break;
    case TCaretMove::Down:
        c.Row = std::min(15, c.Row + 1);
        break;
    case TCaretMove::Right:
        // Column 16 is the gap after a row's last entry, the same place as column 0 of the next
        // row, so Right moves to column 1 there.
        if (c.Col == 16) {
            ++c.Row;
            c.Col = 1;
        } else if (c.Col == 15) {
            ++c.Row;
            c.Col = 0;
        } else {
            ++c.Col;
        }
        // Moving right past the last row stops at position 256.
        if (c.Row > 15)
            c = {16, 15};
        break;
    case TCaretMove::Left:
        if (c.Col > 0) {
            --c.Col;
        } else {
            --c.Row;
            c.Col = 15;
        }
        if (c.Row < 0)
            c = {0, 0};
        break;
    }
    SetCaret(c);
    CaretMoved(shift);
}

void TEditPalModel::MouseDown(int x, int y) {
    // The old selection's entries are repainted before it is cleared.
    for (int i = std::max(SelStart, 0); i <= SelEnd && i < 256; ++i)
        InvalidateEntry(i);
    const bool had = SelStart != -1 || SelEnd != -1;
    ClearSelection();
    SetCaret(PositionAt(x, y));
    Anchor = Caret;
    if (had)
        Notify();
}

void TEditPalModel::MouseMove(int x, int y) {
    const TCaretPos c = PositionAt(x, y);
    if (c != Caret)
        SetCaret(c);
    CaretVisible = true;
    UpdateSelection();
}

void TEditPalModel::BlinkTick(bool focused) {
    // When unfocused, the caret is kept shown instead of blinking.
    CaretVisible = focused ? !CaretVisible : true;
    InvalidateCaret();
}

std::optional<TPaletteClipBlock> TEditPalModel::Copy() {
    if (!HasSelection())
        return std::nullopt;
    std::vector<RGBColor> colors;
    for (int i = SelStart; i <= SelEnd; ++i)
        colors.push_back(ColorOf(EditPalette[i]));
    // Copying ends the selection. Cut restores it afterwards so Delete can remove the entries.
    ClearSelection();
    InvalidateAll();
    Notify();
    return MakePaletteClipBlock(colors);
}

void TEditPalModel::Delete() {
    if (!HasSelection())
        return;
    const int n = SelEnd - SelStart + 1;
    // Later entries move down over the selection. For example, selecting 10..12 (n = 3) moves
    // entries 13..255 to 10..252.
    for (int k = SelStart; k <= 255 - n; ++k)
        EditPalette[k] = EditPalette[k + n];
    for (int k = 256 - n; k <= 255; ++k) {
        // The flags byte of the slot stays.
        EditPalette[k].Red = EditPalette[k].Green = EditPalette[k].Blue = 0;
    }
    // The caret and anchor move to the gap where the removed run began.
    InvalidateCaret();
    Caret = Anchor = TCaretPos{SelStart % 16, SelStart / 16};
    ClearSelection();
    InvalidateAll();
    Changed = true;
    Notify();
}

std::optional<TPaletteClipBlock> TEditPalModel::Cut() {
    const int start = SelStart, end = SelEnd;
    std::optional<TPaletteClipBlock> block = Copy();
    if (!block)
        return block;
    SelStart = start;
    SelEnd = end;
    Delete();
    return block;
}

void TEditPalModel::Paste(std::span<const RGBColor> colors) {
    // Pasting replaces any selection: it is deleted first and the caret lands at its start.
    Delete();
    if (colors.empty())
        return;
    const int p = Caret.Position();
    const int n = static_cast<int>(std::min<std::size_t>(colors.size(), 256));
    // Entries from the caret move up by n, and those pushed past 255 are lost. If the run reaches
    // the end, nothing moves and the pasted colours are cut off at entry 255.
    if (p + n <= 255)
        for (int k = 255; k >= p + n; --k)
            EditPalette[k] = EditPalette[k - n];
    for (int i = 0; i < n && p + i < 256; ++i) {
        // Only the colour: the slot keeps its flags byte.
        EditPalette[p + i].Red = colors[i].Red;
        EditPalette[p + i].Green = colors[i].Green;
        EditPalette[p + i].Blue = colors[i].Blue;
    }
    InvalidateCaret();
    // The caret goes to the gap after the pasted run, or to position 256 if the run reached the
    // end.
    Caret = Anchor = TCaretPos::At(std::min(p + n, 256));
    ClearSelection();
    InvalidateAll();
    Changed = true;
    Notify();
}

void TEditPalModel::Reset() {
    EditPalette = documentPalette_;
    ClearSelection();
    InvalidateAll();
    // Back at the document's palette, so there are no pending changes.
    Changed = false;
    Notify();
}

void TEditPalModel::DeleteUnusedColors() {
    std::array<bool, 256> used{};
    for (int y = 0; y < documentImage_.Height(); ++y) {
        const std::uint8_t* row = documentImage_.Row(y);
        for (int x = 0; x < documentImage_.Width(); ++x)
            used[row[x]] = true;
    }
    // Builds from the document's palette, not the edited copy. Used entries are packed from index
    // 0 in their order, and the rest become default entries.
    EditPalette.fill(PaletteEntry{});
    int next = 0;
    for (int i = 0; i < 256; ++i)
        if (used[i])
            EditPalette[next++] = documentPalette_[i];
    ClearSelection();
    InvalidateAll();
    Changed = true;
    Notify();
}

void TEditPalModel::Colorize15Bit() {
    for (PaletteEntry& e : EditPalette) {
        // Clearing the low three bits leaves five bits per channel. For example, 0xFF becomes
        // 0xF8.
        e.Red &= 0xF8;
        e.Green &= 0xF8;
        e.Blue &= 0xF8;
    }
    InvalidateAll();
    Changed = true;
    Notify();
}

} // namespace gf
