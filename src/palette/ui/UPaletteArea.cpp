/*
 * Shows the active document's palette as a grid of swatches and turns Qt input into calls on
 * TPaletteAreaModel. Mouse events, the frame timer and the drag-delay timer go to the model, and
 * each returns a TPaletteResponse that Apply carries out: mouse capture, the delay timer, the
 * screen-wide and grid cursors, and a re-sent pointer move while dragging. Session events decide
 * which cells and colour boxes to repaint. Paint draws from the active document's colour table,
 * the session's mask and the model's marching selection frames. The two colour boxes are attached
 * later, and the session subscription taken at construction is dropped in the destructor.
 */
#include "palette/ui/UPaletteArea.h"

#include "platform/MouseCapture.h"
#include "widgets/Cursors.h"
#include "widgets/OpaquePaintBox.h"
#include "widgets/QtBridge.h"
#include "widgets/ScreenPaint.h"

#include <QApplication>
#include <QDateTime>
#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace gf {

namespace {

// Red is in the low byte, then green, then blue. 0x0000FF80 gives red 0x80, green 0xFF and blue 0.
QColor FromWindowsColor(std::uint32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
QColor ToQColor(RGBColor c) {
    return QColor(c.Red, c.Green, c.Blue);
}

// The index number's colour over palette entry index.
QColor ContrastPen(const TPaletteAreaModel& model, int index) {
    return ToQColor(ContrastColor(ColorOf(model.GetPaletteEntry(index))));
}

// Any button other than right or middle counts as left.
TPaletteButton ButtonOf(Qt::MouseButton b) {
    return b == Qt::RightButton    ? TPaletteButton::Right
           : b == Qt::MiddleButton ? TPaletteButton::Middle
                                   : TPaletteButton::Left;
}

// Default, and any value not listed, gives the arrow. Apply never passes Unchanged here.
QCursor CursorOf(TPaletteCursor c) {
    switch (c) {
    case TPaletteCursor::Pipette:
        return ProgramCursor(6);
    case TPaletteCursor::ArrowCross:
        return ProgramCursor(8);
    case TPaletteCursor::Drag:
        return QCursor(Qt::DragMoveCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

} // namespace

TPaletteArea::TPaletteArea(TEditorSession& session, TDrawAreaModel& area, QWidget* parent)
    : QWidget(parent), Host(session, area), Model(Host), session_(session),
      cells_(BuildCellBitmap()) {
    setObjectName(QStringLiteral("PaletteArea"));
    // The host is linked back to the model, and its GridRepaint requests become partial updates of
    // the grid.
    Host.Attach(&Model);
    Host.GridRepaint = [this](const Rect& r) { paintBox_->update(ToQRect(r)); };
    subscription_ = session_.Subscribe([this](const TSessionEvent& e) { SessionChanged(e); });
    paintBox_ = new TOpaquePaintBox(this);
    paintBox_->setObjectName(QStringLiteral("PaintBox"));
    // The grid has a fixed size, and the widget's minimum size below matches it.
    paintBox_->setGeometry(0, 0, PaletteGridWidth, PaletteGridHeight);
    paintBox_->OnPaint = [this](QPainter& p, const QRect& clip) { Paint(p, clip); };
    connect(paintBox_, &TOpaquePaintBox::MouseDown, this, [this](QMouseEvent* e) {
        // The second press of a right double click is the double click alone: in mask mode
        // it clears the mask, and inverting the mask again on top of that would set it all.
        if (e->type() == QEvent::MouseButtonDblClick && e->button() == Qt::RightButton)
            return;
        const QPoint p = e->position().toPoint();
        // While dragging, presses go to the model's Dummy handlers, which take no coordinates.
        Apply(Model.Dragging ? Model.DummyPaintBoxMouseDown(ButtonOf(e->button()))
                             : Model.PaintBoxMouseDown(ButtonOf(e->button()), p.x(), p.y()));
    });
    connect(paintBox_, &TOpaquePaintBox::MouseMove, this, [this](QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        Apply(Model.Dragging ? Model.DummyPaintBoxMouseMove(p.x(), p.y(), KeysOf(e->modifiers()))
                             : Model.PaintBoxMouseMove(p.x(), p.y()));
    });
    connect(paintBox_, &TOpaquePaintBox::MouseUp, this, [this](QMouseEvent* e) {
        // A drag ends only when the last button is released, not at the first of several.
        if (Model.Dragging && e->buttons() == Qt::NoButton)
            Apply(Model.DummyPaintBoxMouseUp(KeysOf(e->modifiers())));
    });
    connect(paintBox_, &TOpaquePaintBox::RightDoubleClick, this,
            [this](QMouseEvent*) { Model.PaintBoxRightDblClick(); });
    // This timer keeps the marching selection frames moving on the grid and on the active colour
    // box.
    frameTimer_ = new QTimer(this);
    frameTimer_->setInterval(FrameTimerInterval);
    connect(frameTimer_, &QTimer::timeout, this, [this] {
        Apply(Model.Timer1Tick());
        // The active colour's box frame marches with the grid's.
        if (Model.Visible())
            RepaintColorBox(session_.Colors().DrawColorActive);
    });
    frameTimer_->start();
    // A single shot that Apply starts and stops when a response asks for it; its timeout tells the
    // model the delay has passed.
    dragDelay_ = new QTimer(this);
    dragDelay_->setSingleShot(true);
    dragDelay_->setInterval(DragDelayInterval);
    connect(dragDelay_, &QTimer::timeout, this, [this] { Apply(Model.DragDelayElapsed()); });
    setMinimumSize(PaletteGridWidth, PaletteGridHeight);
}

void TPaletteArea::AttachDrawColorBox(TOpaquePaintBox* box) {
    drawBox_ = box;
    box->OnPaint = [this](QPainter& p, const QRect&) { PaintColorBox(p, true); };
    // A press on a box is passed to the model with which box it was; its painting ignores the
    // clip.
    connect(box, &TOpaquePaintBox::MouseDown, this,
            [this](QMouseEvent*) { Model.ColorBoxMouseDown(true); });
}

void TPaletteArea::AttachBackColorBox(TOpaquePaintBox* box) {
    backBox_ = box;
    box->OnPaint = [this](QPainter& p, const QRect&) { PaintColorBox(p, false); };
    connect(box, &TOpaquePaintBox::MouseDown, this,
            [this](QMouseEvent*) { Model.ColorBoxMouseDown(false); });
}

TPaletteKeys TPaletteArea::KeysOf(Qt::KeyboardModifiers m) {
    // Only Shift and Control reach the model.
    return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier)};
}

TPaletteKeys TPaletteArea::KeysNow() const {
    // Reads the keys now, for calls that come without an event: EndDrag and a re-sent pointer.
    return KeysOf(QGuiApplication::queryKeyboardModifiers());
}

void TPaletteArea::Apply(const TPaletteResponse& r) {
    if (r.TakeCapture)
        MouseCapture::Set(paintBox_);
    if (r.ReleaseCapture)
        MouseCapture::Release(paintBox_);
    if (r.StartDelayTimer)
        dragDelay_->start();
    if (r.StopDelayTimer)
        dragDelay_->stop();
    // Qt stacks override cursors, so the previous one is restored before a new one is set. At most
    // one is pushed at a time, and Default leaves none.
    if (r.ScreenCursor != TPaletteCursor::Unchanged) {
        if (screenCursorSet_)
            QApplication::restoreOverrideCursor();
        screenCursorSet_ = false;
        if (r.ScreenCursor != TPaletteCursor::Default) {
            QApplication::setOverrideCursor(CursorOf(r.ScreenCursor));
            screenCursorSet_ = true;
        }
    }
    if (r.PaintBoxCursor != TPaletteCursor::Unchanged)
        paintBox_->setCursor(CursorOf(r.PaintBoxCursor));
    // Recursive: the re-sent move's response is applied in turn. This repeats until a response
    // stops asking or the drag has ended.
    if (r.ResendPointer && Model.Dragging) {
        const QPoint p = paintBox_->mapFromGlobal(QCursor::pos());
        Apply(Model.DummyPaintBoxMouseMove(p.x(), p.y(), KeysNow()));
    }
}

TPaletteArea::~TPaletteArea() {
    session_.Unsubscribe(subscription_);
}

void TPaletteArea::RepaintColorBox(bool drawColorBox) {
    if (TOpaquePaintBox* box = drawColorBox ? drawBox_ : backBox_)
        box->update();
}

void TPaletteArea::RepaintCell(int index) {
    const Rect r = CellRect(index);
    // An empty cell rectangle is skipped rather than passed to update().
    if (!r.IsEmpty())
        paintBox_->update(ToQRect(r));
}

// The grid and the colour boxes follow the session: the palette of the active document, the two
// colours, and which document is active.
void TPaletteArea::SessionChanged(const TSessionEvent& event) {
    const TColorChoice& colors = session_.Colors();
    if (const auto* p = std::get_if<TPaletteChanged>(&event)) {
        // Palette changes in other documents are ignored.
        if (p->DocumentID != session_.ActiveDocumentID())
            return;
        // A range repaints whole rows, from First's row through Last's, and the bottom bound is
        // exclusive. With 16 columns, entries 20 to 40 repaint rows 1 and 2.
        if (p->First == p->Last)
            RepaintCell(p->First);
        else
            paintBox_->update(ToQRect(CellRangeRect(
                {0, p->First / PaletteColumns, PaletteColumns, p->Last / PaletteColumns + 1})));
        // A colour box repaints only when its index falls inside the changed range.
        if (p->First <= colors.DrawColor && colors.DrawColor <= p->Last)
            RepaintColorBox(true);
        if (p->First <= colors.BackColor && colors.BackColor <= p->Last)
            RepaintColorBox(false);
    } else if (const auto* c = std::get_if<TColorsChanged>(&event)) {
        // Only the cells whose frame appears, moves or changes.
        const bool activeMoved = c->Previous.DrawColorActive != c->Now.DrawColorActive;
        // When the active side switches, both colours' frames change, so both cells repaint even
        // if the indices are the same.
        if (activeMoved || c->Previous.DrawColor != c->Now.DrawColor) {
            RepaintCell(c->Previous.DrawColor);
            RepaintCell(c->Now.DrawColor);
        }
        if (activeMoved || c->Previous.BackColor != c->Now.BackColor) {
            RepaintCell(c->Previous.BackColor);
            RepaintCell(c->Now.BackColor);
        }
        // Both boxes always repaint, since either value or the active side may have changed.
        RepaintColorBox(true);
        RepaintColorBox(false);
    } else if (const auto* m = std::get_if<TMaskChanged>(&event)) {
        // Only the cells whose protection flag flipped are repainted.
        for (int i = 0; i < 256; ++i)
            if (m->Previous.Flags[static_cast<std::size_t>(i)] !=
                m->Now.Flags[static_cast<std::size_t>(i)])
                RepaintCell(i);
    } else if (std::holds_alternative<TActiveDocumentChanged>(event) ||
               std::holds_alternative<TDocumentClosed>(event)) {
        // Another document, or none, is shown, so everything repaints.
        paintBox_->update();
        RepaintColorBox(true);
        RepaintColorBox(false);
    }
}

void TPaletteArea::EndDrag() {
    Apply(Model.EndDrag(KeysNow()));
}
void TPaletteArea::CancelCapture() {
    Apply(Model.CancelCapture());
}

void TPaletteArea::RecordPaintedRects(bool on) {
    // Each call empties the list. Paint appends every clip while recording is on, and
    // TakePaintedRects hands the list over and leaves it empty.
    recording_ = on;
    painted_.clear();
}

std::vector<QRect> TPaletteArea::TakePaintedRects() {
    std::vector<QRect> r;
    r.swap(painted_);
    return r;
}

const std::array<RGBQuad, 256>* TPaletteArea::ColorTable() const {
    const TCanvasDocument* d = session_.ActiveDocument();
    // Null when no document is active. Paint then fills the background and PaintColorBox fills a
    // hatch.
    return d ? &d->ColorTable() : nullptr;
}

void TPaletteArea::Paint(QPainter& painter, const QRect& clip) {
    if (recording_)
        painted_.push_back(clip);
    const auto* colors = ColorTable();
    if (!colors || !Model.Visible()) {
        painter.fillRect(clip, palette().window());
        return;
    }
    // The swatches: the cell picture shown through the document's colours, clipped.
    painter.save();
    painter.setClipRect(clip);
    // The cell picture is blitted through the document's colour table, so changing the palette
    // repaints without rebuilding cells_.
    BlitWithColorTable(painter, QRect(0, 0, PaletteGridWidth, PaletteGridHeight), cells_, *colors);
    // The mask marks, in the colour that stands out from each swatch; bold in mask mode.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(9);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    for (int i = 0; i < 256; ++i) {
        // A mark is drawn only for each protected entry.
        if (!session_.Mask().Protected(static_cast<ColorIndex>(i)))
            continue;
        const QRect cell = ToQRect(CellRect(i));
        if (!cell.intersects(clip))
            continue;
        // A mark never reaches beyond its own cell, whatever the font's metrics.
        painter.setClipRect(cell & clip);
        const Point o = MaskMarkOrigin(i);
        painter.setPen(ContrastPen(Model, i));
        // The baseline sits 9 pixels below the mark's origin, matching the 9-pixel font.
        const QPoint base(o.X, o.Y + 9);
        painter.drawText(base, QStringLiteral("><"));
        // In mask mode the mark is drawn a second time one pixel to the right, which makes it look
        // bold.
        if (Model.MaskMode())
            painter.drawText(base + QPoint(1, 0), QStringLiteral("><"));
    }
    // Restoring removes the cell clips, so the frames below can be drawn across the whole painted
    // area.
    painter.restore();
    for (const TMarchingFrame& f : Model.SelectionFrames())
        if (f.Surface == TFrameSurface::Grid)
            DrawMarchingFrame(painter, f.Phase, MarchingFrameSpeed, FromWindowsColor(f.GapColor),
                              FromWindowsColor(f.DotColor), Qt::DotLine, ToQRect(f.Bounds));
}

void TPaletteArea::PaintColorBox(QPainter& painter, bool drawColorBox) {
    TOpaquePaintBox* box = drawColorBox ? drawBox_ : backBox_;
    const auto* colors = ColorTable();
    // A box that was never attached has nothing to paint.
    if (!box)
        return;
    if (!colors || !Model.Visible()) {
        FillHatch(painter, box->rect());
        return;
    }
    // The colour inset by one pixel, its index written centred in the contrasting colour.
    const ColorIndex index =
        drawColorBox ? session_.Colors().DrawColor : session_.Colors().BackColor;
    const RGBQuad& q = (*colors)[index];
    painter.fillRect(box->rect().adjusted(1, 1, -1, -1), QColor(q.Red, q.Green, q.Blue));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(ContrastPen(Model, index));
    // The index is centred one pixel lower than the box's middle.
    painter.drawText(box->rect().adjusted(0, 1, 0, 1), Qt::AlignCenter, QString::number(index));
    const TFrameSurface surface =
        drawColorBox ? TFrameSurface::DrawColorBox : TFrameSurface::BackColorBox;
    // Only frames whose surface is this box are drawn, and each uses the whole box rectangle.
    for (const TMarchingFrame& f : Model.SelectionFrames())
        if (f.Surface == surface)
            DrawMarchingFrame(painter, f.Phase, MarchingFrameSpeed, FromWindowsColor(f.GapColor),
                              FromWindowsColor(f.DotColor), Qt::DotLine, box->rect());
}

} // namespace gf
