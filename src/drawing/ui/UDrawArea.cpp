/*
 * Connects the drawing area's model to Qt widgets and to the editor session. The constructor
 * builds a scroll frame holding a hatched background and a paint box, and routes their mouse
 * events to the model in paint-box coordinates. It also subscribes to session events that
 * invalidate or re-lay out the model. The model calls back through the IDrawAreaHost methods to
 * repaint, move the paint box, mirror scroll state and push undo records. Each mouse result comes
 * back as a TMouseResponse, which Apply turns into capture and cursor changes. Two timers run the
 * marching frame and drag auto-scroll, and a once-a-second refresh.
 */
#include "drawing/ui/UDrawArea.h"

#include "editing/SessionLinks.h"

#include "platform/KeyState.h"
#include "platform/MouseCapture.h"
#include "widgets/Cursors.h"
#include "widgets/OpaquePaintBox.h"
#include "widgets/QtBridge.h"
#include "widgets/ScreenPaint.h"
#include "widgets/ScrollFrame.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <QVBoxLayout>

#include <algorithm>

namespace gf {

namespace {

// Screen pixels a wheel notch scrolls (three lines of text).
constexpr int WheelStepPixels = 48;

// A shape of 0 or below gives the arrow; positive shapes are the program's own cursors.
QCursor PointerCursor(int shape) {
    return shape <= 0 ? QCursor(Qt::ArrowCursor) : ProgramCursor(shape);
}

} // namespace

// Every button other than left, right and middle maps to Other.
TMouseButton MouseButtonOf(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton:
        return TMouseButton::Left;
    case Qt::RightButton:
        return TMouseButton::Right;
    case Qt::MiddleButton:
        return TMouseButton::Middle;
    default:
        return TMouseButton::Other;
    }
}

// Model is declared before env_ and session_, so it is given the session argument rather than
// session_, which is not yet bound when Model is built.
TDrawArea::TDrawArea(TDrawAreaEnvironment& environment, TEditorSession& session, QWidget* parent)
    : QWidget(parent), Model(*this, session), env_(environment), session_(session) {
    // The cell shows the active document's colours and the drawing colour's cursor frame.
    subscription_ = session_.Subscribe([this](const TSessionEvent& event) {
        if (const auto* p = std::get_if<TPaletteChanged>(&event)) {
            // Palette changes of documents that are not active are ignored.
            if (p->DocumentID == session_.ActiveDocumentID())
                Model.Invalidate();
        } else if (std::holds_alternative<TColorsChanged>(event) ||
                   std::holds_alternative<TMaskChanged>(event)) {
            Model.Invalidate();
        } else if (std::holds_alternative<TActiveDocumentChanged>(event)) {
            // The paint box appears and disappears with the active document.
            Model.LayoutPaintBox();
            Model.SetScrollRanges(0, 0);
            Model.Invalidate();
        } else if (const auto* v = std::get_if<TCellViewChanged>(&event)) {
            // The wheel step depends on the pixel size, so it is recomputed only when a zoom
            // changes. Example: at pixel size 4, a notch scrolls 48 / 4 = 12 image pixels; max
            // keeps a zero pixel size from dividing by zero.
            if (v->Now.ZoomSize != v->Previous.ZoomSize ||
                v->Now.CharaZoom != v->Previous.CharaZoom)
                scrollFrame_->SetWheelStep(WheelStepPixels / std::max(1, Model.PixelSize()));
        }
    });
    setObjectName(QStringLiteral("DrawArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scrollFrame_ = new TScrollFrame(this);
    scrollFrame_->setObjectName(QStringLiteral("ScrollFrame"));
    layout->addWidget(scrollFrame_);
    // Both boxes come from one hatched surface in the frame's client. Background events are later
    // shifted by paintBox_->pos() into paint-box coordinates.
    const THatchedSurface surface = MakeHatchedSurface(scrollFrame_->Client(), QSize(4096, 4096));
    background_ = surface.Background;
    paintBox_ = surface.PaintBox;
    paintBox_->OnPaint = [this](QPainter& p, const QRect& clip) { PaintBoxPaint(p, clip); };
    // The filter only reacts to Leave events; everything else passes on to QWidget.
    paintBox_->installEventFilter(this);
    background_->installEventFilter(this);
    dummyPaintBox_ = new QWidget(paintBox_);
    dummyPaintBox_->setObjectName(QStringLiteral("DummyPaintBox"));
    dummyPaintBox_->setGeometry(0, 0, 0, 0);

    connect(paintBox_, &TOpaquePaintBox::MouseDown, this,
            [this](QMouseEvent* e) { MouseDown(e, false); });
    connect(paintBox_, &TOpaquePaintBox::MouseMove, this,
            [this](QMouseEvent* e) { MouseMove(e, false); });
    connect(paintBox_, &TOpaquePaintBox::MouseUp, this, [this](QMouseEvent* e) { MouseUp(e); });
    connect(background_, &TOpaquePaintBox::MouseDown, this,
            [this](QMouseEvent* e) { MouseDown(e, true); });
    connect(background_, &TOpaquePaintBox::MouseMove, this,
            [this](QMouseEvent* e) { MouseMove(e, true); });
    connect(background_, &TOpaquePaintBox::MouseUp, this, [this](QMouseEvent* e) { MouseUp(e); });
    connect(scrollFrame_, &TScrollFrame::Resized, this, [this] {
        Model.SetClientSize(scrollFrame_->Client()->width(), scrollFrame_->Client()->height());
    });
    connect(scrollFrame_, &TScrollFrame::WheelZoom, this, [this](int steps, QPoint p) {
        Model.ZoomByWheel(steps, Point{p.x(), p.y()});
    });
    connect(scrollFrame_, &TScrollFrame::Changed, this, [this] {
        // mirroring_ is set while ScrollChanged pushes the model's own position into the bars.
        // Without this check, that push would feed back into ScrollTo.
        if (!mirroring_)
            Model.ScrollTo(Point{scrollFrame_->HorzPosition(), scrollFrame_->VertPosition()});
    });

    frameTick_ = new QTimer(this);
    // Every 50 ms while the area exists; FrameTick does nothing without a selection or a drag.
    frameTick_->setInterval(50);
    connect(frameTick_, &QTimer::timeout, this, [this] { FrameTick(); });
    frameTick_->start();
    refreshTick_ = new QTimer(this);
    // Once a second; RefreshTick skips the repaint while the mouse is captured.
    refreshTick_->setInterval(1000);
    connect(refreshTick_, &QTimer::timeout, this, [this] { RefreshTick(); });
    refreshTick_->start();
}

bool TDrawArea::eventFilter(QObject* watched, QEvent* event) {
    // The pointer left the picture: its cursor frame goes with it (a drag keeps its cursor).
    if (event->type() == QEvent::Leave && (watched == paintBox_ || watched == background_) &&
        !Model.Dragging)
        Model.HideCursor();
    return QWidget::eventFilter(watched, event);
}

TDrawArea::~TDrawArea() {
    // Ends the subscription, whose handler captures this, so no session event reaches it after
    // destruction.
    session_.Unsubscribe(subscription_);
}

void TDrawArea::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The client size is passed again on show, besides on each Resized signal, so the model has
    // the size before the first paint.
    Model.SetClientSize(scrollFrame_->Client()->width(), scrollFrame_->Client()->height());
}

// ---------------------------------------------------------------- host

bool TDrawArea::DocumentActive() const {
    return session_.ActiveDocument() != nullptr;
}

const std::array<PaletteEntry, 256>& TDrawArea::DocumentPalette() const {
    // A static default palette is returned when no document is active, so the returned reference
    // stays valid.
    static const std::array<PaletteEntry, 256> none{};
    const TCanvasDocument* d = session_.ActiveDocument();
    return d ? d->LogPalette.Entries : none;
}

const TColorMask& TDrawArea::Mask() const {
    return session_.Mask();
}
const TColorChoice& TDrawArea::Colors() const {
    return session_.Colors();
}
void TDrawArea::SetColors(const TColorChoice& colors) {
    session_.SetColors(colors);
}

void TDrawArea::PushUndoRecord(const IndexedBitmap& areaImage, bool withCanvas) {
    PushAreaUndoRecord(session_, areaImage, withCanvas);
}

void TDrawArea::InvalidatePaintBox(const Rect& rect, bool alsoActualSize) {
    // The rectangle is clipped to the paint box, so no update reaches outside it.
    paintBox_->update(ToQRect(rect).intersected(paintBox_->rect()));
    if (alsoActualSize)
        emit ActualSizeChanged();
}

void TDrawArea::InvalidateAll(bool immediately) {
    // true repaints at once; false queues updates that Qt merges. The actual-size signal fires in
    // both cases.
    if (immediately) {
        repaint();
        paintBox_->repaint();
    } else {
        update();
        paintBox_->update();
    }
    emit ActualSizeChanged();
}

void TDrawArea::LayoutChanged(bool) {
    if (Model.PaintBoxVisible()) {
        paintBox_->setGeometry(ToQRect(Model.PaintBoxRect()));
        paintBox_->show();
    } else {
        // With no paint box to show, it is collapsed to an empty rectangle at the origin rather
        // than hidden; the branch above shows it again.
        paintBox_->setGeometry(0, 0, 0, 0);
    }
    emit ActualSizeChanged();
}

void TDrawArea::ScrollChanged() {
    // mirroring_ stays true for the whole update, so the frame's Changed signals from these
    // setters are ignored.
    mirroring_ = true;
    scrollFrame_->BeginUpdate();
    scrollFrame_->SetHorzRange(Model.HorzRange(), Model.HorzPage());
    scrollFrame_->SetVertRange(Model.VertRange(), Model.VertPage());
    scrollFrame_->SetHorzPosition(Model.HorzPos());
    scrollFrame_->SetVertPosition(Model.VertPos());
    // The positions count image pixels: a wheel notch moves about the same distance on screen
    // at every zoom.
    scrollFrame_->SetWheelStep(WheelStepPixels / std::max(1, Model.PixelSize()));
    scrollFrame_->EndUpdate();
    mirroring_ = false;
}

void TDrawArea::StatusText(const std::string& text) {
    env_.ShowStatusText(QString::fromStdString(text));
}

// ---------------------------------------------------------------- painting

void TDrawArea::PaintBoxPaint(QPainter& painter, const QRect& clip) {
    const TCanvasDocument* d = session_.ActiveDocument();
    if (!d)
        return;
    const auto* colors = &d->ColorTable();
    // Qt's clip has inclusive right and bottom edges, while this Rect takes exclusive ones, hence
    // + 1. Example: a clip from x 0 to 99 becomes left 0, right 100.
    const Rect r =
        Model.RenderForPaint(Rect{clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1});
    if (r.IsEmpty())
        return;
    // Only the rectangle RenderForPaint returns is copied from DisplayImage, through the
    // document's colour table.
    BlitWithColorTable(painter, ToQRect(r), Model.DisplayImage, *colors);
    DrawSelectionFrame(painter);
}

void TDrawArea::DrawSelectionFrame(QPainter& painter) {
    if (!Model.HasSelection())
        return;
    DrawMarchingFrame(painter, QDateTime::currentMSecsSinceEpoch(), 8, Qt::black, Qt::white,
                      Qt::DotLine, ToQRect(Model.ImageToClientRect(Model.Selection())));
}

// ---------------------------------------------------------------- mouse

TModifierKeys TDrawArea::Keys(Qt::KeyboardModifiers modifiers) const {
    TModifierKeys keys;
    keys.Shift = modifiers.testFlag(Qt::ShiftModifier);
    keys.Ctrl = modifiers.testFlag(Qt::ControlModifier);
    // Space is read from the key state, because Qt has no modifier flag for it.
    keys.Space = KeyState::SpaceHeld();
    return keys;
}

void TDrawArea::Apply(const TMouseResponse& r) {
    // Capture is taken and released on the paint box, even for presses on the background.
    if (r.Capture == TCaptureChange::Take)
        MouseCapture::Set(paintBox_);
    else if (r.Capture == TCaptureChange::Release)
        MouseCapture::Release(paintBox_);
    // A negative value leaves the screen cursor as it is. Otherwise the override set earlier is
    // restored first, so each setOverrideCursor is undone once; 0 then leaves no override.
    if (r.ScreenPointer >= 0) {
        if (screenPointerSet_)
            QApplication::restoreOverrideCursor();
        screenPointerSet_ = false;
        if (r.ScreenPointer > 0) {
            QApplication::setOverrideCursor(PointerCursor(r.ScreenPointer));
            screenPointerSet_ = true;
        }
    }
    // A negative value leaves this cursor as it is, and 0 gives the arrow.
    if (r.PaintBoxPointer >= 0)
        paintBox_->setCursor(PointerCursor(r.PaintBoxPointer));
    if (r.BackgroundPointer >= 0)
        background_->setCursor(PointerCursor(r.BackgroundPointer));
    if (r.UpdateNow)
        paintBox_->repaint();
}

void TDrawArea::MouseDown(QMouseEvent* event, bool background) {
    if (!Model.PaintBoxVisible())
        return;
    QPoint p = event->position().toPoint();
    if (background)
        p -= paintBox_->pos();
    else if (MouseCapture::Active() && MouseCapture::Owner() != paintBox_)
        return;
    const TMouseButton button = MouseButtonOf(event->button());
    Apply(background ? Model.BackgroundMouseDown(button, p.x(), p.y(), Keys(event->modifiers()))
                     : Model.MouseDown(button, p.x(), p.y(), Keys(event->modifiers())));
}

void TDrawArea::MouseMove(QMouseEvent* event, bool background) {
    QPoint p = event->position().toPoint();
    if (background)
        p -= paintBox_->pos();
    Apply(Model.MouseMove(p.x(), p.y(), Keys(event->modifiers())));
}

void TDrawArea::MouseUp(QMouseEvent* event) {
    // A release can arrive on either box; mapping the global position gives paint-box coordinates
    // in both cases.
    const QPoint p = paintBox_->mapFromGlobal(event->globalPosition().toPoint());
    Apply(Model.MouseUp(MouseButtonOf(event->button()), p.x(), p.y(), Keys(event->modifiers())));
}

void TDrawArea::EndDrag() {
    Apply(Model.EndDrag());
}
void TDrawArea::CancelDrag() {
    Apply(Model.CancelDrag());
}

QPoint TDrawArea::PointerInPaintBox() const {
    return paintBox_->mapFromGlobal(QCursor::pos());
}

void TDrawArea::ScrollByKey(int dx, int dy) {
    if (MouseCapture::Active() && MouseCapture::Owner() != paintBox_)
        return;
    // A move at the current pointer is sent only when the scroll really moved during a drag, so
    // the drag follows the newly visible pixels.
    if (Model.ScrollBy(dx, dy) && Model.Dragging) {
        const QPoint p = PointerInPaintBox();
        Apply(Model.MouseMove(p.x(), p.y(), Keys(QGuiApplication::queryKeyboardModifiers())));
    }
}

// ---------------------------------------------------------------- timers

void TDrawArea::FrameTick() {
    if (Model.HasSelection()) {
        // The marching frame crawls: repaint just the selection's outline.
        const QRect frame = ToQRect(Model.ImageToClientRect(Model.Selection()));
        // A ring from one pixel outside to one pixel inside the frame. Example: a frame spanning x
        // 10..20 updates 9..21 minus 11..19.
        paintBox_->update(QRegion(frame.adjusted(-1, -1, 1, 1)) -
                          QRegion(frame.adjusted(1, 1, -1, -1)));
    }
    if (MouseCapture::Owner() == paintBox_ && Model.Dragging) {
        const QPoint p = PointerInPaintBox();
        // When AutoScroll reports a scroll, a move at the unchanged pointer lets the drag follow
        // the picture.
        if (Model.AutoScroll(p.x(), p.y()))
            Apply(Model.MouseMove(p.x(), p.y(), Keys(QGuiApplication::queryKeyboardModifiers())));
    }
}

void TDrawArea::RefreshTick() {
    // Skipped while no window of the program is active or any widget holds the capture, so it
    // never repaints in the middle of a drag.
    if (QApplication::activeWindow() && !MouseCapture::Active())
        InvalidateAll(false);
}

} // namespace gf
