#include "drawing/FloodFill.h"

#include "bitmap/BitmapChecks.h"

#include <vector>

namespace gf {

namespace {

// A run xl..xr of row y - dy that was just filled; row y is to be explored below (or above) it.
struct Segment {
    int y, xl, xr, dy;
};

} // namespace

long long FloodFillIndex(IndexedBitmap& bitmap, Point seed, ColorIndex from, ColorIndex to) {
    detail::RequireEightBit(bitmap, "FloodFillIndex");
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    if (from == to || seed.X < 0 || seed.Y < 0 || seed.X >= w || seed.Y >= h ||
        bitmap.Row(seed.Y)[seed.X] != from)
        return 0;

    // Span filling with the parent run remembered: each row is explored only where its
    // neighbour run was new, so every pixel is looked at a small constant number of times.
    long long changed = 0;
    std::vector<Segment> stack;
    auto push = [&](int y, int xl, int xr, int dy) {
        if (y + dy >= 0 && y + dy < h)
            stack.push_back({y + dy, xl, xr, dy});
    };
    push(seed.Y, seed.X, seed.X, 1);      // the row below the seed
    push(seed.Y + 1, seed.X, seed.X, -1); // the seed's own row, explored first

    while (!stack.empty()) {
        const Segment s = stack.back();
        stack.pop_back();
        const int y = s.y, dy = s.dy, x1 = s.xl, x2 = s.xr;
        std::uint8_t* row = bitmap.Row(y);

        // Extend leftwards from x1.
        int x = x1;
        while (x >= 0 && row[x] == from) {
            row[x] = to;
            --x;
        }
        changed += x1 - x;
        int left = x + 1;
        bool atRunStart = x < x1; // x1 itself was filled
        if (atRunStart) {
            if (left < x1)
                push(y, left, x1 - 1, -dy); // leaked past the parent's left end: look back
            x = x1 + 1;
        }
        for (;;) {
            if (atRunStart) {
                const int start = x;
                while (x < w && row[x] == from) {
                    row[x] = to;
                    ++x;
                }
                changed += x - start;
                push(y, left, x - 1, dy);
                if (x > x2 + 1)
                    push(y, x2 + 1, x - 1, -dy); // leaked past the right end
            }
            // The next fillable pixel still under the parent run starts another run.
            for (++x; x <= x2 && row[x] != from; ++x) {
            }
            if (x > x2)
                break;
            left = x;
            atRunStart = true;
        }
    }
    return changed;
}

} // namespace gf
