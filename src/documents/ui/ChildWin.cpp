/*
 * Shows one session canvas document as a magnified picture inside a scroll frame and turns mouse
 * input on that picture into cell transfers with the drawing area through the host. The
 * constructor builds the scroll frame, the hatched background and the paint box, then subscribes
 * to session events, which drive repaints, caption updates and refits whenever this document or
 * the cell view changes. A right click or Ctrl+left click starts a take, which pointer moves and
 * the 50 ms tick extend and mouse-up ends; a left click writes the drawing area back at the
 * cursor; space or the middle button pans. Closing runs CloseQuery unless already agreed, then
 * stops the timers, unsubscribes and asks the session to close the document.
 */
#include "documents/ui/ChildWin.h"

#include "app/FormHelpers.h"
#include "bitmap/PixelOps.h"
#include "platform/KeyState.h"
#include "platform/MouseCapture.h"
#include "widgets/Cursors.h"
#include "widgets/OpaquePaintBox.h"
#include "widgets/QtBridge.h"
#include "widgets/ScreenPaint.h"
#include "widgets/ScrollFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>

#include <QVBoxLayout>
namespace gf {

namespace {

// The width a sub-window needs to show the whole caption beside its title bar's buttons, asked of
// the style that draws the title bar (in the bold title font it may use).
int CaptionWidth(const QMdiSubWindow& window, const QString& caption) {
    // The style lays out the title bar in a deliberately wide probe rectangle, so probe minus the
    // label's width is what the buttons and frame take; the caption's widest rendering and one
    // average character of margin are then added. For example, a 1880-pixel label, 90-pixel text
    // and a 7-pixel margin give 2000 - 1880 + 90 + 7 = 217.
    QStyleOptionTitleBar option;
    option.initFrom(&window);
    option.text = caption;
    option.titleBarFlags = window.windowFlags();
    option.subControls = QStyle::SC_All;
    option.icon = window.windowIcon();
    constexpr int probe = 2000;
    option.rect = QRect(0, 0, probe,
                        window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &window));
    const QRect label = window.style()->subControlRect(QStyle::CC_TitleBar, &option,
                                                       QStyle::SC_TitleBarLabel, &window);
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int text = std::max(QFontMetrics(font).horizontalAdvance(caption),
                              QFontMetrics(window.font()).horizontalAdvance(caption));
    const int margin = QFontMetrics(font).averageCharWidth();
    return probe - label.width() + text + margin;
}

} // namespace

TChildForm::TChildForm(TDocumentHost& host, int documentID, QWidget* parent)
    : QWidget(parent), held_(host.Session().ShareDocument(documentID)), Doc(*held_), host_(host) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(QFont(QStringLiteral("Arial"), -1));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scrollFrame_ = new TScrollFrame(this);
    scrollFrame_->setObjectName(QStringLiteral("ScrollFrame"));
    layout->addWidget(scrollFrame_);
    // A zero-sized widget at the client's origin; PointerTick maps the global pointer into its
    // coordinates to test whether the pointer is over the client area.
    dummyPaintBox_ = new QWidget(scrollFrame_->Client());
    dummyPaintBox_->setObjectName(QStringLiteral("DummyPaintBox"));
    dummyPaintBox_->setGeometry(0, 0, 0, 0);
    const THatchedSurface surface = MakeHatchedSurface(scrollFrame_->Client(), QSize(0, 0));
    background_ = surface.Background;
    paintBox_ = surface.PaintBox;
    paintBox_->setMouseTracking(true);
    paintBox_->OnPaint = [this](QPainter& p, const QRect& clip) { PaintBoxPaint(p, clip); };
    connect(paintBox_, &TOpaquePaintBox::MouseDown, this,
            [this](QMouseEvent* e) { PaintBoxMouseDown(e); });
    connect(paintBox_, &TOpaquePaintBox::MouseMove, this,
            [this](QMouseEvent* e) { PaintBoxMouseMove(e); });
    // A release ends a take or a pan only while the session still records this document as the one
    // being dragged, so a stray release does nothing.
    connect(paintBox_, &TOpaquePaintBox::MouseUp, this, [this](QMouseEvent*) {
        if (DragActive())
            FinishDrag();
    });
    connect(scrollFrame_, &TScrollFrame::Changed, this, [this] { ScrollFrameChange(); });
    connect(scrollFrame_, &TScrollFrame::WheelZoom, this, &TChildForm::WheelZoom);
    connect(scrollFrame_, &TScrollFrame::Resized, this, [this] { ScrollFrameResize(); });
    // The 50 ms tick keeps the canvas cursor in step with the pointer and the space bar, scrolls
    // near the edges during a take and repaints the cursor frame so that it animates.
    pointerTick_ = new QTimer(this);
    pointerTick_->setInterval(50);
    connect(pointerTick_, &QTimer::timeout, this, [this] { PointerTick(); });
    pointerTick_->start();
    dragPause_ = new QTimer(this);
    dragPause_->setInterval(150);
    dragPause_->setSingleShot(true);
    // After the pause the pointer's position counts again.
    connect(dragPause_, &QTimer::timeout, this, [this] { DragMove(); });
    // The document's own changes, from wherever they were made.
    subscription_ = host_.Session().Subscribe([this](const TSessionEvent& event) {
        if (const auto* e = std::get_if<TPaletteChanged>(&event)) {
            if (e->DocumentID == Doc.DocumentID)
                InvalidateImage();
        } else if (const auto* t = std::get_if<TTransparencyChanged>(&event)) {
            if (t->DocumentID == Doc.DocumentID)
                InvalidateImage();
        } else if (const auto* p = std::get_if<TPixelsChanged>(&event)) {
            if (p->DocumentID != Doc.DocumentID)
                return;
            // The paint box must measure image size times magnification (with the magnification at
            // least 1); if a pixel change altered the image size, the window is refitted before
            // repainting.
            if (paintBox_->size() !=
                QSize(Doc.Image.Width(), Doc.Image.Height()) * std::max(1, CharaZoom()))
                FitWindow();
            // An empty area means the whole picture changed; otherwise only the changed cells,
            // converted to screen pixels at the current magnification, are repainted.
            if (p->Area.IsEmpty())
                InvalidateImage();
            else
                paintBox_->update(ToQRect(CursorScreenRect(p->Area, CharaZoom())));
        } else if (const auto* m = std::get_if<TModifiedChanged>(&event)) {
            if (m->DocumentID == Doc.DocumentID)
                UpdateCaption();
        } else if (const auto* r = std::get_if<TDocumentRenamed>(&event)) {
            if (r->DocumentID == Doc.DocumentID)
                UpdateCaption();
        } else if (std::holds_alternative<TCursorSizeChanged>(event)) {
            // The cursor shows what a click would write: the new size (and offset) at once.
            // A drag places its own cursor.
            if (cursorShown_ && !DragActive())
                TrackPointer();
        } else if (const auto* v = std::get_if<TCellViewChanged>(&event)) {
            // A magnification change resizes everything, so it is handled before the half-cursor
            // setting; both branches leave a running drag alone.
            if (v->Now.CharaZoom != v->Previous.CharaZoom) {
                FitWindow();
                InvalidateImage();
            } else if (v->Now.UseHalfCursor != v->Previous.UseHalfCursor && cursorShown_ &&
                       !DragActive()) {
                TrackPointer();
            }
        }
    });
}

TChildForm::~TChildForm() {
    // Unsubscribing first keeps the session's close notices from calling back into a form that is
    // being destroyed.
    host_.Session().Unsubscribe(subscription_);
    // A window deleted without closing (the program ending) takes its document along.
    host_.Session().CloseDocument(Doc.DocumentID);
}

void TChildForm::SetSubWindow(QMdiSubWindow* window) {
    subWindow_ = window;
    // The window appears in its real place only at its first fit.
    if (window) {
        UpdateCaption();
    }
}

// The sub-window's caption carries the unsaved mark; the form's own title is the plain caption.
void TChildForm::UpdateCaption() {
    const QString caption = QString::fromStdString(Doc.Caption());
    setWindowTitle(caption);
    if (subWindow_)
        subWindow_->setWindowTitle(Doc.Modified ? caption + QLatin1Char('*') : caption);
}

void TChildForm::InvalidateImage() {
    update();
    paintBox_->update();
}

// Sizes the paint box to the magnified image, then makes the sub-window just large enough to show
// it, adding scroll-bar room only where the document area is too small, and finally lets
// ScrollFrameResize lay out the bars.
void TChildForm::FitWindow() {
    UpdateCaption();
    const int zoom = CharaZoom();
    const QSize box(Doc.Image.Width() * zoom, Doc.Image.Height() * zoom);
    paintBox_->resize(box);
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size()
                                                          : QSize(1024, 768);
    // The background is one screen larger than the picture so the hatched surround still fills the
    // client at any scroll position.
    background_->resize(screen + box);
    if (!subWindow_ || !subWindow_->mdiArea()) {
        ScrollFrameResize();
        return;
    }
    QWidget* area = subWindow_->mdiArea()->viewport();
    const int aw = area->width(), ah = area->height();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The sub-window's frame around this form.
    const int frameW = subWindow_->width() - width();
    const int frameH = subWindow_->height() - height();
    // The extra 4 pixels match the 4 that ScrollFrameResize subtracts for the scroll frame's own
    // border.
    int w = frameW + box.width() + 4;
    int h = frameH + box.height() + 4;
    // A horizontal bar costs height, which can then push the height past the area and call for a
    // vertical bar too; the order of these two checks matters.
    if (aw < w)
        h += bar;
    if (h > ah)
        w += bar;
    // The first fit keeps the place the document area chose for a new window; later fits keep
    // the place the user gave it.
    // Never narrower than the caption (with room for the unsaved mark, so that marking it never
    // cuts it short) and the title bar's buttons need; the image keeps its place at the top left
    // inside.
    w = std::max(w, CaptionWidth(*subWindow_, windowTitle() + QLatin1Char('*')));
    const QPoint home = subWindow_->pos();
    // The window is pulled back so that it fits in the area, never past the top left: with an
    // 800-pixel-wide area, a 300-pixel window and x = 600, left becomes min(600, 500) = 500.
    const int left = std::max(0, std::min(home.x(), aw - w));
    const int top = std::max(0, std::min(home.y(), ah - h));
    w = std::min(w, aw);
    h = std::min(h, ah);
    // Both bars are hidden before the resize so that the frame measures its full size;
    // ScrollFrameResize then decides which bars are needed.
    scrollFrame_->SetHorzVisible(false);
    scrollFrame_->SetVertVisible(false);
    subWindow_->setGeometry(left, top, w, h);
    ScrollFrameResize();
}

void TChildForm::ScrollFrameResize() {
    int aw = scrollFrame_->width() - 4;
    int ah = scrollFrame_->height() - 4;
    const int cw = paintBox_->width(), ch = paintBox_->height();
    const int bar = scrollFrame_->ScrollBarThickness();
    bool horz = false, vert = false;
    // Two rounds are needed because a bar that takes room can make the other one necessary. With
    // 196 by 196 available, a 16-pixel bar and a 190-by-200 picture: round one adds the vertical
    // bar (196 < 200), which leaves 180 < 190 in width, so round two adds the horizontal bar.
    for (int round = 0; round < 2; ++round) {
        if (!horz && aw < cw) {
            horz = true;
            ah -= bar;
        }
        if (!vert && ah < ch) {
            vert = true;
            aw -= bar;
        }
    }
    scrollFrame_->BeginUpdate();
    scrollFrame_->SetHorzVisible(horz);
    scrollFrame_->SetVertVisible(vert);
    scrollFrame_->SetHorzRange(cw, aw);
    scrollFrame_->SetVertRange(ch, ah);
    scrollFrame_->EndUpdate();
    ScrollFrameChange();
}

void TChildForm::ScrollFrameChange() {
    // The background moves opposite to the scroll position, and the picture moves with it.
    background_->move(-scrollFrame_->HorzPosition(), -scrollFrame_->VertPosition());
}

// Ctrl+wheel steps the canvas magnification; the picture point under the pointer stays there.
void TChildForm::WheelZoom(int steps, QPoint clientPoint) {
    // The wheel only switches between magnifications 1 and 2: any step up asks for 2, any other
    // asks for 1.
    const int zoom = std::max(1, CharaZoom());
    const int next = steps > 0 ? 2 : 1;
    if (next == zoom)
        return;
    // The pointer's point in unscrolled content pixels is scaled by next/zoom and the pointer's
    // client offset subtracted: client (100,50), scroll (20,0), zoom 1 to 2 gives content (120,50)
    // and new scroll (140,50).
    const QPoint content =
        clientPoint + QPoint(scrollFrame_->HorzPosition(), scrollFrame_->VertPosition());
    host_.Session().SetCharaZoom(next);
    scrollFrame_->BeginUpdate();
    scrollFrame_->SetHorzPosition(content.x() * next / zoom - clientPoint.x());
    scrollFrame_->SetVertPosition(content.y() * next / zoom - clientPoint.y());
    scrollFrame_->EndUpdate();
}

void TChildForm::PaintBoxPaint(QPainter& painter, const QRect& clip) {
    // The clip is widened to whole magnified pixels so that each image pixel is stretched
    // completely: with z = 2 and clip columns 3 to 6, l becomes 2 and r becomes 8, then both edges
    // are capped at the image's magnified size.
    const int z = std::max(1, CharaZoom());
    int l = clip.left(), t = clip.top();
    int r = clip.right() + 1, b = clip.bottom() + 1;
    l -= l % z;
    t -= t % z;
    r = r - r % z + z;
    b = b - b % z + z;
    r = std::min(r, Doc.Image.Width() * z);
    b = std::min(b, Doc.Image.Height() * z);
    if (r <= l || b <= t)
        return;
    // The buffer holds only the part being painted, never the whole magnified image.
    if (displayBuffer_.Width() < r - l || displayBuffer_.Height() < b - t)
        displayBuffer_.SetSize(std::max(displayBuffer_.Width(), r - l),
                               std::max(displayBuffer_.Height(), b - t));
    StretchIndexRect(displayBuffer_, Rect{0, 0, r - l, b - t}, Doc.Image, nullptr,
                     NoTransparentIndex, Rect{l / z, t / z, r / z, b / z});
    BlitWithColorTable(painter, QRect(l, t, r - l, b - t), displayBuffer_, Doc.ColorTable(),
                       Doc.TransparentIndex);
    DrawCursorFrame(painter);
    // A paint with the cursor hidden arms skipClick_, so the next click on the canvas only brings
    // the cursor back and writes nothing.
    skipClick_ = !cursorShown_;
}

// ---------------------------------------------------------------- canvas cursor

Rect TChildForm::CellRectAtPointerNow() const {
    return CellRectAtPointer(lastPointer_.x(), lastPointer_.y(), CellGeometry(),
                             host_.Session().CursorSize());
}

// The cursor rectangle follows the cell under the last known pointer position, using the session's
// cursor size; nothing is redrawn when it has not moved and is already shown.
void TChildForm::TrackPointer() {
    const Rect r = CellRectAtPointerNow();
    if (r == cursorRect_ && cursorShown_)
        return;
    HideCanvasCursor();
    cursorRect_ = r;
    ShowCanvasCursor();
}

int TChildForm::CharaZoom() const {
    return host_.Session().CellView().CharaZoom;
}

TCellGeometry TChildForm::CellGeometry() const {
    return CellGeometryOf(host_.Session().CellView());
}

static QRect ScreenRect(const Rect& cursor, int zoom) {
    return ToQRect(CursorScreenRect(cursor, zoom));
}

void TChildForm::ShowCanvasCursor() {
    // Only the cursor's own screen rectangle is repainted; the status bar shows the range unless a
    // pan or the space bar hides the cursor.
    cursorShown_ = true;
    paintBox_->update(ScreenRect(cursorRect_, CharaZoom()));
    if (KeyState::SpaceHeld() || panning_)
        host_.ShowStatusText(QString());
    else
        host_.ShowStatusText(QString::fromStdString(RangeStatusText(cursorRect_)));
}

void TChildForm::HideCanvasCursor() {
    if (!cursorShown_)
        return;
    cursorShown_ = false;
    paintBox_->update(ScreenRect(cursorRect_, CharaZoom()));
    // Emptying the rectangle makes the next TrackPointer see a change and show the cursor again.
    cursorRect_ = Rect{};
}

void TChildForm::DrawCursorFrame(QPainter& painter) {
    if (!cursorShown_ || panning_ || KeyState::SpaceHeld())
        return;
    // The dash pattern is drawn with the current time as its phase, so each repaint from the tick
    // moves the frame.
    DrawMarchingFrame(painter, QDateTime::currentMSecsSinceEpoch(), 8, QColor(255, 255, 0),
                      QColor(255, 0, 0), Qt::DashDotLine, ScreenRect(cursorRect_, CharaZoom()));
}

void TChildForm::PaintBoxMouseDown(QMouseEvent* event) {
    lastPointer_ = event->position().toPoint();
    lastGlobal_ = event->globalPosition().toPoint();
    // A click on an inactive window first makes it the active document, then goes on to handle the
    // click.
    if (host_.ActiveDocumentForm() != this && subWindow_ && subWindow_->mdiArea()) {
        subWindow_->mdiArea()->setActiveSubWindow(subWindow_);
        host_.DocumentActivated(*this);
    }
    const Qt::MouseButton button = event->button();
    // With space held, any button except the right one pans; a right click while space is held
    // does nothing further. The middle button always pans.
    if (KeyState::SpaceHeld() || button == Qt::MiddleButton) {
        if (button != Qt::RightButton)
            StartPan();
        skipClick_ = false;
        return;
    }
    if (skipClick_) {
        skipClick_ = false;
        return;
    }
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    if (button == Qt::RightButton || (button == Qt::LeftButton && ctrl)) {
        // A right press while the left button is already down is ignored so that a write-back in
        // progress is not turned into a take.
        if (button == Qt::RightButton && event->buttons().testFlag(Qt::LeftButton))
            return;
        // Take: the cell under the pointer, and a range as the pointer moves.
        host_.Session().SetCanvasDrag(Doc.DocumentID);
        MouseCapture::Set(paintBox_);
        HideCanvasCursor();
        // The take starts as one cell, becomes the anchor for later range growth, and dragPause_
        // holds that growth back for 150 ms.
        host_.Session().ResetCellExtent(); // one character
        cursorRect_ = anchorRect_ = CellRectAtPointerNow();
        ShowCanvasCursor();
        dragPause_->start();
        host_.AreaPushUndo();
        // A preview load (whole is false) with zero offsets; FinishDrag loads the final range.
        host_.AreaLoadFromCanvas(*this, cursorRect_, false, 0, 0);
        return;
    }
    if (button == Qt::LeftButton) {
        // Write back: the drawing area goes into the canvas at the cursor.
        const TCanvasCursorSize& size = host_.Session().CursorSize();
        // The written rectangle starts at the cursor's top left and takes the session's cursor
        // size; Shift asks for the protected write.
        const Rect r{cursorRect_.Left, cursorRect_.Top, cursorRect_.Left + size.CursorWidth,
                     cursorRect_.Top + size.CursorHeight};
        host_.AreaPutToCanvas(*this, r, event->modifiers().testFlag(Qt::ShiftModifier));
        ShowCanvasCursor();
    }
}

bool TChildForm::DragActive() const {
    // True both for a take and for a pan, since both register this document as the session's
    // canvas drag.
    return host_.Session().CellView().DragDocumentID == Doc.DocumentID;
}

void TChildForm::StartPan() {
    MouseCapture::Set(paintBox_);
    // The pan measures from the last global press position; each DragMove scrolls by the pointer's
    // movement since the previous one.
    panOrigin_ = lastGlobal_;
    panning_ = true;
    host_.Session().SetCanvasDrag(Doc.DocumentID);
    QApplication::setOverrideCursor(ProgramCursor(7));
    update();
    paintBox_->update();
    ShowCanvasCursor();
}

void TChildForm::PaintBoxMouseMove(QMouseEvent* event) {
    lastPointer_ = event->position().toPoint();
    lastGlobal_ = event->globalPosition().toPoint();
    if (DragActive()) {
        DragMove();
        return;
    }
    paintBox_->setCursor(KeyState::SpaceHeld() ? ProgramCursor(7) : QCursor(Qt::ArrowCursor));
    if (host_.ActiveDocumentForm() == this && QApplication::activeWindow())
        TrackPointer();
}

void TChildForm::DragMove() {
    // During a pan the scroll is moved by origin minus now, so the picture follows the pointer;
    // otherwise the range between the anchor cell and the pointer's cell is recomputed and
    // previewed.
    if (!DragActive())
        return;
    if (panning_) {
        const QPoint now = lastGlobal_;
        const QPoint delta = panOrigin_ - now;
        panOrigin_ = now;
        scrollFrame_->ScrollBy(delta.x(), delta.y());
        return;
    }
    if (dragPause_->isActive())
        return; // the first moments of a take
    const Rect u = RangeRect(CellRectAtPointerNow(), anchorRect_, Doc.Image.Width(),
                             Doc.Image.Height(), CellGeometry());
    if (u == cursorRect_)
        return;
    HideCanvasCursor();
    cursorRect_ = u;
    ShowCanvasCursor();
    // The preview offsets are the range's right and bottom relative to the anchor cell's right and
    // bottom.
    host_.AreaLoadFromCanvas(*this, cursorRect_, false, cursorRect_.Right - anchorRect_.Right,
                             cursorRect_.Bottom - anchorRect_.Bottom);
}

void TChildForm::FinishDrag() {
    MouseCapture::Release(paintBox_);
    if (panning_) {
        QApplication::restoreOverrideCursor();
        panning_ = false;
        host_.Session().SetCanvasDrag(0);
        return;
    }
    if (!DragActive())
        return;
    // The take ends: the drawing area gets exactly the taken pixels, showing the starting cell.
    // The size is set while the drag still holds the cursor, which shows the taken range.
    dragPause_->stop();
    const TCanvasCursorSize taken{cursorRect_.Width(), cursorRect_.Height(),
                                  cursorRect_.Right - anchorRect_.Right,
                                  cursorRect_.Bottom - anchorRect_.Bottom};
    host_.Session().SetCellExtent(taken);
    host_.Session().SetCanvasDrag(0);
    host_.AreaLoadFromCanvas(*this, cursorRect_, true, taken.CursorOffsetX, taken.CursorOffsetY);
}

void TChildForm::TransferAll() {
    // The whole image goes into the drawing area as one undoable take, with offsets that place the
    // cell at the bottom-right of the range; the extent then keeps the whole size but drops the
    // offsets.
    host_.AreaPushUndo();
    const TCellGeometry cell = CellGeometry();
    const int w = Doc.Image.Width(), h = Doc.Image.Height();
    const TCanvasCursorSize whole{w, h, w - cell.CharaWidth, h - cell.CharaHeight};
    host_.Session().SetCellExtent(whole);
    host_.AreaLoadFromCanvas(*this, Rect{0, 0, w, h}, true, whole.CursorOffsetX,
                             whole.CursorOffsetY);
    host_.Session().SetCellExtent({w, h, 0, 0});
}

void TChildForm::PointerTick() {
    // The cursor hides when the space bar goes down and comes back when it is released, but only
    // in the active document.
    const bool space = KeyState::SpaceHeld();
    if (space != spaceSeen_) {
        spaceSeen_ = space;
        if (space)
            HideCanvasCursor();
        else if (host_.ActiveDocumentForm() == this)
            TrackPointer();
    }
    const QPoint p = dummyPaintBox_->mapFromGlobal(QCursor::pos());
    // Without a mouse capture, a pointer outside the client area hides the cursor and ends the
    // tick's work.
    if (!MouseCapture::Active() && !scrollFrame_->Client()->rect().contains(p)) {
        HideCanvasCursor();
        return;
    }
    if (MouseCapture::Owner() == paintBox_ && DragActive() && !panning_) {
        const QPoint c = scrollFrame_->Client()->mapFromGlobal(QCursor::pos());
        const int hPage = scrollFrame_->Client()->width(), vPage = scrollFrame_->Client()->height();
        // Within 8 pixels of an edge the take scrolls that way: the near edge gives a negative
        // step, the far edge a positive one, each doubled.
        const int dx = -2 * AutoScrollStep(8 - c.x()) + 2 * AutoScrollStep(c.x() - hPage + 8);
        const int dy = -2 * AutoScrollStep(8 - c.y()) + 2 * AutoScrollStep(c.y() - vPage + 8);
        if (dx || dy) {
            scrollFrame_->ScrollBy(dx, dy);
            // Scrolling moves the picture under a still pointer, so the pointer's picture position
            // is recomputed before the range is grown.
            lastPointer_ = paintBox_->mapFromGlobal(QCursor::pos());
            DragMove();
        }
    }
    if (cursorShown_)
        paintBox_->update(ScreenRect(cursorRect_, CharaZoom()));
}

bool TChildForm::CloseQuery() {
    // The drawing area holds changes not yet written back to this document.
    const TCellView& cell = host_.Session().CellView();
    if (cell.Modified && cell.SourceDocumentID == Doc.DocumentID) {
        // Answering anything but Yes keeps the window open.
        const QString text =
            QStringLiteral("描画エリアに変更が加えられています。\r\n%1 を閉じてよろしいですか？")
                .arg(DisplayName());
        if (ShowMessageBox(window(), text, QMessageBox::Warning,
                           QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return false;
    }
    if (Doc.Modified) {
        const QString text = QStringLiteral("%1 への変更を保存しますか？").arg(DisplayName());
        auto answer = ShowMessageBox(window(), text, QMessageBox::Warning,
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer == QMessageBox::Yes) {
            host_.SaveDocument(*this);
            // A save that did not happen, for example a cancelled Save As, leaves the document
            // modified, and closing is refused.
            if (Doc.Modified)
                return false;
        }
    }
    return true;
}

void TChildForm::CloseAgreed() {
    // Sets the flag so that the close event that follows does not ask again.
    closeAgreed_ = true;
    if (subWindow_)
        subWindow_->close();
    else
        close();
}

void TChildForm::closeEvent(QCloseEvent* event) {
    // closing_ makes a second close event while the window is going be accepted without repeating
    // the teardown.
    if (closing_ || closeAgreed_ || CloseQuery()) {
        event->accept();
        if (closing_)
            return;
        closing_ = true;
        pointerTick_->stop();
        dragPause_->stop();
        host_.Session().Unsubscribe(subscription_);
        // Agreed: the session closes the document, and the window goes with it.
        host_.Session().CloseDocument(Doc.DocumentID);
    } else
        event->ignore();
}

void TChildForm::FormActivate() {
    host_.DocumentActivated(*this);
}

void TChildForm::FormDeactivate() {
    HideCanvasCursor();
    displayBuffer_.SetSize(0, 0);
}

} // namespace gf
