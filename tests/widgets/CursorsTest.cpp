// The program's pointers: eight clean black-and-white pictures with their hot spots where the
// pointer acts, built once into cursors; any other number is the normal arrow.
#include "widgets/Cursors.h"

#include <QPixmap>

#include <array>
#include <climits>

#include <gtest/gtest.h>

namespace gf {
namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;

// The pixel at (x, y), transparent outside the picture.
QRgb At(const QImage& image, int x, int y) {
    return image.rect().contains(x, y) ? image.pixel(x, y) : 0;
}

bool Opaque(const QImage& image, int x, int y) {
    return qAlpha(At(image, x, y)) != 0;
}

TEST(Cursors, PicturesAreCleanBlackOutlinesWithWhiteFill) {
    for (int n = 1; n <= kProgramCursorCount; ++n) {
        SCOPED_TRACE(n);
        const QImage image = ProgramCursorImage(n);
        ASSERT_EQ(image.size(), QSize(kProgramCursorSize, kProgramCursorSize));
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                ASSERT_TRUE(c == kBlack || c == kWhite || qAlpha(c) == 0) << x << "," << y;
                opaque += qAlpha(c) != 0;
                // White fill never touches the background: it stays visible on a white image.
                if (c == kWhite) {
                    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                        EXPECT_TRUE(Opaque(image, x + dx, y + dy)) << x << "," << y;
                }
            }
        EXPECT_GT(opaque, 40);
        for (int m = 1; m < n; ++m)
            EXPECT_NE(image, ProgramCursorImage(m)) << "pointers " << m << " and " << n;
    }
}

TEST(Cursors, HotSpotsSitWhereThePointerActs) {
    for (int n = 1; n <= kProgramCursorCount; ++n) {
        SCOPED_TRACE(n);
        const QImage image = ProgramCursorImage(n);
        const QPoint hot = ProgramCursorHotSpot(n);
        ASSERT_TRUE(image.rect().contains(hot));
        // On the picture, or in an open part of it (the cross-hair's centre, the lens) that
        // the picture closes in on from all four sides.
        int sides = 0;
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            for (int step = 1; step <= 8; ++step)
                if (Opaque(image, hot.x() + step * dx, hot.y() + step * dy)) {
                    ++sides;
                    break;
                }
        EXPECT_TRUE(Opaque(image, hot.x(), hot.y()) || sides == 4) << "hot spot off the picture";
    }
    // The cross-hair and the four-way arrow are symmetric about their hot spot; the cross-hair's
    // centre is open so the pixel under it stays visible.
    for (int n : {kCursorCross, kCursorMove}) {
        SCOPED_TRACE(n);
        const QImage image = ProgramCursorImage(n);
        const QPoint hot = ProgramCursorHotSpot(n);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (Opaque(image, x, y)) {
                    EXPECT_EQ(image.pixel(x, y), At(image, 2 * hot.x() - x, 2 * hot.y() - y))
                        << x << "," << y;
                }
    }
    EXPECT_FALSE(Opaque(ProgramCursorImage(kCursorCross), ProgramCursorHotSpot(kCursorCross).x(),
                        ProgramCursorHotSpot(kCursorCross).y()));
    // Pencil, pipette and bucket act at their lowest point: the tip, the falling drop.
    for (int n : {kCursorPen, kCursorPick, kCursorFill}) {
        SCOPED_TRACE(n);
        const QImage image = ProgramCursorImage(n);
        const QPoint hot = ProgramCursorHotSpot(n);
        EXPECT_TRUE(Opaque(image, hot.x(), hot.y()));
        for (int y = hot.y() + 1; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                EXPECT_FALSE(Opaque(image, x, y)) << x << "," << y;
    }
    // The arrow acts at its tip, the top-left corner of its picture; the hand in its palm.
    const QPoint tip = ProgramCursorHotSpot(kCursorArrowCross);
    const QImage arrow = ProgramCursorImage(kCursorArrowCross);
    EXPECT_TRUE(Opaque(arrow, tip.x(), tip.y()));
    for (int y = 0; y < arrow.height(); ++y)
        for (int x = 0; x < arrow.width(); ++x)
            if (y < tip.y() || x < tip.x()) {
                EXPECT_FALSE(Opaque(arrow, x, y)) << x << "," << y;
            }
    const QPoint palm = ProgramCursorHotSpot(kCursorHand);
    EXPECT_EQ(ProgramCursorImage(kCursorHand).pixel(palm), kWhite);
}

TEST(Cursors, CursorsAreBuiltOnceFromThePictures) {
    for (int n = 1; n <= kProgramCursorCount; ++n) {
        SCOPED_TRACE(n);
        const QCursor cursor = ProgramCursor(n);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.hotSpot(), ProgramCursorHotSpot(n));
        EXPECT_EQ(cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                  ProgramCursorImage(n));
        EXPECT_EQ(ProgramCursor(n).pixmap().cacheKey(), cursor.pixmap().cacheKey());
    }
}

TEST(Cursors, OtherNumbersGiveTheNormalArrow) {
    for (int n : {0, -1, kProgramCursorCount + 1, 100, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(ProgramCursor(n).shape(), Qt::ArrowCursor);
        EXPECT_TRUE(ProgramCursorImage(n).isNull());
        EXPECT_EQ(ProgramCursorHotSpot(n), QPoint());
    }
}

} // namespace
} // namespace gf
