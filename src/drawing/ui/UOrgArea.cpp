/*
 * Shows a second view of the picture beside the drawing area, and lets the user pan it. Layout and
 * rendering live in Model, which reads the drawing area's model. This window places the paint box
 * from that layout and draws Model.OrgBuffer through the document's colour table. A press on the
 * paint box starts a pan, which goes on through a zero-sized dummy box that holds the mouse
 * capture. The view is laid out again on resize, on show and when the canvas zoom or the
 * transparent effect changes, and it is hidden while the drawing area drags the canvas.
 */
#include "drawing/ui/UOrgArea.h"

#include "widgets/QtBridge.h"

#include "drawing/ui/UDrawArea.h"
#include "platform/MouseCapture.h"
#include "session/EditorSession.h"
#include "widgets/Cursors.h"
#include "widgets/OpaquePaintBox.h"
#include "widgets/ScreenPaint.h"
#include "widgets/ScrollFrame.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace gf {

namespace {

const char* const OrgAreaHint =
    "It is original 寸 indication of the part indicated in the | drawing area at present.";

// Global coordinates keep the pan consistent after the pointer leaves the box under capture.
Point GlobalPoint(const QMouseEvent* event) {
    const QPoint p = event->globalPosition().toPoint();
    return {p.x(), p.y()};
}

} // namespace

TOrgArea::TOrgArea(TDrawArea& drawArea, TEditorSession& session, QWidget* parent)
    : QWidget(parent), drawArea_(drawArea), session_(session) {
    setObjectName(QStringLiteral("OrgArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scrollFrame_ = new TScrollFrame(this);
    scrollFrame_->setObjectName(QStringLiteral("ScrollFrame1"));
    // The panel around the view draws the border; the view never shows scroll bars.
    scrollFrame_->setFrameStyle(QFrame::NoFrame);
    scrollFrame_->SetHorzVisible(false);
    scrollFrame_->SetVertVisible(false);
    layout->addWidget(scrollFrame_);

    const THatchedSurface surface = MakeHatchedSurface(scrollFrame_->Client(), QSize(4096, 4096));
    background_ = surface.Background;
    paintBox_ = surface.PaintBox;
    // Hidden until Place finds a visible layout.
    paintBox_->hide();
    paintBox_->OnPaint = [this](QPainter& p, const QRect&) { PaintBoxPaint(p); };
    // A TOpaquePaintBox, so the dummy has the mouse signals connected below.
    dummyPaintBox_ = new TOpaquePaintBox(paintBox_);
    dummyPaintBox_->setObjectName(QStringLiteral("DummyPaintBox"));
    dummyPaintBox_->setGeometry(0, 0, 0, 0);
    SetHint(background_, QString::fromUtf8(OrgAreaHint));
    SetHint(paintBox_, QString::fromUtf8(OrgAreaHint));

    connect(scrollFrame_, &TScrollFrame::Resized, this, [this] { Relayout(); });
    connect(paintBox_, &TOpaquePaintBox::MouseDown, this,
            [this](QMouseEvent* e) { PaintBoxMouseDown(e); });
    // With the capture the pointer reaches the dummy box; events sent to the paint box itself
    // during a pan (no system grab) take the same way.
    connect(paintBox_, &TOpaquePaintBox::MouseMove, this, [this](QMouseEvent* e) {
        if (HoldsCapture())
            DummyPaintBoxMouseMove(e);
    });
    connect(paintBox_, &TOpaquePaintBox::MouseUp, this, [this](QMouseEvent*) {
        if (HoldsCapture())
            ReleaseDrag();
    });
    connect(dummyPaintBox_, &TOpaquePaintBox::MouseMove, this,
            [this](QMouseEvent* e) { DummyPaintBoxMouseMove(e); });
    connect(dummyPaintBox_, &TOpaquePaintBox::MouseUp, this,
            [this](QMouseEvent*) { ReleaseDrag(); });
    // A press arriving at the dummy during a pan ends it, as in PaintBoxMouseDown.
    connect(dummyPaintBox_, &TOpaquePaintBox::MouseDown, this,
            [this](QMouseEvent*) { ReleaseDrag(); });
    // The canvas magnification sizes the view; the transparent colour effect shows in the
    // floating pixels.
    subscription_ = session_.Subscribe([this](const TSessionEvent& event) {
        if (const auto* v = std::get_if<TCellViewChanged>(&event))
            if (v->Now.CharaZoom != v->Previous.CharaZoom ||
                v->Now.TransparentEffect != v->Previous.TransparentEffect)
                DrawAreaChanged();
    });
}

TOrgArea::~TOrgArea() {
    session_.Unsubscribe(subscription_);
}

void TOrgArea::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Relayout();
}

// ---------------------------------------------------------------- layout

void TOrgArea::LayoutView() {
    // The layout is computed from the drawing area's model and the client size, and Place then
    // applies it to the paint box.
    Model.LayoutView(drawArea_.Model, drawArea_.DocumentActive(), scrollFrame_->Client()->width(),
                     scrollFrame_->Client()->height());
    Place();
}

void TOrgArea::HideView() {
    Model.HideView();
    Place();
}

void TOrgArea::Relayout() {
    // While the drawing area drags the canvas, the view is hidden instead of laid out.
    if (drawArea_.Model.CanvasDragActive())
        HideView();
    else
        LayoutView();
}

void TOrgArea::Place() {
    const TOrgLayout& l = Model.Layout();
    if (!l.Visible) {
        // A pan cannot go on in a hidden view.
        if (HoldsCapture())
            ReleaseDrag();
        paintBox_->hide();
        paintBox_->setGeometry(0, 0, 0, 0);
        return;
    }
    paintBox_->setGeometry(l.View.Left, l.View.Top, l.View.Width(), l.View.Height());
    // The hand cursor appears only when the layout allows panning.
    paintBox_->setCursor(l.Pannable ? ProgramCursor(kCursorHand) : QCursor(Qt::ArrowCursor));
    paintBox_->show();
}

void TOrgArea::DrawAreaChanged() {
    Relayout();
    Invalidate();
}

// ---------------------------------------------------------------- painting

void TOrgArea::Invalidate() {
    update();
    background_->update();
    paintBox_->update();
}

void TOrgArea::Update() {
    repaint();
    background_->repaint();
    paintBox_->repaint();
}

void TOrgArea::PaintBoxPaint(QPainter& painter) {
    const TCanvasDocument* doc = session_.ActiveDocument();
    const auto* colors = doc ? &doc->ColorTable() : nullptr;
    // Nothing is drawn without an active document, or when Render returns false.
    if (!colors || !Model.Render(drawArea_.Model))
        return;
    const Rect& view = Model.Layout().View;
    // Drawn from the paint box's own origin, at the size of the view.
    BlitWithColorTable(painter, QRect(0, 0, view.Width(), view.Height()), Model.OrgBuffer, *colors);
}

// ---------------------------------------------------------------- panning

bool TOrgArea::HoldsCapture() const {
    return MouseCapture::Owner() == dummyPaintBox_;
}

void TOrgArea::PaintBoxMouseDown(QMouseEvent* event) {
    if (HoldsCapture()) {
        // A second button during the pan ends it.
        ReleaseDrag();
        return;
    }
    // No pan starts while any widget holds the capture or while the view is hidden.
    if (MouseCapture::Active() || !Model.Layout().Visible)
        return;
    // The capture goes to the dummy box only when BeginPan accepts the button, and HoldsCapture
    // then routes the moves.
    if (Model.BeginPan(MouseButtonOf(event->button()), GlobalPoint(event)))
        MouseCapture::Set(dummyPaintBox_);
}

void TOrgArea::DummyPaintBoxMouseMove(QMouseEvent* event) {
    // The picture follows the pointer; the next paint keeps it within the picture.
    if (Model.MovePan(GlobalPoint(event)))
        Invalidate();
}

void TOrgArea::ReleaseDrag() {
    Model.EndPan();
    // The release names the dummy box, so a capture held by another widget is not the one given
    // up.
    MouseCapture::Release(dummyPaintBox_);
}

} // namespace gf
