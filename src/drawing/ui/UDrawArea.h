#pragma once
// TDrawArea: the drawing area's window. It shows the model's display buffer through the active
// document's colour table, forwards mouse events in paint-box pixels to the model, mirrors the
// model's scroll state into its scroll bars and runs the marching frame and auto-scroll timers.
#include "drawing/DrawAreaModel.h"
#include "session/EditorSession.h"

#include <QWidget>

class QTimer;

namespace gf {

class TScrollFrame;
class TOpaquePaintBox;

// The model's name for a Qt mouse button.
TMouseButton MouseButtonOf(Qt::MouseButton button);

// What the drawing area needs from the main window beside the session: the commands and the
// document windows.
class TDrawAreaEnvironment {
public:
    virtual ~TDrawAreaEnvironment() = default;
    virtual void ShowStatusText(const QString& text) = 0;
};

class TDrawArea : public QWidget, public IDrawAreaHost {
    Q_OBJECT
public:
    TDrawArea(TDrawAreaEnvironment& environment, TEditorSession& session,
              QWidget* parent = nullptr);
    ~TDrawArea() override;

    TDrawAreaModel Model;

    TScrollFrame* ScrollFrame() const { return scrollFrame_; }
    TOpaquePaintBox* PaintBox() const { return paintBox_; }
    TOpaquePaintBox* Background() const { return background_; }

    // Ends or cancels a drag in progress (deactivation, Escape).
    void EndDrag();
    void CancelDrag();
    // Scrolls by one image pixel (arrow keys) and lets a drag in progress follow.
    void ScrollByKey(int dx, int dy);

    // IDrawAreaHost
    bool DocumentActive() const override;
    const std::array<PaletteEntry, 256>& DocumentPalette() const override;
    void PushUndoRecord(const IndexedBitmap& areaImage, bool withCanvas) override;
    void InvalidatePaintBox(const Rect& rect, bool alsoActualSize) override;
    void InvalidateAll(bool immediately) override;
    void LayoutChanged(bool livePreview) override;
    void ScrollChanged() override;
    void StatusText(const std::string& text) override;
    const TColorChoice& Colors() const override;
    void SetColors(const TColorChoice& colors) override;
    const TColorMask& Mask() const override;

signals:
    // The actual-size view should follow (a repaint, or a new layout).
    void ActualSizeChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PaintBoxPaint(QPainter& painter, const QRect& clip);
    void DrawSelectionFrame(QPainter& painter);
    void Apply(const TMouseResponse& response);
    void MouseDown(QMouseEvent* event, bool background);
    void MouseMove(QMouseEvent* event, bool background);
    void MouseUp(QMouseEvent* event);
    QPoint PointerInPaintBox() const;
    TModifierKeys Keys(Qt::KeyboardModifiers modifiers) const;
    void FrameTick();
    void RefreshTick();

    TDrawAreaEnvironment& env_;
    TEditorSession& session_;
    int subscription_ = 0;
    TScrollFrame* scrollFrame_;
    TOpaquePaintBox* background_;
    TOpaquePaintBox* paintBox_;
    QWidget* dummyPaintBox_;
    QTimer* frameTick_;   // the selection frame's crawl and the scroll during a drag
    QTimer* refreshTick_; // repaints the area once a second while the program is active, no drag on
    bool mirroring_ = false;
    bool screenPointerSet_ = false;
};

} // namespace gf
