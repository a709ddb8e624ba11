// Cost of one undo step: capturing the present state as the inverse record and restoring the
// recorded one. Each iteration runs an undo and a redo, so every iteration is two steps of the
// same size and the lists never grow.
#include "bitmap/PixelOps.h"
#include "undo/UndoManager.h"

#include <benchmark/benchmark.h>

#include <utility>

namespace {

gf::IndexedBitmap Pattern(int w, int h, int seed) {
    gf::IndexedBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 13 + seed) & 0xFF);
    return b;
}

class BenchDocument : public gf::IUndoDocument {
public:
    explicit BenchDocument(gf::IndexedBitmap canvas) : canvas_(std::move(canvas)) {}
    int DocumentID() const override { return 1; }
    const gf::IndexedBitmap& CanvasImage() const override { return canvas_; }
    const gf::LogPaletteBlock& Palette() const override { return palette_; }
    void ResizeCanvasImage(int width, int height) override { canvas_.SetSize(width, height); }
    void SetPalette(const gf::LogPaletteBlock& palette) override { palette_ = palette; }
    int TransparentIndex() const override { return transparent_; }
    void SetTransparentIndex(int index) override { transparent_ = index; }
    void WriteCanvas(const gf::IndexedBitmap& pixels, int left, int top) override {
        gf::CopyIndexRect(canvas_, left, top, nullptr, gf::NoTransparentIndex,
                          {0, 0, pixels.Width(), pixels.Height()}, pixels);
    }

private:
    gf::IndexedBitmap canvas_;
    gf::LogPaletteBlock palette_;
    int transparent_ = -1;
};

class BenchEnvironment : public gf::IUndoEnvironment {
public:
    BenchEnvironment(gf::IndexedBitmap canvas, gf::IndexedBitmap area)
        : document_(std::move(canvas)), area_(std::move(area)) {}
    gf::IndexedBitmap& Area() { return area_; }
    BenchDocument& Document() { return document_; }

    gf::IUndoDocument* FindDocument(int id) override { return id == 1 ? &document_ : nullptr; }
    gf::IUndoDocument* ActiveDocument() override { return &document_; }
    gf::Point ScrollPos() const override { return {}; }
    int CharaWidth() const override { return 192; }
    int CharaHeight() const override { return 192; }
    int CharaZoom() const override { return 1; }
    void ComposeImage(gf::IndexedBitmap& out) const override { out = area_; }
    void SetCharaSizeNumbers(int, int) override {}
    void SetCharaZoom(int) override {}
    void RestoreAreaImage(gf::IndexedBitmap image, gf::Point) override { area_ = std::move(image); }

private:
    BenchDocument document_;
    gf::IndexedBitmap area_;
};

// A drawing-area edit: the 192 x 192 cell is recorded and brought back.
void BM_UndoStepAreaImage192(benchmark::State& state) {
    BenchEnvironment env(Pattern(512, 512, 0), Pattern(192, 192, 1));
    gf::TUndoManager undo(env);
    undo.PushUndoRecord(0, &env.Area(), {0, 0, 192, 192}, nullptr, {});
    gf::FillBitmap(env.Area(), 3);
    for (auto _ : state) {
        undo.Undo();
        undo.Redo();
        benchmark::DoNotOptimize(env.Area().Row(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2);
    // Per step: the cell is copied into the inverse and handed back to the area.
    state.SetBytesProcessed(state.iterations() * 2 * 192LL * 192LL);
}
BENCHMARK(BM_UndoStepAreaImage192)->Unit(benchmark::kMicrosecond);

// A canvas-wide edit (a palette remap) of a 4096 x 4096 canvas: the whole canvas is captured
// into the inverse and written back, beside the 192 x 192 cell.
void BM_UndoStepCanvas4096(benchmark::State& state) {
    BenchEnvironment env(Pattern(4096, 4096, 0), Pattern(192, 192, 1));
    gf::TUndoManager undo(env);
    undo.PushUndoRecord(0, &env.Area(), {0, 0, 192, 192}, &env.Document().CanvasImage(),
                        {0, 0, 4096, 4096});
    env.Document().WriteCanvas(Pattern(4096, 4096, 5), 0, 0);
    for (auto _ : state) {
        undo.Undo();
        undo.Redo();
        benchmark::DoNotOptimize(env.Document().CanvasImage().Row(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.SetBytesProcessed(state.iterations() * 2 * 4096LL * 4096LL);
}
BENCHMARK(BM_UndoStepCanvas4096)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
