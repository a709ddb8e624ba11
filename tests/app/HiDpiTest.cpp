// On a high-density screen every image pixel of the magnified views is an exact block of device
// pixels, never smoothed: the canvas, the drawing area, the actual-size view and the palette
// grid, painted at device pixel ratios 2 and 1.5.
#include "app/EditorFixture.h"
#include "drawing/ui/UOrgArea.h"
#include "palette/ui/UPaletteArea.h"
#include "widgets/OpaquePaintBox.h"

#include <QAction>
#include <QSet>

#include <cmath>

#include <gtest/gtest.h>

using namespace gf;
using namespace gf::test;

namespace {

// A 1-pixel checkerboard of two colours that mix to a third when smoothed.
IndexedBitmap Checkerboard(int w, int h) {
    IndexedBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>(1 + (x + y) % 2);
    for (int i = 0; i < 256; ++i)
        b.ColorTable()[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 2),
                             static_cast<std::uint8_t>(255 - i), 0};
    b.ColorTable()[1] = {0, 0, 0, 0};
    b.ColorTable()[2] = {255, 255, 255, 0};
    return b;
}

// What the widget shows on a screen of the given device pixel ratio.
QImage RenderAt(QWidget* widget, qreal dpr) {
    QImage image(QSize(std::ceil(widget->width() * dpr), std::ceil(widget->height() * dpr)),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::magenta);
    widget->render(&image);
    image.setDevicePixelRatio(1);
    return image;
}

class HiDpiTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        doc = OpenCanvas(Checkerboard(64, 48), "checker.bmp");
        form->UpdateActions();
        form->Action(Command::ViewZoom1)->trigger();
        form->Action(Command::CanvasGetAll)->trigger();
        QApplication::processEvents();
        ASSERT_EQ(Area().PixelSize(), 1);
    }

    // In the top-left region of `logical` size, at ratio 2 every 2 x 2 block of device pixels
    // has one colour, and at ratios 2 and 1.5 no colour appears that the widget does not show at
    // ratio 1 (smoothing would mix new ones). The views animate their frames, so the renders
    // are compared by their structure, not pixel for pixel.
    void ExpectExactBlocks(QWidget* widget, QSize logical, const char* what) {
        SCOPED_TRACE(what);
        const QImage one = RenderAt(widget, 1);
        ASSERT_GE(one.width(), logical.width());
        ASSERT_GE(one.height(), logical.height());
        QSet<QRgb> shown;
        for (int y = 0; y < logical.height(); ++y)
            for (int x = 0; x < logical.width(); ++x)
                shown.insert(one.pixel(x, y));
        int faults = 0;
        const QImage two = RenderAt(widget, 2);
        for (int y = 0; y < logical.height() * 2; ++y)
            for (int x = 0; x < logical.width() * 2; ++x)
                if (two.pixel(x, y) != two.pixel(x & ~1, y & ~1) && ++faults <= 5)
                    ADD_FAILURE() << "block broken at device pixel " << x << "," << y;
        const QImage mid = RenderAt(widget, 1.5);
        for (const QImage* image : {&two, &mid}) {
            const int w = image == &two ? logical.width() * 2 : logical.width() * 3 / 2;
            const int h = image == &two ? logical.height() * 2 : logical.height() * 3 / 2;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (!shown.contains(image->pixel(x, y)) && ++faults <= 5)
                        ADD_FAILURE() << "mixed colour at device pixel " << x << "," << y << " of "
                                      << image->width() << " x " << image->height();
        }
        EXPECT_EQ(faults, 0);
    }

    TChildForm* doc = nullptr;
};

} // namespace

TEST_F(HiDpiTest, CheckerboardInTheDrawingAreaIsExactTwoByTwoBlocks) {
    QWidget* box = form->DrawArea()->PaintBox();
    const QImage two = RenderAt(box, 2);
    ASSERT_GE(two.width(), 64 * 2);
    // Image pixel (x, y) is black or white by its parity, as a 2 x 2 block.
    for (int y = 0; y < 48 * 2; ++y)
        for (int x = 0; x < 64 * 2; ++x) {
            const QRgb expected = (x / 2 + y / 2) % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            ASSERT_EQ(two.pixel(x, y), expected) << x << "," << y;
        }
    ExpectExactBlocks(box, QSize(64, 48), "drawing area");
}

TEST_F(HiDpiTest, CanvasActualSizeViewAndPaletteGridAreExactBlocks) {
    ExpectExactBlocks(doc->PaintBox(), QSize(64, 48), "canvas");
    ExpectExactBlocks(form->OrgArea()->PaintBox(), QSize(64, 48), "actual-size view");
    QWidget* grid = form->PaletteArea()->PaintBox();
    ExpectExactBlocks(grid, grid->size(), "palette grid");
}
