// Window placement: the 44-byte record, saving and restoring it through the settings store, and
// keeping a restored window on a screen.
#include "platform/FormArranger.h"

#include "platform/Registry.h"
#include "platform/TempRegistry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <climits>

namespace gf {
namespace {

// The placement lives under kValue in the store's root key. StoreValue below writes there
// directly, and LoadPlacement given kComponent picks that value up.
const QString kComponent = QStringLiteral("GlyphforgeMainForm");
const QString kValue = QStringLiteral("GlyphforgeMainForm_Placement");

class FormArrangerTest : public ::testing::Test {
protected:
    // Writes raw bytes as the placement value, creating the root key if it is missing, so tests
    // can hand LoadPlacement records that SavePlacement would never produce. An ASSERT failing
    // here ends only this helper, not the calling test.
    void StoreValue(const QByteArray& data) {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(QString(), true));
        registry.WriteBinary(kValue, data);
    }
    // The primary screen's usable rectangle. The off-screen cases are judged against it.
    static QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    test::TempRegistry store_;
};

// Sets only the show command and the rectangle; the other fields keep their defaults. Right and
// bottom are exclusive edges, so Record(kShowNormal, 20, 30, 320, 230) is the 300 x 200 window
// QRect(20, 30, 300, 200).
TWindowPlacement Record(quint32 show, int left, int top, int right, int bottom) {
    TWindowPlacement p;
    p.showCmd = show;
    p.left = left;
    p.top = top;
    p.right = right;
    p.bottom = bottom;
    return p;
}

TEST_F(FormArrangerTest, RecordIsFortyFourLittleEndianBytes) {
    TWindowPlacement p = Record(kShowMaximized, 10, 20, 810, 620);
    // Flags and both positions get non-zero, negative and multi-byte values, so a wrong sign or
    // byte order in the encoder shows in the comparison.
    p.flags = 2;
    p.minPosition = QPoint(-1, -1);
    p.maxPosition = QPoint(-4, 0x01020304);
    const unsigned char expected[44] = {
        44,   0,    0,    0,                            // length
        2,    0,    0,    0,                            // flags
        3,    0,    0,    0,                            // show command
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // minimised position
        0xFC, 0xFF, 0xFF, 0xFF, 4,    3,    2,    1,    // maximised position
        10,   0,    0,    0,    20,   0,    0,    0,    // left, top
        0x2A, 3,    0,    0,    0x6C, 2,    0,    0,    // right, bottom
    };
    const QByteArray bytes = EncodePlacement(p);
    ASSERT_EQ(bytes.size(), 44);
    EXPECT_EQ(bytes, QByteArray(reinterpret_cast<const char*>(expected), 44));

    const std::optional<TWindowPlacement> back = DecodePlacement(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->length, 44u);
    EXPECT_EQ(back->flags, 2u);
    EXPECT_EQ(back->showCmd, 3u);
    EXPECT_EQ(back->minPosition, QPoint(-1, -1));
    EXPECT_EQ(back->maxPosition, QPoint(-4, 0x01020304));
    // QRect's bottom-right corner is inclusive, hence the minus one: edges 810 and 620 give an 800
    // x 600 rectangle at (10, 20).
    EXPECT_EQ(QRect(QPoint(back->left, back->top), QPoint(back->right - 1, back->bottom - 1)),
              QRect(10, 20, 800, 600));

    // Only exactly 44 bytes decode: one byte short, one byte extra and no bytes are each refused.
    EXPECT_FALSE(DecodePlacement(bytes.left(43)));
    EXPECT_FALSE(DecodePlacement(bytes + '\0'));
    EXPECT_FALSE(DecodePlacement(QByteArray()));
}

TEST_F(FormArrangerTest, SaveWritesTheNormalRectangleAndShowState) {
    QWidget window;
    window.setGeometry(100, 120, 640, 480);
    SavePlacement(window, kComponent);
    {
        TRegistry registry;
        const std::optional<TWindowPlacement> p = DecodePlacement(registry.ReadBinary(kValue));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->length, 44u);
        EXPECT_EQ(p->showCmd, unsigned(kShowNormal));
        EXPECT_EQ(p->left, 100);
        EXPECT_EQ(p->top, 120);
        // Saved edges are exclusive: 100 + 640 = 740 and 120 + 480 = 600.
        EXPECT_EQ(p->right, 740);
        EXPECT_EQ(p->bottom, 600);
    }
    // Maximised, the record still holds the rectangle the window returns to.
    window.setWindowState(Qt::WindowMaximized);
    SavePlacement(window, kComponent);
    const std::optional<TWindowPlacement> p = DecodePlacement(TRegistry().ReadBinary(kValue));
    ASSERT_TRUE(p);
    // The show command carries the maximised state apart from the rectangle.
    EXPECT_EQ(p->showCmd, unsigned(kShowMaximized));
    EXPECT_EQ(QRect(p->left, p->top, p->right - p->left, p->bottom - p->top),
              QRect(100, 120, 640, 480));
}

TEST_F(FormArrangerTest, LoadRestoresRectangleAndShowState) {
    QWidget window;
    window.setGeometry(100, 120, 640, 480);
    window.setWindowState(Qt::WindowMaximized);
    SavePlacement(window, kComponent);
    store_.Reload();

    QWidget restored;
    restored.setGeometry(0, 0, 300, 200);
    // With the show state taken, the window is maximised and its normal geometry becomes the
    // stored rectangle, replacing the 300 x 200 it started with.
    ASSERT_TRUE(LoadPlacement(restored, kComponent, true));
    EXPECT_TRUE(restored.isMaximized());
    EXPECT_EQ(restored.normalGeometry(), QRect(100, 120, 640, 480));

    // Without the show state only the rectangle is taken.
    QWidget plain;
    // The same maximised record, read without its show state, sets the geometry directly and
    // leaves the window unmaximised.
    ASSERT_TRUE(LoadPlacement(plain, kComponent, false));
    EXPECT_FALSE(plain.isMaximized());
    EXPECT_EQ(plain.geometry(), QRect(100, 120, 640, 480));

    // A maximised window asked to show normal comes back to the stored rectangle.
    StoreValue(EncodePlacement(Record(kShowNormal, 30, 40, 430, 340)));
    // restored is still maximised from the first load. The normal record un-maximises it and sets
    // edges (30, 40) to (430, 340), a 400 x 300 window.
    ASSERT_TRUE(LoadPlacement(restored, kComponent, true));
    EXPECT_FALSE(restored.isMaximized());
    EXPECT_EQ(restored.geometry(), QRect(30, 40, 400, 300));

    StoreValue(EncodePlacement(Record(kShowMinimized, 30, 40, 430, 340)));
    // A minimised show command is applied as well.
    ASSERT_TRUE(LoadPlacement(restored, kComponent, true));
    EXPECT_TRUE(restored.isMinimized());
}

TEST_F(FormArrangerTest, OnlyAFortyFourByteBinaryValueIsUsed) {
    const QByteArray good = EncodePlacement(Record(kShowMaximized, 30, 40, 430, 340));
    QWidget window;
    window.setGeometry(10, 10, 200, 100);
    const QRect before = window.geometry();

    // Before anything is stored the load fails, and the KeyExists check on the root shows that the
    // failed load created no key.
    EXPECT_FALSE(LoadPlacement(window, kComponent, true)); // nothing stored
    EXPECT_FALSE(TRegistry().KeyExists(QString()));        // and nothing created

    // Records one byte short, one byte long or empty are refused. The window keeps its geometry
    // and stays unmaximised, although the good record would maximise it.
    for (const QByteArray& bad : {good.left(43), good + 'x', QByteArray()}) {
        StoreValue(bad);
        EXPECT_FALSE(LoadPlacement(window, kComponent, true)) << bad.size();
        EXPECT_EQ(window.geometry(), before);
        EXPECT_FALSE(window.isMaximized());
    }
    {
        TRegistry registry;
        // The good record's bytes written as hex text: a string-typed value is refused.
        registry.WriteString(kValue, QString::fromLatin1(good.toHex()));
    }
    EXPECT_FALSE(LoadPlacement(window, kComponent, true));
    EXPECT_EQ(window.geometry(), before);

    // Deleting the value (but not the key) leaves the window where it is.
    StoreValue(good);
    // Only the value goes; the root key made by StoreValue stays, and the load still fails.
    TRegistry().DeleteValue(kValue);
    EXPECT_FALSE(LoadPlacement(window, kComponent, true));
    EXPECT_EQ(window.geometry(), before);
}

TEST_F(FormArrangerTest, AWindowOffEveryScreenComesBackOntoOne) {
    const QRect area = Available();
    struct Case {
        const char* what;
        TWindowPlacement record;
        QRect expected; // null: must lie inside the available area
    };
    const Case cases[] = {
        {"on screen", Record(kShowNormal, 20, 30, 320, 230), QRect(20, 30, 300, 200)},
        {"partly on screen", Record(kShowNormal, area.right() - 50, 30, area.right() + 250, 230),
         QRect(area.right() - 50, 30, 300, 200)},
        {"far right and below", Record(kShowNormal, 5000, 5000, 5300, 5200), QRect()},
        {"far left", Record(kShowNormal, -5000, 10, -4700, 210), QRect()},
        {"off screen and bigger than it",
         Record(kShowNormal, -9000, -9000, -9000 + area.width() * 3, -9000 + area.height() / 2),
         QRect()},
        {"on screen and bigger than it",
         Record(kShowNormal, area.left() + 10, area.top() + 10, area.left() + area.width() * 2,
                area.top() + area.height() * 2),
         QRect()},
        {"wider than the screen",
         Record(kShowNormal, area.left() - 40, area.top() + 20, area.right() + 300,
                area.top() + 220),
         QRect(area.left(), area.top() + 20, area.width(), 200)},
        {"taller than the screen",
         Record(kShowNormal, area.left() + 30, area.top() + 50, area.left() + 330,
                area.top() + area.height() + 90),
         QRect(area.left() + 30, area.top(), 300, area.height())},
        {"extreme numbers", Record(kShowNormal, INT_MIN, INT_MIN, INT_MAX, INT_MAX), QRect()},
        {"far out, tiny", Record(kShowNormal, INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX),
         QRect()},
    };
    // Each case starts from a fresh 100 x 100 window at (1, 1), so no result carries into the next
    // case.
    for (const Case& c : cases) {
        QWidget window;
        window.setGeometry(1, 1, 100, 100);
        StoreValue(EncodePlacement(c.record));
        ASSERT_TRUE(LoadPlacement(window, kComponent, true)) << c.what;
        // A null expected rectangle leaves the exact spot open, but the whole window must fit
        // inside the available area. This covers records far off screen, records larger than the
        // screen and records at the int limits.
        if (c.expected.isNull()) {
            EXPECT_TRUE(area.contains(window.geometry()))
                << c.what << ": " << window.geometry().x() << "," << window.geometry().y() << " "
                << window.width() << "x" << window.height();
        } else {
            // In the exact cases, a window on screen or partly on screen is kept as stored. A
            // window wider than the screen is cut to the area's width at its left edge, keeping
            // top and height. A taller one is cut to the area's height at its top, keeping left
            // and width.
            EXPECT_EQ(window.geometry(), c.expected) << c.what;
        }
    }
}

// The record's edges are crossed (400 > 100 and 300 > 50), so its rectangle is empty. The geometry
// stays at (10, 20), 200 x 100, while the maximised state is still applied.
TEST_F(FormArrangerTest, AnEmptyRectangleKeepsTheGeometryButTakesTheShowState) {
    QWidget window;
    window.setGeometry(10, 20, 200, 100);
    StoreValue(EncodePlacement(Record(kShowMaximized, 400, 300, 100, 50)));
    ASSERT_TRUE(LoadPlacement(window, kComponent, true));
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(window.normalGeometry(), QRect(10, 20, 200, 100));
}

} // namespace
} // namespace gf
