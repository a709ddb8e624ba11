/*
 * Draws a one-line text button by hand, keeping the text in text_ instead of QAbstractButton's
 * text. The size hints are measured from that text and the current font. paintEvent paints the
 * fill, dashed border, elided text and focus frame in that order, each over the one before.
 */
#include "widgets/DashBox.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace gf {

namespace {
constexpr int kMarginX = 6; // text inset from the border, left and right
// Vertical inset of the text; like kMarginX it counts twice in both size hints.
constexpr int kMarginY = 4;
} // namespace

TDashBox::TDashBox(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &TDashBox::Clicked);
}

TDashBox::TDashBox(const QString& text, QWidget* parent) : TDashBox(parent) {
    SetText(text);
}

void TDashBox::SetText(const QString& text) {
    // The same text again causes no relayout and no repaint.
    if (text_ == text)
        return;
    text_ = text;
    updateGeometry();
    update();
}

QSize TDashBox::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text_) + 2 * kMarginX, metrics.height() + 2 * kMarginY);
}

QSize TDashBox::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    // Wide enough for about four average characters, so a long name can shrink to a short elided
    // form instead of widening the layout.
    return QSize(2 * kMarginX + metrics.averageCharWidth() * 4, metrics.height() + 2 * kMarginY);
}

void TDashBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    const bool sunken = isDown();
    const QRect box = rect();
    painter.fillRect(box, pal.color(sunken ? QPalette::Midlight : QPalette::Button));

    QPen dash(pal.color(isEnabled() ? QPalette::WindowText : QPalette::Mid));
    dash.setStyle(Qt::DashLine);
    dash.setWidth(1);
    painter.setPen(dash);
    // Drawn one pixel smaller because a one-pixel pen draws the right and bottom edges one pixel
    // outside the rectangle.
    painter.drawRect(box.adjusted(0, 0, -1, -1));

    QRect textRect = box.adjusted(kMarginX, kMarginY, -kMarginX, -kMarginY);
    // The pressed look uses a lighter fill and moves the text one pixel down and right.
    if (sunken)
        textRect.translate(1, 1);
    const QString shown =
        painter.fontMetrics().elidedText(text_, Qt::ElideMiddle, textRect.width());
    painter.setPen(
        pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Placed two pixels inside the dashed border so the two frames do not overlap.
        option.rect = box.adjusted(2, 2, -2, -2);
        option.backgroundColor = pal.color(QPalette::Button);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

} // namespace gf
