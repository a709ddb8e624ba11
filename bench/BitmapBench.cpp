// Speed of the pixel operations that run on every repaint of the magnified display.
#include "bitmap/PixelOps.h"
#include "bitmap/Transforms.h"

#include <benchmark/benchmark.h>

namespace {

gf::IndexedBitmap Pattern(int w, int h) {
    gf::IndexedBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 13) & 0xFF);
    return b;
}

// A 192 x 192 cell shown at 12 x: 2304 x 2304 display pixels.
void BM_StretchIndexRectMagnify12(benchmark::State& state) {
    const gf::IndexedBitmap source = Pattern(192, 192);
    gf::IndexedBitmap display(2304, 2304);
    for (auto _ : state) {
        gf::StretchIndexRect(display, {0, 0, 2304, 2304}, source, nullptr, gf::NoTransparentIndex,
                             {0, 0, 192, 192});
        benchmark::DoNotOptimize(display.Row(0));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 2304LL * 2304LL);
}
BENCHMARK(BM_StretchIndexRectMagnify12)->Unit(benchmark::kMicrosecond);

// The same with a transparent index, which takes the per-pixel path.
void BM_StretchIndexRectMagnify12Transparent(benchmark::State& state) {
    const gf::IndexedBitmap source = Pattern(192, 192);
    gf::IndexedBitmap display(2304, 2304);
    for (auto _ : state) {
        gf::StretchIndexRect(display, {0, 0, 2304, 2304}, source, nullptr, 0, {0, 0, 192, 192});
        benchmark::DoNotOptimize(display.Row(0));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 2304LL * 2304LL);
}
BENCHMARK(BM_StretchIndexRectMagnify12Transparent)->Unit(benchmark::kMicrosecond);

void BM_RotateFree192By30(benchmark::State& state) {
    const gf::IndexedBitmap source = Pattern(192, 192);
    gf::IndexedBitmap b = source;
    for (auto _ : state) {
        state.PauseTiming();
        b = source;
        state.ResumeTiming();
        gf::RotateFree(b, 30, 0);
        benchmark::DoNotOptimize(b.Row(0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RotateFree192By30)->Unit(benchmark::kMicrosecond);

// The flip and shift buttons on a 16384 x 4096 sheet. Arg 1: the pixels are shared with an undo
// record (what a button meets after the record is taken), so the result goes to fresh memory;
// arg 0: the pixels are the bitmap's own and change in place.
template <void (*Op)(gf::IndexedBitmap&)>
void BM_BigSheet(benchmark::State& state) {
    const gf::IndexedBitmap source = Pattern(16384, 4096);
    const bool shared = state.range(0) != 0;
    gf::IndexedBitmap b = source;
    Op(b); // own pixels from here on
    for (auto _ : state) {
        if (shared) {
            state.PauseTiming();
            b = source;
            state.ResumeTiming();
        }
        Op(b);
        benchmark::DoNotOptimize(b.Row(0));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 16384LL * 4096LL);
}
void FlipH(gf::IndexedBitmap& b) { gf::FlipHorizontal(b); }
void FlipV(gf::IndexedBitmap& b) { gf::FlipVertical(b); }
void ShiftLeft(gf::IndexedBitmap& b) { gf::ShiftWrap(b, gf::ShiftDirection::Left, 1); }
void ShiftUp(gf::IndexedBitmap& b) { gf::ShiftWrap(b, gf::ShiftDirection::Up, 1); }
BENCHMARK(BM_BigSheet<FlipH>)->Name("BM_BigSheetFlipHorizontal")->ArgName("shared")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BigSheet<FlipV>)->Name("BM_BigSheetFlipVertical")->ArgName("shared")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BigSheet<ShiftLeft>)->Name("BM_BigSheetShiftLeft")->ArgName("shared")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BigSheet<ShiftUp>)->Name("BM_BigSheetShiftUp")->ArgName("shared")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
