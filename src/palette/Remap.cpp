#include "palette/Remap.h"

#include "bitmap/BitmapChecks.h"

// SSE2 is part of every x86-64; elsewhere (or built with GF_REMAP_PORTABLE, as one test does)
// the same diffusion runs in plain C++.
#if defined(__SSE2__) && !defined(GF_REMAP_PORTABLE)
#define GF_REMAP_SSE2 1
#include <emmintrin.h>
#elif defined(__x86_64__) && !defined(GF_REMAP_PORTABLE)
#error "every x86-64 has SSE2: the diffusion's SSE2 path must be built here"
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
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

// The entry the diffusion chooses for a colour: the first of its cell's list at the smallest
// distance (an exact match ends the search, which finds the same one).
//
// To keep the search short, each cell is cut into sub-cells of 8 levels a channel, and a
// sub-cell's list keeps, in the cell's order, only the candidates that may be nearest to some
// colour inside it: one whose nearest point of the sub-cell is farther than another candidate's
// farthest point never wins there, nor ties; nor does a later copy of a colour already listed,
// nor one that a single other candidate beats all over the sub-cell. Leaving them out changes
// no answer, and almost every list is left with at most four. A sub-cell is listed when a
// colour first falls into it; lists are padded to whole groups of four, which are measured at
// once without a branch (a noisy picture makes every branch on a distance a guess).
class TCandidateSearch {
public:
    // Four candidates as 16-bit lanes laid out for measuring them at once: red and green of
    // each, then blue and 0 of each.
    struct alignas(16) TGroup {
        std::int16_t RedGreen[8];
        std::int16_t Blue[8];
    };
    // A sub-cell's list: its first group << 4 | (groups - 1).
    static constexpr std::uint32_t Unlisted = 0xFFFFFFFFu;
    static int Groups(std::uint32_t list) { return static_cast<int>(list & 15) + 1; }
    static std::size_t FirstGroup(std::uint32_t list) { return list >> 4; }

    // Where the lists are, for a run to keep at hand; Index and Groups move when a list is
    // added, Lists does not.
    struct TView {
        const std::uint32_t* Lists;
        const TGroup* Groups;
        const std::uint8_t* Index; // the entry of each candidate, four a group
    };

    TCandidateSearch(const PaletteEntries& palette, int lo, int hi)
        : grid_(palette, lo, hi), lists_(SubCells, Unlisted) {
        for (std::size_t i = 0; i < 256; ++i) {
            red_[i] = palette[i].Red;
            green_[i] = palette[i].Green;
            blue_[i] = palette[i].Blue;
        }
    }

    TView View() const { return {lists_.data(), groups_.data(), index_.data()}; }

    // The sub-cell of colour (r, g, b).
    static int SubCell(int r, int g, int b) {
        return (r / Levels * Side + g / Levels) * Side + b / Levels;
    }

    // The list of a sub-cell, made now if it has none; view follows the lists.
    std::uint32_t List(int sub, TView& view) {
        const std::uint32_t list = view.Lists[sub];
        if (list != Unlisted) [[likely]]
            return list;
        const std::uint32_t made = ListSubCell(sub);
        view = View();
        return made;
    }

    // The entry for colour (r, g, b).
    int Find(int r, int g, int b, TView& view) {
        const std::uint32_t list = List(SubCell(r, g, b), view);
        const std::size_t first = FirstGroup(list);
        const int n = Groups(list) * 4;
        int best = 0, bestDistance = INT_MAX;
        for (int i = 0; i < n; ++i) {
            const TGroup& group = view.Groups[first + static_cast<std::size_t>(i / 4)];
            const int lane = i % 4;
            const int dr = r - group.RedGreen[2 * lane], dg = g - group.RedGreen[2 * lane + 1],
                      db = b - group.Blue[2 * lane];
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = view.Index[4 * first + static_cast<std::size_t>(i)];
            }
        }
        return best;
    }

#if defined(GF_REMAP_SSE2)
    // The same for a colour given as red, green, blue, 0 in the low 16-bit lanes of t (the high
    // lanes are ignored). Each candidate's key is its squared distance times 64 plus its place
    // in the list: the smallest key is the first nearest. Keys stay below 2^24, so they are
    // exact as floats, whose minimum SSE2 has.
    [[gnu::always_inline]] int Find(__m128i t, TView& view) {
        // SubCell(r, g, b) from the lanes as one 64-bit value: each channel's top five bits
        // moved into place.
        static_assert(Levels == 8 && Side == 32);
        const auto lanes = static_cast<std::uint64_t>(_mm_cvtsi128_si64(t));
        const int sub =
            static_cast<int>((lanes << 7 & 0x7C00) | (lanes >> 14 & 0x3E0) | (lanes >> 35 & 0x1F));
        const std::uint32_t list = List(sub, view);
        const std::size_t first = FirstGroup(list);
        const __m128i redGreen = _mm_shuffle_epi32(t, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128i blue = _mm_shuffle_epi32(t, _MM_SHUFFLE(1, 1, 1, 1));
        const TGroup* group = view.Groups + first;
        __m128 keys = Keys(group[0], redGreen, blue, _mm_setr_epi32(0, 1, 2, 3));
        const int groups = Groups(list);
        for (int i = 1; i < groups; ++i)
            keys = _mm_min_ps(
                keys, Keys(group[i], redGreen, blue,
                           _mm_add_epi32(_mm_set1_epi32(4 * i), _mm_setr_epi32(0, 1, 2, 3))));
        keys = _mm_min_ps(keys, _mm_shuffle_ps(keys, keys, _MM_SHUFFLE(1, 0, 3, 2)));
        keys = _mm_min_ps(keys, _mm_shuffle_ps(keys, keys, _MM_SHUFFLE(2, 3, 0, 1)));
        const int place = _mm_cvttss_si32(keys) & 63;
        return view.Index[4 * first + static_cast<std::size_t>(place)];
    }
#endif

private:
    static constexpr int Levels = 8; // of a sub-cell, each way
    static constexpr int Side = 256 / Levels;
    static constexpr std::size_t SubCells = Side * Side * Side;
    static constexpr std::size_t MaxGroups = std::size_t{1} << 27;

#if defined(GF_REMAP_SSE2)
    static __m128 Keys(const TGroup& group, __m128i redGreen, __m128i blue, __m128i places) {
        const __m128i rg = _mm_sub_epi16(
            _mm_load_si128(reinterpret_cast<const __m128i*>(group.RedGreen)), redGreen);
        const __m128i b =
            _mm_sub_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(group.Blue)), blue);
        const __m128i distances = _mm_add_epi32(_mm_madd_epi16(rg, rg), _mm_madd_epi16(b, b));
        return _mm_cvtepi32_ps(_mm_or_si128(_mm_slli_epi32(distances, 6), places));
    }
#endif

    // Squared distances from value v to the nearest and the farthest level of a sub-cell from lo.
    static int Near(int v, int lo) {
        const int d = v < lo ? lo - v : v > lo + Levels - 1 ? v - lo - Levels + 1 : 0;
        return d * d;
    }
    // Over one channel's levels v of a sub-cell from lo, the most that (v - m)^2 exceeds
    // (v - k)^2 by, which is (k - m)(2v - m - k): largest at one end.
    static int Lead(int k, int m, int lo) {
        return std::max((k - m) * (2 * lo - m - k), (k - m) * (2 * (lo + Levels - 1) - m - k));
    }
    static int Far(int v, int lo) {
        const int d = std::max(v - lo, lo + Levels - 1 - v);
        return d * d;
    }

    [[gnu::noinline]] std::uint32_t ListSubCell(int sub) {
        const int sr = sub / (Side * Side), sg = sub / Side % Side, sb = sub % Side;
        const int lr = sr * Levels, lg = sg * Levels, lb = sb * Levels;
        const int cell = TLookupGrid::CellOf(lr / 32, lg / 32, lb / 32);
        const std::uint8_t* list = grid_.List(cell);
        const int n = grid_.Count(cell);
        int bound = INT_MAX;
        for (int i = 0; i < n; ++i) {
            const int k = list[i];
            bound = std::min(bound, Far(red_[k], lr) + Far(green_[k], lg) + Far(blue_[k], lb));
        }
        std::array<int, TLookupGrid::MaxCandidates> kept;
        std::size_t count = 0;
        for (int i = 0; i < n; ++i) {
            const int k = list[i];
            if (Near(red_[k], lr) + Near(green_[k], lg) + Near(blue_[k], lb) > bound)
                continue;
            const bool copy = std::any_of(kept.begin(), kept.begin() + count, [&](int c) {
                return red_[c] == red_[k] && green_[c] == green_[k] && blue_[c] == blue_[k];
            });
            if (!copy)
                kept[count++] = k;
        }
        // Of the rest, one that another beats at every colour of the sub-cell never wins there:
        // the other is strictly nearer everywhere, or as near or nearer and listed first. (Its
        // lead is linear in the colour, so the sub-cell's corners tell.)
        std::array<int, TLookupGrid::MaxCandidates> sharp{};
        std::size_t left = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const int k = kept[i];
            bool beaten = false;
            for (std::size_t j = 0; j < count && !beaten; ++j) {
                const int m = kept[j];
                const int most = Lead(red_[k], red_[m], lr) + Lead(green_[k], green_[m], lg) +
                                 Lead(blue_[k], blue_[m], lb);
                beaten = j != i && (most < 0 || (most == 0 && j < i));
            }
            if (!beaten)
                sharp[left++] = k;
        }
        kept = sharp;
        count = left;
        // Padded with copies of the first candidate, which never win over it.
        const std::size_t groups = (count + 3) / 4;
        if (groups_.size() + groups > MaxGroups)
            throw std::length_error("DiffuseRemap: candidate lists too long");
        const std::size_t first = groups_.size();
        for (std::size_t g = 0; g < groups; ++g) {
            TGroup group{};
            for (std::size_t lane = 0; lane < 4; ++lane) {
                const std::size_t i = 4 * g + lane;
                const int k = i < count ? kept[i] : kept[0];
                group.RedGreen[2 * lane] = static_cast<std::int16_t>(red_[k]);
                group.RedGreen[2 * lane + 1] = static_cast<std::int16_t>(green_[k]);
                group.Blue[2 * lane] = static_cast<std::int16_t>(blue_[k]);
                index_.push_back(static_cast<std::uint8_t>(k));
            }
            groups_.push_back(group);
        }
        const auto entry = static_cast<std::uint32_t>(first << 4 | (groups - 1));
        lists_[static_cast<std::size_t>(sub)] = entry;
        return entry;
    }

    TLookupGrid grid_;
    std::array<int, 256> red_{}, green_{}, blue_{};
    std::vector<std::uint32_t> lists_; // per sub-cell
    std::vector<TGroup> groups_;
    std::vector<std::uint8_t> index_;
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

// The working picture keeps four bytes a pixel: red, green, blue and an unused byte.
constexpr int WorkBytes = 4;

// Rows mapped together. Pixel (x, y) needs the error of (x - 1, y), (x, y - 1) and
// (x - 1, y - 1) only, so each row of a band runs one pixel behind the row above it and the
// band's pixels of one step do not wait for one another. Every working value still takes its
// pushes in the order of a plain top-to-bottom, left-to-right run (below right, then below,
// then right, each clamped as it is made), so the result is the same.
constexpr int Band = 4;

// One band of the diffusion: rows[j] is bitmap row top + j, work[j] its working values; work[j]
// gets the error of row j - 1 and work[rows] that of the band's last row. Those values are
// written once, when the row above passes: its pushes added to the old colour of source[j],
// the old indices of the row below row j (a row of zeros below the picture's last row, whose
// values nothing reads). The push to the right is carried from pixel to pixel (it is added
// when the next pixel is read).
class TBand {
public:
    TBand(TCandidateSearch& search, const PaletteEntries& palette, const PaletteEntries& old,
          bool keepZero)
        : search_(search), keepZero_(keepZero) {
        for (std::size_t i = 0; i < 256; ++i) {
            entries_[i] = Lanes(palette[i].Red, palette[i].Green, palette[i].Blue);
            old_[i] = Lanes(old[i].Red, old[i].Green, old[i].Blue);
        }
    }

private:
#if defined(GF_REMAP_SSE2)
    // Red, green, blue, 0 as 16-bit lanes.
    using Carry = __m128i;
    static __m128i Lanes(int r, int g, int b) {
        return _mm_setr_epi16(r, g, b, 0, 0, 0, 0, 0);
    }
    struct TCarries {
        Carry Right = _mm_setzero_si128(), Pending = _mm_setzero_si128();
    };

    // Pixel x of a row: here holds its working value, below gets that of the pixel below,
    // whose old index is source[x]. carries.Pending is the push below right pixel x - 1 left.
    template <bool KeepZero>
    [[gnu::always_inline]] void Pixel(std::uint8_t* pixels, const std::uint8_t* here,
                                      std::uint8_t* below, const std::uint8_t* source, int x,
                                      TCarries& carries, TCandidateSearch::TView& view) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i top = _mm_set1_epi16(255);
        // The value below takes the pending push first, clamped at once.
        __m128i down = _mm_add_epi16(old_[source[x]].Value, carries.Pending);
        down = _mm_min_epi16(_mm_max_epi16(down, zero), top);
        if (KeepZero && pixels[x] == 0) {
            Store4(below + WorkBytes * x, _mm_packus_epi16(down, down));
            carries.Right = zero;
            carries.Pending = zero;
            return;
        }
        __m128i t = _mm_unpacklo_epi8(Load4(here + WorkBytes * x), zero);
        t = _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(t, carries.Right), zero), top);
        const int best = search_.Find(t, view);
        const __m128i e = _mm_sub_epi16(t, entries_[best].Value);
        // 3e / 8 and e / 4, truncated toward zero: a negative value is raised by the divisor
        // less one before the arithmetic shift.
        const __m128i e3 = _mm_add_epi16(e, _mm_add_epi16(e, e));
        carries.Right = _mm_srai_epi16(
            _mm_add_epi16(e3, _mm_and_si128(_mm_srai_epi16(e3, 15), _mm_set1_epi16(7))), 3);
        carries.Pending = _mm_srai_epi16(
            _mm_add_epi16(e, _mm_and_si128(_mm_srai_epi16(e, 15), _mm_set1_epi16(3))), 2);
        // The pack saturates, which is the clamp.
        down = _mm_add_epi16(down, carries.Right);
        Store4(below + WorkBytes * x, _mm_packus_epi16(down, down));
        pixels[x] = static_cast<std::uint8_t>(best);
    }
    static __m128i Load4(const std::uint8_t* p) {
        std::int32_t v;
        std::memcpy(&v, p, sizeof v);
        return _mm_cvtsi32_si128(v);
    }
    static void Store4(std::uint8_t* p, __m128i v) {
        const std::int32_t bytes = _mm_cvtsi128_si32(v);
        std::memcpy(p, &bytes, sizeof bytes);
    }
    struct Entry {
        Entry& operator=(__m128i v) {
            Value = v;
            return *this;
        }
        __m128i Value;
    };
#else
    struct Carry {
        int Red = 0, Green = 0, Blue = 0;
    };
    static Carry Lanes(int r, int g, int b) {
        return {r, g, b};
    }
    struct TCarries {
        Carry Right, Pending;
    };
    static int Clamp(int v) {
        return v < 0 ? 0 : v > 255 ? 255 : v;
    }

    template <bool KeepZero>
    void Pixel(std::uint8_t* pixels, const std::uint8_t* here, std::uint8_t* below,
               const std::uint8_t* source, int x, TCarries& carries,
               TCandidateSearch::TView& view) {
        std::uint8_t* down = below + WorkBytes * x;
        const Carry& old = old_[source[x]];
        down[0] = static_cast<std::uint8_t>(Clamp(old.Red + carries.Pending.Red));
        down[1] = static_cast<std::uint8_t>(Clamp(old.Green + carries.Pending.Green));
        down[2] = static_cast<std::uint8_t>(Clamp(old.Blue + carries.Pending.Blue));
        if (KeepZero && pixels[x] == 0) {
            carries = {};
            return;
        }
        const std::uint8_t* t = here + WorkBytes * x;
        const int r = Clamp(t[0] + carries.Right.Red), g = Clamp(t[1] + carries.Right.Green),
                  b = Clamp(t[2] + carries.Right.Blue);
        const int best = search_.Find(r, g, b, view);
        const Carry& c = entries_[best];
        const int e[3] = {r - c.Red, g - c.Green, b - c.Blue};
        carries.Right = {e[0] * 3 / 8, e[1] * 3 / 8, e[2] * 3 / 8};
        carries.Pending = {e[0] / 4, e[1] / 4, e[2] / 4};
        const int side[3] = {carries.Right.Red, carries.Right.Green, carries.Right.Blue};
        for (int k = 0; k < 3; ++k)
            down[k] = static_cast<std::uint8_t>(Clamp(down[k] + side[k]));
        pixels[x] = static_cast<std::uint8_t>(best);
    }
    using Entry = Carry;
#endif

public:
    // What a row carries from one pixel to the next: the push to the right, added when the
    // next pixel is read, and the push below right, added to the next pixel's value below
    // (the row's last one would fall right of the picture and is dropped).
    // A band run in pieces keeps them from one piece to the next.
    struct TState {
        TCarries Rows[Band] = {};
    };

    // The steps a band of count rows takes over a width of w pixels.
    static int Steps(int count, int w) {
        return w + count - 1;
    }

    // Steps [from, to) of the band: at step s, row j does pixel s - j.
    void Run(std::uint8_t* const* rows, std::uint8_t* const* work,
             const std::uint8_t* const* source, int count, int w, int from, int to, TState& state) {
        if (keepZero_)
            RunSteps<true>(rows, work, source, count, w, from, to, state);
        else
            RunSteps<false>(rows, work, source, count, w, from, to, state);
    }

private:
    template <bool KeepZero>
    void RunSteps(std::uint8_t* const* rows, std::uint8_t* const* work,
                  const std::uint8_t* const* source, int count, int w, int from, int to,
                  TState& state) {
        // Local copies: the carries and pointers stay in registers (the byte stores below
        // could alias anything reached through a pointer).
        TCarries carries[Band];
        std::copy(std::begin(state.Rows), std::end(state.Rows), carries);
        std::uint8_t* row[Band];
        std::uint8_t* values[Band + 1];
        const std::uint8_t* old[Band];
        std::copy(rows, rows + count, row);
        std::copy(work, work + count + 1, values);
        std::copy(source, source + count, old);
        TCandidateSearch::TView view = search_.View();
        for (int step = from; step < to; ++step) {
            if (count == Band && step >= Band - 1 && step < w) {
                // Every row of the band has a pixel at this step.
#pragma GCC unroll 16
                for (int j = 0; j < Band; ++j)
                    Pixel<KeepZero>(row[j], values[j], values[j + 1], old[j], step - j, carries[j],
                                    view);
                continue;
            }
            for (int j = 0; j < count; ++j) {
                const int x = step - j;
                if (x >= 0 && x < w)
                    Pixel<KeepZero>(row[j], values[j], values[j + 1], old[j], x, carries[j], view);
            }
        }
        std::copy(std::begin(carries), std::end(carries), state.Rows);
    }

    TCandidateSearch& search_;
    bool keepZero_;
    std::array<Entry, 256> entries_; // the new colours
    std::array<Entry, 256> old_;     // the old ones
};

// The working picture keeps only the rows being mapped: a ring of RingRows rows. Row y of the
// picture works in ring row y % RingRows; a band of rows [top, top + count) uses its rows and
// the row below, which takes the band's error and is the next band's first row (the row below
// the picture's last one takes its error and is dropped). Two bands run at once at most, so
// sixteen rows never reuse a row still in use.
constexpr int RingRows = 4 * Band;

class TWorkRing {
public:
    explicit TWorkRing(const IndexedBitmap& bitmap)
        : bitmap_(bitmap), h_(bitmap.Height()),
          rowBytes_(WorkBytes * static_cast<std::size_t>(bitmap.Width())),
          storage_(RingRows * rowBytes_, 0), zeros_(static_cast<std::size_t>(bitmap.Width()), 0) {}

    std::uint8_t* Work(int y) {
        return storage_.data() + static_cast<std::size_t>(y % RingRows) * rowBytes_;
    }

    // The old indices of row y, zeros below the last row.
    const std::uint8_t* Source(int y) const { return y < h_ ? bitmap_.Row(y) : zeros_.data(); }

    // Fills the first row's working values with its old colours (later rows get theirs as the
    // row above passes).
    void LoadFirst(const PaletteEntries& oldPalette) {
        if (h_ == 0)
            return;
        std::uint8_t* row = Work(0);
        const std::uint8_t* src = bitmap_.Row(0);
        for (std::size_t x = 0; x < zeros_.size(); ++x) {
            const PaletteEntry& e = oldPalette[src[x]];
            row[WorkBytes * x] = e.Red;
            row[WorkBytes * x + 1] = e.Green;
            row[WorkBytes * x + 2] = e.Blue;
            row[WorkBytes * x + 3] = 0;
        }
    }

private:
    const IndexedBitmap& bitmap_;
    int h_;
    std::size_t rowBytes_;
    std::vector<std::uint8_t> storage_;
    std::vector<std::uint8_t> zeros_;
};

// The rows of band b (rows [Band * b, Band * b + count)): bitmap rows, working rows (the
// band's own and the row below) and the old indices of the rows below.
struct TBandRows {
    int Count = 0;
    std::uint8_t* Rows[Band] = {};
    std::uint8_t* Work[Band + 1] = {};
    const std::uint8_t* Source[Band] = {};

    TBandRows(IndexedBitmap& bitmap, TWorkRing& ring, int b) {
        const int top = Band * b;
        Count = std::min(Band, bitmap.Height() - top);
        Work[0] = ring.Work(top);
        for (int j = 0; j < Count; ++j) {
            Rows[j] = bitmap.Row(top + j);
            Work[j + 1] = ring.Work(top + j + 1);
            Source[j] = ring.Source(top + j + 1);
        }
    }
};

void ReportRows(IRemapProgress* progress, int from, int to, int rows) {
    if (!progress)
        return;
    for (int y = (from + 9) / 10 * 10; y < to; y += 10)
        progress->Progress(y, rows);
}

void DiffuseOnOneThread(IndexedBitmap& bitmap, const PaletteEntries& newPalette,
                        const PaletteEntries& oldPalette, TWorkRing& ring, const TRemapRange& range,
                        bool keepZero, IRemapProgress* progress) {
    const int w = bitmap.Width(), h = bitmap.Height();
    TCandidateSearch search(newPalette, range.First, range.Last());
    TBand band(search, newPalette, oldPalette, keepZero);
    for (int b = 0; Band * b < h; ++b) {
        ReportRows(progress, Band * b, std::min(h, Band * (b + 1)), h);
        TBandRows rows(bitmap, ring, b);
        TBand::TState state;
        band.Run(rows.Rows, rows.Work, rows.Source, rows.Count, w, 0, TBand::Steps(rows.Count, w),
                 state);
    }
}

// Two threads take the bands in order, each the next one nobody has taken yet. A band's first
// row takes its values from the last row of the band above, so a band runs in pieces of Piece
// steps, each only once the band above has finished the steps it reads from (and Lag more, to
// keep the two apart). A band's count of finished steps is published with release and read with
// acquire: the handed-over working row is written before its count passes it. Each thread has
// its own candidate search (its lists are filled as colours come); both find the same entries,
// so the result is that of one thread.
//
// On a busy machine the second thread may get a core late or lose it midway, and the calling
// thread would then wait for its band. The calling thread therefore does all bands that the
// worker has not started (a worker that never runs costs nothing), and once it has spent more
// than a quarter of its time waiting (beyond the first 1.5 ms, which start-up takes) it stops
// handing out bands: it finishes alone, as one thread would, after at most the worker's band in
// hand. A waiting thread sleeps rather than spins, so
// it never takes the core from the thread it waits for. Progress is reported by the calling
// thread alone, in order: before each of its bands, for every row up to that band's end.
class TTwoThreadDiffusion {
public:
    static constexpr int Piece = 64;
    static constexpr int Lag = 2;
    // Short waits while the worker starts up say nothing about the machine.
    static constexpr std::chrono::microseconds MinWaitJudged{1500};

    TTwoThreadDiffusion(IndexedBitmap& bitmap, const PaletteEntries& newPalette,
                        const PaletteEntries& oldPalette, TWorkRing& ring, const TRemapRange& range,
                        bool keepZero)
        : bitmap_(bitmap), newPalette_(newPalette), oldPalette_(oldPalette), ring_(ring),
          range_(range), keepZero_(keepZero), w_(bitmap.Width()), h_(bitmap.Height()),
          bands_((h_ + Band - 1) / Band), done_(static_cast<std::size_t>(bands_)) {}

    // False when no second thread could be started (nothing is done then).
    bool Run(IRemapProgress* progress) {
        std::thread worker;
        try {
            worker = std::thread([this] { Work(); });
        } catch (const std::system_error&) {
            return false;
        }
        start_ = Clock::now();
        try {
            TCandidateSearch search(newPalette_, range_.First, range_.Last());
            TBand band(search, newPalette_, oldPalette_, keepZero_);
            int reported = 0;
            for (int b = Claim(false); b >= 0; b = Claim(false)) {
                const int end = std::min(h_, Band * (b + 1));
                ReportRows(progress, reported, end, h_);
                reported = end;
                if (!RunBand(band, b, true))
                    break;
            }
            ReportRows(progress, reported, h_, h_);
        } catch (...) {
            Stop();
            worker.join();
            throw;
        }
        worker.join();
        if (error_)
            std::rethrow_exception(error_);
        return true;
    }

private:
    using Clock = std::chrono::steady_clock;

    struct alignas(64) TDone {
        std::atomic<int> Steps{0};
    };

    // The next band nobody has taken, or -1: none left, or the worker is asked to stop taking.
    int Claim(bool worker) {
        if (worker && alone_.load(std::memory_order_relaxed))
            return -1;
        const int b = next_.fetch_add(1, std::memory_order_relaxed);
        return b < bands_ ? b : -1;
    }

    void Work() {
        try {
            TCandidateSearch search(newPalette_, range_.First, range_.Last());
            TBand band(search, newPalette_, oldPalette_, keepZero_);
            for (int b = Claim(true); b >= 0; b = Claim(true))
                if (!RunBand(band, b, false))
                    return;
        } catch (...) {
            error_ = std::current_exception();
            Stop();
        }
    }

    // Wakes every waiting thread for good: the counts jump past any need.
    void Stop() {
        stop_.store(true);
        for (TDone& d : done_) {
            d.Steps.store(INT_MAX, std::memory_order_release);
            d.Steps.notify_all();
        }
    }

    // False when the run was stopped (an error on the other thread).
    bool RunBand(TBand& band, int b, bool caller) {
        TBandRows rows(bitmap_, ring_, b);
        const int steps = TBand::Steps(rows.Count, w_);
        const int aboveSteps = TBand::Steps(Band, w_);
        TBand::TState state;
        for (int from = 0; from < steps;) {
            const int to = std::min(steps, from + Piece);
            // Step s of this band's first row reads what step s + Band - 1 of the band above
            // leaves; the band's last piece waits for the band above to end.
            if (b > 0 && !WaitFor(done_[static_cast<std::size_t>(b - 1)].Steps,
                                  std::min(aboveSteps, to - 1 + Band + Lag), caller))
                return false;
            band.Run(rows.Rows, rows.Work, rows.Source, rows.Count, w_, from, to, state);
            std::atomic<int>& done = done_[static_cast<std::size_t>(b)].Steps;
            // Both sides seq_cst: either a sleeper's count is seen here or it sees this count.
            done.store(to, std::memory_order_seq_cst);
            if (sleepers_.load(std::memory_order_seq_cst) > 0)
                done.notify_all();
            from = to;
        }
        return true;
    }

    bool WaitFor(std::atomic<int>& steps, int need, bool caller) {
        if (steps.load(std::memory_order_acquire) >= need)
            return !stop_.load(std::memory_order_relaxed);
        for (int spin = 0; spin < 256; ++spin) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
            if (steps.load(std::memory_order_acquire) >= need)
                return !stop_.load(std::memory_order_relaxed);
        }
        const Clock::time_point begin = caller ? Clock::now() : Clock::time_point{};
        sleepers_.fetch_add(1, std::memory_order_seq_cst);
        for (int seen = steps.load(std::memory_order_seq_cst); seen < need;
             seen = steps.load(std::memory_order_seq_cst))
            steps.wait(seen, std::memory_order_seq_cst);
        sleepers_.fetch_sub(1, std::memory_order_relaxed);
        if (caller) {
            const Clock::time_point now = Clock::now();
            waited_ += now - begin;
            if (waited_ > MinWaitJudged && waited_ * 4 > now - start_)
                alone_.store(true, std::memory_order_relaxed);
        }
        return !stop_.load(std::memory_order_relaxed);
    }

    IndexedBitmap& bitmap_;
    const PaletteEntries& newPalette_;
    const PaletteEntries& oldPalette_;
    TWorkRing& ring_;
    TRemapRange range_;
    bool keepZero_;
    int w_, h_, bands_;
    std::vector<TDone> done_;
    std::atomic<int> next_{0};
    std::atomic<int> sleepers_{0};
    std::atomic<bool> alone_{false}; // the worker takes no more bands
    std::atomic<bool> stop_{false};
    Clock::time_point start_;
    Clock::duration waited_{}; // the caller's time asleep
    std::exception_ptr error_; // the worker's, read after it is joined
};

// Whether a core is free right now: the kernel's count of runnable threads, this one included,
// is below the number of cores. The bands hand over every few microseconds, so a second thread
// that has to queue for a core slows the first one down instead of helping it. Where the count
// cannot be read, the caller's fallback to one thread still applies.
bool CoreFreeNow(unsigned cores) {
    std::ifstream stat("/proc/stat");
    std::string key;
    while (stat >> key) {
        if (key == "procs_running") {
            long long running = 0;
            return !(stat >> running) || running < static_cast<long long>(cores);
        }
        stat.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return true;
}

// Smaller pictures stay on one thread: starting a second one costs more than it saves; so does
// a machine whose cores are all taken.
bool WorthTwoThreads(int w, int h) {
    const unsigned cores = std::thread::hardware_concurrency();
    return h >= 64 && static_cast<long long>(w) * h >= 65536 && cores >= 2 && CoreFreeNow(cores);
}

} // namespace

namespace detail {

void DiffuseRemapOnThreads(IndexedBitmap& bitmap, const PaletteEntries& newPalette,
                           const PaletteEntries& oldPalette, bool keepZero, bool excludeSystem,
                           IRemapProgress* progress, int threads) {
    RequireEightBit(bitmap, "DiffuseRemap");
    TProgressScope scope(progress);
    const int w = bitmap.Width(), h = bitmap.Height();
    if (progress)
        progress->Started(w, h);
    const TRemapRange range = RemapRange(excludeSystem, keepZero);
    bitmap.MakeOwn(); // before two threads ask for rows to write
    TWorkRing ring(bitmap);
    ring.LoadFirst(oldPalette);
    if (threads == 0)
        threads = WorthTwoThreads(w, h) ? 2 : 1;
    if (threads >= 2 && h > Band) {
        TTwoThreadDiffusion run(bitmap, newPalette, oldPalette, ring, range, keepZero);
        if (run.Run(progress))
            return;
    }
    DiffuseOnOneThread(bitmap, newPalette, oldPalette, ring, range, keepZero, progress);
}

} // namespace detail

void DiffuseRemap(IndexedBitmap& bitmap, const PaletteEntries& newPalette,
                  const PaletteEntries& oldPalette, bool keepZero, bool excludeSystem,
                  IRemapProgress* progress) {
    detail::DiffuseRemapOnThreads(bitmap, newPalette, oldPalette, keepZero, excludeSystem, progress,
                                  0);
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
