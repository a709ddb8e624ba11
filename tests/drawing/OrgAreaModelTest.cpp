// The actual-size view's model: its layout, the position that follows the drawing area's scroll
// bars, the pan and its clamping, and the picture it builds.
#include "drawing/OrgAreaModel.h"

#include "bitmap/PixelOps.h"
#include "drawing/FakeDrawAreaHost.h"

#include <gtest/gtest.h>

#include <climits>

namespace gf {
namespace {

using test::FakeDrawAreaHost;

// Every pixel tells its position apart from its neighbours.
IndexedBitmap Pattern(int w, int h) {
    IndexedBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>(1 + (x + 7 * y) % 250);
    return b;
}

class OrgAreaModelTest : public ::testing::Test {
protected:
    FakeDrawAreaHost host;
    TDrawAreaModel area{host, host.session};
    TOrgAreaModel org;

    // A size x size cell in a 400 x 300 drawing area at the given zoom.
    void Cell(int size, int zoom, int charaZoom) {
        host.session.SetCharaSize(size, size);
        host.session.SetCharaZoom(charaZoom);
        host.session.SetZoomSize(zoom);
        area.Reset();
        area.Image = Pattern(size, size);
        area.SetClientSize(400, 300);
    }

    // The shown part of the buffer is image (origin + p / zoom) of picture, for every p.
    void ExpectShows(const IndexedBitmap& picture) {
        const Rect& v = org.Layout().View;
        const int z = org.Layout().Zoom;
        const Point o = org.SourceOrigin();
        ASSERT_GE(org.OrgBuffer.Width(), v.Width());
        ASSERT_GE(org.OrgBuffer.Height(), v.Height());
        for (int y = 0; y < v.Height(); ++y)
            for (int x = 0; x < v.Width(); ++x)
                ASSERT_EQ(org.OrgBuffer.Row(y)[x], picture.Row(o.Y + y / z)[o.X + x / z])
                    << "at (" << x << ", " << y << ")";
    }
};

TEST_F(OrgAreaModelTest, LayoutCentresASmallPictureAndCutsALargeOne) {
    struct Case {
        int size, charaZoom, clientW, clientH;
        Rect view;
        bool pannable;
    };
    const Case cases[] = {
        {32, 2, 68, 68, {2, 2, 66, 66}, false},   // 64 x 64 fits: centred, arrow pointer
        {32, 1, 68, 68, {18, 18, 50, 50}, false}, // 32 x 32 fits
        {192, 1, 68, 68, {0, 0, 68, 68}, true},   // larger both ways
        {64, 1, 68, 40, {2, 0, 66, 40}, true},    // larger one way only still pans
        {32, 2, 64, 64, {0, 0, 64, 64}, false},   // exactly the client
        {32, 1, 0, 0, {0, 0, 0, 0}, true},        // no room at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " at " << c.charaZoom << " in " << c.clientW
                                        << " x " << c.clientH);
        Cell(c.size, 8, c.charaZoom);
        const TOrgLayout& l = org.LayoutView(area, true, c.clientW, c.clientH);
        EXPECT_TRUE(l.Visible);
        EXPECT_EQ(l.FullWidth, c.size * c.charaZoom);
        EXPECT_EQ(l.FullHeight, c.size * c.charaZoom);
        EXPECT_EQ(l.View, c.view);
        EXPECT_EQ(l.Pannable, c.pannable);
    }
}

TEST_F(OrgAreaModelTest, HiddenWithoutDocumentAndWhenHidden) {
    Cell(32, 8, 1);
    org.LayoutView(area, false, 68, 68);
    EXPECT_FALSE(org.Layout().Visible);
    EXPECT_EQ(org.Layout().View, Rect{});
    EXPECT_FALSE(org.Render(area));

    org.LayoutView(area, true, 68, 68);
    ASSERT_TRUE(org.Render(area));
    org.HideView();
    EXPECT_EQ(org.Layout().View, Rect{});
    EXPECT_FALSE(org.Render(area));
    // The next layout shows it again.
    EXPECT_TRUE(org.LayoutView(area, true, 68, 68).Visible);
}

TEST_F(OrgAreaModelTest, AutoPositionFollowsTheScrollBarProportionally) {
    struct Case {
        int extent, view, zoom, range, page, position, expected;
    };
    const Case cases[] = {
        // The drawing area shows everything: the view is centred on the picture.
        {192, 68, 1, 192, 192, 0, 62},
        {192, 68, 1, 0, 0, 0, 62},
        {32, 64, 2, 32, 32, 0, 0},
        // Proportional: both ends of the scroll bar are both ends of the picture.
        {192, 68, 1, 192, 33, 0, 0},
        {192, 68, 1, 192, 33, 159, 124},
        {192, 68, 1, 192, 33, 80, 62}, // 124 x 80 div 159
        {64, 67, 2, 64, 10, 27, 15},   // (128 - 67) div 2 = 30; 30 x 27 div 54
        // A picture no larger than the view stays at 0 whatever the drawing area does.
        {50, 68, 1, 50, 6, 44, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.extent << "/" << c.view << " pos " << c.position);
        EXPECT_EQ(OrgAutoPosition(c.extent, c.view, c.zoom, c.range, c.page, c.position),
                  c.expected);
    }
    // Huge values do not overflow.
    EXPECT_EQ(OrgAutoPosition(2'000'000'000, 1, 1, 2'000'000'000, 1, 1'999'999'999), 1'999'999'999);
}

TEST_F(OrgAreaModelTest, PanIsKeptWithinThePicture) {
    struct Case {
        int position, maxPosition, pan, expected, panAfter;
    };
    const Case cases[] = {
        {50, 100, 5, 55, 5},    // inside: untouched
        {10, 100, -15, 0, -10}, // beyond the left edge: the pan loses the excess
        {90, 100, 20, 100, 10}, // beyond the right edge
        {0, 0, 7, 0, 0},        // nothing to pan
        {62, 124, -62, 0, -62}, // exactly at the edge
        {0, 10, INT_MIN, 0, 0}, // extreme pans stay defined
        {10, 10, INT_MAX, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " + " << c.pan);
        int pan = c.pan;
        EXPECT_EQ(OrgApplyPan(c.position, c.maxPosition, pan), c.expected);
        EXPECT_EQ(pan, c.panAfter);
    }
}

TEST_F(OrgAreaModelTest, RenderFollowsTheDrawingAreasScroll) {
    // 192 x 192 at zoom 12 in 400 x 300: the drawing area shows 33 x 25 cells.
    Cell(192, 12, 1);
    ASSERT_EQ(area.HorzRange() - area.HorzPage(), 159);
    ASSERT_EQ(area.VertRange() - area.VertPage(), 167);
    org.LayoutView(area, true, 68, 68);
    const std::pair<Point, Point> steps[] = {
        {{0, 0}, {0, 0}}, {{159, 167}, {124, 124}}, {{80, 20}, {62, 14}}, // 124 x 20 div 167 = 14
    };
    for (const auto& [scroll, origin] : steps) {
        area.ScrollTo(scroll);
        ASSERT_TRUE(org.Render(area));
        EXPECT_EQ(org.SourceOrigin(), origin);
        ExpectShows(area.Image);
    }
    // At zoom 1 the drawing area shows every column: the view stays centred.
    area.SetZoom(1);
    ASSERT_LT(area.HorzRange() - area.HorzPage(), 1);
    org.Render(area);
    EXPECT_EQ(org.SourceOrigin().X, 62);
}

TEST_F(OrgAreaModelTest, DraggingRightShowsColumnsFurtherLeftNeverBeyondTheFirst) {
    Cell(192, 12, 1);
    org.LayoutView(area, true, 68, 68);
    area.ScrollTo({80, 0});
    org.Render(area);
    ASSERT_EQ(org.SourceOrigin().X, 62);

    EXPECT_FALSE(org.BeginPan(TMouseButton::Right, {500, 500}));
    EXPECT_FALSE(org.MovePan({510, 500}));
    EXPECT_EQ(org.PanX, 0);

    ASSERT_TRUE(org.BeginPan(TMouseButton::Left, {500, 500}));
    EXPECT_TRUE(org.MovePan({510, 497}));
    EXPECT_EQ(org.PanX, -10);
    EXPECT_EQ(org.PanY, 3);
    org.Render(area);
    EXPECT_EQ(org.SourceOrigin(), (Point{52, 3}));
    ExpectShows(area.Image);

    // Far to the right: column 0 at most; the pan keeps only what was usable, so a move back
    // shows at once.
    org.MovePan({600, 500});
    EXPECT_EQ(org.PanX, -100);
    org.Render(area);
    EXPECT_EQ(org.SourceOrigin().X, 0);
    EXPECT_EQ(org.PanX, -62);
    org.EndPan();
    EXPECT_FALSE(org.Panning());

    // The pan survives the drawing area's scrolling and later layouts.
    area.ScrollTo({159, 0});
    org.LayoutView(area, true, 68, 68);
    org.Render(area);
    EXPECT_EQ(org.SourceOrigin().X, 62);

    // A new drag starts from the pan as it stands; the middle button pans too.
    ASSERT_TRUE(org.BeginPan(TMouseButton::Middle, {0, 0}));
    org.MovePan({-500, 0});
    org.Render(area);
    EXPECT_EQ(org.SourceOrigin().X, 124);
}

TEST_F(OrgAreaModelTest, APictureThatFitsCannotBePanned) {
    Cell(32, 8, 2);
    org.LayoutView(area, true, 68, 68);
    org.BeginPan(TMouseButton::Left, {0, 0});
    org.MovePan({-9, 4});
    org.Render(area);
    EXPECT_EQ(org.SourceOrigin(), (Point{0, 0}));
    EXPECT_EQ(org.PanX, 0);
    EXPECT_EQ(org.PanY, 0);
    EXPECT_EQ(org.OrgBuffer.Width(), 64);
    ExpectShows(area.Image);
}

TEST_F(OrgAreaModelTest, OddViewSizesKeepEveryPixelSquare) {
    // CharaZoom 2 in 67 x 65: the last column and row show half a pixel, nothing is stretched.
    Cell(64, 8, 2);
    org.LayoutView(area, true, 67, 65);
    ASSERT_EQ(org.Layout().View, (Rect{0, 0, 67, 65}));
    area.ScrollTo({1000, 1000});
    ASSERT_TRUE(org.Render(area));
    EXPECT_EQ(org.SourceOrigin(), (Point{30, 31})); // (128 - 67) div 2, (128 - 65) div 2
    ExpectShows(area.Image);
}

TEST_F(OrgAreaModelTest, SelectionIsShownAsCommittingWouldDrawIt) {
    Cell(32, 8, 2);
    host.colors.BackColor = 9;
    host.session.SetTransparentEffect(true);
    IndexedBitmap floating(4, 2);
    const std::uint8_t pixels[2][4] = {{200, 9, 201, 202}, {203, 204, 9, 205}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            floating.Row(y)[x] = pixels[y][x];
    host.session.PlaceSelection({3, 4}, floating);
    // A masked colour under the selection stays.
    const std::uint8_t masked = area.Image.Row(5)[3];
    host.mask.Flags[masked] = 1;

    IndexedBitmap committed = area.Image;
    CopyIndexRect(committed, 3, 4, &host.mask, 9, {0, 0, 4, 2}, area.SelectionImage());
    ASSERT_EQ(committed.Row(5)[3], masked);
    ASSERT_EQ(committed.Row(4)[4], area.Image.Row(4)[4]); // transparent
    ASSERT_EQ(committed.Row(4)[5], 201);

    org.LayoutView(area, true, 68, 68);
    org.Render(area);
    ExpectShows(committed);

    // While the selection is being dragged open it is not drawn in.
    area.Selecting = true;
    org.Render(area);
    ExpectShows(area.Image);
    area.Selecting = false;

    // Panned away from the origin (a larger picture), the selection moves with the picture.
    Cell(192, 12, 2);
    IndexedBitmap floating222(4, 2);
    FillBitmap(floating222, 222);
    host.session.PlaceSelection({70, 80}, floating222);
    committed = area.Image;
    CopyIndexRect(committed, 70, 80, &host.mask, NoTransparentIndex, {0, 0, 4, 2},
                  area.SelectionImage());
    org.LayoutView(area, true, 67, 67);
    area.ScrollTo({50, 60});
    org.Render(area);
    ASSERT_NE(org.SourceOrigin(), (Point{0, 0}));
    ExpectShows(committed);
}

TEST_F(OrgAreaModelTest, AnImageSmallerThanTheExtentShowsBackgroundBeyondIt) {
    // During a canvas drag the extent is the dragged range while the image holds only the part
    // the drawing area shows; the view never reads past the image.
    Cell(16, 8, 1);
    host.colors.BackColor = 77;
    area.PreviewExtent = {100, 100};
    host.StartCanvasDrag();
    org.LayoutView(area, true, 68, 68);
    ASSERT_EQ(org.Layout().FullWidth, 100);
    FillBitmap(area.Image, 5);
    org.PanX = org.PanY = -100; // to the top-left corner, where the image is
    org.Render(area);
    ASSERT_EQ(org.SourceOrigin(), (Point{0, 0}));
    for (int y = 0; y < 68; ++y)
        for (int x = 0; x < 68; ++x)
            ASSERT_EQ(org.OrgBuffer.Row(y)[x], x < 16 && y < 16 ? 5 : 77) << x << ", " << y;
}

} // namespace
} // namespace gf
