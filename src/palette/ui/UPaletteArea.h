#pragma once
// TPaletteArea: the palette area's window. The 16 x 16 swatches of the active document's
// palette with the mask marks and the marching frames of the drawing, background and
// drop-target colours; it forwards mouse events to the model and runs its two timers. It also
// paints the tool panel's two colour boxes, which belong to it.
#include "palette/PaletteAreaModel.h"
#include "editing/SessionLinks.h"

#include <QWidget>

class QTimer;

namespace gf {

class TOpaquePaintBox;

class TPaletteArea : public QWidget {
    Q_OBJECT
public:
    TPaletteArea(TEditorSession& session, TDrawAreaModel& area, QWidget* parent = nullptr);
    ~TPaletteArea() override;

    // The model's host over the session and the drawing area; the main window routes its
    // status texts.
    TSessionPaletteHost Host;
    TPaletteAreaModel Model;

    TOpaquePaintBox* PaintBox() const { return paintBox_; }
    // The colour boxes of the tool panel: painted and clicked through this area.
    void AttachDrawColorBox(TOpaquePaintBox* box);
    void AttachBackColorBox(TOpaquePaintBox* box);
    // The active document's colour table (nullptr: none is active).
    const std::array<RGBQuad, 256>* ColorTable() const;
    // Ends or cancels a drag in progress.
    void EndDrag();
    void CancelCapture();
    // Tests: record the grid rectangles painted from now on (off unless asked for), and take
    // those painted since the last call.
    void RecordPaintedRects(bool on);
    std::vector<QRect> TakePaintedRects();

private:
    void Paint(QPainter& painter, const QRect& clip);
    void PaintColorBox(QPainter& painter, bool drawColorBox);
    void Apply(const TPaletteResponse& response);
    void SessionChanged(const TSessionEvent& event);
    void RepaintCell(int index);
    void RepaintColorBox(bool drawColorBox);
    // The keys held with an event, or now (for timer-driven steps).
    static TPaletteKeys KeysOf(Qt::KeyboardModifiers modifiers);
    TPaletteKeys KeysNow() const;

    TEditorSession& session_;
    int subscription_ = 0;
    TOpaquePaintBox* paintBox_;
    TOpaquePaintBox* drawBox_ = nullptr;
    TOpaquePaintBox* backBox_ = nullptr;
    QTimer* timer1_;
    QTimer* timer2_;
    IndexedBitmap cells_;
    std::vector<QRect> painted_;
    bool recording_ = false;
    bool screenCursorSet_ = false;
};

} // namespace gf
