#pragma once
// The palette editor without its window: a copy of the document palette edited like a line of
// text. The 256 entries form one sequence, a caret stands in a gap between two entries, a range
// is selected with the mouse or with Shift and the arrow keys, and the selected entries are cut,
// copied, pasted (inserted) and deleted. The window (TFormEditPalette) forwards mouse events in
// paint-box pixels and key presses, puts the palette clipboard block on the clipboard, and paints
// what the model holds; every repaint it must make comes through Invalidate.
#include "bitmap/IndexedBitmap.h"
#include "bitmap/Types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace gf {

// ---------------------------------------------------------------- the palette clipboard block

// Bytes 0 and 1: the entry count n (1..256), little-endian; then n records of red, green, blue;
// the rest is zero.
constexpr std::size_t PaletteClipBlockSize = 770;
using TPaletteClipBlock = std::array<std::uint8_t, PaletteClipBlockSize>;

// The block for 1..256 colours (more are cut at 256).
TPaletteClipBlock MakePaletteClipBlock(std::span<const RGBColor> colors);
// The colours a block holds. Anything else (shorter than its count needs, a count of 0 or above
// 256) holds none: another program may have put any bytes under the block's name.
std::vector<RGBColor> ReadPaletteClipBlock(std::span<const std::uint8_t> block);


// ---------------------------------------------------------------- layout of the box

constexpr int EditPalBoxSize = 260;     // the paint box, square
constexpr int EditPalCell = 16;         // one entry's cell, grid line included
constexpr int EditPalOrigin = 2;        // the first grid line
constexpr int CaretBlinkInterval = 150; // Timer1, ms

// Entry i's 15 x 15 frame, its 13 x 13 swatch inside it, and the area InvalidateEntry repaints.
Rect EntryFrameRect(int index);
Rect EntrySwatchRect(int index);
Rect EntryInvalidRect(int index);

// A caret position: the gap before entry Row x 16 + Col. Col 16 is the gap after the row's last
// entry; the gap after entry 255 is (16, 15).
struct TCaretPos {
    int Col = 0;
    int Row = 0;
    int Position() const { return Row * 16 + Col; }
    // Position p (0..256) as the caret shows it: 256 is (16, 15).
    static TCaretPos At(int position);
    friend bool operator==(const TCaretPos&, const TCaretPos&) = default;
};
// The gap nearest to paint-box point (x, y): left of a swatch's middle the gap before it, right
// of it the gap after it.
TCaretPos PositionAt(int x, int y);
// The caret's line: one pixel wide, 15 high.
Rect CaretRect(TCaretPos caret);

enum class TCaretMove { Up, Down, Left, Right };

// ---------------------------------------------------------------- the model

class TEditPalModel {
public:
    // documentPalette and documentImage belong to the active document and must outlive the model;
    // they are read (never written) by Reset and the unused-colour deletion.
    TEditPalModel(const std::array<PaletteEntry, 256>& documentPalette,
                  const IndexedBitmap& documentImage);

    // Repaint requests in paint-box pixels; erase is set where the background must be painted
    // first (the caret). An empty rectangle means the whole box.
    std::function<void(const Rect& rect, bool erase)> Invalidate;
    // Called after every change of what the commands' enabling depends on (selection, Changed).
    std::function<void()> StateChanged;

    std::array<PaletteEntry, 256> EditPalette{};
    TCaretPos Caret;
    bool CaretVisible = true;
    TCaretPos Anchor;
    int SelStart = -1; // first selected entry, -1 none
    int SelEnd = -1;   // last selected entry (inclusive); below SelStart: empty
    bool Changed = false;

    // A selection of at least one entry: Cut, Copy and Delete are enabled.
    bool HasSelection() const { return SelStart >= 0 && SelEnd >= SelStart; }
    bool IsSelected(int index) const { return index >= SelStart && index <= SelEnd; }

    // ---- Caret and selection
    // An arrow key while the box has the focus; with shift the selection follows the caret,
    // without it the selection is cleared and the anchor joins the caret.
    void MoveCaret(TCaretMove move, bool shift);
    // Left button pressed at (x, y): the caret goes there, the selection is cleared and the
    // anchor set. The window holds the mouse from now on until release.
    void MouseDown(int x, int y);
    // The pointer moved while the box holds the mouse: the selection runs from the anchor to here.
    void MouseMove(int x, int y);
    // Timer1: the caret blinks while the box has the focus in the active application, and stays
    // shown otherwise.
    void BlinkTick(bool focused);

    // ---- Commands
    // The selected colours as a clipboard block; the selection is cleared. Nothing without one.
    std::optional<TPaletteClipBlock> Copy();
    // The selected entries leave the sequence: the tail moves down over them, black entries come
    // in at the end, the caret stands where they were.
    void Delete();
    // Copy, then Delete of the same entries.
    std::optional<TPaletteClipBlock> Cut();
    // Deletes the selection, then inserts the colours at the caret: entries from the caret on move
    // up and the last ones drop off; colours that would land beyond entry 255 are dropped. The
    // caret ends after the inserted colours. Without colours only the deletion happens.
    void Paste(std::span<const RGBColor> colors);
    // The document's palette again, unchanged.
    void Reset();
    // Only the colours the document image uses, in their order, packed to the front; black after
    // them. Edits made before are discarded.
    void DeleteUnusedColors();
    // Every channel loses its three low bits (5 bits per channel).
    void Colorize15Bit();

private:
    void ClearSelection();
    void SetCaret(TCaretPos caret);
    void UpdateSelection();
    void CaretMoved(bool shift);
    void InvalidateEntry(int index);
    void InvalidateCaret();
    void InvalidateAll();
    void Notify();

    const std::array<PaletteEntry, 256>& documentPalette_;
    const IndexedBitmap& documentImage_;
};

} // namespace gf
