#include "widgets/OpaquePaintBox.h"

#include "widgets/Guard.h"
#include "widgets/ScreenPaint.h"

#include <QImage>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

namespace gf {

TOpaquePaintBox::TOpaquePaintBox(QWidget* parent) : QWidget(parent) {
    // Qt must not clear the area before paintEvent: the owner covers every pixel itself, and
    // skipping the clear avoids flicker while the picture is redrawn.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAutoFillBackground(false);
    setMouseTracking(true);
}

void TOpaquePaintBox::SetEraseBackground(bool erase) {
    if (erase_ == erase)
        return;
    erase_ = erase;
    setAttribute(Qt::WA_OpaquePaintEvent, !erase);
    setAttribute(Qt::WA_NoSystemBackground, !erase);
}

void TOpaquePaintBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect clip = event->rect();
    // The device actually painted on: the screen's backing store, or an image the box is
    // rendered into.
    const QPaintDevice* device =
        painter.paintEngine() ? painter.paintEngine()->paintDevice() : painter.device();
    const qreal dpr = device ? device->devicePixelRatioF() : 1.0;
    if (qFuzzyCompare(dpr, 1.0)) {
        if (erase_)
            painter.fillRect(clip, palette().color(QPalette::Window));
        if (OnPaint)
            OnPaint(painter, clip);
        return;
    }
    // On a high-density screen the box is painted at its own size, pixel for pixel, then
    // enlarged without smoothing: every pixel, frame dot and mark becomes a block of device
    // pixels, as sharp as on an ordinary screen.
    QImage buffer(clip.size(), QImage::Format_RGB32);
    buffer.fill(palette().color(QPalette::Window));
    if (OnPaint) {
        QPainter bufferPainter(&buffer);
        bufferPainter.translate(-clip.topLeft());
        OnPaint(bufferPainter, clip);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(clip.topLeft(), buffer);
}

// Mouse events are entry points: whatever a handler throws ends here as an error message.
void TOpaquePaintBox::mousePressEvent(QMouseEvent* event) {
    RunGuarded([&] { emit MouseDown(event); });
}

void TOpaquePaintBox::mouseMoveEvent(QMouseEvent* event) {
    // A move with a button held is part of a drag and may draw; one without only points.
    const std::function<void()> move = [&] { emit MouseMove(event); };
    if (event->buttons() == Qt::NoButton)
        RunReported(move);
    else
        RunGuarded(move);
}

void TOpaquePaintBox::mouseReleaseEvent(QMouseEvent* event) {
    RunGuarded([&] { emit MouseUp(event); });
}

void TOpaquePaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
    RunGuarded([&] {
        if (event->button() == Qt::LeftButton)
            emit DoubleClick(event);
        else if (event->button() == Qt::RightButton)
            emit RightDoubleClick(event);
        // Qt replaces the second press of a double click by this event; report the press too.
        emit MouseDown(event);
    });
}

THatchedSurface MakeHatchedSurface(QWidget* parent, QSize backgroundSize) {
    auto* background = new TOpaquePaintBox(parent);
    background->setObjectName(QStringLiteral("Background"));
    background->setGeometry(QRect(QPoint(0, 0), backgroundSize));
    background->OnPaint = [](QPainter& p, const QRect& clip) { FillHatch(p, clip); };
    auto* paintBox = new TOpaquePaintBox(background);
    paintBox->setObjectName(QStringLiteral("PaintBox"));
    paintBox->setGeometry(0, 0, 0, 0);
    return {background, paintBox};
}

} // namespace gf
