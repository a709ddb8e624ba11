#pragma once
// TOrgArea: the actual-size view in the tool panel. It shows the drawing area's work image at the
// base magnification CharaZoom (the scale of the canvas), with the floating selection as
// committing would draw it, follows the drawing area's scroll bars and can be panned by dragging.
#include "drawing/OrgAreaModel.h"

#include <QWidget>

namespace gf {

class TDrawArea;
class TEditorSession;
class TOpaquePaintBox;
class TScrollFrame;

class TOrgArea : public QWidget {
    Q_OBJECT
public:
    // drawArea: the picture shown; environment: the active document's colour table.
    TOrgArea(TDrawArea& drawArea, TEditorSession& session, QWidget* parent = nullptr);
    ~TOrgArea() override;

    TOrgAreaModel Model;

    TScrollFrame* ScrollFrame1() const { return scrollFrame_; }
    TOpaquePaintBox* Background() const { return background_; }
    TOpaquePaintBox* PaintBox() const { return paintBox_; }
    // Holds the mouse capture during a pan.
    TOpaquePaintBox* DummyPaintBox() const { return dummyPaintBox_; }

    // Places the paint box for the drawing area's extent and CharaZoom: shown exactly while a
    // document is active, with the open hand as pointer when the picture is larger than the view.
    void LayoutView();
    // Hides the paint box until the next LayoutView.
    void HideView();
    // Repaint the whole view at the next paint cycle, or at once.
    void Invalidate();
    void Update();
    // Ends a pan in progress (the Cancel command).
    void ReleaseDrag();

public slots:
    // The drawing area's picture, scroll position or layout changed: lay the view out again
    // (hidden while the active document previews a range dragged on its canvas) and repaint.
    void DrawAreaChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // LayoutView, or HideView while a canvas drag is in progress.
    void Relayout();
    void Place();
    void PaintBoxPaint(QPainter& painter);
    void PaintBoxMouseDown(QMouseEvent* event);
    void DummyPaintBoxMouseMove(QMouseEvent* event);
    bool HoldsCapture() const;

    TDrawArea& drawArea_;
    TEditorSession& session_;
    int subscription_ = 0;
    TScrollFrame* scrollFrame_;
    TOpaquePaintBox* background_;
    TOpaquePaintBox* paintBox_;
    TOpaquePaintBox* dummyPaintBox_;
};

} // namespace gf
