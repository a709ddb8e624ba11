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
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <stdexcept>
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
// farthest point never wins there, nor ties; nor does a later copy of a colour already listed.
// Leaving them out changes no answer. A sub-cell is listed when a colour first falls into it;
// lists are padded to whole groups of four, which are measured at once without a branch (a
// noisy picture makes every branch on a distance, or on a list's length, a guess).
class TCandidateSearch {
public:
    TCandidateSearch(const PaletteEntries& palette, int lo, int hi)
        : grid_(palette, lo, hi), lists_(SubCells, Unlisted) {
        for (std::size_t i = 0; i < 256; ++i) {
            red_[i] = palette[i].Red;
            green_[i] = palette[i].Green;
            blue_[i] = palette[i].Blue;
        }
    }

    // The entry for colour (r, g, b).
    int Find(int r, int g, int b) {
        const std::uint32_t list = List(r, g, b);
        const std::uint32_t* k = pool_.data() + (list >> 4);
        const int n = Groups(list) * 4;
        int best = static_cast<int>(k[0] >> 24);
        int bestDistance = Distance(r, g, b, k[0]);
        for (int i = 1; i < n; ++i) {
            const int d = Distance(r, g, b, k[i]);
            const bool nearer = d < bestDistance;
            best = nearer ? static_cast<int>(k[i] >> 24) : best;
            bestDistance = nearer ? d : bestDistance;
        }
        return best;
    }

#if defined(GF_REMAP_SSE2)
    // The same, with the colour also given as red, green, blue, 0 in the low 16-bit lanes of t:
    // four candidates are measured at once.
    int Find(int r, int g, int b, __m128i t) {
        const std::uint32_t list = List(r, g, b);
        const std::uint32_t* k = pool_.data() + (list >> 4);
        const int groups = Groups(list);
        const __m128i tt = _mm_unpacklo_epi64(t, t);
        float bestDistance;
        int best = static_cast<int>(k[NearestOfFour(k, tt, bestDistance)] >> 24);
        for (int i = 1; i < groups; ++i) {
            k += 4;
            float d;
            const int lane = NearestOfFour(k, tt, d);
            // A later group only wins when strictly nearer: the first nearest stays.
            if (d < bestDistance) {
                bestDistance = d;
                best = static_cast<int>(k[lane] >> 24);
            }
        }
        return best;
    }
#endif

    int Red(int k) const {
        return red_[k];
    }
    int Green(int k) const {
        return green_[k];
    }
    int Blue(int k) const {
        return blue_[k];
    }

private:
    static constexpr int Levels = 8; // of a sub-cell, each way
    static constexpr int Side = 256 / Levels;
    static constexpr std::size_t SubCells = Side * Side * Side;
    // A list entry: pool offset << 4 | (groups of four - 1).
    static constexpr std::uint32_t Unlisted = 0xFFFFFFFFu;
    static constexpr std::size_t MaxPool = std::size_t{1} << 27;
    static int Groups(std::uint32_t list) {
        return static_cast<int>(list & 15) + 1;
    }

    // A candidate record: red, green, blue and its index in the top byte.
    static std::uint32_t Record(int r, int g, int b, int k) {
        return static_cast<std::uint32_t>(r | g << 8 | b << 16) | static_cast<std::uint32_t>(k)
                                                                      << 24;
    }
    static int Distance(int r, int g, int b, std::uint32_t record) {
        const int dr = r - static_cast<int>(record & 0xFF),
                  dg = g - static_cast<int>(record >> 8 & 0xFF),
                  db = b - static_cast<int>(record >> 16 & 0xFF);
        return dr * dr + dg * dg + db * db;
    }

    std::uint32_t List(int r, int g, int b) {
        const int sub = (r / Levels * Side + g / Levels) * Side + b / Levels;
        const std::uint32_t list = lists_[static_cast<std::size_t>(sub)];
        if (list == Unlisted) [[unlikely]]
            return ListSubCell(sub);
        return list;
    }

#if defined(GF_REMAP_SSE2)
    // The first of four records nearest to tt (red, green, blue, 0 twice in 16-bit lanes), and
    // its squared distance (exact as a float: it is below 2^18).
    static int NearestOfFour(const std::uint32_t* k, __m128i tt, float& distance) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i colour = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k));
        const __m128i lo = _mm_and_si128(_mm_sub_epi16(_mm_unpacklo_epi8(v, zero), tt), colour);
        const __m128i hi = _mm_and_si128(_mm_sub_epi16(_mm_unpackhi_epi8(v, zero), tt), colour);
        // Per record: red^2 + green^2 and blue^2, then their sums.
        const __m128 a = _mm_castsi128_ps(_mm_madd_epi16(lo, lo));
        const __m128 b = _mm_castsi128_ps(_mm_madd_epi16(hi, hi));
        const __m128i sums =
            _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                          _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
        const __m128 d = _mm_cvtepi32_ps(sums);
        __m128 m = _mm_min_ps(d, _mm_shuffle_ps(d, d, _MM_SHUFFLE(1, 0, 3, 2)));
        m = _mm_min_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
        distance = _mm_cvtss_f32(m);
        return __builtin_ctz(static_cast<unsigned>(_mm_movemask_ps(_mm_cmpeq_ps(d, m))));
    }
#endif

    // Squared distances from value v to the nearest and the farthest level of a sub-cell from lo.
    static int Near(int v, int lo) {
        const int d = v < lo ? lo - v : v > lo + Levels - 1 ? v - lo - Levels + 1 : 0;
        return d * d;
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
        std::array<std::uint32_t, TLookupGrid::MaxCandidates> kept;
        std::size_t count = 0;
        for (int i = 0; i < n; ++i) {
            const int k = list[i];
            if (Near(red_[k], lr) + Near(green_[k], lg) + Near(blue_[k], lb) > bound)
                continue;
            const std::uint32_t record = Record(red_[k], green_[k], blue_[k], k);
            const bool copy = std::any_of(kept.begin(), kept.begin() + count, [&](std::uint32_t c) {
                return (c & 0xFFFFFF) == (record & 0xFFFFFF);
            });
            if (!copy)
                kept[count++] = record;
        }
        if (pool_.size() + TLookupGrid::MaxCandidates > MaxPool)
            throw std::length_error("DiffuseRemap: candidate lists too long");
        const std::size_t offset = pool_.size();
        pool_.insert(pool_.end(), kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(count));
        // Padded with copies of the first record, which never win over it.
        while ((pool_.size() - offset) % 4 != 0)
            pool_.push_back(kept[0]);
        const std::size_t groups = (pool_.size() - offset) / 4;
        const auto entry = static_cast<std::uint32_t>(offset << 4 | (groups - 1));
        lists_[static_cast<std::size_t>(sub)] = entry;
        return entry;
    }

    TLookupGrid grid_;
    std::array<int, 256> red_{}, green_{}, blue_{};
    std::vector<std::uint32_t> lists_; // per sub-cell
    std::vector<std::uint32_t> pool_;  // candidate records of the longer lists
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
// gets the error of row j - 1 and work[rows] that of the band's last row. The push to the
// right is carried from pixel to pixel (it is added when the next pixel is read).
class TBand {
public:
    TBand(TCandidateSearch& search, const PaletteEntries& palette, bool keepZero)
        : search_(search), keepZero_(keepZero) {
        for (std::size_t i = 0; i < 256; ++i)
            entries_[i] = Lanes(palette[i].Red, palette[i].Green, palette[i].Blue);
    }

private:
#if defined(GF_REMAP_SSE2)
    // Red, green, blue, 0 as 16-bit lanes.
    using Carry = __m128i;
    static __m128i Lanes(int r, int g, int b) {
        return _mm_setr_epi16(r, g, b, 0, 0, 0, 0, 0);
    }

    [[gnu::always_inline]] void Pixel(std::uint8_t* pixels, const std::uint8_t* here,
                                      std::uint8_t* below, int x, __m128i& right) {
        const __m128i zero = _mm_setzero_si128();
        if (keepZero_ && pixels[x] == 0) {
            right = zero;
            return;
        }
        std::int32_t packed;
        std::memcpy(&packed, here + WorkBytes * x, sizeof packed);
        __m128i t = _mm_unpacklo_epi8(_mm_cvtsi32_si128(packed), zero);
        t = _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(t, right), zero), _mm_set1_epi16(255));
        const auto lanes = static_cast<std::uint64_t>(_mm_cvtsi128_si64(t));
        const int best =
            search_.Find(static_cast<int>(lanes & 0xFF), static_cast<int>(lanes >> 16 & 0xFF),
                         static_cast<int>(lanes >> 32 & 0xFF), t);
        const __m128i e = _mm_sub_epi16(t, entries_[best].Value);
        // 3e / 8 and e / 4, truncated toward zero: a negative value is raised by the divisor
        // less one before the arithmetic shift.
        const __m128i e3 = _mm_add_epi16(e, _mm_add_epi16(e, e));
        right = _mm_srai_epi16(
            _mm_add_epi16(e3, _mm_and_si128(_mm_srai_epi16(e3, 15), _mm_set1_epi16(7))), 3);
        const __m128i diagonal = _mm_srai_epi16(
            _mm_add_epi16(e, _mm_and_si128(_mm_srai_epi16(e, 15), _mm_set1_epi16(3))), 2);
        // T(x, y + 1) and T(x + 1, y + 1) in one go; the pack saturates, which is the clamp.
        std::uint8_t* pair = below + WorkBytes * x;
        __m128i sum =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pair)), zero);
        sum = _mm_add_epi16(sum, _mm_unpacklo_epi64(right, diagonal));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pair), _mm_packus_epi16(sum, sum));
        pixels[x] = static_cast<std::uint8_t>(best);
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
    static int Clamp(int v) {
        return v < 0 ? 0 : v > 255 ? 255 : v;
    }

    void Pixel(std::uint8_t* pixels, const std::uint8_t* here, std::uint8_t* below, int x,
               Carry& right) {
        if (keepZero_ && pixels[x] == 0) {
            right = {};
            return;
        }
        const std::uint8_t* t = here + WorkBytes * x;
        const int r = Clamp(t[0] + right.Red), g = Clamp(t[1] + right.Green),
                  b = Clamp(t[2] + right.Blue);
        const int best = search_.Find(r, g, b);
        const Carry& c = entries_[best];
        const int e[3] = {r - c.Red, g - c.Green, b - c.Blue};
        right = {e[0] * 3 / 8, e[1] * 3 / 8, e[2] * 3 / 8};
        const int side[3] = {right.Red, right.Green, right.Blue};
        std::uint8_t* down = below + WorkBytes * x;
        for (int k = 0; k < 3; ++k) {
            down[k] = static_cast<std::uint8_t>(Clamp(down[k] + side[k]));
            down[WorkBytes + k] = static_cast<std::uint8_t>(Clamp(down[WorkBytes + k] + e[k] / 4));
        }
        pixels[x] = static_cast<std::uint8_t>(best);
    }
    using Entry = Carry;
#endif

public:
    // The pushes to the right still to be added, one per row; a band run in pieces keeps them
    // from one piece to the next.
    struct TState {
        Carry Right[Band] = {};
    };

    // The steps a band of count rows takes over a width of w pixels.
    static int Steps(int count, int w) {
        return w + count - 1;
    }

    // Steps [from, to) of the band: at step s, row j does pixel s - j.
    void Run(std::uint8_t* const* rows, std::uint8_t* const* work, int count, int w, int from,
             int to, TState& state) {
        // A local copy: the carries stay in registers (the byte stores below could alias them).
        Carry right[Band];
        std::copy(std::begin(state.Right), std::end(state.Right), right);
        for (int step = from; step < to; ++step) {
            if (count == Band && step >= Band - 1 && step < w) {
                // Every row of the band has a pixel at this step.
#pragma GCC unroll 16
                for (int j = 0; j < Band; ++j)
                    Pixel(rows[j], work[j], work[j + 1], step - j, right[j]);
                continue;
            }
            for (int j = 0; j < count; ++j) {
                const int x = step - j;
                if (x >= 0 && x < w)
                    Pixel(rows[j], work[j], work[j + 1], x, right[j]);
            }
        }
        std::copy(std::begin(right), std::end(right), state.Right);
    }

private:
    TCandidateSearch& search_;
    bool keepZero_;
    std::array<Entry, 256> entries_;
};

// The working picture keeps only the rows being mapped: a ring of RingRows rows, each one
// column wider than the bitmap. Row y of the picture works in ring row y % RingRows; a band of
// rows [top, top + count) uses its rows and the row below, which takes the band's error and is
// the next band's first row (the row below the last one takes its error and is dropped with the
// extra column). Two bands run at once at most, so sixteen rows never reuse a row still in use.
constexpr int RingRows = 4 * Band;

class TWorkRing {
public:
    TWorkRing(const IndexedBitmap& bitmap, const PaletteEntries& oldPalette)
        : bitmap_(bitmap), w_(bitmap.Width()), h_(bitmap.Height()),
          rowBytes_(WorkBytes * (static_cast<std::size_t>(w_) + 1)),
          storage_(RingRows * rowBytes_, 0) {
        // Each old colour as the four bytes of a working pixel.
        for (std::size_t i = 0; i < 256; ++i) {
            const std::uint8_t bytes[WorkBytes] = {oldPalette[i].Red, oldPalette[i].Green,
                                                   oldPalette[i].Blue, 0};
            std::memcpy(&oldPixels_[i], bytes, WorkBytes);
        }
    }

    std::uint8_t* Work(int y) {
        return storage_.data() + static_cast<std::size_t>(y % RingRows) * rowBytes_;
    }

    // Fills row y's working values with its old colours (zeros below the last row).
    void Load(int y) {
        std::uint8_t* row = Work(y);
        if (y >= h_) {
            std::fill_n(row, rowBytes_, 0);
            return;
        }
        const std::uint8_t* src = bitmap_.Row(y);
        for (int x = 0; x < w_; ++x)
            std::memcpy(row + WorkBytes * x, &oldPixels_[src[x]], WorkBytes);
        std::fill_n(row + WorkBytes * w_, WorkBytes, 0);
    }

private:
    const IndexedBitmap& bitmap_;
    int w_, h_;
    std::size_t rowBytes_;
    std::vector<std::uint8_t> storage_;
    std::array<std::uint32_t, 256> oldPixels_;
};

// The rows and working rows of band b (rows [Band * b, Band * b + count)), with its own rows
// and the row below loaded; the band's first working row is loaded already.
struct TBandRows {
    int Count = 0;
    std::uint8_t* Rows[Band] = {};
    std::uint8_t* Work[Band + 1] = {};

    TBandRows(IndexedBitmap& bitmap, TWorkRing& ring, int b) {
        const int top = Band * b;
        Count = std::min(Band, bitmap.Height() - top);
        Work[0] = ring.Work(top);
        for (int j = 0; j < Count; ++j) {
            Rows[j] = bitmap.Row(top + j);
            ring.Load(top + j + 1);
            Work[j + 1] = ring.Work(top + j + 1);
        }
    }
};

void ReportRows(IRemapProgress* progress, int from, int to, int rows) {
    if (!progress)
        return;
    for (int y = (from + 9) / 10 * 10; y < to; y += 10)
        progress->Progress(y, rows);
}

void DiffuseOnOneThread(IndexedBitmap& bitmap, const PaletteEntries& newPalette, TWorkRing& ring,
                        const TRemapRange& range, bool keepZero, IRemapProgress* progress) {
    const int w = bitmap.Width(), h = bitmap.Height();
    TCandidateSearch search(newPalette, range.First, range.Last());
    TBand band(search, newPalette, keepZero);
    for (int b = 0; Band * b < h; ++b) {
        ReportRows(progress, Band * b, std::min(h, Band * (b + 1)), h);
        TBandRows rows(bitmap, ring, b);
        TBand::TState state;
        band.Run(rows.Rows, rows.Work, rows.Count, w, 0, TBand::Steps(rows.Count, w), state);
    }
}

// Two threads take the bands in turn: this one bands 0, 2, 4, ..., a worker bands 1, 3, 5, ...
// A band's first row takes its values from the last row of the band above, so a band runs in
// pieces of Piece steps, each only once the band above has finished the steps it reads from
// (and Lag more, to keep the two apart). A band's count of finished steps is published with
// release and read with acquire: the handed-over working row is written before its count
// passes it. Each thread has its own candidate search (its lists are filled as colours come);
// both find the same entries, so the result is that of one thread. Progress is reported by the
// calling thread alone, in order: before each of its bands, for its rows and the next band's.
class TTwoThreadDiffusion {
public:
    static constexpr int Piece = 64;
    static constexpr int Lag = 2;

    TTwoThreadDiffusion(IndexedBitmap& bitmap, const PaletteEntries& newPalette, TWorkRing& ring,
                        const TRemapRange& range, bool keepZero)
        : bitmap_(bitmap), newPalette_(newPalette), ring_(ring), range_(range), keepZero_(keepZero),
          w_(bitmap.Width()), h_(bitmap.Height()), bands_((h_ + Band - 1) / Band),
          done_(static_cast<std::size_t>(bands_)) {}

    // False when no second thread could be started (nothing is done then).
    bool Run(IRemapProgress* progress) {
        std::thread worker;
        try {
            worker = std::thread([this] { Work(1); });
        } catch (const std::system_error&) {
            return false;
        }
        try {
            TCandidateSearch search(newPalette_, range_.First, range_.Last());
            TBand band(search, newPalette_, keepZero_);
            for (int b = 0; b < bands_ && !stop_.load(std::memory_order_relaxed); b += 2) {
                ReportRows(progress, Band * b, std::min(h_, Band * (b + 2)), h_);
                if (!RunBand(band, b))
                    break;
            }
        } catch (...) {
            stop_.store(true, std::memory_order_relaxed);
            worker.join();
            throw;
        }
        worker.join();
        if (error_)
            std::rethrow_exception(error_);
        return true;
    }

private:
    struct alignas(64) TDone {
        std::atomic<int> Steps{0};
    };

    void Work(int first) {
        try {
            TCandidateSearch search(newPalette_, range_.First, range_.Last());
            TBand band(search, newPalette_, keepZero_);
            for (int b = first; b < bands_; b += 2)
                if (!RunBand(band, b))
                    return;
        } catch (...) {
            error_ = std::current_exception();
            stop_.store(true, std::memory_order_relaxed);
        }
    }

    // False when the run was stopped (an error on the other thread).
    bool RunBand(TBand& band, int b) {
        TBandRows rows(bitmap_, ring_, b);
        const int steps = TBand::Steps(rows.Count, w_);
        const int aboveSteps = TBand::Steps(Band, w_);
        TBand::TState state;
        for (int from = 0; from < steps;) {
            const int to = std::min(steps, from + Piece);
            // Step s of this band's first row reads what step s + Band - 1 of the band above
            // leaves; the band's last piece waits for the band above to end.
            if (b > 0 && !WaitFor(done_[static_cast<std::size_t>(b - 1)].Steps,
                                  std::min(aboveSteps, to - 1 + Band + Lag)))
                return false;
            band.Run(rows.Rows, rows.Work, rows.Count, w_, from, to, state);
            done_[static_cast<std::size_t>(b)].Steps.store(to, std::memory_order_release);
            from = to;
        }
        return true;
    }

    bool WaitFor(const std::atomic<int>& steps, int need) {
        for (int spin = 0; steps.load(std::memory_order_acquire) < need; ++spin) {
            if (stop_.load(std::memory_order_relaxed))
                return false;
            if (spin < 256) {
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
            } else {
                std::this_thread::yield();
            }
        }
        return true;
    }

    IndexedBitmap& bitmap_;
    const PaletteEntries& newPalette_;
    TWorkRing& ring_;
    TRemapRange range_;
    bool keepZero_;
    int w_, h_, bands_;
    std::vector<TDone> done_;
    std::atomic<bool> stop_{false};
    std::exception_ptr error_; // the worker's, read after it is joined
};

// Smaller pictures stay on one thread: starting a second one costs more than it saves.
bool WorthTwoThreads(int w, int h) {
    return h >= 64 && static_cast<long long>(w) * h >= 65536 &&
           std::thread::hardware_concurrency() >= 2;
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
    TWorkRing ring(bitmap, oldPalette);
    ring.Load(0);
    if (threads == 0)
        threads = WorthTwoThreads(w, h) ? 2 : 1;
    if (threads >= 2 && h > Band) {
        TTwoThreadDiffusion run(bitmap, newPalette, ring, range, keepZero);
        if (run.Run(progress))
            return;
    }
    DiffuseOnOneThread(bitmap, newPalette, ring, range, keepZero, progress);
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
