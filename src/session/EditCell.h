#pragma once
// TEditCell: the cell being edited (one character cell, a range or a whole canvas) and its
// floating selection, as a plain value. The selection is a rectangle of the cell plus, once
// lifted or placed, its own pixels, which float over the cell until they are committed (drawn
// in) or dropped. While a selection frame is being dragged open the rectangle exists without
// pixels.
//
// Drawing the floating pixels into the cell follows one rule everywhere: pixels equal to the
// transparent index (NoTransparentIndex: none) are skipped and, when a mask is given, cell pixels
// of masked colours are left alone. The drawing area shows the selection by that rule, Commit
// draws it in by it, and Compose (undo records, the canvas stamp) builds the same picture, so
// what is stamped is what was shown.
#include "bitmap/ColorChoice.h"
#include "bitmap/IndexedBitmap.h"
#include "bitmap/Types.h"

namespace gf {

class TEditCell {
public:
    // The cell's pixels. Tools draw here directly.
    IndexedBitmap Image;

    // ---- The selection
    // In cell coordinates; it may lie partly or wholly outside the cell.
    const Rect& Selection() const { return selection_; }
    // The floating pixels (the selection's size), width 0 while none are lifted or placed.
    const IndexedBitmap& Floating() const { return floating_; }
    // The same pixels for in-place recolouring; their size must not change.
    IndexedBitmap& FloatingPixels() { return floating_; }
    // A selection rectangle (floating or just a frame) exists.
    bool HasSelection() const { return !selection_.IsEmpty(); }
    // Pixels float over the cell.
    bool IsFloating() const { return HasSelection() && floating_.Width() > 0; }
    // Lifted by the selection tool and not yet moved (its first move records undo).
    bool LiftPending = false;

    // ---- Operations
    // The selection becomes the frame rect without pixels (floating pixels are discarded).
    void SetFrame(const Rect& rect);
    // Takes the pixels under the selection out of the cell and leaves back behind (no mask, no
    // transparency); sets LiftPending.
    void Lift(ColorIndex back);
    // pixels float with their top-left at topLeft, replacing any selection (paste).
    void Place(Point topLeft, IndexedBitmap pixels);
    // Moves the selection; nothing is clamped to the cell.
    void MoveBy(int dx, int dy);
    // Draws the floating pixels into the cell (transparent index skipped, masked colours kept)
    // and drops the selection.
    void Commit(const TColorMask* mask, int transparentIndex);
    // Forgets the selection and its pixels; the cell keeps what is below.
    void Drop();
    // The cell with the floating pixels drawn in as Commit would draw them.
    void Compose(IndexedBitmap& out, const TColorMask* mask, int transparentIndex) const;
    IndexedBitmap Composed(const TColorMask* mask, int transparentIndex) const;
    // The cell with the floating pixels put back as they are (no transparency, no mask): while
    // LiftPending, exactly the cell before the lift.
    void Unlifted(IndexedBitmap& out) const;

private:
    Rect selection_;
    IndexedBitmap floating_;
};

} // namespace gf
