// Colour reduction of a 4096 x 4096 true-colour picture to 256 and 16 colours: palette build
// plus mapping of every pixel, as opening a photo-like file does.
#include "formats/DvConvert.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace {

constexpr int Side = 4096;

// Smooth gradients and soft waves with a little deterministic noise: many distinct colours, but
// the neighbourhoods of a real picture rather than pure noise.
const gf::TDvDIBInfos& Picture() {
    static const gf::TDvDIBInfos picture = [] {
        gf::TDvDIBInfos d;
        d.Header.Width = Side;
        d.Header.Height = Side;
        d.Header.BitCount = 24;
        const std::size_t rowSize = gf::DibRowSize(Side, 24);
        d.AllocateBits(rowSize * Side);
        std::uint32_t seed = 12345;
        for (int y = 0; y < Side; ++y) {
            std::uint8_t* p = d.Bits() + static_cast<std::size_t>(y) * rowSize;
            for (int x = 0; x < Side; ++x, p += 3) {
                seed = seed * 1664525u + 1013904223u;
                const int noise = static_cast<int>((seed >> 24) & 7) - 4;
                const double wave = 40.0 * std::sin(x * 0.004) * std::cos(y * 0.003);
                auto channel = [noise](double v) {
                    const int c = static_cast<int>(v) + noise;
                    return static_cast<std::uint8_t>(c < 0 ? 0 : c > 255 ? 255 : c);
                };
                p[0] = channel(255.0 * x / Side * 0.7 + wave + 30);         // blue
                p[1] = channel(255.0 * y / Side * 0.8 - wave + 20);         // green
                p[2] = channel(128.0 + 100.0 * std::sin((x + y) * 0.0015)); // red
            }
        }
        return d;
    }();
    return picture;
}

void Reduce(benchmark::State& state,
            void (*convert)(const gf::TDvDIBInfos&, gf::TDvDIBInfos&, const gf::StepFunction&)) {
    const gf::TDvDIBInfos& source = Picture();
    for (auto _ : state) {
        gf::TDvDIBInfos target;
        convert(source, target, {});
        benchmark::DoNotOptimize(target.Bits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Side) * Side);
}

void BM_ReduceLow256(benchmark::State& state) {
    Reduce(state, gf::ConvertTrueColorTo8BitRGBLow);
}
void BM_ReduceLow16(benchmark::State& state) {
    Reduce(state, gf::ConvertTrueColorTo4BitRGBLow);
}
void BM_ReduceHigh256(benchmark::State& state) {
    Reduce(state, gf::ConvertTrueColorTo8BitRGBHigh);
}
void BM_ReduceHigh16(benchmark::State& state) {
    Reduce(state, gf::ConvertTrueColorTo4BitRGBHigh);
}

BENCHMARK(BM_ReduceLow256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceLow16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceHigh256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceHigh16)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
