/*
 * A dialog for editing a document's 256 palette entries, plus helpers that put a palette block on
 * the system clipboard and read colours back from it. Every key, action, button and mouse event on
 * the swatch box forwards to Model, built from the document's palette entries and image. Model
 * answers through its Invalidate and StateChanged callbacks, which repaint the box and re-enable
 * the actions. The constructor's order matters: the box must exist before the arrow actions attach
 * to it, the actions before the buttons that mirror them, and all of them before WatchClipboard
 * first calls UpdateActions.
 */
#include "palette/ui/EditPal.h"

#include "app/FormHelpers.h"
#include "documents/CanvasDocument.h"
#include "palette/PaletteFormats.h"
#include "platform/MouseCapture.h"
#include "widgets/OpaquePaintBox.h"
#include "widgets/QtBridge.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace gf {

// The clipboard gets the raw block under the palette type and also a text copy with one "#rrggbb"
// line per colour read back from the block, each channel as two lowercase hex digits: red 255,
// green 8, blue 0 gives "#ff0800".
QMimeData* PaletteMimeData(const TPaletteClipBlock& block) {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(PaletteMimeType),
                  QByteArray(reinterpret_cast<const char*>(block.data()),
                             static_cast<qsizetype>(block.size())));
    QString text;
    for (const RGBColor& c : ReadPaletteClipBlock(block))
        text += QStringLiteral("#%1%2%3\n")
                    .arg(c.Red, 2, 16, QLatin1Char('0'))
                    .arg(c.Green, 2, 16, QLatin1Char('0'))
                    .arg(c.Blue, 2, 16, QLatin1Char('0'));
    data->setText(text);
    return data;
}

// The palette type wins whenever present; only without it is plain text parsed as a colour list.
// No clipboard data, or neither format, gives an empty list.
std::vector<RGBColor> ClipboardPalette() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return {};
    if (!data->hasFormat(QString::fromLatin1(PaletteMimeType))) {
        // A list of "#rrggbb" colours copied from a palette site or another program.
        if (!data->hasText())
            return {};
        return ReadColorListText(data->text().toStdString());
    }
    const QByteArray bytes = data->data(QString::fromLatin1(PaletteMimeType));
    // The span only views bytes, which stays alive until the call returns.
    return ReadPaletteClipBlock(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                          static_cast<std::size_t>(bytes.size())));
}

namespace {

// Minimum size of every button made by MakeButton.
constexpr QSize ButtonMinimum(89, 25);

QColor ToQColor(const PaletteEntry& e) {
    return QColor(e.Red, e.Green, e.Blue);
}

} // namespace

TFormEditPalette::TFormEditPalette(QWidget* owner, const TCanvasDocument& document)
    : QDialog(owner), Model(document.LogPalette.Entries, document.Image) {
    setObjectName(QStringLiteral("FormEditPalette"));
    setWindowTitle(QStringLiteral("Editing of the palette"));
    QFrame* box = BuildSwatchBox();
    BuildOkCancel();
    BuildCaretKeys();
    BuildEditActions();
    BuildEditButtons();
    LayOut(box);
    ConnectModel();
    WatchClipboard();
    StartCaretBlink();
    // The box takes the focus at once so the arrow keys, bound to it, work without a click.
    paintBox_->setFocus(Qt::OtherFocusReason);
}

QPushButton* TFormEditPalette::MakeButton(const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(ButtonMinimum);
    return b;
}

QFrame* TFormEditPalette::BuildSwatchBox() {
    // The box in a plain sunken frame: no scroll bars, the box never scrolls.
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("ScrollFrame1"));
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* frameLayout = new QVBoxLayout(frame);
    // Margins equal to the frame width put the box right inside the sunken border.
    frameLayout->setContentsMargins(frame->frameWidth(), frame->frameWidth(), frame->frameWidth(),
                                    frame->frameWidth());
    paintBox_ = new TOpaquePaintBox(frame);
    paintBox_->setObjectName(QStringLiteral("PaintBox"));
    // The fixed size is the area Paint covers with border strips, grid and swatches.
    paintBox_->setFixedSize(EditPalBoxSize, EditPalBoxSize);
    paintBox_->setFocusPolicy(Qt::StrongFocus);
    paintBox_->OnPaint = [this](QPainter& p, const QRect& clip) { Paint(p, clip); };
    frameLayout->addWidget(paintBox_);
    return frame;
}

void TFormEditPalette::BuildOkCancel() {
    ok_ = MakeButton("ButtonOk", QStringLiteral("&Ok"));
    ok_->setDefault(true);
    cancel_ = MakeButton("ButtonCancel", QStringLiteral("Cancel"));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormEditPalette::BuildCaretKeys() {
    // The arrow keys move the caret only while the box has the focus.
    struct Arrow {
        const char* Name;
        Qt::Key Key;
        TCaretMove Move;
    };
    const Arrow arrows[] = {{"Up", Qt::Key_Up, TCaretMove::Up},
                            {"Down", Qt::Key_Down, TCaretMove::Down},
                            {"Left", Qt::Key_Left, TCaretMove::Left},
                            {"Right", Qt::Key_Right, TCaretMove::Right}};
    for (const Arrow& a : arrows)
        for (bool shift : {false, true}) {
            // Shift with Up gives "Action_ShiftArrowUp"; without it, "Action_ArrowUp".
            const QString name =
                QStringLiteral("Action_%1Arrow%2")
                    .arg(shift ? QStringLiteral("Shift") : QString(), QLatin1String(a.Name));
            // Each arrow gets two actions, plain and shifted, and the shift flag goes through to
            // MoveCaret.
            QAction* action =
                AddAction(name.toLatin1().constData(), QString(),
                          QKeySequence(a.Key | (shift ? Qt::ShiftModifier : Qt::NoModifier)),
                          paintBox_, Qt::WidgetShortcut);
            // move is captured by value because the arrows array is gone once this function
            // returns.
            connect(action, &QAction::triggered, this,
                    [this, move = a.Move, shift] { Model.MoveCaret(move, shift); });
        }
}

void TFormEditPalette::BuildEditActions() {
    // Window shortcuts fire from anywhere in the dialog; Reset has no key.
    cut_ = AddAction("Action_Cut", QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X), this,
                     Qt::WindowShortcut);
    copy_ = AddAction("Action_Copy", QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C),
                      this, Qt::WindowShortcut);
    paste_ = AddAction("Action_Paste", QStringLiteral("Paste Page"),
                       QKeySequence(Qt::CTRL | Qt::Key_V), this, Qt::WindowShortcut);
    delete_ = AddAction("Action_Delete", QStringLiteral("Delete"), QKeySequence(Qt::Key_Delete),
                        this, Qt::WindowShortcut);
    reset_ = AddAction("Action_Reset", QStringLiteral("Reset"), QKeySequence(), this,
                       Qt::WindowShortcut);
    connect(cut_, &QAction::triggered, this, [this] {
        // Nothing is written to the clipboard when Cut or Copy returns no block; the clipboard
        // takes ownership of the new mime data.
        if (const auto block = Model.Cut())
            QApplication::clipboard()->setMimeData(PaletteMimeData(*block));
    });
    connect(copy_, &QAction::triggered, this, [this] {
        if (const auto block = Model.Copy())
            QApplication::clipboard()->setMimeData(PaletteMimeData(*block));
    });
    // Whatever ClipboardPalette reads, even an empty list, goes to Model.Paste.
    connect(paste_, &QAction::triggered, this, [this] { Model.Paste(ClipboardPalette()); });
    connect(delete_, &QAction::triggered, this, [this] { Model.Delete(); });
    connect(reset_, &QAction::triggered, this, [this] { Model.Reset(); });
}

void TFormEditPalette::BuildEditButtons() {
    // Buttons 1 to 5 trigger the actions and follow their enabling.
    const std::array<QAction*, 5> bound{cut_, copy_, paste_, delete_, reset_};
    for (std::size_t i = 0; i < bound.size(); ++i) {
        QAction* action = bound[i];
        const QString name = QStringLiteral("Button%1").arg(i + 1);
        QPushButton* b = MakeButton(name.toLatin1().constData(), action->text());
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
        // QAction::changed also fires when the action's enabling changes, so the button follows
        // UpdateActions.
        connect(action, &QAction::changed, b, [b, action] { b->setEnabled(action->isEnabled()); });
        buttons_[i] = b;
    }
    // These two call the model directly with no action behind them, so UpdateActions never
    // disables them.
    buttons_[5] = MakeButton("Button6", QStringLiteral("Un-use color deletion"));
    buttons_[6] = MakeButton("Button7", QStringLiteral("15-bit colorize"));
    connect(buttons_[5], &QPushButton::clicked, this, [this] { Model.DeleteUnusedColors(); });
    connect(buttons_[6], &QPushButton::clicked, this, [this] { Model.Colorize15Bit(); });
}

void TFormEditPalette::LayOut(QFrame* box) {
    auto* column = new QVBoxLayout;
    column->addWidget(ok_);
    column->addWidget(cancel_);
    column->addSpacing(12);
    for (int i = 0; i < 5; ++i)
        column->addWidget(buttons_[i]);
    column->addSpacing(12);
    column->addWidget(buttons_[5]);
    column->addWidget(buttons_[6]);
    column->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(box, 0, Qt::AlignTop);
    layout->addLayout(column);
    // The dialog takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    UseFixedDialogFrame(*this);
    setTabOrder(paintBox_, ok_);
}

void TFormEditPalette::ConnectModel() {
    // An empty rectangle repaints the whole box; the second argument is ignored.
    Model.Invalidate = [this](const Rect& r, bool) {
        if (r.IsEmpty())
            paintBox_->update();
        else
            paintBox_->update(ToQRect(r));
    };
    Model.StateChanged = [this] { UpdateActions(); };

    connect(paintBox_, &TOpaquePaintBox::MouseDown, this, [this](QMouseEvent* e) {
        paintBox_->setFocus(Qt::MouseFocusReason);
        // A press with another button, or while a drag is already going, only takes the focus.
        if (e->button() != Qt::LeftButton || dragging_)
            return;
        const QPoint p = e->position().toPoint();
        Model.MouseDown(p.x(), p.y());
        dragging_ = true;
        // Capture keeps MouseMove arriving while the pointer is outside the box.
        MouseCapture::Set(paintBox_);
    });
    connect(paintBox_, &TOpaquePaintBox::MouseMove, this, [this](QMouseEvent* e) {
        if (!dragging_)
            return;
        const QPoint p = e->position().toPoint();
        Model.MouseMove(p.x(), p.y());
    });
    connect(paintBox_, &TOpaquePaintBox::MouseUp, this, [this](QMouseEvent* e) {
        // The buttons here are those still held after the release, so a drag ends only once the
        // left button is up.
        if (dragging_ && !(e->buttons() & Qt::LeftButton)) {
            dragging_ = false;
            MouseCapture::Release(paintBox_);
        }
    });
}

void TFormEditPalette::WatchClipboard() {
    // Paste follows what the clipboard holds, asked only when it changes.
    auto readClipboard = [this] {
        // A block under our name enables Paste as it is (a bad one pastes nothing); text only
        // when it is a list of colours.
        const QMimeData* data = QApplication::clipboard()->mimeData();
        // Short-circuit: when the palette type is present its block is not parsed here at all;
        // otherwise ClipboardPalette parses the text to decide.
        clipboardHasPalette_ = (data && data->hasFormat(QString::fromLatin1(PaletteMimeType))) ||
                               !ClipboardPalette().empty();
        UpdateActions();
    };
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, readClipboard);
    // The first call sets Paste for what the clipboard already holds and is the first
    // UpdateActions after the actions exist.
    readClipboard();
}

void TFormEditPalette::StartCaretBlink() {
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(CaretBlinkInterval);
    connect(timer_, &QTimer::timeout, this, [this] { BlinkCaret(); });
    timer_->start();
}

TFormEditPalette::~TFormEditPalette() {
    // Releases the capture in case the dialog is destroyed mid-drag.
    MouseCapture::Release(paintBox_);
}

QAction* TFormEditPalette::AddAction(const char* name, const QString& caption,
                                     const QKeySequence& key, QWidget* owner,
                                     Qt::ShortcutContext context) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    action->setShortcutContext(context);
    owner->addAction(action);
    return action;
}

void TFormEditPalette::UpdateActions() {
    // Cut, Copy and Delete need a selection, Reset needs Model.Changed, and Paste needs a readable
    // clipboard.
    const bool selection = Model.HasSelection();
    cut_->setEnabled(selection);
    copy_->setEnabled(selection);
    delete_->setEnabled(selection);
    paste_->setEnabled(clipboardHasPalette_);
    reset_->setEnabled(Model.Changed);
}

void TFormEditPalette::BlinkCaret() {
    // The box counts as focused only while the application is active and the box holds the focus;
    // BlinkTick decides what that means for the caret.
    const bool focused =
        QGuiApplication::applicationState() == Qt::ApplicationActive && paintBox_->hasFocus();
    Model.BlinkTick(focused);
}

void TFormEditPalette::hideEvent(QHideEvent* event) {
    // Without this, hiding mid-drag would leave dragging_ set and the capture held, so later moves
    // would still edit.
    dragging_ = false;
    MouseCapture::Release(paintBox_);
    QDialog::hideEvent(event);
}

void TFormEditPalette::Paint(QPainter& painter, const QRect& clip) {
    // Colours come from the dialog's palette so the border and selection follow the style.
    const QColor face = palette().color(QPalette::Button);
    const QColor highlight = palette().color(QPalette::Highlight);
    const int size = EditPalBoxSize;
    // The border strips and the grid lines.
    painter.fillRect(0, 0, size, EditPalOrigin, face);
    painter.fillRect(0, size - EditPalOrigin, size, EditPalOrigin, face);
    painter.fillRect(0, 0, EditPalOrigin, size, face);
    painter.fillRect(size - EditPalOrigin, 0, EditPalOrigin, size, face);
    // k from 0 to 16 draws 17 lines each way, bounding 16 cells; line k sits at EditPalCell * k +
    // EditPalOrigin, so the first lies just inside the top and left strips.
    for (int k = 0; k <= 16; ++k) {
        painter.fillRect(EditPalCell * k + EditPalOrigin, 0, 1, size, face);
        painter.fillRect(0, EditPalCell * k + EditPalOrigin, size, 1, face);
    }
    // Frames, then the swatches inside them.
    for (int i = 0; i < 256; ++i) {
        const QRect frame = ToQRect(EntryFrameRect(i));
        // Only entries meeting the clip rectangle are redrawn; the strips and grid are filled
        // every time.
        if (!frame.intersects(clip))
            continue;
        // The frame is filled white or highlight and the swatch drawn over it, so only the frame's
        // rim outside the swatch shows the selection.
        painter.fillRect(frame, Model.IsSelected(i) ? highlight : QColor(Qt::white));
        painter.fillRect(ToQRect(EntrySwatchRect(i)), ToQColor(Model.EditPalette[i]));
    }
    // The caret is drawn last, over the swatches.
    if (Model.CaretVisible)
        painter.fillRect(ToQRect(CaretRect(Model.Caret)), Qt::black);
}

} // namespace gf
