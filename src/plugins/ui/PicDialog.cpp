/*
 * Builds the file dialogs the programs use to open and save pictures, which size themselves to
 * their contents and centre on their owner window inside the screen's free area, plus an open
 * dialog with a preview column. Each change of the current file, by selection or by a typed name
 * that names an existing file, restarts a 50 ms single-shot timer. On timeout UpdatePreview runs
 * Loader, which is LoadPreviewPicture by default and reads the file through the running plug-in
 * host's import plug-ins when there is a host. The filter list comes from the host's registered
 * picture formats, and a filter change is reported as a 1-based index only when it differs from
 * the last one.
 */
#include "plugins/ui/PicDialog.h"

#include "formats/ImageIO.h"
#include "plugins/SPIDvDIB.h"
#include "plugins/SPIs.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <map>

namespace gf {

namespace {

constexpr char PictureCaption[] = "??:";

} // namespace

// ---------------------------------------------------------------- centred dialogs

QRect CenteredDialogFrame(const QRect& owner, const QSize& frame, const QRect& available) {
    // The size is clamped to the free area first, so each clamp below has a non-empty range.
    // Example: owner at (100,100) sized 800x600, frame 400x300, free area 1920x1080 at the origin:
    // x = 100+200 = 300, y = 100+150 = 250, both already inside.
    const QSize size = frame.boundedTo(available.size());
    int x = owner.left() + (owner.width() - size.width()) / 2;
    int y = owner.top() + (owner.height() - size.height()) / 2;
    // This pulls the frame back inside the free area when the owner sits near an edge. When the
    // frame is as wide as the area, max wins and the frame lands on the area's left edge.
    x = std::max(available.left(),
                 std::min(x, available.left() + available.width() - size.width()));
    y = std::max(available.top(),
                 std::min(y, available.top() + available.height() - size.height()));
    return {QPoint(x, y), size};
}

TCenterOpenDialog::TCenterOpenDialog(QWidget* owner) : QFileDialog(owner) {
    // The preview panel needs Qt's own dialog; its size grip gives the sizing the dialog wants.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setSizeGripEnabled(true);
    // Qt's dialog gives its navigation buttons a fixed size measured for other fonts and icon
    // sizes; let them have what their style asks for.
    for (QToolButton* button : findChildren<QToolButton*>()) {
        button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        button->setMinimumSize(button->sizeHint());
    }
}

void TCenterOpenDialog::FitToContents() {
    // expandedTo only grows, so a size the user already enlarged is kept.
    resize(size().expandedTo(sizeHint()).expandedTo(minimumSizeHint()));
    QLayout* l = layout();
    if (!l)
        return;
    // Room for the file list at the size it asks for, so names are not cut at first sight.
    l->activate();
    // This is the largest shortfall of any visible item view in each direction.
    QSize grow(0, 0);
    for (const QAbstractItemView* view : findChildren<QAbstractItemView*>())
        if (view->isVisibleTo(this))
            grow = grow.expandedTo(view->sizeHint() - view->size());
    if (!grow.isEmpty() || grow.width() > 0 || grow.height() > 0) {
        // Negative parts are clamped to zero, so a view that is larger than it asks for never
        // shrinks the dialog.
        resize(size() + grow.expandedTo(QSize(0, 0)));
        l->activate();
    }
}

void TCenterOpenDialog::showEvent(QShowEvent* event) {
    // Fitting before the base show gives the first frame its final size. Centring afterwards uses
    // the frame geometry that showing produces.
    FitToContents();
    QFileDialog::showEvent(event);
    Centre();
    // Qt's dialog settles its own size while it is shown; fit and centre again once it has.
    QTimer::singleShot(0, this, [this] {
        FitToContents();
        Centre();
    });
}

void TCenterOpenDialog::Centre() {
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = owner ? owner->screen() : this->screen();
    // Without an owner window or a screen, the dialog stays where Qt put it.
    if (!owner || !screen)
        return;
    // The window manager's frame around the dialog (none known before it is first mapped).
    const QRect outer = frameGeometry(), inner = geometry();
    // Before the window is mapped, frameGeometry equals geometry, so all margins are zero.
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QRect place =
        CenteredDialogFrame(owner->frameGeometry(), outer.size(), screen->availableGeometry());
    // When the screen clamp made the frame smaller, the client area is resized to the clamped
    // frame minus the margins.
    if (place.size() != outer.size())
        resize(place.size().shrunkBy(frame));
    move(place.topLeft()); // a window's position is that of its frame
}

// A save dialog gets the same fitting and centring; only the accept mode differs.
TCenterSaveDialog::TCenterSaveDialog(QWidget* owner) : TCenterOpenDialog(owner) {
    setAcceptMode(QFileDialog::AcceptSave);
}

// ---------------------------------------------------------------- preview

TPreviewPaintBox::TPreviewPaintBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PaintBox"));
    setMinimumSize(141, 153);
}

void TPreviewPaintBox::SetPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

QRect TPreviewPaintBox::PictureRect(const QSize& picture, const QSize& box) {
    // A picture that fits is centred at its own size. A larger one is anchored top-left and scaled
    // to the box height if it is taller than wide, otherwise to the box width, never below 1
    // pixel. Example: 400x200 in 141x153 gives 141 wide and 200*141/400 = 70 high.
    if (picture.width() <= box.width() && picture.height() <= box.height())
        return {QPoint((box.width() - picture.width()) / 2, (box.height() - picture.height()) / 2),
                picture};
    if (picture.width() < picture.height())
        return {0, 0, std::max(1, picture.width() * box.height() / picture.height()), box.height()};
    return {0, 0, box.width(), std::max(1, picture.height() * box.width() / picture.width())};
}

void TPreviewPaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // With no picture, only the centred placeholder text is drawn.
    if (picture_.isNull() || picture_.width() == 0) {
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("(なし)"));
        return;
    }
    painter.drawImage(PictureRect(picture_.size(), size()), picture_);
}

QImage LoadPreviewPicture(const QString& path) {
    // Any exception while reading yields a null image, so the preview shows nothing instead of
    // failing.
    try {
        std::vector<ImageImporter*> importers;
        std::unique_ptr<TSPIImporter> importer;
        // Without a running host the importer list stays empty.
        if (TSPIs* host = TSPIs::Instance()) {
            importer = std::make_unique<TSPIImporter>(*host);
            importers.push_back(importer.get());
        }
        const LoadedImage image = ReadImageFile(QFile::encodeName(path).toStdString(), importers);
        const IndexedBitmap& b = image.Bitmap;
        // This wraps the bitmap's rows as 8-bit indexed pixels without copying them.
        QImage view(b.Row(0), b.Width(), b.Height(), static_cast<qsizetype>(b.Stride()),
                    QImage::Format_Indexed8);
        // All 256 colour table entries are read, whatever the picture's bit count.
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(b.ColorTable()[i].Red, b.ColorTable()[i].Green, b.ColorTable()[i].Blue);
        view.setColorTable(table);
        return view.copy(); // the bitmap goes away with this scope
    } catch (...) {
        return {};
    }
}

// ---------------------------------------------------------------- open picture dialog

QStringList TOpenPictureDialogEx::PictureFilters(const TSPIs* host) {
    // The program's own BMP/DIB and PNG entries come first.
    QStringList entries = {QStringLiteral("Bitmaps (*.bmp *.dib)"),
                           QStringLiteral("Portable Network Graphics (*.png)")};
    QStringList all = {QStringLiteral("*.bmp"), QStringLiteral("*.dib"), QStringLiteral("*.png")};
    if (host) {
        // One entry per description, its extensions in registration order.
        QStringList order;
        std::map<QString, QStringList> byDescription;
        for (const SPIPictureFormat& f : host->PictureFormats()) {
            const QString d = QString::fromStdString(f.Description);
            const QString pattern =
                QStringLiteral("*.") + QString::fromStdString(f.Extension).toLower();
            // order keeps each description where it first appears. Example: gif and giff both
            // described as "GIF" give one entry, "GIF (*.gif *.giff)".
            if (!byDescription.count(d))
                order.push_back(d);
            QStringList& list = byDescription[d];
            if (!list.contains(pattern))
                list.push_back(pattern);
            if (!all.contains(pattern))
                all.push_back(pattern);
        }
        for (const QString& d : order)
            entries.push_back(d + QStringLiteral(" (") + byDescription[d].join(QLatin1Char(' ')) +
                              QLatin1Char(')'));
    }
    // Prepending makes "All pictures" the first filter, which the dialog selects by default.
    entries.prepend(QStringLiteral("All pictures (") + all.join(QLatin1Char(' ')) +
                    QLatin1Char(')'));
    entries.push_back(QStringLiteral("All files (*)"));
    return entries;
}

TOpenPictureDialogEx::TOpenPictureDialogEx(QWidget* owner, const TSPIs* host)
    : TCenterOpenDialog(owner), Loader(LoadPreviewPicture) {
    setWindowTitle(QStringLiteral("Open"));
    setFileMode(QFileDialog::ExistingFiles);
    // With no host given and none running, only the built-in entries are offered.
    setNameFilters(PictureFilters(host ? host : TSPIs::Instance()));

    // Because every change restarts the timer, only a file the user stays on for 50 ms is read.
    previewTimer_ = new QTimer(this);
    previewTimer_->setObjectName(QStringLiteral("PreviewTimer"));
    previewTimer_->setInterval(50);
    previewTimer_->setSingleShot(true);
    connect(previewTimer_, &QTimer::timeout, this, &TOpenPictureDialogEx::UpdatePreview);

    picturePanel_ = new QWidget(this);
    picturePanel_->setObjectName(QStringLiteral("PicturePanel"));
    picturePanel_->setMinimumWidth(200);
    auto* panelLayout = new QVBoxLayout(picturePanel_);
    panelLayout->setContentsMargins(6, 6, 6, 6);
    pictureLabel_ = new QLabel(QString::fromLatin1(PictureCaption), picturePanel_);
    pictureLabel_->setObjectName(QStringLiteral("PictureLabel"));
    paintPanel_ = new QFrame(picturePanel_);
    paintPanel_->setObjectName(QStringLiteral("PaintPanel"));
    paintPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* paintLayout = new QVBoxLayout(paintPanel_);
    paintLayout->setContentsMargins(2, 2, 2, 2);
    paintBox_ = new TPreviewPaintBox(paintPanel_);
    paintLayout->addWidget(paintBox_);
    panelLayout->addWidget(pictureLabel_);
    panelLayout->addWidget(paintPanel_, 1);

    // The panel joins the dialog's own grid as a column to the right of everything.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(picturePanel_, 0, grid->columnCount(), grid->rowCount(), 1);

    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) {
        current_ = path;
        previewTimer_->start();
    });
    // A name typed into the name box is previewed once it names a file in the current folder.
    if (auto* nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(nameEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (text.isEmpty())
                return;
            // A relative name is resolved against the folder on show.
            const QFileInfo typed(QDir(directory()), text);
            if (typed.isFile()) {
                current_ = typed.absoluteFilePath();
                previewTimer_->start();
            }
        });
    connect(this, &QFileDialog::filterSelected, this, [this](const QString& filter) {
        // indexOf gives -1 for an unknown filter, which becomes 0. Known filters are numbered from
        // 1.
        const int index = static_cast<int>(nameFilters().indexOf(filter)) + 1;
        if (index != lastFilterIndex_) {
            lastFilterIndex_ = index;
            emit TypeChange(index);
        }
    });
}

void TOpenPictureDialogEx::UpdatePreview() {
    // The timer is stopped in case this ran directly rather than on timeout.
    previewTimer_->stop();
    QImage picture;
    const QFileInfo info(current_);
    if (!current_.isEmpty() && info.isFile() && Loader)
        picture = Loader(current_);
    if (picture.isNull())
        pictureLabel_->setText(QString::fromLatin1(PictureCaption));
    else
        pictureLabel_->setText(
            QString::fromLatin1(PictureCaption) +
            QStringLiteral(" (%1x%2)").arg(picture.width()).arg(picture.height()));
    paintBox_->SetPicture(picture);
}

void TOpenPictureDialogEx::done(int result) {
    // Stopping the timer keeps a pending preview from reading a file after the dialog closes.
    previewTimer_->stop();
    QToolTip::hideText();
    TCenterOpenDialog::done(result);
}

} // namespace gf
