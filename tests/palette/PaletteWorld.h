/*
 * A test fixture that runs a palette area model against a real canvas document, a real
 * drawing-area model and a real undo manager. PaletteWorld implements the drawing-area host and
 * both undo interfaces over its own members, and FakePaletteHost forwards the palette model's
 * requests to that world while counting repaints, undo pushes and status text. PaletteTest builds
 * a patterned 24 x 20 canvas, a patterned cell and a distinct palette in SetUp, and offers a drag
 * helper. The free helpers fill, compare and count indexed pixels.
 */
#pragma once
// A palette area over a real canvas document, a real drawing-area model and a real undo
// manager, so drops and their undo steps run end to end. The palette host records every repaint
// and text the model asks for.
#include "palette/PaletteAreaModel.h"

#include "bitmap/MaskFlags.h"
#include "bitmap/PixelOps.h"
#include "documents/CanvasDocument.h"
#include "drawing/DrawAreaModel.h"
#include "undo/UndoManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gf::test {

// Everything the palette area reaches, as the program wires it: one document, the drawing
// area and the undo manager. Only what these tests look at is recorded.
class PaletteWorld : public IDrawAreaHost, public IUndoEnvironment, public IUndoDocument {
public:
    // Doc is declared first, so it already exists when Undo and Area are constructed with this
    // world as their environment and host.
    TCanvasDocument Doc;
    TUndoManager Undo{*this};
    TDrawAreaModel Area{*this};
    // Setting Open to false makes DocumentActive false and makes FindDocument and ActiveDocument
    // return null, like a closed document.
    bool Open = true;

    // ---- IDrawAreaHost
    bool DocumentActive() const override { return Open; }
    const std::array<PaletteEntry, 256>& DocumentPalette() const override {
        return Doc.LogPalette.Entries;
    }
    bool TransparentEffect() const override { return false; }
    bool CanvasDragActive() const override { return false; }
    // Redo is cleared before the push, so any new area step drops pending redo steps. The area
    // rectangle always spans the whole area image; the canvas and its rectangle are only passed
    // when withCanvas is set, otherwise null and an empty Rect.
    void PushUndoRecord(const IndexedBitmap& areaImage, bool withCanvas) override {
        Undo.ClearRedo();
        const Rect area{0, 0, areaImage.Width(), areaImage.Height()};
        const Rect canvas{0, 0, Doc.Image.Width(), Doc.Image.Height()};
        Undo.PushUndoRecord(Doc.DocumentID, &areaImage, area, withCanvas ? &Doc.Image : nullptr,
                            withCanvas ? canvas : Rect{});
    }
    void InvalidatePaintBox(const Rect&, bool) override {}
    void InvalidateAll(bool) override {}
    void LayoutChanged(bool) override {}
    void ScrollChanged() override {}
    void StatusText(const std::string&) override {}
    void ZoomChecked(int) override {}
    void ToolStateChanged() override {}
    void DrawColorPicked(ColorIndex) override {}
    void CanvasCursorSizeChanged(int, int) override {}

    // ---- IUndoEnvironment
    IUndoDocument* FindDocument(int documentID) override {
        // Only this document's ID finds anything; records carrying any other ID, or any lookup
        // while closed, get null.
        return Open && documentID == Doc.DocumentID ? this : nullptr;
    }
    IUndoDocument* ActiveDocument() override { return Open ? this : nullptr; }
    Point ScrollPos() const override { return Area.GetScrollPos(); }
    int CharaWidth() const override { return Area.CharaWidth; }
    int CharaHeight() const override { return Area.CharaHeight; }
    int CharaZoom() const override { return Area.CharaZoom; }
    void ComposeImage(IndexedBitmap& out) const override { Area.ComposeImage(out); }
    void SetCharaSizeNumbers(int width, int height) override {
        Area.SetCharaSizeNumbers(width, height);
    }
    void SetCharaZoom(int zoom) override { Area.CharaZoom = zoom; }
    // The image arrives by value and is moved on into the drawing-area model.
    void RestoreAreaImage(IndexedBitmap image, Point scrollPos) override {
        Area.RestoreAreaImage(std::move(image), scrollPos);
    }
    void PaletteRestored(IUndoDocument&) override {}

    // ---- IUndoDocument
    int DocumentID() const override { return Doc.DocumentID; }
    const IndexedBitmap& CanvasImage() const override { return Doc.Image; }
    const LogPaletteBlock& Palette() const override { return Doc.LogPalette; }
    void ResizeCanvasImage(int width, int height) override { Doc.Image.SetSize(width, height); }
    // The palette is set on the document first and then stored into the image, so the image
    // receives the palette just set.
    void SetPalette(const LogPaletteBlock& palette) override {
        Doc.SetLogPalette(palette);
        Doc.StorePaletteInImage();
    }
    // Copies all of pixels onto the canvas image with its top-left corner at (left, top), passing
    // NoTransparentIndex.
    void WriteCanvas(const IndexedBitmap& pixels, int left, int top) override {
        CopyIndexRect(Doc.Image, left, top, false, NoTransparentIndex,
                      {0, 0, pixels.Width(), pixels.Height()}, pixels);
    }
};

// The palette area's host over a world, recording what it is asked.
class FakePaletteHost : public IPaletteAreaHost {
public:
    explicit FakePaletteHost(PaletteWorld& world) : w(world) {}
    PaletteWorld& w;

    std::vector<Rect> grid;       // InvalidateGrid rectangles, in order
    std::vector<bool> colorBoxes; // InvalidateColorBox arguments
    int drawAreaRepaints = 0;
    int documentRepaints = 0;
    int toolPanelRepaints = 0;
    int colorControlUpdates = 0;
    int cursorHides = 0;
    int paletteUndoPushes = 0;
    std::vector<bool> areaUndoPushes; // withCanvas of each
    // The "(none)" marker lets a test tell that no status text was sent since the last ClearLog.
    std::string status = "(none)";
    // Tests set this directly; CursorNormal just reports it.
    bool cursorNormal = false;

    // Clears only the call log; cursorNormal and everything in the world are left as they are.
    void ClearLog() {
        grid.clear();
        colorBoxes.clear();
        drawAreaRepaints = documentRepaints = toolPanelRepaints = 0;
        colorControlUpdates = cursorHides = paletteUndoPushes = 0;
        areaUndoPushes.clear();
        status = "(none)";
    }

    bool DocumentActive() const override { return w.Open; }
    const std::array<PaletteEntry, 256>& DocumentPalette() const override {
        // A request while the document is closed records a test failure but still returns the
        // document's entries.
        EXPECT_TRUE(w.Open) << "palette asked without a document";
        return w.Doc.LogPalette.Entries;
    }
    void SetPaletteEntry(int index, std::uint32_t value) override {
        w.Doc.SetPaletteEntry(index, value);
    }
    // The exchange itself is done by the real document; it also counts as a document repaint.
    void ExchangeIndices(ColorIndex a, ColorIndex b) override {
        w.Doc.ExchangeIndices(a, b);
        ++documentRepaints;
    }
    void InvalidateDocument() override { ++documentRepaints; }
    void SetModified() override { w.Doc.Modified = true; }

    ColorIndex DrawColor() const override { return w.Area.DrawColor; }
    ColorIndex BackColor() const override { return w.Area.BackColor; }
    bool DrawColorActive() const override { return w.Area.DrawColorActive; }
    void SetDrawColor(ColorIndex index) override { w.Area.DrawColor = index; }
    void SetBackColor(ColorIndex index) override { w.Area.BackColor = index; }
    void SetDrawColorActive(bool active) override { w.Area.DrawColorActive = active; }
    bool CursorNormal() const override { return cursorNormal; }
    bool HasSelection() const override { return w.Area.HasSelection(); }
    IndexedBitmap& AreaImage() override { return w.Area.Image; }
    IndexedBitmap& AreaSelectionImage() override { return w.Area.SelectionImage; }
    // The flag is logged, then the push is handed to the real drawing-area model.
    void PushAreaUndo(bool withCanvas) override {
        areaUndoPushes.push_back(withCanvas);
        if (withCanvas)
            w.Area.PushUndoWithCanvas();
        else
            w.Area.PushUndo();
    }
    void InvalidateDrawArea() override { ++drawAreaRepaints; }
    void HideDrawAreaCursor() override { ++cursorHides; }

    // Like PushUndoRecord this clears redo first, then pushes a record holding only the document
    // ID, with no area image and no canvas.
    void PushPaletteUndo() override {
        ++paletteUndoPushes;
        w.Undo.ClearRedo();
        w.Undo.PushUndoRecord(w.Doc.DocumentID, nullptr, {}, nullptr, {});
    }

    void InvalidateGrid(const Rect& rect) override { grid.push_back(rect); }
    void InvalidateColorBox(bool drawColorBox) override { colorBoxes.push_back(drawColorBox); }
    void UpdateColorControls() override { ++colorControlUpdates; }
    void InvalidateToolPanel() override { ++toolPanelRepaints; }
    void StatusText(const std::string& text) override { status = text; }
};

// Restores the global mask after each test.
class MaskReset {
public:
    // MaskFlags is global state, so it is zeroed both before a test and after it.
    MaskReset() { MaskFlags.fill(0); }
    ~MaskReset() { MaskFlags.fill(0); }
};

// Every pixel different from its neighbours, so a wrong swap or replace shows.
inline void FillPattern(IndexedBitmap& b, int seed) {
    // Each step right adds 7 and each step down adds 13, wrapped to a byte; with seed 1, pixel (3,
    // 2) gets 21 + 26 + 1 = 48.
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 13 + seed) & 0xFF);
}

inline bool SamePixels(const IndexedBitmap& a, const IndexedBitmap& b) {
    // Pictures of different sizes never count as equal, whatever their pixels.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Row(y)[x] != b.Row(y)[x])
                return false;
    return true;
}

// A value outside 0..255 can never match a byte, so it counts 0.
inline int CountPixels(const IndexedBitmap& b, int value) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            n += b.Row(y)[x] == value ? 1 : 0;
    return n;
}

// A world with a 24 x 20 canvas, a 16 x 12 cell, both patterned so every index 0..255 occurs,
// a palette whose entries all differ (entry i = (i, 255 - i, i * 3)), DrawColor 5, BackColor 0.
class PaletteTest : public ::testing::Test {
protected:
    // Declared first, so the mask is cleared before the world is built and cleared again after the
    // world is destroyed.
    MaskReset mask;
    PaletteWorld world;
    FakePaletteHost host{world};
    // Built last, after the host it is given.
    TPaletteAreaModel model{host};

    void SetUp() override {
        world.Doc.NewImage(24, 20, false, nullptr, false, 0);
        LogPaletteBlock p;
        for (int i = 0; i < 256; ++i)
            p.Entries[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i),
                                                      static_cast<std::uint8_t>(255 - i),
                                                      static_cast<std::uint8_t>((i * 3) & 0xFF), 0};
        // Same order as PaletteWorld::SetPalette: set the palette, then store it in the image.
        world.Doc.SetLogPalette(p);
        world.Doc.StorePaletteInImage();
        FillPattern(world.Doc.Image, 1);
        world.Area.CharaWidth = 16;
        world.Area.CharaHeight = 12;
        // The cell size is set before Reset and the pattern is filled after it, so Reset cannot
        // overwrite the pattern the tests start from.
        world.Area.Reset();
        world.Area.SetClientSize(400, 300);
        FillPattern(world.Area.Image, 2);
        world.Area.DrawColor = 5;
        world.Area.BackColor = 0;
        world.Area.DrawColorActive = true;
    }

    // A floating selection of 4 x 3 at (2, 1), patterned differently from the cell.
    void MakeSelection() {
        // The rectangle's corners (2, 1) and (6, 4) give the 4 x 3 size of the selection image
        // made below.
        world.Area.Selection = {2, 1, 6, 4};
        world.Area.SelectionImage = IndexedBitmap(4, 3);
        FillPattern(world.Area.SelectionImage, 9);
    }

    // Paint-box point at the centre of swatch index.
    static Point CentreOf(int index) {
        const Rect r = CellRect(index);
        // Integer halving, so for an even-sized swatch this is the pixel just right of and below
        // the exact centre.
        return {r.Left + r.Width() / 2, r.Top + r.Height() / 2};
    }

    // Reads the document's palette itself, so it shows any entry the model wrote through the host.
    PaletteEntry Entry(int i) const { return world.Doc.LogPalette.Entries[i]; }

    // A colour drag from source to target, released with keys; the delay runs out first unless
    // quick.
    TPaletteResponse DragColor(int source, Point to, TPaletteKeys keys, bool quick = false) {
        const Point from = CentreOf(source);
        // Pressing at the source swatch's centre starts the drag. DragDelayElapsed is then called
        // before the move unless quick is set, and the move and release both carry the same keys.
        model.PaintBoxMouseDown(TPaletteButton::Left, from.X, from.Y);
        if (!quick)
            model.DragDelayElapsed();
        model.DummyPaintBoxMouseMove(to.X, to.Y, keys);
        return model.DummyPaintBoxMouseUp(keys);
    }
};

} // namespace gf::test
