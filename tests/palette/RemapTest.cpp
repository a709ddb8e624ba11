// Moving pictures onto a new palette: the remap ranges, the nearest table, error diffusion
// against a straightforward model of it, its progress reports, and the edges.
#include "palette/Remap.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace gf {
namespace {

using test::BitmapRows;
using test::MakeBitmap;

PaletteEntry Rgb(int r, int g, int b) {
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
            static_cast<std::uint8_t>(b), 0};
}

PaletteEntries RandomPalette(std::mt19937& rng) {
    PaletteEntries p{};
    for (auto& e : p)
        e = Rgb(static_cast<int>(rng() & 255), static_cast<int>(rng() & 255),
                static_cast<int>(rng() & 255));
    return p;
}

// The diffusion as written down, step by step: a full working picture one column wider and one
// row taller, the grid lists rebuilt, a plain search, no memory of earlier answers.
void ModelDiffuse(IndexedBitmap& b, const PaletteEntries& np, const PaletteEntries& op,
                  bool keepZero, bool excludeSystem) {
    const int w = b.Width(), h = b.Height();
    std::vector<int> t(static_cast<std::size_t>((w + 1) * (h + 1) * 3), 0);
    auto at = [&](int x, int y) { return &t[static_cast<std::size_t>((y * (w + 1) + x) * 3)]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const PaletteEntry& c = op[b.Row(y)[x]];
            at(x, y)[0] = c.Red;
            at(x, y)[1] = c.Green;
            at(x, y)[2] = c.Blue;
        }
    const int lo = excludeSystem ? 10 : keepZero ? 1 : 0;
    const int hi = excludeSystem ? 245 : 255;
    std::vector<std::vector<int>> lists(512);
    for (int k = lo; k <= hi; ++k)
        for (int dr = -1; dr <= 1; ++dr)
            for (int dg = -1; dg <= 1; ++dg)
                for (int db = -1; db <= 1; ++db) {
                    const int r = np[k].Red / 32 + dr, g = np[k].Green / 32 + dg,
                              bl = np[k].Blue / 32 + db;
                    if (r < 0 || r > 7 || g < 0 || g > 7 || bl < 0 || bl > 7)
                        continue;
                    auto& list = lists[static_cast<std::size_t>(r * 64 + g * 8 + bl)];
                    if (list.size() < 64)
                        list.push_back(k);
                }
    for (int c = 0; c < 512; ++c) {
        if (!lists[c].empty())
            continue;
        const int cr = 32 * (c / 64) + 16, cg = 32 * (c / 8 % 8) + 16, cb = 32 * (c % 8) + 16;
        int best = 255, d = INT_MAX;
        for (int k = lo; k <= hi; ++k) {
            const int dist = (cr - np[k].Red) * (cr - np[k].Red) +
                             (cg - np[k].Green) * (cg - np[k].Green) +
                             (cb - np[k].Blue) * (cb - np[k].Blue);
            if (dist < d) {
                d = dist;
                best = k;
            }
        }
        lists[c] = {best};
    }
    auto push = [&](int x, int y, const int e[3], int num, int den) {
        for (int c = 0; c < 3; ++c)
            at(x, y)[c] = std::clamp(at(x, y)[c] + e[c] * num / den, 0, 255);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (keepZero && b.Row(y)[x] == 0)
                continue;
            const int* p = at(x, y);
            const auto& list =
                lists[static_cast<std::size_t>(p[0] / 32 * 64 + p[1] / 32 * 8 + p[2] / 32)];
            int best = lo, d = INT_MAX;
            for (int k : list) {
                const int dist = (p[0] - np[k].Red) * (p[0] - np[k].Red) +
                                 (p[1] - np[k].Green) * (p[1] - np[k].Green) +
                                 (p[2] - np[k].Blue) * (p[2] - np[k].Blue);
                if (dist < d) {
                    d = dist;
                    best = k;
                    if (dist == 0)
                        break;
                }
            }
            const int e[3] = {p[0] - np[best].Red, p[1] - np[best].Green, p[2] - np[best].Blue};
            push(x + 1, y, e, 3, 8);
            push(x, y + 1, e, 3, 8);
            push(x + 1, y + 1, e, 1, 4);
            b.Row(y)[x] = static_cast<std::uint8_t>(best);
        }
}

IndexedBitmap RandomBitmap(std::mt19937& rng, int w, int h) {
    IndexedBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>(rng() % 7 == 0 ? 0 : rng() & 255);
    return b;
}

TEST(RemapRangeTest, FlagsChooseTheCandidates) {
    EXPECT_EQ(RemapRange(false, false), (TRemapRange{0, 256}));
    EXPECT_EQ(RemapRange(false, true), (TRemapRange{1, 255}));
    EXPECT_EQ(RemapRange(true, false), (TRemapRange{10, 236}));
    EXPECT_EQ(RemapRange(true, true), (TRemapRange{10, 236}));
    EXPECT_EQ(RemapRange(true, true).Last(), 245);
}

TEST(NearestRemapTableTest, IdenticalPaletteWithDuplicatesKeepsEveryIndex) {
    PaletteEntries p{};
    for (int i = 0; i < 256; ++i)
        p[i] = Rgb((i % 8) * 30, 0, 0); // every colour 32 times
    const RemapTable table = NearestRemapTable(p, p, false, false);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(table[i], i);
}

TEST(NearestRemapTableTest, RangesAndKeptZero) {
    PaletteEntries old{}, now{};
    for (int i = 0; i < 256; ++i)
        old[i] = now[i] = Rgb(i, i, i);
    {
        // Index 3's own colour sits outside 10..245: the nearest allowed entry is 10.
        const RemapTable t = NearestRemapTable(now, old, true, false);
        EXPECT_EQ(t[3], 10);
        EXPECT_EQ(t[0], 10);
        EXPECT_EQ(t[250], 245);
        EXPECT_EQ(t[100], 100);
    }
    {
        const RemapTable t = NearestRemapTable(now, old, true, true);
        EXPECT_EQ(t[0], 0) << "index 0 is kept";
        EXPECT_EQ(t[3], 10);
    }
    {
        // Keep-zero alone: 0 stays, and nothing else maps to 0 even when its colour is 0's.
        now[0] = Rgb(7, 7, 7);
        old[5] = Rgb(7, 7, 7);
        const RemapTable t = NearestRemapTable(now, old, false, true);
        EXPECT_EQ(t[0], 0);
        for (int i = 1; i < 256; ++i)
            EXPECT_NE(t[i], 0) << i;
        EXPECT_EQ(t[5], 7);
    }
}

TEST(DiffuseRemapTest, MatchesTheStepByStepModel) {
    std::mt19937 rng(11);
    struct Case {
        const char* name;
        int w, h;
        bool keepZero, excludeSystem;
        bool crowded; // most new colours in one grid cell: lists fill up to 64
    };
    const Case cases[] = {
        {"plain", 37, 23, false, false, false},     {"keep zero", 40, 17, true, false, false},
        {"no system", 19, 31, false, true, false},  {"both", 16, 16, true, true, false},
        {"crowded", 50, 12, false, false, true},    {"crowded keep zero", 33, 9, true, false, true},
        {"one column", 1, 40, false, false, false}, {"one row", 64, 1, true, false, false},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 3; ++round) {
            const PaletteEntries old = RandomPalette(rng);
            PaletteEntries now = RandomPalette(rng);
            if (c.crowded)
                for (int k = 0; k < 200; ++k)
                    now[k] = Rgb(96 + static_cast<int>(rng() % 32),
                                 64 + static_cast<int>(rng() % 32), static_cast<int>(rng() % 32));
            const IndexedBitmap start = RandomBitmap(rng, c.w, c.h);
            IndexedBitmap model = start;
            ModelDiffuse(model, now, old, c.keepZero, c.excludeSystem);
            // As the size decides, and forced onto one and onto two threads.
            for (int threads : {0, 1, 2}) {
                IndexedBitmap ours = start;
                detail::DiffuseRemapOnThreads(ours, now, old, c.keepZero, c.excludeSystem, nullptr,
                                              threads);
                EXPECT_EQ(BitmapRows(ours), BitmapRows(model))
                    << c.name << " round " << round << " threads " << threads;
            }
        }
    }
}

TEST(DiffuseRemapTest, TwoThreadsMatchTheModelOnAnySize) {
    // Odd sizes around the band of four rows and the pieces of 64 columns the second thread
    // waits for; each run repeated, so that a race has chances to show.
    std::mt19937 rng(29);
    struct Case {
        int w, h;
        bool keepZero, excludeSystem;
    };
    const Case cases[] = {
        {5, 9, false, false},   {37, 13, true, false},  {1, 200, false, false},
        {200, 1, false, true},  {3, 8, false, false},   {64, 5, true, true},
        {65, 12, false, false}, {130, 67, true, false}, {2, 4, false, false},
        {129, 30, false, true}, {7, 17, false, false},  {300, 260, false, false},
    };
    for (const Case& c : cases) {
        const PaletteEntries old = RandomPalette(rng);
        const PaletteEntries now = RandomPalette(rng);
        const IndexedBitmap start = RandomBitmap(rng, c.w, c.h);
        IndexedBitmap model = start;
        ModelDiffuse(model, now, old, c.keepZero, c.excludeSystem);
        const auto expected = BitmapRows(model);
        for (int round = 0; round < 5; ++round) {
            IndexedBitmap ours = start;
            detail::DiffuseRemapOnThreads(ours, now, old, c.keepZero, c.excludeSystem, nullptr, 2);
            EXPECT_EQ(BitmapRows(ours), expected) << c.w << "x" << c.h << " round " << round;
        }
    }
    // A picture big enough for DiffuseRemap to take two threads by itself.
    const PaletteEntries old = RandomPalette(rng);
    const PaletteEntries now = RandomPalette(rng);
    IndexedBitmap ours = RandomBitmap(rng, 257, 300);
    IndexedBitmap model = ours;
    ModelDiffuse(model, now, old, false, false);
    DiffuseRemap(ours, now, old, false, false);
    EXPECT_EQ(BitmapRows(ours), BitmapRows(model));
}

TEST(DiffuseRemapTest, UniformAreaInTheNewPaletteMapsExactly) {
    PaletteEntries old{}, now{};
    for (int i = 0; i < 256; ++i) {
        old[i] = Rgb(i, 255 - i, (i * 5) & 255);
        now[i] = Rgb((i * 3) & 255, i, 200);
    }
    now[77] = old[4]; // the area's colour is entry 77 of the new palette
    IndexedBitmap b(13, 9);
    for (int y = 0; y < 9; ++y)
        std::fill_n(b.Row(y), 13, std::uint8_t{4});
    DiffuseRemap(b, now, old, false, false);
    for (const auto& row : BitmapRows(b))
        for (int v : row)
            EXPECT_EQ(v, 77);
}

TEST(DiffuseRemapTest, ATieOnTheEdgeOfASubCellGoesToTheFirstListed) {
    // (7, 0, 0) is as far from (0, 0, 0) as from (14, 0, 0), and nowhere else in its sub-cell
    // of levels 0..7 is (14, 0, 0) as near: it wins only that tie, and only when listed first.
    for (bool farFirst : {true, false}) {
        SCOPED_TRACE(farFirst ? "(14, 0, 0) first" : "(0, 0, 0) first");
        PaletteEntries old{}, now{};
        now.fill(Rgb(255, 255, 255));
        now[0] = farFirst ? Rgb(14, 0, 0) : Rgb(0, 0, 0);
        now[1] = farFirst ? Rgb(0, 0, 0) : Rgb(14, 0, 0);
        old[3] = Rgb(7, 0, 0);
        old[4] = Rgb(6, 0, 0);
        IndexedBitmap b(2, 1);
        b.Row(0)[0] = 3;
        b.Row(0)[1] = 4;
        IndexedBitmap model = b;
        ModelDiffuse(model, now, old, false, false);
        DiffuseRemap(b, now, old, false, false);
        EXPECT_EQ(BitmapRows(b), BitmapRows(model));
        EXPECT_EQ(b.Row(0)[0], 0);
    }
}

TEST(DiffuseRemapTest, KeptZeroStaysAndPassesNoError) {
    // Index 5 is exactly in the new palette (entry 1) and maps without error. Index 0 is light
    // grey: mapped, it would go to 120 with an error of +100 and push 37 to the pixel on its
    // right, lifting 60 to 97, which is nearer 120 than 60.
    PaletteEntries old{}, now{};
    old[0] = Rgb(220, 220, 220);
    old[5] = Rgb(60, 60, 60);
    for (int i = 0; i < 256; ++i)
        now[i] = Rgb(60, 60, 60);
    now[0] = Rgb(250, 0, 0);
    now[2] = Rgb(120, 120, 120);
    IndexedBitmap kept = MakeBitmap({{0, 5, 5}, {5, 0, 5}});
    DiffuseRemap(kept, now, old, true, false);
    EXPECT_EQ(BitmapRows(kept), (std::vector<std::vector<int>>{{0, 1, 1}, {1, 0, 1}}));

    // Without keep-zero the same picture does carry the error on.
    IndexedBitmap mapped = MakeBitmap({{0, 5, 5}});
    DiffuseRemap(mapped, now, old, false, false);
    EXPECT_EQ(BitmapRows(mapped), (std::vector<std::vector<int>>{{2, 2, 1}}));
}

class RecordedProgress : public IRemapProgress {
public:
    std::vector<std::string> texts;
    int finished = 0;
    int throwAt = -1;
    void Progress(int row, int rows) override {
        EXPECT_EQ(finished, 0) << "reported after the end";
        texts.push_back(DiffusionStatusText(row, rows));
        if (row == throwAt)
            throw std::runtime_error("stopped");
    }
    void Finished() override { ++finished; }
};

TEST(DiffuseRemapTest, ProgressEveryTenRowsThenCleared) {
    PaletteEntries p{};
    IndexedBitmap b(3, 25);
    // The same reports in the same order from the calling thread, on one thread or two.
    for (int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        RecordedProgress progress;
        detail::DiffuseRemapOnThreads(b, p, p, false, false, &progress, threads);
        EXPECT_EQ(progress.texts,
                  (std::vector<std::string>{"誤差拡散処理中 0/25", "誤差拡散処理中 10/25",
                                            "誤差拡散処理中 20/25"}));
        EXPECT_EQ(progress.finished, 1);

        // An error inside the run still clears the report, and leaves no thread behind (the
        // worker waiting for a band that never comes would hang the run here).
        for (int throwAt : {0, 10, 20}) {
            RecordedProgress failing;
            failing.throwAt = throwAt;
            EXPECT_THROW(detail::DiffuseRemapOnThreads(b, p, p, false, false, &failing, threads),
                         std::runtime_error);
            EXPECT_EQ(failing.texts.size(), static_cast<std::size_t>(throwAt / 10 + 1));
            EXPECT_EQ(failing.finished, 1);
        }
    }
}

TEST(RemapToPaletteTest, EmptyAndSinglePixelPicturesInEveryMode) {
    PaletteEntries old{}, now{};
    old[9] = Rgb(10, 200, 30);
    now[3] = Rgb(12, 198, 33);
    for (TRemapMode mode : {TRemapMode::Keep, TRemapMode::Nearest, TRemapMode::Diffuse}) {
        IndexedBitmap none;
        RemapToPalette(none, now, old, mode, false, false);
        EXPECT_TRUE(none.Empty());
        IndexedBitmap wide(0, 5);
        RemapToPalette(wide, now, old, mode, false, false);
        IndexedBitmap one = MakeBitmap({{9}});
        RemapToPalette(one, now, old, mode, false, false);
        EXPECT_EQ(BitmapRows(one)[0][0], mode == TRemapMode::Keep ? 9 : 3);
    }
}

TEST(RemapToPaletteTest, FourBitPicturesAreRefused) {
    PaletteEntries p{};
    IndexedBitmap four(4, 4, 4);
    EXPECT_THROW(DiffuseRemap(four, p, p, false, false), std::invalid_argument);
}

} // namespace
} // namespace gf
