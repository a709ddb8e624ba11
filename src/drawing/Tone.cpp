#include "drawing/Tone.h"

#include <algorithm>

namespace gf {

namespace {

// Rows y = 0..3, characters x = 0..3; '1' draws. From dense (A) to sparse (H).
constexpr const char* ToneTable[ToneCount][4] = {
    {"1111", "1111", "1111", "1111"}, // A: 16
    {"0111", "1111", "1101", "1111"}, // B: 14
    {"0101", "1111", "0101", "1111"}, // C: 12
    {"0101", "1011", "0101", "1110"}, // D: 10
    {"0101", "1010", "0101", "1010"}, // E: 8
    {"0101", "0010", "0101", "1000"}, // F: 6
    {"0101", "0000", "0101", "0000"}, // G: 4
    {"0001", "0000", "0100", "0000"}, // H: 2
};

} // namespace

int TTonePattern::DrawnCount() const {
    int n = 0;
    for (const auto& row : Cells)
        n += static_cast<int>(std::count(row.begin(), row.end(), true));
    return n;
}

TTonePattern MakeTonePattern(int tone, bool shift) {
    const int t = std::clamp(tone, 1, ToneCount) - 1;
    TTonePattern p;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Shifted: cell x shows the table's cell x - 1 (wrapping), one pixel to the right.
            const int from = shift ? (x + 3) % 4 : x;
            p.Cells[y][x] = ToneTable[t][y][from] == '1';
        }
    return p;
}

} // namespace gf
