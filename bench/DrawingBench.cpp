// Speed of the drawing area's model: building the magnified display, a pen stroke, a large fill.
#include "drawing/DrawAreaModel.h"
#include "drawing/FloodFill.h"

#include "bitmap/PixelOps.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace {

class BenchHost : public gf::IDrawAreaHost {
public:
    BenchHost() {
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<std::uint8_t>(i);
            palette[static_cast<std::size_t>(i)] = {v, v, v, 0};
        }
    }
    std::array<gf::PaletteEntry, 256> palette{};
    long long pushes = 0;

    bool DocumentActive() const override { return true; }
    const std::array<gf::PaletteEntry, 256>& DocumentPalette() const override { return palette; }
    void PushUndoRecord(const gf::IndexedBitmap& areaImage, bool) override {
        // A real undo manager copies the record; so does this.
        gf::IndexedBitmap copy = areaImage;
        benchmark::DoNotOptimize(copy.Row(0));
        ++pushes;
    }
    void InvalidatePaintBox(const gf::Rect&, bool) override {}
    void InvalidateAll(bool) override {}
    void LayoutChanged(bool) override {}
    void ScrollChanged() override {}
    void StatusText(const std::string& text) override { benchmark::DoNotOptimize(text.data()); }
    const gf::TColorChoice& Colors() const override { return colors; }
    void SetColors(const gf::TColorChoice& c) override { colors = c; }
    gf::TColorChoice colors;
    const gf::TColorMask& Mask() const override { return mask; }
    gf::TColorMask mask;
    gf::TEditorSession session;
};

void Pattern(gf::IndexedBitmap& b) {
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 13) & 0xFF);
}

// An 800 x 600 drawing area with both grids and the cursor frame, the whole paint box rendered
// at once (the blit to the screen is the window's and not counted). Arguments: zoom and image
// size: a 192 x 192 cell, or a 1024 x 1024 canvas taken in whole, which fills the area even at
// zoom 1.
void BM_RenderFullArea(benchmark::State& state) {
    BenchHost host;
    gf::TDrawAreaModel model(host, host.session);
    host.session.SetCharaSize(192, 192);
    model.Reset();
    model.SetClientSize(800, 600);
    const int size = static_cast<int>(state.range(1));
    gf::IndexedBitmap canvas(size, size);
    Pattern(canvas);
    model.LoadFromCanvas(canvas, {0, 0, size, size}, true, size - 192, size - 192);
    host.session.SetGrids(true, true);
    model.SetZoom(static_cast<int>(state.range(0)));
    model.ScrollTo({20, 20});
    model.MouseMove(100, 100, {});
    const gf::Rect box = model.PaintBoxRect();
    const gf::Rect clip{0, 0, box.Width(), box.Height()};
    for (auto _ : state) {
        model.Render(clip);
        benchmark::DoNotOptimize(model.DisplayImage.Row(0));
        benchmark::ClobberMemory();
    }
    state.counters["display_px"] =
        static_cast<double>(model.DisplayImage.Width()) * model.DisplayImage.Height();
}
BENCHMARK(BM_RenderFullArea)
    ->ArgsProduct({{1, 2, 4, 6, 8, 12}, {192}})
    ->Args({1, 1024})
    ->Args({12, 1024})
    ->Unit(benchmark::kMicrosecond);

// The repaint of a cursor move: 3 x 3 cells widened to whole cells.
void BM_RenderCursorCells(benchmark::State& state) {
    BenchHost host;
    gf::TDrawAreaModel model(host, host.session);
    host.session.SetCharaSize(192, 192);
    model.Reset();
    model.SetClientSize(800, 600);
    Pattern(model.Image);
    host.session.SetGrids(true, true);
    model.SetZoom(12);
    model.MouseMove(300, 200, {});
    for (auto _ : state) {
        const gf::Rect drawn = model.RenderForPaint({288 - 12, 192 - 12, 300 + 24, 204 + 24});
        benchmark::DoNotOptimize(drawn);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RenderCursorCells)->Unit(benchmark::kMicrosecond);

// One thin-pen stroke of 1000 segments across a 192 x 192 cell at zoom 4, press to release
// (backup, drawing, repaint requests, the undo record).
void BM_PenStroke1000Segments(benchmark::State& state) {
    BenchHost host;
    gf::TDrawAreaModel model(host, host.session);
    host.session.SetCharaSize(192, 192);
    model.Reset();
    model.SetClientSize(800, 800);
    model.SetZoom(4);
    model.SetTool(state.range(0));
    const int s = model.PixelSize();
    for (auto _ : state) {
        model.MouseDown(gf::TMouseButton::Left, 2, 2, {});
        for (int i = 1; i <= 1000; ++i) {
            // A zig-zag of segments some 20 to 60 pixels long.
            const int x = (i * 37) % 190 + 1;
            const int y = (i * 53 + (i % 7) * 11) % 190 + 1;
            model.MouseMove(x * s + 1, y * s + 1, {});
        }
        model.MouseUp(gf::TMouseButton::Left, 0, 0, {});
    }
    state.counters["undo_records"] = static_cast<double>(host.pushes);
}
BENCHMARK(BM_PenStroke1000Segments)
    ->Arg(gf::ToolPen)
    ->Arg(gf::ToolThickPen)
    ->Unit(benchmark::kMicrosecond);

// The fill of a 4096 x 4096 single-colour image (Transfer All of a large canvas): marking the
// region, the four-connected flood and applying it through tone and mask.
void BM_FloodFill4096(benchmark::State& state) {
    BenchHost host;
    gf::TDrawAreaModel model(host, host.session);
    model.Reset();
    model.SetClientSize(800, 600);
    gf::IndexedBitmap canvas(4096, 4096);
    model.LoadFromCanvas(canvas, {0, 0, 4096, 4096}, true, 4096 - 32, 4096 - 32);
    model.SetTool(gf::ToolFill);
    for (auto _ : state) {
        model.FloodFill({2000, 1000});
        benchmark::DoNotOptimize(model.Image.Row(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 4096LL * 4096LL);
}
BENCHMARK(BM_FloodFill4096)->Unit(benchmark::kMillisecond);

// The four-connected flood alone on a 4096 x 4096 single-colour bitmap.
void BM_FloodFillIndex4096(benchmark::State& state) {
    gf::IndexedBitmap b(4096, 4096);
    gf::ColorIndex from = 0;
    for (auto _ : state) {
        const auto to = static_cast<gf::ColorIndex>(1 - from);
        benchmark::DoNotOptimize(gf::FloodFillIndex(b, {2000, 1000}, from, to));
        from = to;
    }
    state.SetItemsProcessed(state.iterations() * 4096LL * 4096LL);
}
BENCHMARK(BM_FloodFillIndex4096)->Unit(benchmark::kMillisecond);

// The same as a whole fill-tool click: backup, fill, undo record of the 16 MB image.
void BM_FillToolClick4096(benchmark::State& state) {
    BenchHost host;
    gf::TDrawAreaModel model(host, host.session);
    model.Reset();
    model.SetClientSize(800, 600);
    gf::IndexedBitmap canvas(4096, 4096);
    model.LoadFromCanvas(canvas, {0, 0, 4096, 4096}, true, 4096 - 32, 4096 - 32);
    model.SetTool(gf::ToolFill);
    for (auto _ : state) {
        model.MouseDown(gf::TMouseButton::Left, 40, 40, {});
        model.MouseUp(gf::TMouseButton::Left, 40, 40, {});
    }
}
BENCHMARK(BM_FillToolClick4096)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
