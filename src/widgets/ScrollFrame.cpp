/*
 * Lays out a client area and two scroll bars inside a sunken two-pixel border, and turns bar
 * movement and wheel turns into signals for the owner. Every change of a bar's value goes through
 * PositionChanged. That emits Changed at once, or, between BeginUpdate and EndUpdate, only records
 * the change, so the outermost EndUpdate emits at most one Changed. Layout is held back the same
 * way and runs again on resize and on style change. The wheel keeps separate remainders for
 * scrolling and for zooming.
 */
#include "widgets/ScrollFrame.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

namespace gf {

namespace {

// The client area: paints the frame's background through the frame's OnPaint wherever the
// owner's children leave it uncovered.
class ScrollFrameClient : public QWidget {
public:
    explicit ScrollFrameClient(TScrollFrame* frame) : QWidget(frame), frame_(frame) {}

protected:
    // Nothing is painted while the frame has no OnPaint; the client is the frame's child, so
    // frame_ stays valid for the client's whole life.
    void paintEvent(QPaintEvent* event) override {
        if (!frame_->OnPaint)
            return;
        QPainter painter(this);
        frame_->OnPaint(painter, event->rect());
    }

private:
    TScrollFrame* frame_;
};

void SetBarRange(QScrollBar* bar, int range, int page) {
    // Example: range 100 with page 30 gives positions 0..70; range 20 with page 30 gives only 0;
    // negative inputs count as 0.
    range = std::max(range, 0);
    page = std::max(page, 0);
    // Both are non-negative here, so the difference cannot overflow.
    bar->setPageStep(page);
    bar->setRange(0, std::max(0, range - page));
}

} // namespace

TScrollFrame::TScrollFrame(QWidget* parent)
    : QFrame(parent), client_(new ScrollFrameClient(this)),
      horz_(new QScrollBar(Qt::Horizontal, this)), vert_(new QScrollBar(Qt::Vertical, this)) {
    // WinPanel is always two pixels wide, whatever the style.
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    for (QScrollBar* bar : {horz_, vert_}) {
        bar->setRange(0, 0);
        bar->setSingleStep(1);
        bar->setPageStep(0);
        // The keyboard stays with the owner's surfaces.
        bar->setFocusPolicy(Qt::NoFocus);
        // Every value change, from the user or from the setters, passes through PositionChanged.
        connect(bar, &QScrollBar::valueChanged, this, &TScrollFrame::PositionChanged);
    }
    Layout();
}

void TScrollFrame::SetHorzRange(int range, int page) {
    SetBarRange(horz_, range, page);
}

void TScrollFrame::SetVertRange(int range, int page) {
    SetBarRange(vert_, range, page);
}

void TScrollFrame::SetHorzVisible(bool visible) {
    if (horzVisible_ == visible)
        return;
    horzVisible_ = visible;
    Layout();
}

void TScrollFrame::SetVertVisible(bool visible) {
    if (vertVisible_ == visible)
        return;
    vertVisible_ = visible;
    Layout();
}

bool TScrollFrame::HorzVisible() const {
    return horzVisible_;
}

bool TScrollFrame::VertVisible() const {
    return vertVisible_;
}

int TScrollFrame::HorzPosition() const {
    return horz_->value();
}

int TScrollFrame::VertPosition() const {
    return vert_->value();
}

void TScrollFrame::SetHorzPosition(int position) {
    horz_->setValue(position);
}

void TScrollFrame::SetVertPosition(int position) {
    vert_->setValue(position);
}

void TScrollFrame::ScrollBy(int dx, int dy) {
    // Wrapped in an update so that moving both bars emits one Changed, and none if both bars were
    // already at their limits.
    BeginUpdate();
    // In 64 bits: a large step must not wrap around past the other end of the range.
    const auto moved = [](QScrollBar* bar, int delta) {
        const long long target = static_cast<long long>(bar->value()) + delta;
        // Example: a value of 2,000,000,000 plus 500,000,000 would overflow int, but here it
        // clamps to the maximum.
        return static_cast<int>(std::clamp<long long>(target, bar->minimum(), bar->maximum()));
    };
    horz_->setValue(moved(horz_, dx));
    vert_->setValue(moved(vert_, dy));
    EndUpdate();
}

int TScrollFrame::ScrollBarThickness() const {
    if (fixedThickness_ > 0)
        return fixedThickness_;
    // The style is asked with the vertical bar as the widget, so a style that varies per widget
    // answers for the bars.
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vert_);
}

void TScrollFrame::SetScrollBarThickness(int thickness) {
    thickness = std::max(thickness, 0);
    if (fixedThickness_ == thickness)
        return;
    fixedThickness_ = thickness;
    Layout();
}

void TScrollFrame::BeginUpdate() {
    // Only the outermost BeginUpdate resets the flag and records the starting positions.
    if (updating_++ == 0) {
        changedWhileUpdating_ = false;
        startHorz_ = horz_->value();
        startVert_ = vert_->value();
    }
}

void TScrollFrame::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate does nothing, and inner ones only count down.
    if (updating_ == 0 || --updating_ > 0)
        return;
    if (layoutPending_)
        Layout();
    const bool moved = horz_->value() != startHorz_ || vert_->value() != startVert_;
    // A bar that moved and then moved back before the last EndUpdate emits nothing.
    const bool changed = changedWhileUpdating_ && moved;
    changedWhileUpdating_ = false;
    if (changed)
        emit Changed();
}

void TScrollFrame::PositionChanged() {
    if (updating_ > 0)
        changedWhileUpdating_ = true;
    else
        emit Changed();
}

QRect TScrollFrame::CornerRect() const {
    if (!horzVisible_ || !vertVisible_)
        return {};
    return QRect(vert_->x(), horz_->y(), vert_->width(), horz_->height());
}

void TScrollFrame::Layout() {
    // During an update only the need for a layout is remembered, and EndUpdate lays out once.
    if (updating_ > 0) {
        layoutPending_ = true;
        return;
    }
    layoutPending_ = false;
    const QRect inner = contentsRect();
    const int thickness = ScrollBarThickness();
    const int clientWidth = std::max(0, inner.width() - (vertVisible_ ? thickness : 0));
    // Example: a 200 x 150 contents rect with 17-pixel bars, both visible, gives a 183 x 133
    // client. The horizontal bar sits at y 133 and the vertical one at x 183, leaving a 17 x 17
    // corner for paintEvent.
    const int clientHeight = std::max(0, inner.height() - (horzVisible_ ? thickness : 0));
    client_->setGeometry(inner.left(), inner.top(), clientWidth, clientHeight);
    horz_->setGeometry(inner.left(), inner.top() + clientHeight, clientWidth, thickness);
    vert_->setGeometry(inner.left() + clientWidth, inner.top(), thickness, clientHeight);
    horz_->setHidden(!horzVisible_);
    vert_->setHidden(!vertVisible_);
    update();
}

void TScrollFrame::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    Layout();
    emit Resized();
}

void TScrollFrame::paintEvent(QPaintEvent* event) {
    const QRect corner = CornerRect();
    // No child covers that square, so it is filled here before the border is drawn.
    if (!corner.isEmpty()) {
        QPainter painter(this);
        painter.fillRect(corner, palette().color(QPalette::Window));
    }
    QFrame::paintEvent(event);
}

void TScrollFrame::wheelEvent(QWheelEvent* event) {
    // Fine-grained wheels send parts of a notch (120 eighths of a degree); they add up.
    const QPoint delta = event->angleDelta();
    // A purely sideways delta means a sideways wheel; otherwise any vertical part wins.
    const bool sideways = delta.y() == 0 && delta.x() != 0;
    const int amount = sideways ? delta.x() : delta.y();
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        wheelZoomRest_ += amount;
        const int steps = wheelZoomRest_ / 120;
        // Division truncates towards zero, so the rest keeps its sign: three events of 40 reach
        // 120 and make one step with rest 0, and a following -40 leaves rest -40 without stepping
        // back.
        wheelZoomRest_ %= 120;
        if (steps != 0)
            emit WheelZoom(steps, client_->mapFrom(this, event->position().toPoint()));
    } else {
        wheelScrollRest_ += amount;
        const int steps = wheelScrollRest_ / 120;
        wheelScrollRest_ %= 120;
        // Turning the wheel away from the user shows what lies above (or to the left).
        const int units = -steps * wheelStep_;
        if (sideways || event->modifiers().testFlag(Qt::ShiftModifier))
            ScrollBy(units, 0);
        else
            ScrollBy(0, units);
    }
    event->accept();
}

void TScrollFrame::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // A new style may bring another bar thickness.
    if (event->type() == QEvent::StyleChange)
        Layout();
}

} // namespace gf
