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
    }

    bool documentActive = true;
    bool transparent = false;
    bool canvasDrag = false;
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
    int toolStateChanges = 0;
    TColorChoice colors; // what the session would hold
    TColorMask mask;
    TEditorSession session;         // holds the cell and its selection
    std::vector<ColorIndex> picked; // the drawing colour before each SetColors
    std::vector<std::pair<int, int>> cursorSizes;

    bool DocumentActive() const override { return documentActive; }
    const std::array<PaletteEntry, 256>& DocumentPalette() const override {
        EXPECT_TRUE(documentActive) << "palette asked without a document";
        return palette;
    }
    bool TransparentEffect() const override { return transparent; }
    bool CanvasDragActive() const override { return canvasDrag; }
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
    void ZoomChecked(int level) override { zoomChecks.push_back(level); }
    void ToolStateChanged() override { ++toolStateChanges; }
    const TColorChoice& Colors() const override { return colors; }
    const TColorMask& Mask() const override { return mask; }
    void SetColors(const TColorChoice& c) override {
        picked.push_back(colors.DrawColor);
        colors = c;
    }
    void CanvasCursorSizeChanged(int width, int height) override {
        cursorSizes.emplace_back(width, height);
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
