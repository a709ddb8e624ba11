/*
 * Checks the line and box rasterisers. RasterLine hands each pixel of a line to a callback, and
 * LinePoints collects them in order. RasterRectangle, RasterRoundRect and RasterEllipse hand a
 * callback half-open spans (y, left, right) within a clip, and BoxPixels expands these into
 * pixels, counting how often each was reported. The tests compare the resulting pixel sets with
 * exact expectations and with general properties: end points, pixel counts, 8-connectivity, mirror
 * symmetry, the outline being the border of the filled form, clipping, and coordinates near the
 * limits of int.
 */
#include "drawing/Raster.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gf {
namespace {

using Pixel = std::pair<int, int>;

// Keeps pixels in the order the callback reports them, so tests can check the direction of travel
// as well as the set.
std::vector<Pixel> LinePoints(Point p, Point q) {
    std::vector<Pixel> out;
    RasterLine(p, q, [&](int x, int y) { out.emplace_back(x, y); });
    return out;
}

// From (0, 0) to (5, 2), x is the longer axis: there is one pixel per x, and y steps at x = 2 and
// x = 4. A zero-length line gives its single point, and a line going up runs through negative y in
// order.
TEST(RasterLine, FollowsTheStepRuleWithBothEnds) {
    EXPECT_EQ(LinePoints({0, 0}, {5, 2}),
              (std::vector<Pixel>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
    EXPECT_EQ(LinePoints({3, 4}, {3, 4}), (std::vector<Pixel>{{3, 4}}));
    EXPECT_EQ(LinePoints({0, 0}, {0, -3}), (std::vector<Pixel>{{0, 0}, {0, -1}, {0, -2}, {0, -3}}));
}

TEST(RasterLine, EndPointsCountConnectivityAndMirrorSymmetry) {
    const std::vector<std::pair<Point, Point>> lines = {
        {{0, 0}, {5, 2}},   {{0, 0}, {2, 5}},    {{-3, 1}, {7, 4}},  {{0, 0}, {7, 7}},
        {{2, 9}, {-4, 0}},  {{0, 0}, {13, 1}},   {{1, 1}, {1, 12}},  {{0, 0}, {6, 3}},
        {{10, 0}, {0, 10}}, {{-5, -5}, {8, -2}}, {{0, 0}, {100, 37}}};
    for (const auto& [p, q] : lines) {
        const auto pts = LinePoints(p, q);
        const std::string name = "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")->(" +
                                 std::to_string(q.X) + "," + std::to_string(q.Y) + ")";
        ASSERT_FALSE(pts.empty()) << name;
        EXPECT_EQ(pts.front(), Pixel(p.X, p.Y)) << name;
        EXPECT_EQ(pts.back(), Pixel(q.X, q.Y)) << name;
        const int ax = std::abs(q.X - p.X), ay = std::abs(q.Y - p.Y);
        // There is one pixel per step along the longer axis, counting both ends: (0, 0) to (5, 2)
        // gives max(5, 2) + 1 = 6.
        EXPECT_EQ(static_cast<int>(pts.size()), std::max(ax, ay) + 1) << name;
        // Neighbouring pixels differ by at most 1 on each axis, so the line has no gaps.
        for (std::size_t i = 1; i < pts.size(); ++i) {
            EXPECT_LE(std::abs(pts[i].first - pts[i - 1].first), 1) << name;
            EXPECT_LE(std::abs(pts[i].second - pts[i - 1].second), 1) << name;
        }
        // Mirroring the end points mirrors every point, in the same order.
        const auto mx = LinePoints({-p.X, p.Y}, {-q.X, q.Y});
        const auto my = LinePoints({p.X, -p.Y}, {q.X, -q.Y});
        const auto sw = LinePoints({p.Y, p.X}, {q.Y, q.X});
        ASSERT_EQ(mx.size(), pts.size()) << name;
        ASSERT_EQ(sw.size(), pts.size()) << name;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            EXPECT_EQ(mx[i], Pixel(-pts[i].first, pts[i].second)) << name;
            EXPECT_EQ(my[i], Pixel(pts[i].first, -pts[i].second)) << name;
            EXPECT_EQ(sw[i], Pixel(pts[i].second, pts[i].first)) << name;
        }
    }
}

TEST(RasterLine, FarApartEndsDoNotOverflow) {
    int count = 0;
    Pixel last;
    // The steps are small (dx = 3, dy = -2), but the ends sit at the limits of int, so any
    // coordinate computed past either end would leave the int range. Four pixels, max(3, 2) + 1,
    // are expected.
    RasterLine({INT_MAX - 3, INT_MIN + 2}, {INT_MAX, INT_MIN}, [&](int x, int y) {
        ++count;
        last = {x, y};
    });
    EXPECT_EQ(count, 4);
    EXPECT_EQ(last, Pixel(INT_MAX, INT_MIN));
}

// Selects which box rasteriser BoxPixels calls, so one test body can run over all three.
enum class Shape { Rectangle, RoundRect, Ellipse };

// Pixels reported by the box rasteriser, with how often each was reported.
std::map<Pixel, int> BoxPixels(Shape shape, const Rect& box, bool filled,
                               const Rect& clip = {INT_MIN, INT_MIN, INT_MAX, INT_MAX}) {
    // The default clip spans the whole int range. The sink expects every span to be non-empty, and
    // counting each pixel lets tests catch spans that overlap or repeat.
    std::map<Pixel, int> out;
    auto sink = [&](int y, int l, int r) {
        EXPECT_LT(l, r);
        for (int x = l; x < r; ++x)
            ++out[{x, y}];
    };
    switch (shape) {
    case Shape::Rectangle:
        RasterRectangle(box, filled, clip, sink);
        break;
    case Shape::RoundRect:
        RasterRoundRect(box, filled, clip, sink);
        break;
    case Shape::Ellipse:
        RasterEllipse(box, filled, clip, sink);
        break;
    }
    return out;
}

// Drops the report counts and keeps only the set of pixels.
std::set<Pixel> Keys(const std::map<Pixel, int>& m) {
    std::set<Pixel> s;
    for (const auto& [p, n] : m)
        s.insert(p);
    return s;
}

// Walks depth-first from the first pixel through its 8 neighbours. The set is connected when the
// walk reaches every pixel, and an empty set counts as connected.
bool EightConnected(const std::set<Pixel>& s) {
    if (s.empty())
        return true;
    std::set<Pixel> seen{*s.begin()};
    std::vector<Pixel> todo{*s.begin()};
    while (!todo.empty()) {
        const Pixel p = todo.back();
        todo.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const Pixel n{p.first + dx, p.second + dy};
                if (s.count(n) && seen.insert(n).second)
                    todo.push_back(n);
            }
    }
    return seen.size() == s.size();
}

TEST(RasterBox, ShapesAreConfinedSymmetricAndTouchEverySide) {
    for (Shape shape : {Shape::Rectangle, Shape::RoundRect, Shape::Ellipse}) {
        for (int w = 1; w <= 23; ++w) {
            for (int h = 1; h <= 23; ++h) {
                // The box starts at (3, -2), so negative coordinates are covered, and every width
                // and height from 1 to 23, odd and even, is tried.
                const Rect box{3, -2, 3 + w, -2 + h};
                const std::string name = "shape " + std::to_string(static_cast<int>(shape)) + " " +
                                         std::to_string(w) + "x" + std::to_string(h);
                const auto filledCount = BoxPixels(shape, box, true);
                const auto outlineCount = BoxPixels(shape, box, false);
                const auto filled = Keys(filledCount);
                const auto outline = Keys(outlineCount);
                // No pixel may be reported twice, either in the filled form or in the outline.
                for (const auto& [p, n] : filledCount)
                    ASSERT_EQ(n, 1) << name << " reported twice";
                for (const auto& [p, n] : outlineCount)
                    ASSERT_EQ(n, 1) << name << " reported twice";

                std::set<int> rows, columns;
                for (const auto& [x, y] : filled) {
                    ASSERT_TRUE(x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom)
                        << name;
                    // Mirror images about both centre lines.
                    ASSERT_TRUE(filled.count({box.Left + box.Right - 1 - x, y})) << name;
                    // x mirrors to Left + Right - 1 - x, and y to Top + Bottom - 1 - y. With w = 5
                    // the box spans x 3..7, so 3 pairs with 7 and 5 pairs with itself.
                    ASSERT_TRUE(filled.count({x, box.Top + box.Bottom - 1 - y})) << name;
                    rows.insert(y);
                    columns.insert(x);
                }
                // Having a pixel in every row and every column means the shape reaches all four
                // sides of the box.
                EXPECT_EQ(static_cast<int>(rows.size()), h) << name << ": every row";
                EXPECT_EQ(static_cast<int>(columns.size()), w) << name << ": every column";

                // The outline is the filled form's border, one pixel wide and closed.
                std::set<Pixel> border;
                // The border is every filled pixel that lacks a left, right, upper or lower
                // neighbour. The outline must be exactly this set and must be 8-connected.
                for (const auto& [x, y] : filled)
                    if (!filled.count({x - 1, y}) || !filled.count({x + 1, y}) ||
                        !filled.count({x, y - 1}) || !filled.count({x, y + 1}))
                        border.insert({x, y});
                EXPECT_EQ(outline, border) << name;
                EXPECT_TRUE(EightConnected(outline)) << name;

                if (shape == Shape::Rectangle) {
                    EXPECT_EQ(static_cast<int>(filled.size()), w * h) << name;
                    for (const auto& [x, y] : outline)
                        EXPECT_TRUE(x == box.Left || x == box.Right - 1 || y == box.Top ||
                                    y == box.Bottom - 1)
                            << name;
                    // When w or h is at most 2, every pixel lies on an edge, so the outline is the
                    // whole w x h. Otherwise it is the ring; for example, 5 x 4 gives 2 x (5 + 4)
                    // - 4 = 14.
                    EXPECT_EQ(static_cast<int>(outline.size()),
                              w <= 2 || h <= 2 ? w * h : 2 * (w + h) - 4)
                        << name;
                }
                // Transposing within the box maps (Left + a, Top + b) to (Left + b, Top + a), and
                // a square ellipse must map onto itself.
                if (shape == Shape::Ellipse && w == h) {
                    // A circle looks the same after swapping the axes.
                    for (const auto& [x, y] : filled)
                        ASSERT_TRUE(
                            filled.count({box.Left + (y - box.Top), box.Top + (x - box.Left)}))
                            << name;
                }
            }
        }
    }
}

TEST(RasterBox, CornersAndCurvesHaveTheExpectedShape) {
    // A 10 x 10 circle: rows of 4, 8, 8, 10 ... pixels from the top.
    const auto circle = Keys(BoxPixels(Shape::Ellipse, {0, 0, 10, 10}, true));
    // Counts pixels per row so the whole profile is compared from top to bottom.
    std::vector<int> widths(10);
    for (const auto& [x, y] : circle)
        ++widths[static_cast<std::size_t>(y)];
    EXPECT_EQ(widths, (std::vector<int>{4, 8, 8, 10, 10, 10, 10, 8, 8, 4}));

    // A rounded rectangle keeps straight sides between its 10 x 10 corners and cuts its corners.
    const auto round = Keys(BoxPixels(Shape::RoundRect, {0, 0, 30, 20}, false));
    // Rows 5 to 14 and columns 5 to 24 lie past each corner's half, 10 / 2 = 5 pixels from each
    // end, and must be straight runs along the box's edges.
    for (int y = 5; y < 15; ++y) {
        EXPECT_TRUE(round.count({0, y})) << y;
        EXPECT_TRUE(round.count({29, y})) << y;
    }
    for (int x = 5; x < 25; ++x) {
        EXPECT_TRUE(round.count({x, 0})) << x;
        EXPECT_TRUE(round.count({x, 19})) << x;
    }
    // The box corner and the pixels next to it are cut away, while (1, 1) and (0, 3) lie on the
    // corner's arc.
    EXPECT_FALSE(round.count({0, 0}));
    EXPECT_FALSE(round.count({0, 1}));
    EXPECT_FALSE(round.count({2, 0}));
    EXPECT_TRUE(round.count({1, 1}));
    EXPECT_TRUE(round.count({0, 3}));
    EXPECT_FALSE(round.count({29, 19}));
    // Wider than tall: the flat ellipse's middle rows reach both sides.
    const auto flat = Keys(BoxPixels(Shape::Ellipse, {0, 0, 40, 2}, true));
    // 80 = 40 x 2, so both rows of a 2-pixel-tall ellipse span its full width.
    EXPECT_EQ(flat.size(), 80u);
}

// The box sticks out of the clip on every side. For each shape and both fill modes, the clipped
// result must equal the unclipped pixels that lie inside the clip.
TEST(RasterBox, ClipKeepsExactlyThePixelsInside) {
    const Rect box{-7, -5, 19, 14};
    const Rect clip{0, 0, 9, 6};
    for (Shape shape : {Shape::Rectangle, Shape::RoundRect, Shape::Ellipse})
        for (bool filled : {false, true}) {
            std::set<Pixel> expected;
            for (const Pixel& p : Keys(BoxPixels(shape, box, filled)))
                if (p.first >= clip.Left && p.first < clip.Right && p.second >= clip.Top &&
                    p.second < clip.Bottom)
                    expected.insert(p);
            EXPECT_EQ(Keys(BoxPixels(shape, box, filled, clip)), expected);
        }
}

TEST(RasterBox, HugeBoxesOnlyCostTheClippedRows) {
    // Ends far beyond any image: no overflow, and only the clip's rows are visited.
    const Rect box{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
    const Rect clip{0, 0, 64, 64};
    for (bool filled : {false, true}) {
        const auto pixels = BoxPixels(Shape::Ellipse, box, filled, clip);
        // The centre of the box lies in the clip: a filled ellipse covers it, the outline
        // passes far away.
        EXPECT_EQ(pixels.size(), filled ? 64u * 64u : 0u);
    }
    // A zero-width box and a box whose Right lies left of its Left both report nothing.
    EXPECT_TRUE(BoxPixels(Shape::Ellipse, {0, 0, 0, 5}, true).empty());
    EXPECT_TRUE(BoxPixels(Shape::Rectangle, {5, 5, 4, 9}, false).empty());
}

} // namespace
} // namespace gf
