#include "palette/Remap.h"

#include "bitmap/BitmapChecks.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace gf {

TRemapRange RemapRange(bool excludeSystem, bool keepZero) {
    if (excludeSystem)
        return {10, 236};
    if (keepZero)
        return {1, 255};
    return {0, 256};
}

RemapTable NearestRemapTable(const PaletteEntries& newPalette, const PaletteEntries& oldPalette,
                             bool excludeSystem, bool keepZero) {
    const TRemapRange range = RemapRange(excludeSystem, keepZero);
    RemapTable table;
    BuildRemapTable(table, newPalette, range.First, range.Count, oldPalette);
    if (keepZero)
        table[0] = 0;
    return table;
}

std::string DiffusionStatusText(int row, int rows) {
    char text[64];
    std::snprintf(text, sizeof text, "誤差拡散処理中 %d/%d", row, rows);
    return text;
}

namespace {

// The candidate lists of the 8 x 8 x 8 grid over the colour cube, 32 levels a channel each way.
class TLookupGrid {
public:
    static constexpr int Side = 8;
    static constexpr int MaxCandidates = 64;

    TLookupGrid(const PaletteEntries& palette, int lo, int hi) {
        counts_.fill(0);
        for (int k = lo; k <= hi; ++k) {
            const PaletteEntry& e = palette[static_cast<std::size_t>(k)];
            const int r = e.Red / 32, g = e.Green / 32, b = e.Blue / 32;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dg = -1; dg <= 1; ++dg)
                    for (int db = -1; db <= 1; ++db)
                        Append(r + dr, g + dg, b + db, k);
        }
        // An empty cell takes the one candidate nearest its centre.
        for (int r = 0; r < Side; ++r)
            for (int g = 0; g < Side; ++g)
                for (int b = 0; b < Side; ++b) {
                    const int cell = CellOf(r, g, b);
                    if (counts_[cell] != 0)
                        continue;
                    const int cr = 32 * r + 16, cg = 32 * g + 16, cb = 32 * b + 16;
                    int best = 255, bestDistance = INT_MAX;
                    for (int k = lo; k <= hi; ++k) {
                        const PaletteEntry& e = palette[static_cast<std::size_t>(k)];
                        const int d =
                            Square(cr - e.Red) + Square(cg - e.Green) + Square(cb - e.Blue);
                        if (d < bestDistance) {
                            bestDistance = d;
                            best = k;
                        }
                    }
                    lists_[cell][0] = static_cast<std::uint8_t>(best);
                    counts_[cell] = 1;
                }
    }

    static int CellOf(int r, int g, int b) { return (r * Side + g) * Side + b; }
    int Count(int cell) const { return counts_[cell]; }
    const std::uint8_t* List(int cell) const { return lists_[cell].data(); }

private:
    static int Square(int v) { return v * v; }
    void Append(int r, int g, int b, int k) {
        if (r < 0 || r >= Side || g < 0 || g >= Side || b < 0 || b >= Side)
            return;
        const int cell = CellOf(r, g, b);
        if (counts_[cell] < MaxCandidates)
            lists_[cell][counts_[cell]++] = static_cast<std::uint8_t>(k);
    }

    std::array<std::uint8_t, Side * Side * Side> counts_;
    std::array<std::array<std::uint8_t, MaxCandidates>, Side * Side * Side> lists_;
};

// The entry the diffusion chooses for a colour: the first nearest of its cell's list (an exact
// match ends the search). The answer depends on the colour alone, so a small direct-mapped
// memory of recent answers saves the search for the many colours that come back.
class TCandidateSearch {
public:
    TCandidateSearch(const PaletteEntries& palette, int lo, int hi)
        : grid_(palette, lo, hi), keys_(new std::uint32_t[MemorySize]),
          answers_(new std::uint8_t[MemorySize]) {
        for (std::size_t i = 0; i < 256; ++i) {
            red_[i] = palette[i].Red;
            green_[i] = palette[i].Green;
            blue_[i] = palette[i].Blue;
        }
        std::fill_n(keys_.get(), MemorySize, NoKey);
    }

    std::uint8_t Find(int r, int g, int b) {
        const std::uint32_t key = static_cast<std::uint32_t>(r << 16 | g << 8 | b);
        const std::uint32_t slot = (key * 2654435761u) >> (32 - MemoryBits);
        if (keys_[slot] == key)
            return answers_[slot];
        const int cell = TLookupGrid::CellOf(r >> 5, g >> 5, b >> 5);
        const std::uint8_t* list = grid_.List(cell);
        const int n = grid_.Count(cell);
        std::uint8_t best = list[0];
        int bestDistance = INT_MAX;
        for (int i = 0; i < n; ++i) {
            const std::uint8_t k = list[i];
            const int dr = r - red_[k], dg = g - green_[k], db = b - blue_[k];
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = k;
                if (d == 0)
                    break;
            }
        }
        keys_[slot] = key;
        answers_[slot] = best;
        return best;
    }

    int Red(int k) const { return red_[k]; }
    int Green(int k) const { return green_[k]; }
    int Blue(int k) const { return blue_[k]; }

private:
    static constexpr int MemoryBits = 16;
    static constexpr std::size_t MemorySize = std::size_t{1} << MemoryBits;
    static constexpr std::uint32_t NoKey = 0xFFFFFFFFu; // no colour has it

    TLookupGrid grid_;
    std::array<std::uint8_t, 256> red_{}, green_{}, blue_{};
    std::unique_ptr<std::uint32_t[]> keys_;
    std::unique_ptr<std::uint8_t[]> answers_;
};

// Clears the report on every way out of a run.
class TProgressScope {
public:
    explicit TProgressScope(IRemapProgress* progress) : progress_(progress) {}
    ~TProgressScope() {
        if (progress_)
            progress_->Finished();
    }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

private:
    IRemapProgress* progress_;
};

inline std::uint8_t ClampAdd(std::uint8_t v, int e) {
    const int s = v + e;
    return static_cast<std::uint8_t>(s < 0 ? 0 : s > 255 ? 255 : s);
}

} // namespace

void DiffuseRemap(IndexedBitmap& bitmap, const PaletteEntries& newPalette,
                  const PaletteEntries& oldPalette, bool keepZero, bool excludeSystem,
                  IRemapProgress* progress) {
    detail::RequireEightBit(bitmap, "DiffuseRemap");
    TProgressScope scope(progress);
    const int w = bitmap.Width(), h = bitmap.Height();
    const TRemapRange range = RemapRange(excludeSystem, keepZero);
    TCandidateSearch search(newPalette, range.First, range.Last());

    // The working picture, red, green, blue a pixel, one column wider than the bitmap. Only two
    // rows are ever live: the row being mapped and the row below, which receives error; the
    // row below the last one takes its error and is dropped with the extra column.
    const std::size_t rowBytes = 3 * (static_cast<std::size_t>(w) + 1);
    std::vector<std::uint8_t> rows(2 * rowBytes, 0);
    std::uint8_t* cur = rows.data();
    std::uint8_t* next = rows.data() + rowBytes;
    auto load = [&](std::uint8_t* work, int y) {
        const std::uint8_t* src = bitmap.Row(y);
        for (int x = 0; x < w; ++x) {
            const PaletteEntry& c = oldPalette[src[x]];
            work[3 * x] = c.Red;
            work[3 * x + 1] = c.Green;
            work[3 * x + 2] = c.Blue;
        }
        work[3 * w] = work[3 * w + 1] = work[3 * w + 2] = 0;
    };
    if (h > 0)
        load(next, 0);

    for (int y = 0; y < h; ++y) {
        if (progress && y % 10 == 0)
            progress->Progress(y, h);
        std::swap(cur, next);
        if (y + 1 < h)
            load(next, y + 1);
        else
            std::fill_n(next, rowBytes, 0);
        std::uint8_t* pixels = bitmap.Row(y);
        for (int x = 0; x < w; ++x) {
            if (keepZero && pixels[x] == 0)
                continue;
            std::uint8_t* here = cur + 3 * x;
            const int r = here[0], g = here[1], b = here[2];
            const std::uint8_t best = search.Find(r, g, b);
            const int e[3] = {r - search.Red(best), g - search.Green(best), b - search.Blue(best)};
            std::uint8_t* right = here + 3;
            std::uint8_t* below = next + 3 * x;
            std::uint8_t* belowRight = below + 3;
            for (int c = 0; c < 3; ++c) {
                const int side = e[c] * 3 / 8;
                right[c] = ClampAdd(right[c], side);
                below[c] = ClampAdd(below[c], side);
                belowRight[c] = ClampAdd(belowRight[c], e[c] / 4);
            }
            pixels[x] = best;
        }
    }
}

void RemapToPalette(IndexedBitmap& bitmap, const PaletteEntries& newPalette,
                    const PaletteEntries& oldPalette, TRemapMode mode, bool excludeSystem,
                    bool keepZero, IRemapProgress* progress) {
    switch (mode) {
    case TRemapMode::Keep:
        break;
    case TRemapMode::Nearest:
        RemapPixels(bitmap, NearestRemapTable(newPalette, oldPalette, excludeSystem, keepZero));
        break;
    case TRemapMode::Diffuse:
        DiffuseRemap(bitmap, newPalette, oldPalette, keepZero, excludeSystem, progress);
        break;
    }
}

} // namespace gf
