// PNG reading and writing of a 4096 x 4096 palette picture held in memory. The picture resembles
// a sprite sheet: flat backgrounds, colour ramps, outlined sprites and noisy tiles.
#include "bitmap/IndexedBitmap.h"
#include "formats/DvDIB.h"
#include "formats/Stream.h"
#include "formats/ZentilPng.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int kSide = 4096;
// 4096 / 64 gives 64 cells per side, 4096 cells in all, each with its own kind and ramp.
constexpr int kCell = 64;

struct SplitMix {
    std::uint64_t State;
    // The SplitMix64 step; State is set through aggregate initialisation before the first call.
    std::uint64_t Next() {
        std::uint64_t z = (State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Modulo reduction to the range [0, n); n must be positive.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
};

// Palette of 16 ramps of 16 shades; index = ramp * 16 + shade.
gf::IndexedBitmap MakeSpriteSheet() {
    gf::IndexedBitmap bitmap(kSide, kSide);
    // A fixed seed, so every run builds the same picture and PNG sizes can be compared.
    SplitMix rng{20240611};
    for (int i = 0; i < 256; ++i) {
        const int ramp = i / 16, shade = i % 16;
        bitmap.ColorTable()[i] = {static_cast<std::uint8_t>((ramp * 53 + shade * 9) & 0xFF),
                                  static_cast<std::uint8_t>((ramp * 97 + shade * 13) & 0xFF),
                                  static_cast<std::uint8_t>((ramp * 31 + shade * 15) & 0xFF), 0};
    }
    for (int cy = 0; cy < kSide / kCell; ++cy) {
        for (int cx = 0; cx < kSide / kCell; ++cx) {
            // Kinds 0 to 2 give flat cells (30%), 3 to 4 ramps (20%), 5 to 8 sprites (40%) and 9
            // noise (10%). All four draws happen for every cell, whatever its kind.
            const int kind = rng.Below(10);
            const int ramp = rng.Below(16);
            const int background = ramp * 16 + rng.Below(4);
            const int radius = 12 + rng.Below(18);
            for (int y = 0; y < kCell; ++y) {
                std::uint8_t* row = bitmap.Row(cy * kCell + y) + cx * kCell;
                for (int x = 0; x < kCell; ++x) {
                    int v = background;
                    if (kind < 3) {
                        // flat area
                    } else if (kind < 5) {
                        // (x + y) / 8 runs from 0 to 15 because x and y stay below 64, so the ramp
                        // never leaves its 16 shades.
                        v = ramp * 16 + (x + y) / 8; // diagonal ramp
                    } else if (kind < 9) {
                        // a mirrored sprite: filled ellipse with an outline and shading
                        const int dx = x < kCell / 2 ? kCell / 2 - 1 - x : x - kCell / 2;
                        const int dy = y - kCell / 2;
                        // Weighting dx twice makes the ellipse narrower across than tall; radius
                        // lies between 12 and 29.
                        const int d = dx * dx * 2 + dy * dy;
                        if (d < radius * radius)
                            v = ((ramp + 5) % 16) * 16 + 4 + (dx + dy / 2 + 32) / 8 % 12;
                        // A ring about two units wide just inside the ellipse's edge becomes index
                        // 0, the outline.
                        if (d >= (radius - 2) * (radius - 2) && d < radius * radius)
                            v = 0;
                    } else {
                        // Draws happen per pixel only here, so a noise cell advances the generator
                        // 4096 extra times.
                        v = ramp * 16 + rng.Below(16); // noisy texture
                    }
                    row[x] = static_cast<std::uint8_t>(v);
                }
            }
        }
    }
    return bitmap;
}

const gf::IndexedBitmap& SpriteSheet() {
    // Built once and shared by both benchmarks, so building the picture is never timed.
    static const gf::IndexedBitmap sheet = MakeSpriteSheet();
    return sheet;
}

void BM_PngWrite8(benchmark::State& state) {
    const gf::IndexedBitmap& bitmap = SpriteSheet();
    std::int64_t size = 0;
    for (auto _ : state) {
        // A fresh stream each iteration, so each encoding starts with empty memory.
        gf::TMemoryStream out;
        gf::SavePngToStream(bitmap, out);
        // Keeps the size of the last encoding, reported afterwards as file_bytes.
        size = out.Size();
        benchmark::DoNotOptimize(out.Data().data());
    }
    state.counters["file_bytes"] = static_cast<double>(size);
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_PngWrite8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PngRead8(benchmark::State& state) {
    gf::TMemoryStream in;
    // Encoded once, before timing; only decoding is measured.
    gf::SavePngToStream(SpriteSheet(), in);
    for (auto _ : state) {
        // Each decode leaves the stream at its end, so it is rewound before the next one.
        in.Seek(0);
        gf::TDvDIB dib;
        gf::LoadPngFromStream(dib, in);
        benchmark::DoNotOptimize(dib.Infos().Bits());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_PngRead8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
