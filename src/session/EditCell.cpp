/*
 * Implements the selection on two private values, the rectangle and the floating bitmap. Lift
 * moves pixels out of Image into floating_, Place, Reshape and MoveBy reposition them, and Commit
 * or Drop ends the selection. Compose draws the floating pixels into a copy of the cell and leaves
 * the cell itself untouched.
 */
#include "session/EditCell.h"

#include "bitmap/PixelOps.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace gf {

namespace {

// Sums in 64 bits and clamps, so that edges near the int limits saturate instead of overflowing;
// e.g. Left 2147483000 plus width 1000 gives Right INT_MAX.
int ClampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

Rect WholeOf(const IndexedBitmap& b) {
    return {0, 0, b.Width(), b.Height()};
}

} // namespace

void TEditCell::SetFrame(const Rect& rect) {
    selection_ = rect;
    // A 0x0 size keeps HasSelection true but makes IsFloating false, which is the frame-only
    // state.
    floating_.SetSize(0, 0);
}

void TEditCell::Lift(ColorIndex back) {
    if (selection_ == WholeOf(Image) && !Image.Empty()) {
        // The whole cell: its pixels float as they are (shared, not copied) and a cleared cell
        // of the same size takes their place.
        IndexedBitmap cleared(Image.Width(), Image.Height());
        // Copied while Image still holds its table, before Image is moved out below.
        cleared.ColorTable() = Image.ColorTable();
        if (back != 0)
            FillBitmap(cleared, back);
        floating_ = std::move(Image);
        Image = std::move(cleared);
        LiftPending = true;
        return;
    }
    // Only part of the cell: an inverted selection gives an empty bitmap instead of a negative
    // size.
    floating_ = IndexedBitmap(std::max(0, selection_.Width()), std::max(0, selection_.Height()));
    CopyIndexRect(floating_, 0, 0, nullptr, NoTransparentIndex, selection_, Image);
    // Filled only after the copy, so floating_ keeps the old pixels.
    FillRectIndex(Image, selection_, back);
    LiftPending = true;
}

void TEditCell::Place(Point topLeft, IndexedBitmap pixels) {
    Reshape(topLeft, std::move(pixels));
    LiftPending = false;
}

void TEditCell::Reshape(Point topLeft, IndexedBitmap pixels) {
    // The rect takes the new pixels' size; e.g. a 10x20 block at (3,4) gives 3,4,13,24.
    // LiftPending is left as it was, unlike in Place.
    selection_ = {topLeft.X, topLeft.Y, ClampToInt(std::int64_t{topLeft.X} + pixels.Width()),
                  ClampToInt(std::int64_t{topLeft.Y} + pixels.Height())};
    floating_ = std::move(pixels);
}

void TEditCell::MoveBy(int dx, int dy) {
    const Rect& s = selection_;
    selection_ = {ClampToInt(std::int64_t{s.Left} + dx), ClampToInt(std::int64_t{s.Top} + dy),
                  ClampToInt(std::int64_t{s.Right} + dx), ClampToInt(std::int64_t{s.Bottom} + dy)};
}

void TEditCell::Commit(const TColorMask* mask, int transparentIndex) {
    // The test is HasSelection, not IsFloating, so a bare frame is also ended by the Drop below.
    if (!HasSelection())
        return;
    CopyIndexRect(Image, selection_.Left, selection_.Top, mask, transparentIndex,
                  WholeOf(floating_), floating_);
    Drop();
}

void TEditCell::Drop() {
    selection_ = {};
    floating_.SetSize(0, 0);
}

void TEditCell::Compose(IndexedBitmap& out, const TColorMask* mask, int transparentIndex) const {
    // Floating pixels over the whole cell that draw in every pixel (nothing protected, nothing
    // transparent) are the composed picture: shared, not copied.
    if (IsFloating() && selection_ == WholeOf(Image) && floating_.Width() == Image.Width() &&
        floating_.Height() == Image.Height() && (mask == nullptr || !mask->Any()) &&
        (transparentIndex < 0 || transparentIndex > 255)) {
        out = floating_;
        // The cell's colour table wins, as in the general path below, where out starts as Image.
        out.ColorTable() = Image.ColorTable();
        return;
    }
    out = Image;
    if (HasSelection())
        CopyIndexRect(out, selection_.Left, selection_.Top, mask, transparentIndex,
                      WholeOf(floating_), floating_);
}

IndexedBitmap TEditCell::Composed(const TColorMask* mask, int transparentIndex) const {
    IndexedBitmap out;
    Compose(out, mask, transparentIndex);
    return out;
}

void TEditCell::Unlifted(IndexedBitmap& out) const {
    // No mask and no transparency, so every floating pixel goes back just as Lift took it out.
    Compose(out, nullptr, NoTransparentIndex);
}

} // namespace gf
