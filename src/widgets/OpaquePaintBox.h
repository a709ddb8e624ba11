#pragma once
// A paint surface that paints only through its paint handler, without erasing first (erasing can
// be switched on while the application is inactive), with the usual mouse events and an extra
// event for a double click of the right button. On a high-density screen the handler paints at
// the box's own size and the result is enlarged without smoothing, so magnified pixels stay
// exact blocks.
#include <QMouseEvent>
#include <QWidget>

#include <functional>

class QPainter;

namespace gf {

class TOpaquePaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TOpaquePaintBox(QWidget* parent = nullptr);

    // Paints the clip rectangle; called from paintEvent with a painter on this widget.
    std::function<void(QPainter& painter, const QRect& clip)> OnPaint;

    // Whether the background is erased before OnPaint (off: opaque painting).
    void SetEraseBackground(bool erase);
    bool EraseBackground() const { return erase_; }

signals:
    // The pointer moves over the box with or without a button held (mouse tracking is on).
    // A double click first reports DoubleClick (left) or RightDoubleClick (right) and then
    // MouseDown for the same press, so every MouseUp still follows a MouseDown.
    void MouseDown(QMouseEvent* event);
    void MouseMove(QMouseEvent* event);
    void MouseUp(QMouseEvent* event);
    void DoubleClick(QMouseEvent* event);
    void RightDoubleClick(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool erase_ = false;
};

// The usual view of a magnified picture: a hatched background of backgroundSize in parent, with
// an empty paint box at its top left that the owner sizes, moves and paints.
struct THatchedSurface {
    TOpaquePaintBox* Background;
    TOpaquePaintBox* PaintBox;
};
THatchedSurface MakeHatchedSurface(QWidget* parent, QSize backgroundSize);

} // namespace gf
