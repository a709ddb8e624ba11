#pragma once
// A drawing area with a 16 x 16 cell of colour 0 at pixel size 8 in a 400 x 300 client area,
// an active document and a recording host.
#include "drawing/DrawAreaModel.h"
#include "drawing/FakeDrawAreaHost.h"

#include "bitmap/PixelOps.h"

#include <gtest/gtest.h>

#include <vector>

namespace gf::test {

class DrawAreaTest : public ::testing::Test {
protected:
    static constexpr int Cell = 8; // pixel size of the fixture

    FakeDrawAreaHost host;
    TDrawAreaModel model{host, host.session};

    void SetUp() override {
        host.session.SetCharaSize(16, 16);
        host.session.SetZoomSize(8);
        model.Reset();
        model.SetClientSize(400, 300);
    }

    // Paint-box point at the centre of image cell (x, y).
    Point ClientOf(Point cell) const {
        const int s = model.PixelSize();
        return {(cell.X - model.HorzPos()) * s + s / 2, (cell.Y - model.VertPos()) * s + s / 2};
    }

    // Presses at the first cell, moves through the others and releases at the last.
    void Stroke(const std::vector<Point>& cells, TModifierKeys keys = {},
                TMouseButton button = TMouseButton::Left) {
        Point p = ClientOf(cells.front());
        model.MouseMove(p.X, p.Y, keys);
        model.MouseDown(button, p.X, p.Y, keys);
        for (std::size_t i = 1; i < cells.size(); ++i) {
            p = ClientOf(cells[i]);
            model.MouseMove(p.X, p.Y, keys);
        }
        model.MouseUp(button, p.X, p.Y, keys);
    }

    void FillImage(ColorIndex c) { FillBitmap(model.Image, c); }
};

} // namespace gf::test
