// The scroll frame: ranges, pages and positions of its bars, the client area beside the visible
// bars, held-back updates with a single Changed, and painting of its own background.
#include "widgets/ScrollFrame.h"

#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>

namespace gf {
namespace {

// Each test gets a fresh 200 x 150 frame that is shown and exposed, so the geometry checks see a
// real layout; the 2-pixel border leaves 196 x 146 inside. The bar thickness t depends on the
// style, so expected rectangles are written in terms of it, and it must be positive for them to
// test anything.
struct ScrollFrameFixture : testing::Test {
    TScrollFrame frame;
    int t = 0; // bar thickness

    void SetUp() override {
        frame.resize(200, 150);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        t = frame.ScrollBarThickness();
        ASSERT_GT(t, 0);
    }
};

TEST_F(ScrollFrameFixture, BorderIsTwoPixelsAndBarsStepByOnePixel) {
    EXPECT_EQ(frame.frameWidth(), 2);
    EXPECT_EQ(frame.HorzScrollBar()->singleStep(), 1);
    EXPECT_EQ(frame.VertScrollBar()->singleStep(), 1);
    EXPECT_EQ(frame.HorzScrollBar()->focusPolicy(), Qt::NoFocus);
}

TEST_F(ScrollFrameFixture, RangeAndPageGiveTheBarLimits) {
    struct Case {
        int range, page, maximum, pageStep;
    };
    // Each case gives maximum = range - page, floored at 0, and page step = page, floored at 0:
    // 500/100 gives 400, 50/100 gives 0, -10/5 gives 0, and 10/-5 gives maximum 10 with page step
    // 0.
    for (const Case c : {Case{500, 100, 400, 100}, Case{100, 100, 0, 100}, Case{50, 100, 0, 100},
                         Case{0, 0, 0, 0}, Case{-10, 5, 0, 5}, Case{10, -5, 10, 0}}) {
        frame.SetHorzRange(c.range, c.page);
        frame.SetVertRange(c.range, c.page);
        for (QScrollBar* bar : {frame.HorzScrollBar(), frame.VertScrollBar()}) {
            EXPECT_EQ(bar->minimum(), 0);
            EXPECT_EQ(bar->maximum(), c.maximum) << c.range << " " << c.page;
            EXPECT_EQ(bar->pageStep(), c.pageStep) << c.range << " " << c.page;
        }
    }
}

TEST_F(ScrollFrameFixture, PositionsStayWithinTheRange) {
    frame.SetHorzRange(500, 100);
    frame.SetVertRange(300, 50);
    // Positions clamp to [0, maximum]: the horizontal maximum is 500 - 100 = 400, so 1000 becomes
    // 400, and the vertical maximum is 300 - 50 = 250, so -5 becomes 0.
    frame.SetHorzPosition(1000);
    frame.SetVertPosition(-5);
    EXPECT_EQ(frame.HorzPosition(), 400);
    EXPECT_EQ(frame.VertPosition(), 0);
    frame.SetVertPosition(120);
    EXPECT_EQ(frame.VertPosition(), 120);

    // Shrinking the range pulls the position back.
    frame.SetHorzRange(150, 100);
    // The new horizontal maximum is 150 - 100 = 50, so the earlier 400 is clamped down to it.
    EXPECT_EQ(frame.HorzPosition(), 50);

    // ScrollBy is relative: horizontally 50 - 20 = 30, and vertically 120 + 1000 is clamped to
    // 250.
    frame.ScrollBy(-20, 1000);
    EXPECT_EQ(frame.HorzPosition(), 30);
    EXPECT_EQ(frame.VertPosition(), 250);
    // Extreme steps clamp instead of wrapping around.
    frame.ScrollBy(INT_MIN, INT_MAX);
    // Adding INT_MIN to 30, or INT_MAX to 250, would overflow an int; the frame must clamp to 0
    // and 250 instead.
    EXPECT_EQ(frame.HorzPosition(), 0);
    EXPECT_EQ(frame.VertPosition(), 250);
}

TEST_F(ScrollFrameFixture, ClientFillsTheAreaBesideTheVisibleBars) {
    struct Case {
        bool horz, vert;
    };
    for (const Case c :
         {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        frame.SetHorzVisible(c.horz);
        frame.SetVertVisible(c.vert);
        EXPECT_EQ(frame.HorzVisible(), c.horz);
        EXPECT_EQ(frame.VertVisible(), c.vert);
        EXPECT_EQ(frame.HorzScrollBar()->isVisible(), c.horz);
        EXPECT_EQ(frame.VertScrollBar()->isVisible(), c.vert);
        // The client starts at (2, 2) inside the border. A visible vertical bar takes t from its
        // width, and a visible horizontal bar takes t from its height; with both visible the
        // client is (196 - t) x (146 - t).
        const QRect expected(2, 2, 196 - (c.vert ? t : 0), 146 - (c.horz ? t : 0));
        EXPECT_EQ(frame.Client()->geometry(), expected) << c.horz << c.vert;
        if (c.horz) {
            // The horizontal bar runs under the client, as wide as the client, with its top at 2 +
            // 146 - t = 148 - t.
            EXPECT_EQ(frame.HorzScrollBar()->geometry(), QRect(2, 148 - t, expected.width(), t));
        }
        if (c.vert) {
            // The vertical bar stands right of the client, as tall as the client, with its left
            // edge at 2 + 196 - t = 198 - t.
            EXPECT_EQ(frame.VertScrollBar()->geometry(), QRect(198 - t, 2, t, expected.height()));
        }
    }
}

TEST_F(ScrollFrameFixture, FixedThicknessAndResizeRelayOut) {
    // A fixed thickness of 11 replaces the style's value, giving a 185 x 135 client. Resizing to
    // 120 x 90 fires Resized once and leaves 105 x 75.
    QSignalSpy resized(&frame, &TScrollFrame::Resized);
    frame.SetScrollBarThickness(11);
    EXPECT_EQ(frame.ScrollBarThickness(), 11);
    EXPECT_EQ(frame.Client()->size(), QSize(196 - 11, 146 - 11));
    frame.resize(120, 90);
    EXPECT_EQ(resized.count(), 1);
    EXPECT_EQ(frame.Client()->size(), QSize(116 - 11, 86 - 11));
    // Smaller than the bars: the client is empty, never negative.
    frame.resize(8, 8);
    // An 8 x 8 frame has only 4 x 4 inside its border, less than the 11-pixel bars, so the client
    // is clamped to 0 x 0.
    EXPECT_EQ(frame.Client()->size(), QSize(0, 0));
    // A thickness of 0 goes back to the style's thickness t read in SetUp.
    frame.SetScrollBarThickness(0);
    EXPECT_EQ(frame.ScrollBarThickness(), t);
}

TEST_F(ScrollFrameFixture, ChangedFollowsEveryPositionChange) {
    frame.SetHorzRange(500, 100);
    frame.SetVertRange(500, 100);
    QSignalSpy changed(&frame, &TScrollFrame::Changed);
    frame.SetHorzPosition(10);
    EXPECT_EQ(changed.count(), 1);
    frame.SetHorzPosition(10); // no change, no signal
    EXPECT_EQ(changed.count(), 1);
    // A user's step on the bar.
    frame.VertScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(frame.VertPosition(), 1);
    frame.HorzScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(frame.HorzPosition(), 110);
}

TEST_F(ScrollFrameFixture, HeldBackUpdatesEmitOneChangedAtTheEnd) {
    frame.SetHorzRange(500, 100);
    frame.SetVertRange(500, 100);
    QSignalSpy changed(&frame, &TScrollFrame::Changed);

    // The updates nest by depth: only the outermost EndUpdate may emit, and it emits Changed once
    // however many positions moved inside.
    frame.BeginUpdate();
    frame.BeginUpdate(); // nested
    frame.SetHorzPosition(30);
    frame.SetVertPosition(40);
    frame.EndUpdate();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(frame.Updating());
    frame.SetHorzPosition(35);
    frame.EndUpdate();
    EXPECT_FALSE(frame.Updating());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(frame.HorzPosition(), 35);

    // A step that comes back where it started, and an update without changes: no signal.
    frame.BeginUpdate();
    // Vertical goes 40 to 0 and back to 40. The end state is compared with the state at
    // BeginUpdate, so this emits nothing.
    frame.SetVertPosition(0);
    frame.SetVertPosition(40);
    frame.EndUpdate();
    frame.BeginUpdate();
    frame.EndUpdate();
    EXPECT_EQ(changed.count(), 1);

    // ScrollBy is one update; an unmatched EndUpdate does nothing.
    frame.ScrollBy(5, 5);
    // ScrollBy moves both axes but emits a single Changed.
    EXPECT_EQ(changed.count(), 2);
    frame.EndUpdate();
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ScrollFrameFixture, HeldBackUpdatesDeferTheLayout) {
    const QSize before = frame.Client()->size();
    frame.BeginUpdate();
    // While updating, hiding the bars does not resize the client yet; the layout runs at EndUpdate
    // and gives the full 196 x 146.
    frame.SetVertVisible(false);
    frame.SetHorzVisible(false);
    EXPECT_EQ(frame.Client()->size(), before);
    frame.EndUpdate();
    EXPECT_EQ(frame.Client()->size(), QSize(196, 146));
}

TEST_F(ScrollFrameFixture, OnPaintFillsTheClientWhereNoChildCovers) {
    const QColor background(0, 160, 0);
    std::vector<QRect> clips;
    // The callback gets each clip the frame paints and fills it green. The blue 20 x 20 child in
    // the client's corner must keep its own colour.
    frame.OnPaint = [&](QPainter& painter, const QRect& clip) {
        clips.push_back(clip);
        painter.fillRect(clip, background);
    };
    QWidget child(frame.Client());
    child.setGeometry(0, 0, 20, 20);
    child.setAutoFillBackground(true);
    QPalette palette = child.palette();
    palette.setColor(QPalette::Window, Qt::blue);
    child.setPalette(palette);
    child.show();

    QImage image(frame.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // render paints off screen into the image at once, so the callback has run before the pixel
    // checks.
    frame.render(&image);
    EXPECT_FALSE(clips.empty());
    // (52, 52) is bare client, (7, 7) is under the child, (0, 0) is on the border, and 198 - t / 2
    // is the middle column of the vertical bar.
    EXPECT_EQ(image.pixelColor(2 + 50, 2 + 50), background);     // uncovered client
    EXPECT_EQ(image.pixelColor(2 + 5, 2 + 5), QColor(Qt::blue)); // under the child
    EXPECT_NE(image.pixelColor(0, 0), background);               // the border
    EXPECT_NE(image.pixelColor(198 - t / 2, 20), background);    // the vertical bar
}

} // namespace
} // namespace gf
