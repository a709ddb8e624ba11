// The drawing area's transforms (the tool panel's right-hand column) and text placement.
#include "drawing/DrawAreaModel.h"

#include "bitmap/PixelOps.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace gf {

namespace {

// StretchTo clamps both sides to 1 through this limit: 0 becomes 1 and 10000 becomes 8192.
constexpr int MaxStretchSize = 8192;

} // namespace

void TDrawAreaModel::Transform(const std::function<void(IndexedBitmap&)>& op, TSizeRule rule) {
    // With no active document nothing changes and no undo step is pushed.
    if (!host_.DocumentActive())
        return;
    // The undo step is taken before op changes any pixels.
    PushUndo();
    if (Cell().IsFloating()) {
        const Rect old = Selection();
        // A floating selection is transformed as a copy, which ReshapeSelection then takes over;
        // the image itself is untouched.
        IndexedBitmap pixels = SelectionImage();
        op(pixels);
        Point topLeft{old.Left, old.Top};
        if (rule == TSizeRule::Rotate) {
            // Keep the centre: integer division toward zero, as the size rule has it.
            topLeft.X += (SelectionImage().Width() - pixels.Width()) / 2;
            topLeft.Y += (SelectionImage().Height() - pixels.Height()) / 2;
        }
        session_.ReshapeSelection(topLeft, std::move(pixels));
        return;
    }
    op(Image);
    // A changed size needs new scroll ranges and paint box layout.
    if (rule != TSizeRule::Keep) {
        SetScrollRanges(ExtentWidth() - CharaWidth(), ExtentHeight() - CharaHeight());
        LayoutPaintBox();
        // The canvas cursor takes the new size; a stretch also drops a taken range's offsets.
        const TCanvasCursorSize cursor = session_.CursorSize();
        if (rule == TSizeRule::Stretch || cursor.CursorWidth != ExtentWidth() ||
            cursor.CursorHeight != ExtentHeight())
            session_.SetCellExtent({ExtentWidth(), ExtentHeight(), 0, 0});
    }
    Invalidate();
}

void TDrawAreaModel::ShiftPixels(ShiftDirection direction) {
    Transform([direction](IndexedBitmap& b) { ShiftWrap(b, direction, 1); }, TSizeRule::Keep);
}

void TDrawAreaModel::FlipUpDown() {
    Transform(FlipVertical, TSizeRule::Keep);
}

void TDrawAreaModel::FlipLeftRight() {
    Transform(FlipHorizontal, TSizeRule::Keep);
}

void TDrawAreaModel::SymmetrizeUpDown() {
    Transform(MirrorTopToBottom, TSizeRule::Keep);
}

void TDrawAreaModel::SymmetrizeLeftRight() {
    Transform(MirrorLeftToRight, TSizeRule::Keep);
}

void TDrawAreaModel::RotateRight() {
    Transform(RotateRight90, TSizeRule::Rotate);
}

void TDrawAreaModel::RotateLeft() {
    Transform(RotateLeft90, TSizeRule::Rotate);
}

void TDrawAreaModel::RotateByAngle(int angle) {
    // The back colour is passed to RotateFree as its fill colour.
    const ColorIndex fill = BackColor();
    Transform([angle, fill](IndexedBitmap& b) { RotateFree(b, angle, fill); }, TSizeRule::Keep);
}

void TDrawAreaModel::StretchTo(int width, int height) {
    width = std::clamp(width, 1, MaxStretchSize);
    height = std::clamp(height, 1, MaxStretchSize);
    Transform([width, height](IndexedBitmap& b) { StretchBitmap(b, width, height); },
              TSizeRule::Stretch);
}

TExtent TDrawAreaModel::TransformExtent() const {
    // The extent of what a transform would act on: the floating selection if there is one, else
    // the image.
    const IndexedBitmap& b = Cell().IsFloating() ? SelectionImage() : Image;
    return {b.Width(), b.Height()};
}

void TDrawAreaModel::DrawText(const IndexedBitmap& mask) {
    if (!host_.DocumentActive())
        return;
    // Lettering is placed as a paste is.
    const TPasteStart start = BeginPaste();
    PushUndo();
    IndexedBitmap pixels(mask.Width(), mask.Height());
    const ColorIndex draw = DrawColor();
    const ColorIndex back = BackColor();
    for (int y = 0; y < mask.Height(); ++y) {
        const std::uint8_t* m = mask.Row(y);
        std::uint8_t* p = pixels.Row(y);
        for (int x = 0; x < mask.Width(); ++x)
            p[x] = m[x] ? draw : back;
    }
    PlacePasted(start, std::move(pixels));
}

} // namespace gf
