#pragma once
// The palette area over the editor's own wiring: a real session with one open document, a real
// drawing-area model, the session's palette host and undo links. Only the window-side ends are
// stand-ins, and they record what the wiring asked of the views.
#include "palette/PaletteAreaModel.h"

#include "bitmap/PixelOps.h"
#include "editing/SessionLinks.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gf::test {

// The drawing area's host as its window implements it, minus the window: colours, palette and
// undo come from the session; repaints are counted.
class SessionAreaHost : public IDrawAreaHost {
public:
    explicit SessionAreaHost(TEditorSession& session) : s(session) {}
    TEditorSession& s;
    int repaints = 0;

    bool DocumentActive() const override { return s.ActiveDocument() != nullptr; }
    const std::array<PaletteEntry, 256>& DocumentPalette() const override {
        EXPECT_TRUE(DocumentActive()) << "palette asked without a document";
        return s.ActiveDocument()->LogPalette.Entries;
    }
    void PushUndoRecord(const IndexedBitmap& areaImage, bool withCanvas) override {
        PushAreaUndoRecord(s, areaImage, withCanvas);
    }
    void InvalidatePaintBox(const Rect&, bool) override {}
    void InvalidateAll(bool) override { ++repaints; }
    void LayoutChanged(bool) override {}
    void ScrollChanged() override {}
    void StatusText(const std::string&) override {}
    const TColorChoice& Colors() const override { return s.Colors(); }
    void SetColors(const TColorChoice& colors) override { s.SetColors(colors); }
    const TColorMask& Mask() const override { return s.Mask(); }
};

// One session with one active document, wired as the editor wires it.
class SessionWorld {
public:
    TEditorSession Session;
    SessionAreaHost AreaLinks{Session};
    TDrawAreaModel Area{AreaLinks, Session};
    TSessionUndoLinks UndoLinks{Session, Area};
    const TCanvasDocument& Doc = Session.OpenDocument();
    TUndoManager& Undo = Session.Undo();

    SessionWorld() {
        Undo.SetEnvironment(&UndoLinks);
        Session.SetActiveDocument(Doc.DocumentID);
    }
    ~SessionWorld() { Undo.SetEnvironment(nullptr); }
    SessionWorld(const SessionWorld&) = delete;
    SessionWorld& operator=(const SessionWorld&) = delete;

    // The document stops (false) or starts again (true) being the active one.
    void SetOpen(bool open) { Session.SetActiveDocument(open ? Doc.DocumentID : 0); }
    void SetColors(int draw, int back, bool drawActive = true) {
        Session.SetColors(
            {static_cast<ColorIndex>(draw), static_cast<ColorIndex>(back), drawActive});
    }
    const TColorChoice& Colors() const { return Session.Colors(); }
};

// What the wiring asked of the views, and what the session told them.
class ViewLog {
public:
    ViewLog(SessionWorld& world, TSessionPaletteHost& host) : w(world) {
        host.GridRepaint = [this](const Rect& r) { grid.push_back(r); };
        host.Status = [this](const std::string& t) { status = t; };
        subscription = w.Session.Subscribe([this](const TSessionEvent& e) {
            if (std::holds_alternative<TColorsChanged>(e))
                ++colorEvents;
            if (const auto* p = std::get_if<TPaletteChanged>(&e))
                paletteEvents.push_back(*p);
            if (std::holds_alternative<TPixelsChanged>(e))
                ++pixelEvents;
            if (std::holds_alternative<TMaskChanged>(e))
                ++maskEvents;
        });
    }
    ~ViewLog() { w.Session.Unsubscribe(subscription); }

    SessionWorld& w;
    int subscription = 0;
    std::vector<Rect> grid; // the palette area's own repaints, in order
    std::string status = "(none)";
    int colorEvents = 0;
    std::vector<TPaletteChanged> paletteEvents;
    int pixelEvents = 0;
    int maskEvents = 0;

    int AreaRepaints() const { return w.AreaLinks.repaints; }
    void Clear() {
        grid.clear();
        status = "(none)";
        colorEvents = pixelEvents = maskEvents = 0;
        paletteEvents.clear();
        w.AreaLinks.repaints = 0;
    }
    // The undo steps recorded: 'p' palette only, 'a' with the cell, 'c' with cell and canvas.
    std::string UndoKinds() const {
        std::string kinds;
        for (const TUndoItem& item : w.Undo.UndoList())
            kinds += item.CanvasImage ? 'c' : item.AreaImage ? 'a' : 'p';
        return kinds;
    }
};

// Every pixel different from its neighbours, so a wrong swap or replace shows.
inline void FillPattern(IndexedBitmap& b, int seed) {
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 13 + seed) & 0xFF);
}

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
    SessionWorld world;
    TSessionPaletteHost host{world.Session, world.Area};
    TPaletteAreaModel model{host};
    ViewLog log{world, host};

    void SetUp() override {
        world.Session.NewImage(world.Doc.DocumentID, 24, 20, false, 0, false);
        LogPaletteBlock p;
        for (int i = 0; i < 256; ++i)
            p.Entries[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i),
                                                      static_cast<std::uint8_t>(255 - i),
                                                      static_cast<std::uint8_t>((i * 3) & 0xFF), 0};
        IndexedBitmap canvas = world.Doc.Image;
        FillPattern(canvas, 1);
        world.Session.SetPalette(world.Doc.DocumentID, p, canvas);
        world.Session.SetCharaSize(16, 12);
        world.Area.Reset();
        world.Area.SetClientSize(400, 300);
        FillPattern(world.Area.Image, 2);
        world.SetColors(5, 0);
        host.Attach(&model);
        log.Clear();
    }

    // A floating selection of 4 x 3 at (2, 1), patterned differently from the cell.
    void MakeSelection() {
        IndexedBitmap floating(4, 3);
        FillPattern(floating, 9);
        world.Session.PlaceSelection({2, 1}, floating);
    }

    // Paint-box point at the centre of swatch index.
    static Point CentreOf(int index) {
        const Rect r = CellRect(index);
        return {r.Left + r.Width() / 2, r.Top + r.Height() / 2};
    }

    PaletteEntry Entry(int i) const { return world.Doc.LogPalette.Entries[i]; }

    // A colour drag from source to target, released with keys; the delay runs out first unless
    // quick.
    TPaletteResponse DragColor(int source, Point to, TPaletteKeys keys, bool quick = false) {
        const Point from = CentreOf(source);
        model.PaintBoxMouseDown(TPaletteButton::Left, from.X, from.Y);
        if (!quick)
            model.DragDelayElapsed();
        model.DummyPaintBoxMouseMove(to.X, to.Y, keys);
        return model.DummyPaintBoxMouseUp(keys);
    }
};

} // namespace gf::test
