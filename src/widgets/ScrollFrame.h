#pragma once
// A bordered frame that carries child paint surfaces and two scroll bars. The owner decides the
// ranges, pages and positions and moves its children when a position changes (Changed); the
// frame itself never scrolls anything. Scroll bars step by one pixel.
#include <QFrame>

#include <functional>

class QScrollBar;

namespace gf {

class TScrollFrame : public QFrame {
    Q_OBJECT
public:
    explicit TScrollFrame(QWidget* parent = nullptr);

    // The area inside the border and beside the visible bars: children go here.
    QWidget* Client() const { return client_; }

    QScrollBar* HorzScrollBar() const { return horz_; }
    QScrollBar* VertScrollBar() const { return vert_; }

    // Range r and page p give positions 0 .. max(0, r - p).
    void SetHorzRange(int range, int page);
    void SetVertRange(int range, int page);
    void SetHorzVisible(bool visible);
    void SetVertVisible(bool visible);
    bool HorzVisible() const;
    bool VertVisible() const;
    int HorzPosition() const;
    int VertPosition() const;
    void SetHorzPosition(int position);
    void SetVertPosition(int position);
    // Moves both positions by (dx, dy), kept within their ranges.
    void ScrollBy(int dx, int dy);

    // Thickness of a scroll bar (the same for both).
    int ScrollBarThickness() const;
    // Keeps the bars at this thickness whatever the style says; 0 returns to the style's value.
    void SetScrollBarThickness(int thickness);

    // The wheel over the frame: a notch scrolls this many position units (vertically, or
    // sideways with Shift or a sideways wheel); with Ctrl it scrolls nothing and reports
    // WheelZoom instead.
    void SetWheelStep(int units) { wheelStep_ = units > 0 ? units : 1; }
    int WheelStep() const { return wheelStep_; }

    // Holds back layout and the Changed signal while several values change. Calls nest; the
    // last EndUpdate lays the frame out if needed and emits one Changed if a position differs
    // from what it was at the first BeginUpdate.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return updating_ > 0; }

    // Paints the frame's own background where the owner's children leave the client area
    // uncovered; the painter is on Client() and the clip in its coordinates.
    std::function<void(QPainter& painter, const QRect& clip)> OnPaint;

signals:
    void Changed(); // a position changed
    void Resized(); // the frame changed size
    // Ctrl+wheel: steps notches (positive = away from the user, zoom in) at clientPoint
    // (Client() coordinates).
    void WheelZoom(int steps, QPoint clientPoint);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Layout();
    void PositionChanged();
    // The square between the two bars when both show (empty otherwise).
    QRect CornerRect() const;

    QWidget* client_;
    QScrollBar* horz_;
    QScrollBar* vert_;
    int updating_ = 0;
    bool changedWhileUpdating_ = false;
    bool layoutPending_ = false;
    bool horzVisible_ = true;
    bool vertVisible_ = true;
    int fixedThickness_ = 0;
    int wheelStep_ = 48;
    int wheelScrollRest_ = 0; // eighths of a degree not yet a whole notch
    int wheelZoomRest_ = 0;
    int startHorz_ = 0; // positions at the first BeginUpdate
    int startVert_ = 0;
};

} // namespace gf
