/*
 * Hosts a dialog in which the user builds an animation by clicking cells of a zoomable sheet view,
 * plays it in a zoomable playback view, edits frame waits and exports the frames as bitmaps, a GIF
 * or a sprite sheet. frames_ is the model. ShowFrames copies it into the list, and
 * ListSelectionChanged and WaitChanged copy user edits back. The flags showingFrames_ and
 * updatingDial_ stop each direction from echoing into the other. The constructor builds the
 * widgets and timers, showEvent loads the stored settings and starts the timers, and Close or
 * Escape saves the settings.
 */
#include "animation/ui/Animation.h"

#include "animation/AnimationSettings.h"
#include "animation/FrameExport.h"
#include "animation/SpriteSheet.h"
#include "app/FormHelpers.h"
#include "bitmap/PixelOps.h"
#include "drawing/DrawAreaModel.h"
#include "platform/Registry.h"
#include "widgets/DialEdit.h"
#include "widgets/OpaquePaintBox.h"
#include "widgets/ScreenPaint.h"
#include "widgets/ScrollFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace gf {

namespace {

// The sheet view is at most this high before it scrolls; a shorter sheet shrinks the window.
constexpr int SheetViewHeight = 192;
// The zoomed sheet stays within 16-bit window coordinates.
constexpr long long MaxSheetViewSide = 32767;

// The settings store as the animation settings read and write it.
class TRegistryAnimationStore final : public IAnimationSettingsReader,
                                      public IAnimationSettingsWriter {
public:
    // open_ records whether the key could be opened; reads still try the registry either way.
    explicit TRegistryAnimationStore(bool forWriting) {
        open_ = registry_.OpenKey(QString::fromLatin1(AnimationSettingsKey), forWriting);
    }
    bool KeyExists() const override { return open_; }
    // A missing or unreadable value throws Exception, which is turned into false with value left
    // unchanged.
    bool ReadInteger(const std::string& name, int& value) override {
        try {
            value = registry_.ReadInteger(QString::fromStdString(name));
            return true;
        } catch (const Exception&) {
            return false;
        }
    }
    bool ReadString(const std::string& name, std::string& value) override {
        try {
            value = registry_.ReadString(QString::fromStdString(name)).toStdString();
            return true;
        } catch (const Exception&) {
            return false;
        }
    }
    // With no open key, the write is refused rather than sent to the registry.
    bool WriteInteger(const std::string& name, int value) override {
        if (!open_)
            return false;
        registry_.WriteInteger(QString::fromStdString(name), value);
        return true;
    }
    bool WriteString(const std::string& name, const std::string& value) override {
        if (!open_)
            return false;
        registry_.WriteString(QString::fromStdString(name), QString::fromStdString(value));
        return true;
    }

private:
    TRegistry registry_;
    bool open_ = false;
};

// The frame list asks for room for the frame texts in its fixed-pitch font and a few rows, not
// for the generic size of a list.
class TFrameListBox final : public QListWidget {
public:
    using QListWidget::QListWidget;
    // The width holds 26 digit widths plus both frame edges and a vertical scroll bar; the height
    // holds 8 rows.
    QSize sizeHint() const override {
        const QFontMetrics m(font());
        const int frame = 2 * frameWidth();
        return QSize(m.horizontalAdvance(QString(26, QLatin1Char('0'))) + frame +
                         style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                     8 * m.height() + frame);
    }
};

QRect ToQRect(const Rect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

} // namespace

TFormAnimation::TFormAnimation(QWidget* owner, TAnimationSource source)
    : QDialog(owner), source_(std::move(source)) {
    setObjectName(QStringLiteral("FormAnimation"));
    setWindowTitle(QStringLiteral("Animate Cartoon"));
    // The file prompts are kept in members, and the save handlers call them rather than
    // QFileDialog directly.
    GetGifFileName = [](QWidget* parent, const QString& start) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Save GIF"), start,
                                            QStringLiteral("Animated GIF (*.gif)"));
    };
    GetSheetFileName = [](QWidget* parent, const QString& start) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Save Sheet"), start,
                                            QStringLiteral("PNG sheet and JSON atlas (*.png)"));
    };
    BuildWindow();
    UpdateCommands();
}

// LayOut needs every widget to exist already, and BuildTimers needs sheetBox_ for the hover
// repaint.
void TFormAnimation::BuildWindow() {
    BuildSheetView();
    BuildPlaybackView();
    BuildFrameList();
    QGroupBox* wait = BuildWaitBox();
    BuildButtons();
    LayOut(wait);
    BuildTimers();
}

void TFormAnimation::BuildSheetView() {
    const TFrameSheet& sheet = source_.Sheet;
    const QSize sheetSize(sheet.Image->Width() * sheet.CharaZoom,
                          sheet.Image->Height() * sheet.CharaZoom);
    sheetFrame_ = new TScrollFrame(this);
    sheetFrame_->setObjectName(QStringLiteral("ScrollFrame1"));
    const QScreen* screen = this->screen();
    const QSize screenSize = screen ? screen->size() : QSize(1280, 1024);
    // The hatched background is made a screen larger than the zoomed sheet.
    const THatchedSurface surface =
        MakeHatchedSurface(sheetFrame_->Client(), screenSize + sheetSize);
    background_ = surface.Background;
    sheetBox_ = surface.PaintBox;
    sheetBox_->setObjectName(QStringLiteral("PaintBox1"));
    sheetBox_->OnPaint = [this](QPainter& p, const QRect& clip) { PaintSheet(p, clip); };
    sheetBox_->installEventFilter(this);
    connect(sheetBox_, &TOpaquePaintBox::MouseDown, this,
            [this](QMouseEvent* e) { SheetMouseDown(e); });
    // Without the sign test, a point just left of or above the sheet would map to cell 0, because
    // integer division truncates toward zero: -5 / 16 is 0.
    connect(sheetBox_, &TOpaquePaintBox::MouseMove, this, [this](QMouseEvent* e) {
        const int w = source_.Sheet.CharaWidth * SheetScale();
        const int h = source_.Sheet.CharaHeight * SheetScale();
        const QPoint p = e->position().toPoint();
        SetHoverCell(p.x() >= 0 && p.y() >= 0 ? Point{p.x() / w, p.y() / h} : Point{-1, -1});
    });
    connect(sheetFrame_, &TScrollFrame::Changed, this, [this] { ScrollSheet(); });
    connect(sheetFrame_, &TScrollFrame::WheelZoom, this, &TFormAnimation::ZoomSheet);
    connect(sheetFrame_, &TScrollFrame::Resized, this, [this] { LayoutViews(); });
    // Short sheets make the window lower; tall ones scroll.
    const int frameExtra = 2 * sheetFrame_->frameWidth() + sheetFrame_->ScrollBarThickness();
    // A sheet 100 pixels high asks for 100 plus the frame extras; a sheet 500 high asks for 192
    // plus them.
    sheetFrame_->setMinimumSize(320, std::min(SheetViewHeight, sheetSize.height()) + frameExtra);
}

void TFormAnimation::BuildPlaybackView() {
    const TFrameSheet& sheet = source_.Sheet;
    playbackFrame_ = new TScrollFrame(this);
    playbackFrame_->setObjectName(QStringLiteral("ScrollFrame2"));
    playbackFrame_->SetHorzVisible(false);
    playbackFrame_->SetVertVisible(false);
    playbackFrame_->OnPaint = [](QPainter& p, const QRect& clip) { FillHatch(p, clip); };
    playbackBox_ = new TOpaquePaintBox(playbackFrame_->Client());
    playbackBox_->setObjectName(QStringLiteral("PaintBox2"));
    playbackBox_->OnPaint = [this](QPainter& p, const QRect&) { PaintPlayback(p); };
    connect(playbackBox_, &TOpaquePaintBox::MouseDown, this,
            [this](QMouseEvent* e) { PlaybackMouseDown(e); });
    connect(playbackFrame_, &TScrollFrame::Resized, this, [this] { LayoutViews(); });
    const int frameSide = std::max(sheet.CharaWidth, sheet.CharaHeight) * sheet.CharaZoom;
    // For 32x24 cells at zoom 2, frameSide is 64 and the side is 192. Small cells are held at 160
    // and large ones at 288, plus the frame edges.
    const int playbackSide = std::clamp(frameSide * 3, 160, 288) + 2 * playbackFrame_->frameWidth();
    playbackFrame_->setMinimumSize(playbackSide, playbackSide);
}

void TFormAnimation::BuildFrameList() {
    frameListBox_ = new TFrameListBox(this);
    frameListBox_->setObjectName(QStringLiteral("ListBox1"));
    frameListBox_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    frameListBox_->setUniformItemSizes(true);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    frameListBox_->setFont(mono);
    frameListBox_->setMinimumSize(frameListBox_->sizeHint());
    frameListBox_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(frameListBox_, &QListWidget::itemSelectionChanged, this,
            [this] { ListSelectionChanged(); });
    connect(frameListBox_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row changes made by ShowFrames itself are not fed back into the model.
        if (!showingFrames_)
            frames_.SetCurrent(row);
    });
    frameMenu_ = new QMenu(this);
    menuDelete_ = frameMenu_->addAction(QStringLiteral("&Delete"));
    menuDelete_->setObjectName(QStringLiteral("Menu_Delete"));
    menuDelete_->setShortcut(QKeySequence::Delete);
    // Attached to the list with a widget context, so Delete removes frames only while the list has
    // focus.
    menuDelete_->setShortcutContext(Qt::WidgetShortcut);
    frameListBox_->addAction(menuDelete_);
    connect(menuDelete_, &QAction::triggered, this, [this] { DeleteSelected(); });
    connect(frameListBox_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // An empty list shows no menu at all.
        if (frames_.Empty())
            return;
        frameListBox_->setFocus();
        frameMenu_->popup(frameListBox_->viewport()->mapToGlobal(pos));
    });
}

QGroupBox* TFormAnimation::BuildWaitBox() {
    auto* waitGroup = new QGroupBox(QStringLiteral("Wait"), this);
    waitEdit_ = new TDialEdit(waitGroup);
    waitEdit_->setObjectName(QStringLiteral("DialEdit1"));
    waitEdit_->SetRange(MinFrameWait, MaxFrameWait);
    waitEdit_->SetIncrement(FrameWaitStep);
    waitEdit_->SetValue(DefaultFrameWait);
    // Each accepted change applies to every selected frame, through WaitChanged.
    connect(waitEdit_, &TDialEdit::Changed, this, [this](int v) { WaitChanged(v); });
    // No OK button here: a wait outside the range is refused when it is entered or left, and
    // the box shows the wait in force again.
    connect(waitEdit_, &TDialEdit::Refused, this, [this] {
        // The text is put back first: the message box takes the focus from the box.
        const QString message = waitEdit_->RangeMessage();
        waitEdit_->ShowValue();
        ShowError(this, message);
    });
    auto* waitLayout = new QHBoxLayout(waitGroup);
    waitLayout->addWidget(waitEdit_, 1);
    waitLayout->addWidget(new QLabel(QStringLiteral("ms"), waitGroup));
    return waitGroup;
}

void TFormAnimation::BuildButtons() {
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        // No button becomes the dialog's default, so Enter does not press one.
        b->setAutoDefault(false);
        return b;
    };
    buttonDeleteAll_ = button("Button_DeleteAll", "Delete All");
    buttonSave_ = button("Button_Save", "Save Turn");
    buttonSaveGif_ = button("Button_SaveGif", "Save GIF");
    checkTransparentGif_ = new QCheckBox(QStringLiteral("transparent colour 0"), this);
    checkTransparentGif_->setObjectName(QStringLiteral("CheckBox_TransparentGif"));
    buttonSaveSheet_ = button("Button_SaveSheet", "Save Sheet…");
    buttonClose_ = button("ButtonClose", "&Close");
    connect(buttonDeleteAll_, &QPushButton::clicked, this, [this] {
        frames_.Clear();
        ShowFrames();
    });
    connect(buttonSave_, &QPushButton::clicked, this, [this] { ButtonSaveClick(); });
    connect(buttonSaveGif_, &QPushButton::clicked, this, [this] { ButtonSaveGifClick(); });
    connect(buttonSaveSheet_, &QPushButton::clicked, this, [this] { ButtonSaveSheetClick(); });
    connect(buttonClose_, &QPushButton::clicked, this, [this] {
        // Settings are saved before accept, which is also the route Escape takes through
        // keyPressEvent.
        SaveAnimationSettings();
        accept();
    });
}

void TFormAnimation::LayOut(QGroupBox* wait) {
    auto* views = new QVBoxLayout;
    // The sheet view keeps its height, and the playback view takes any extra room.
    views->addWidget(sheetFrame_, 0);
    views->addWidget(playbackFrame_, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(frameListBox_, 1);
    side->addWidget(wait);
    side->addWidget(buttonDeleteAll_);
    side->addWidget(buttonSave_);
    side->addWidget(buttonSaveGif_);
    side->addWidget(checkTransparentGif_);
    side->addWidget(buttonSaveSheet_);
    side->addSpacing(8);
    side->addWidget(buttonClose_);
    auto* main = new QHBoxLayout(this);
    main->addLayout(views, 1);
    main->addLayout(side, 0);
}

void TFormAnimation::BuildTimers() {
    hoverTimer_ = new QTimer(this);
    // 50 ms gives the marching frame its crawl; the repaint is limited to the hovered cell.
    hoverTimer_->setInterval(50);
    // The hover frame crawls: its cell is repainted with the frame at the new tick count.
    connect(hoverTimer_, &QTimer::timeout, this, [this] {
        if (hoverCell_.X >= 0)
            sheetBox_->update(CellRect(hoverCell_));
    });
    playTimer_ = new QTimer(this);
    playTimer_->setObjectName(QStringLiteral("Timer2"));
    // 200 ms is only the first interval; NextFrame sets each later one from the frame being shown.
    playTimer_->setInterval(200);
    connect(playTimer_, &QTimer::timeout, this, [this] { NextFrame(); });
}

void TFormAnimation::showEvent(QShowEvent* event) {
    // Settings are read again each time the dialog is shown, so earlier edits in memory are
    // replaced by what was last stored.
    LoadAnimationSettings();
    LayoutViews();
    hoverCell_ = {-1, -1};
    // Puts the first selected frame's wait into the wait box.
    ListSelectionChanged();
    hoverTimer_->start();
    playTimer_->start();
    QDialog::showEvent(event);
}

void TFormAnimation::LoadAnimationSettings() {
    TRegistryAnimationStore store(false);
    TAnimationSettings s = gf::LoadAnimationSettings(store);
    // The flag keeps WaitChanged from writing the loaded wait into the selected frames.
    updatingDial_ = true;
    waitEdit_->SetValue(s.WaitTime);
    updatingDial_ = false;
    frames_ = std::move(s.Frames);
    playbackZoom_ = s.PlaybackZoom;
    playbackScroll_ = {};
    std::string folder;
    // The GIF folder is left as it is when the key or the value is missing.
    if (store.KeyExists() && store.ReadString("GifFolder", folder))
        gifFolder_ = QString::fromStdString(folder);
    ShowFrames();
}

void TFormAnimation::SaveAnimationSettings() {
    TRegistryAnimationStore store(true);
    gf::SaveAnimationSettings(store, waitEdit_->Value(), frames_, playbackZoom_);
}

void TFormAnimation::LayoutSheet() {
    const int scale = SheetScale();
    const QSize sheetSize(source_.Sheet.Image->Width() * scale,
                          source_.Sheet.Image->Height() * scale);
    sheetBox_->resize(sheetSize);
    const QScreen* screen = this->screen();
    // The background has to cover the zoomed sheet plus a screen, as when it was built.
    background_->resize((screen ? screen->size() : QSize(1280, 1024)) + sheetSize);
    QWidget* client = sheetFrame_->Client();
    sheetFrame_->BeginUpdate();
    // The ranges must match the new size before ScrollSheet moves the background to the current
    // positions.
    sheetFrame_->SetHorzRange(sheetBox_->width(), client->width());
    sheetFrame_->SetVertRange(sheetBox_->height(), client->height());
    sheetFrame_->EndUpdate();
    ScrollSheet();
}

void TFormAnimation::ZoomSheet(int steps, QPoint clientPoint) {
    // The drawing area's zoom levels, up to the largest that keeps the sheet within what a
    // window system coordinate can reach.
    const int side = std::max({1, source_.Sheet.Image->Width(), source_.Sheet.Image->Height()});
    int last = 0;
    // Example: with a 1024-pixel side and CharaZoom 2, only levels up to 15 pass 2048 * level <=
    // 32767.
    while (last + 1 < static_cast<int>(ZoomLevels.size()) &&
           static_cast<long long>(side) * source_.Sheet.CharaZoom *
                   ZoomLevels[static_cast<std::size_t>(last + 1)] <=
               MaxSheetViewSide)
        ++last;
    // Steps beyond the first or last allowed level are clamped, and reaching the current level
    // again changes nothing.
    const int slot = std::clamp(ZoomIndex(sheetZoom_) + steps, 0, last);
    const int level = ZoomLevels[static_cast<std::size_t>(slot)];
    if (level == sheetZoom_)
        return;
    const int old = SheetScale();
    const QPoint content =
        clientPoint + QPoint(sheetFrame_->HorzPosition(), sheetFrame_->VertPosition());
    sheetZoom_ = level;
    const int scale = SheetScale();
    LayoutSheet();
    // The sheet pixel under the pointer stays under it.
    sheetFrame_->BeginUpdate();
    // content is the pointer's position in the zoomed sheet. Dividing by the old scale gives the
    // sheet pixel; multiplying by the new one and subtracting the client offset keeps it under the
    // pointer. From scale 2 to 4, with the pointer at 100 and the scroll at 300: 400 / 2 * 4 - 100
    // = 700.
    sheetFrame_->SetHorzPosition(content.x() / old * scale - clientPoint.x());
    sheetFrame_->SetVertPosition(content.y() / old * scale - clientPoint.y());
    sheetFrame_->EndUpdate();
    ScrollSheet();
    const QPoint p = sheetBox_->mapFrom(sheetFrame_->Client(), clientPoint);
    const int w = source_.Sheet.CharaWidth * scale, h = source_.Sheet.CharaHeight * scale;
    // The pointer has not moved but the cells under it have, so the hover cell is recomputed here,
    // with bounds checks against the box.
    hoverCell_ =
        p.x() >= 0 && p.y() >= 0 && p.x() < sheetBox_->width() && p.y() < sheetBox_->height()
            ? Point{p.x() / w, p.y() / h}
            : Point{-1, -1};
    sheetBox_->update();
}

void TFormAnimation::LayoutViews() {
    LayoutSheet();
    const QWidget* client2 = playbackFrame_->Client();
    // The playback picture is centred again, and any playback scroll from zooming is dropped.
    playbackBox_->setGeometry(ToQRect(
        CenteredPlaybackRect(source_.Sheet, playbackZoom_, client2->width(), client2->height())));
    playbackScroll_ = {};
}

void TFormAnimation::ScrollSheet() {
    // The background is moved, not scrolled, by the negative scroll positions.
    background_->move(-sheetFrame_->HorzPosition(), -sheetFrame_->VertPosition());
}

void TFormAnimation::ShowFrames() {
    showingFrames_ = true;
    const QSignalBlocker block(frameListBox_);
    // The list is rebuilt only when the count changed; otherwise its texts are replaced in place.
    if (frameListBox_->count() != frames_.Count()) {
        frameListBox_->clear();
        for (const std::string& text : frames_.Items())
            frameListBox_->addItem(QString::fromStdString(text));
    } else {
        for (int i = 0; i < frames_.Count(); ++i)
            frameListBox_->item(i)->setText(QString::fromStdString(frames_.Item(i)));
    }
    for (int i = 0; i < frames_.Count(); ++i)
        frameListBox_->item(i)->setSelected(frames_.Selected(i));
    if (frames_.Current() >= 0) {
        // NoUpdate moves the current row without altering the selection just copied from the
        // model.
        frameListBox_->setCurrentRow(frames_.Current(), QItemSelectionModel::NoUpdate);
        frameListBox_->scrollToItem(frameListBox_->item(frames_.Current()));
    }
    frameListBox_->viewport()->update();
    showingFrames_ = false;
    UpdateCommands();
}

void TFormAnimation::ListSelectionChanged() {
    if (showingFrames_)
        return;
    // Only rows present in both the model and the list are copied.
    for (int i = 0; i < frames_.Count() && i < frameListBox_->count(); ++i)
        frames_.SetSelected(i, frameListBox_->item(i)->isSelected());
    UpdateCommands();
    // The wait box shows the first selected frame's wait.
    const int first = frames_.FirstSelected();
    if (first < 0)
        return;
    updatingDial_ = true;
    // The wait box follows the selection without writing back, thanks to updatingDial_.
    waitEdit_->SetValue(frames_.FrameWait(first));
    updatingDial_ = false;
}

void TFormAnimation::WaitChanged(int value) {
    if (updatingDial_)
        return;
    frames_.SetWaitOfSelected(value);
    ShowFrames();
}

void TFormAnimation::DeleteSelected() {
    if (frames_.SelectedCount() == 0)
        return;
    frames_.DeleteSelected();
    ShowFrames();
}

void TFormAnimation::UpdateCommands() {
    // All four buttons and Delete require at least one selected frame. State is set only when it
    // differs, which avoids redundant change signals.
    const bool any = frames_.SelectedCount() > 0;
    for (QPushButton* b : {buttonDeleteAll_, buttonSave_, buttonSaveGif_, buttonSaveSheet_})
        if (b->isEnabled() != any)
            b->setEnabled(any);
    if (menuDelete_->isEnabled() != any)
        menuDelete_->setEnabled(any);
}

void TFormAnimation::keyPressEvent(QKeyEvent* event) {
    // Escape is the Close button: it keeps the settings, as a click on it does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Any modifier, as in Shift+Escape, goes to QDialog instead.
        buttonClose_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFormAnimation::eventFilter(QObject* watched, QEvent* event) {
    // The filter only watches; the event always continues to QDialog.
    if (watched == sheetBox_ && event->type() == QEvent::Leave)
        SetHoverCell({-1, -1});
    return QDialog::eventFilter(watched, event);
}

// Works in the zoomed sheet's pixel coordinates, the same space as sheetBox_.
QRect TFormAnimation::CellRect(Point cell) const {
    const int w = source_.Sheet.CharaWidth * SheetScale();
    const int h = source_.Sheet.CharaHeight * SheetScale();
    return QRect(cell.X * w, cell.Y * h, w, h);
}

void TFormAnimation::SetHoverCell(Point cell) {
    // Only the old and new cells are repainted, and nothing is repainted when the cell is
    // unchanged.
    if (cell == hoverCell_)
        return;
    if (hoverCell_.X >= 0)
        sheetBox_->update(CellRect(hoverCell_));
    hoverCell_ = cell;
    if (hoverCell_.X >= 0)
        sheetBox_->update(CellRect(hoverCell_));
}

void TFormAnimation::PaintSheet(QPainter& painter, const QRect& clip) {
    // With no colour table available, nothing is painted.
    const std::array<RGBQuad, 256>* colors = source_.Colors ? source_.Colors() : nullptr;
    if (!colors)
        return;
    // Whole sheet pixels only, each an exact block of SheetScale x SheetScale.
    const int cz = SheetScale();
    // The clip is widened to whole blocks of cz. With cz 4 and clip x 5..10, left becomes 4 and
    // right becomes 11 - 3 + 4 = 12. When right + 1 is already a multiple, one extra block is
    // added.
    const int left = clip.left() - clip.left() % cz, top = clip.top() - clip.top() % cz;
    const int right = clip.right() + 1 - (clip.right() + 1) % cz + cz;
    const int bottom = clip.bottom() + 1 - (clip.bottom() + 1) % cz + cz;
    sheetBitmap_.SetSize(right - left, bottom - top);
    StretchIndexRect(sheetBitmap_, Rect{0, 0, sheetBitmap_.Width(), sheetBitmap_.Height()},
                     *source_.Sheet.Image, nullptr, NoTransparentIndex,
                     Rect{left / cz, top / cz, right / cz, bottom / cz});
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    BlitWithColorTable(painter, QRect(left, top, right - left, bottom - top), sheetBitmap_,
                       *colors);
    if (hoverCell_.X >= 0)
        DrawMarchingFrame(painter, QDateTime::currentMSecsSinceEpoch(), 10, QColor(0xFFFFFF),
                          QColor(0x008000), Qt::DashDotLine, CellRect(hoverCell_));
}

void TFormAnimation::SheetMouseDown(QMouseEvent* event) {
    // Focus goes to the list so that Delete and the context menu act on the frames just changed.
    frameListBox_->setFocus();
    const QPoint p = event->position().toPoint();
    const int w = source_.Sheet.CharaWidth * SheetScale();
    const int h = source_.Sheet.CharaHeight * SheetScale();
    SetHoverCell({p.x() / w, p.y() / h});
    if (event->button() == Qt::LeftButton) {
        // A new frame takes the wait shown in the wait box.
        frames_.AddFrame(hoverCell_, waitEdit_->Value());
        ShowFrames();
    } else if (event->button() == Qt::RightButton && !frames_.Empty()) {
        frames_.RemoveLast();
        ShowFrames();
    }
}

void TFormAnimation::NextFrame() {
    // Wraps to the first frame after the last, and stays at 0 for an empty list.
    currentFrame_ = frames_.Empty() ? 0 : (currentFrame_ + 1) % frames_.Count();
    // Each frame stays for its own wait.
    playTimer_->setInterval(frames_.FrameWait(currentFrame_));
    playbackBox_->update();
}

void TFormAnimation::PaintPlayback(QPainter& painter) {
    const std::array<RGBQuad, 256>* colors = source_.Colors ? source_.Colors() : nullptr;
    if (!colors)
        return;
    RenderFrame(source_.Sheet, frames_.FrameCell(currentFrame_), playbackZoom_, frameBitmap_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    BlitWithColorTable(painter, playbackBox_->rect(), frameBitmap_, *colors);
}

void TFormAnimation::PlaybackMouseDown(QMouseEvent* event) {
    // s0 is the size of one sheet pixel in the playback box at the current zoom, so p / s0 is the
    // frame pixel clicked. q is the same point in the frame's client coordinates.
    const int s0 = source_.Sheet.CharaZoom * playbackZoom_;
    const QPoint p = event->position().toPoint();
    const QPoint q = playbackBox_->mapToParent(p);
    int zoom = playbackZoom_;
    // Clicks at the zoom limits, and other buttons, are ignored.
    if (event->button() == Qt::LeftButton && zoom < MaxPlaybackZoom)
        ++zoom;
    else if (event->button() == Qt::RightButton && zoom > MinPlaybackZoom)
        --zoom;
    else
        return;
    const QWidget* client = playbackFrame_->Client();
    const TPlaybackPlacement placement =
        SetPlaybackZoom(source_.Sheet, zoom, p.x() / s0, p.y() / s0, q.x(), q.y(), client->width(),
                        client->height());
    playbackZoom_ = placement.Zoom;
    playbackScroll_ = placement.Scroll;
    playbackBox_->setGeometry(ToQRect(placement.PaintBox));
    // repaint draws at once instead of waiting for the next event pass.
    playbackBox_->repaint();
}

// Checked before any export, so no file is written for a list naming a cell outside the sheet.
bool TFormAnimation::FramesFitSheet() {
    try {
        CheckFramesInSheet(source_.Sheet, FramesOf(frames_));
    } catch (const EFrameOutsideSheet& e) {
        // The list scrolls to the frame the message names.
        frames_.SetCurrent(e.Frame);
        // The list is refreshed before the message box, so the offending frame is visible while
        // the message is read.
        ShowFrames();
        ShowError(this, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void TFormAnimation::ButtonSaveClick() {
    const std::array<RGBQuad, 256>* colors = source_.Colors ? source_.Colors() : nullptr;
    if (!colors || frames_.Empty())
        return;
    if (!FramesFitSheet())
        return;
    // The path is encoded to the platform's local 8-bit form for the file APIs and decoded again
    // for the message.
    const std::string base =
        ExportBaseName(QFile::encodeName(source_.DocumentFileName).toStdString());
    try {
        ExportFrameBitmaps(source_.Sheet, FramesOf(frames_), *colors, base);
    } catch (const std::exception& e) {
        ShowError(this, QString::fromLocal8Bit(e.what()));
        return;
    }
    ShowInfo(this, QString::fromUtf8(ExportReport(QFile::decodeName(base.c_str()).toStdString(),
                                                  frames_.Count())));
}

void TFormAnimation::ButtonSaveGifClick() {
    const std::array<RGBQuad, 256>* colors = source_.Colors ? source_.Colors() : nullptr;
    if (!colors || frames_.Empty() || !FramesFitSheet())
        return;
    const QString base = QFile::decodeName(
        ExportBaseName(QFile::encodeName(source_.DocumentFileName).toStdString()).c_str());
    // Starts in the last GIF folder, or in the document's folder if none has been stored.
    const QString folder = gifFolder_.isEmpty() ? QFileInfo(base).absolutePath() : gifFolder_;
    const QString path =
        GetGifFileName(this, QDir(folder).filePath(QFileInfo(base).fileName() + ".gif"));
    if (path.isEmpty())
        return;
    // The folder is stored as soon as a name is chosen, before the export runs, so it is kept even
    // if the export fails.
    gifFolder_ = QFileInfo(path).absolutePath();
    TKeyWriter(QString::fromLatin1(AnimationSettingsKey))
        .String(QStringLiteral("GifFolder"), gifFolder_);
    try {
        ExportFramesAsGif(source_.Sheet, FramesOf(frames_), *colors,
                          QFile::encodeName(path).toStdString(), checkTransparentGif_->isChecked());
    } catch (const std::exception& e) {
        ShowError(this, QString::fromLocal8Bit(e.what()));
    }
}

void TFormAnimation::ButtonSaveSheetClick() {
    const std::array<RGBQuad, 256>* colors = source_.Colors ? source_.Colors() : nullptr;
    if (!colors || frames_.Empty() || !FramesFitSheet())
        return;
    const QString base = QFile::decodeName(
        ExportBaseName(QFile::encodeName(source_.DocumentFileName).toStdString()).c_str());
    QString path = GetSheetFileName(this, base + QStringLiteral(".png"));
    if (path.isEmpty())
        return;
    // A name typed without an extension gets .png; the atlas name is derived from the final PNG
    // path.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    const std::string png = QFile::encodeName(path).toStdString();
    const std::string json = SheetJsonPathFor(png);
    // The other options keep their defaults: the squarest layout, no padding and no trimming.
    TSheetOptions options;
    // Atlas frame names start with the document's base file name.
    options.NamePrefix = QFileInfo(base).fileName().toStdString();
    try {
        const TSpriteSheet sheet =
            PackSpriteSheet(source_.Sheet, FramesOf(frames_), *colors, options);
        SaveSpriteSheet(sheet, png, json);
        ShowInfo(this, QString::fromLocal8Bit(SheetSaveReport(sheet, png, json).c_str()));
    } catch (const std::exception& e) {
        ShowError(this, QString::fromLocal8Bit(e.what()));
    }
}

} // namespace gf
