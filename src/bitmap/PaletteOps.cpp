/*
 * Finds the nearest palette colour by squared red/green/blue distance and rewrites 8-bit pixels
 * through 256-entry index tables. BuildRemapTable and ReduceColors fill such a table with
 * NearestColorIndex, one entry per index, and RemapPixels then applies it to every row, splitting
 * large pictures between two threads. ReduceColors also clears the colour-table entries it stops
 * using.
 */
#include "bitmap/PaletteOps.h"

#include "bitmap/BitmapChecks.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace gf {

int NearestColorIndex(std::span<const PaletteEntry> palette, int first, int count, RGBColor color,
                      int preferred) {
    const int r = color.Red, g = color.Green, b = color.Blue;
    // The range is cut in 64-bit arithmetic so first + count cannot overflow; for example first
    // -2, count 5 over 300 entries searches [0, 3).
    const auto begin = std::max<std::int64_t>(first, 0);
    const auto end = std::min<std::int64_t>(std::int64_t{first} + count,
                                            static_cast<std::int64_t>(palette.size()));
    int best = INT_MAX;
    // Starting at first makes an empty range return first, even when first lies outside the
    // palette.
    int result = first;
    for (auto i = begin; i < end; ++i) {
        const PaletteEntry& e = palette[static_cast<std::size_t>(i)];
        const int dr = e.Red - r, dg = e.Green - g, db = e.Blue - b;
        const int d = dr * dr + dg * dg + db * db;
        // Strict < keeps the lowest index on a tie; preferred replaces an equal earlier match. For
        // example, entries 3 and 7 both at distance 25 with preferred 7: 3 is taken first, then 7
        // replaces it.
        if (d < best || (i == preferred && d == best)) {
            best = d;
            result = static_cast<int>(i);
        }
    }
    return result;
}

void BuildRemapTable(RemapTable& table, std::span<const PaletteEntry> palette, int first, int count,
                     const std::array<PaletteEntry, 256>& colors) {
    // An empty range answers first, which must itself be a usable index.
    if (first < 0 || first > 255)
        throw std::invalid_argument("BuildRemapTable: first index out of range");
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& c = colors[static_cast<std::size_t>(i)];
        table[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(NearestColorIndex(palette, first, count, ColorOf(c), i));
    }
}

namespace {

void RemapRows(IndexedBitmap& bitmap, const RemapTable& table, int from, int to) {
    const int w = bitmap.Width();
    for (int y = from; y < to; ++y) {
        std::uint8_t* row = bitmap.Row(y);
        int x = 0;
        // Eight pixels a step: one load and one store instead of eight of each.
        for (; x + 8 <= w; x += 8) {
            std::uint64_t v;
            std::memcpy(&v, row + x, sizeof v);
            std::uint64_t out = 0;
            for (int i = 0; i < 8; ++i)
                out |= std::uint64_t{table[v >> (8 * i) & 0xFF]} << (8 * i);
            std::memcpy(row + x, &out, sizeof out);
        }
        for (; x < w; ++x)
            row[x] = table[row[x]];
    }
}

} // namespace

void RemapPixels(IndexedBitmap& bitmap, const RemapTable& table) {
    detail::RequireEightBit(bitmap, "RemapPixels");
    const int h = bitmap.Height();
    // A large picture is shared with a second thread, half the rows each; below a million
    // pixels starting one costs more than it saves.
    if (static_cast<long long>(bitmap.Width()) * h >= (1 << 20) &&
        std::thread::hardware_concurrency() >= 2) {
        // Without this, both threads' non-const Row() calls could copy the shared pixels at the
        // same time.
        bitmap.MakeOwn(); // before two threads ask for rows to write
        std::thread lower;
        try {
            lower = std::thread([&bitmap, &table, h] { RemapRows(bitmap, table, h / 2, h); });
        } catch (const std::system_error&) {
            // When no thread can be started, this thread does every row.
            RemapRows(bitmap, table, 0, h);
            return;
        }
        RemapRows(bitmap, table, 0, h / 2);
        lower.join();
        return;
    }
    RemapRows(bitmap, table, 0, h);
}

void ReduceColors(IndexedBitmap& bitmap, int n) {
    detail::RequireEightBit(bitmap, "ReduceColors");
    n = std::clamp(n, 0, 256);
    auto& colors = bitmap.ColorTable();
    std::array<PaletteEntry, 256> entries;
    for (std::size_t i = 0; i < 256; ++i)
        entries[i] = ToPaletteEntry(colors[i]);

    RemapTable table;
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = entries[static_cast<std::size_t>(i)];
        // An index below n prefers itself, so it keeps its value even when a lower entry has the
        // same colour.
        const int preferred = i < n ? i : 0;
        // With n = 0 the range is empty and everything goes to index 0.
        table[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(NearestColorIndex(entries, 0, n, ColorOf(e), preferred));
    }
    RemapPixels(bitmap, table);
    // Entries n..255 become all-zero RGBQuad values.
    for (std::size_t i = static_cast<std::size_t>(n); i < 256; ++i)
        colors[i] = RGBQuad{};
}

} // namespace gf
