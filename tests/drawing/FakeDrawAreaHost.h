#pragma once
// A host for the drawing-area model that records what the model asks of it.
#include "drawing/DrawAreaModel.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gf::test {

class FakeDrawAreaHost : public IDrawAreaHost {
public:
    FakeDrawAreaHost() {
        // A grey ramp with pure black at 0 and pure white at 255.
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<std::uint8_t>(i);
            palette[static_cast<std::size_t>(i)] = {v, v, v, 0};
        }
        // What the session told the views: each zoom level and canvas cursor size it took.
        subscription = session.Subscribe([this](const TSessionEvent& e) {
            if (const auto* v = std::get_if<TCellViewChanged>(&e)) {
                if (v->Now.ZoomSize != v->Previous.ZoomSize)
                    zoomChecks.push_back(v->Now.ZoomSize);
            } else if (const auto* c = std::get_if<TCursorSizeChanged>(&e)) {
                cursorSizes.emplace_back(c->Size.CursorWidth, c->Size.CursorHeight);
            }
        });
    }
    ~FakeDrawAreaHost() override { session.Unsubscribe(subscription); }

    // A take or a pan in progress on the active document's canvas, as a document window starts
    // it through the session.
    void StartCanvasDrag() {
        const int id = session.OpenDocument().DocumentID;
        session.SetActiveDocument(id);
        session.SetCanvasDrag(id);
    }

    bool documentActive = true;
    std::array<PaletteEntry, 256> palette{};

    struct UndoPush {
        IndexedBitmap area;
        bool withCanvas = false;
    };
    std::vector<UndoPush> pushes;
    std::vector<std::pair<Rect, bool>> invalidated;
    int invalidateAllCount = 0;
    int layoutCount = 0;
    int livePreviewLayouts = 0;
    int scrollChangedCount = 0;
    std::string status;
    std::vector<int> zoomChecks;
    TColorChoice colors; // what the session would hold
    TColorMask mask;
    TEditorSession session; // holds the cell, its selection and the cell view
    int subscription = 0;
    std::vector<ColorIndex> picked; // the drawing colour before each SetColors
    std::vector<std::pair<int, int>> cursorSizes;

    bool DocumentActive() const override { return documentActive; }
    const std::array<PaletteEntry, 256>& DocumentPalette() const override {
        EXPECT_TRUE(documentActive) << "palette asked without a document";
        return palette;
    }
    void PushUndoRecord(const IndexedBitmap& areaImage, bool withCanvas) override {
        pushes.push_back({areaImage, withCanvas});
    }
    void InvalidatePaintBox(const Rect& rect, bool alsoActualSize) override {
        invalidated.emplace_back(rect, alsoActualSize);
    }
    void InvalidateAll(bool) override { ++invalidateAllCount; }
    void LayoutChanged(bool livePreview) override {
        ++layoutCount;
        livePreviewLayouts += livePreview ? 1 : 0;
    }
    void ScrollChanged() override { ++scrollChangedCount; }
    void StatusText(const std::string& text) override { status = text; }
    const TColorChoice& Colors() const override { return colors; }
    const TColorMask& Mask() const override { return mask; }
    void SetColors(const TColorChoice& c) override {
        picked.push_back(colors.DrawColor);
        colors = c;
    }
};

// Pixels of a bitmap as a set of points with the given value.
inline std::set<std::pair<int, int>> PixelsOf(const IndexedBitmap& b, int value) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.Row(y)[x] == value)
                out.insert({x, y});
    return out;
}

} // namespace gf::test
