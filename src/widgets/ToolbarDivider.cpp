/*
 * Draws a vertical groove of two one-pixel lines down the middle of a fixed-width strip, inset two
 * pixels from the top and three from the bottom.
 */
#include "widgets/ToolbarDivider.h"

#include <QPainter>

namespace gf {

TToolbarDivider::TToolbarDivider(QWidget* parent) : QWidget(parent) {
    setFixedWidth(kWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

QSize TToolbarDivider::sizeHint() const {
    return QSize(kWidth, 22);
}

void TToolbarDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // With kWidth 8 the lines fall at x 3 and 4; a strip under 5 pixels tall makes bottom smaller
    // than top, and nothing is drawn.
    const int x = kWidth / 2 - 1;
    const int top = 2;
    const int bottom = height() - 3;
    if (bottom < top)
        return;
    // A shadow line with a highlight beside it reads as a groove.
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(x, top, x, bottom);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(x + 1, top, x + 1, bottom);
}

} // namespace gf
