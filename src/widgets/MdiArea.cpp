#include "widgets/MdiArea.h"

#include <QPaintEvent>
#include <QPainter>

namespace gf {

TMdiArea::TMdiArea(QWidget* parent) : QMdiArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TMdiArea::paintEvent(QPaintEvent* event) {
    // Paint the uncovered parts of the workspace with the area's brush.
    QPainter painter(viewport());
    painter.fillRect(event->rect(), background());
}

} // namespace gf
