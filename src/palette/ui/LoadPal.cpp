/*
 * Builds and runs the palette loading dialog. The constructor builds the file group, preview,
 * position group, method group and buttons, then wires every radio button so each toggle refreshes
 * the enabling. A file reaches the dialog through the dash box, which asks ChooseFile for a path,
 * and through ReadFile, which parses it into filePalette_ and sets fileName_ only on success;
 * HasFile() therefore decides whether OK is enabled. On first show the saved settings are read and
 * the saved file is re-read quietly. OK checks the number boxes, saves the settings and composes
 * the result from the document's palette, the file's entries and the reading position before
 * accepting.
 */
#include "palette/ui/LoadPal.h"

#include "app/FormHelpers.h"
#include "documents/CanvasDocument.h"
#include "palette/PaletteFormats.h"
#include "platform/FileNames.h"
#include "platform/OtherEncodingNames.h"
#include "platform/Registry.h"
#include "plugins/SPIs.h"
#include "plugins/ui/PicDialog.h"
#include "widgets/DashBox.h"
#include "widgets/DialEdit.h"
#include "widgets/OpaquePaintBox.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace gf {

namespace {

constexpr int PreviewSize = 160; // 16 x 16 cells of 10 x 10 pixels
constexpr int PreviewCell = 10;
constexpr QSize ButtonMinimum(89, 25);
const QString SettingsKey = QStringLiteral("Load Palette");

// The default ChooseFile: a modal open dialog for existing files only. It returns "" when
// cancelled or when nothing was selected, and DashBox1Click then leaves the dialog as it was.
QString ChooseWithCentredDialog(QWidget* owner, const QString& current) {
    TCenterOpenDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("Palette Reading"));
    dialog.setNameFilters(PaletteOpenFilters(TSPIs::Instance()));
    dialog.setDefaultSuffix(QStringLiteral("act"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Not resizable: it keeps the size it opens with.
    dialog.setSizeGripEnabled(false);
    if (!current.isEmpty())
        dialog.selectFile(current);
    // The chosen name is read from this helper, which is built on the dialog, rather than from the
    // dialog's own selection.
    const auto* other = new TOtherEncodingNames(dialog);
    if (dialog.exec() != QDialog::Accepted || other->SelectedFiles().isEmpty())
        return {};
    return other->SelectedFiles().first();
}

} // namespace

// Returns seven filters in a fixed order. The .act file comes first, then the other palette
// formats, the picture patterns, a combined entry of palettes and pictures, and all files.
QStringList PaletteOpenFilters(const TSPIs* host) {
    // The pictures' patterns are those of the picture open dialog's "All pictures" entry.
    const QString all = TOpenPictureDialogEx::PictureFilters(host).value(0);
    // Takes the text between the first "(" and the last ")". For "All pictures (*.bmp *.png)",
    // open is 13 and close is 25, so mid(14, 11) gives "*.bmp *.png". With no usable parentheses,
    // or no entry at all (value(0) gives ""), "*.bmp *.png" is used instead.
    const qsizetype open = all.indexOf(QLatin1Char('(')), close = all.lastIndexOf(QLatin1Char(')'));
    const QString pictures = open >= 0 && close > open ? all.mid(open + 1, close - open - 1)
                                                       : QStringLiteral("*.bmp *.png");
    const QString palettes = QStringLiteral("*.act *.gpl *.pal *.hex");
    return {QStringLiteral("Palette File (*.act)"),
            QStringLiteral("GIMP Palette (*.gpl)"),
            QStringLiteral("JASC Palette (*.pal)"),
            QStringLiteral("Hex Colour List (*.hex)"),
            QStringLiteral("Palette of a Picture (%1)").arg(pictures),
            QStringLiteral("All Palettes (%1 %2)").arg(palettes, pictures),
            QStringLiteral("All Files (*)")};
}

// ChooseFile starts as the centred open dialog. A caller or test may replace it before the dash
// box is clicked.
TFormLoadPalette::TFormLoadPalette(QWidget* owner, const TCanvasDocument& document)
    : QDialog(owner), ChooseFile(ChooseWithCentredDialog), document_(document) {
    setObjectName(QStringLiteral("FormLoadPalette"));
    setWindowTitle(QStringLiteral("Reading of the palette"));
    // Built in the order of the focus chain: file, preview, position, method, buttons.
    QGroupBox* file = BuildFileGroup();
    QFrame* preview = BuildPreview();
    QGroupBox* position = BuildPositionGroup();
    QGroupBox* method = BuildMethodGroup();
    BuildButtons();
    LayOut(file, preview, position, method);
    // A toggle in either radio group refreshes the dials, the check boxes and OK.
    for (QRadioButton* r : radios_)
        connect(r, &QRadioButton::toggled, this, [this] { UpdateControlStates(); });
    // The builders checked the default radios before these connections existed, so the first
    // refresh has to be made here by hand.
    UpdateControlStates();
}

QGroupBox* TFormLoadPalette::BuildFileGroup() {
    auto* fileGroup = new QGroupBox(QStringLiteral("Palette file"), this);
    dashBox_ = new TDashBox(fileGroup);
    dashBox_->setObjectName(QStringLiteral("DashBox1"));
    // A long name is elided in the box rather than widening the dialog.
    dashBox_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The Ignored policy drops the box's own size hint, and this minimum keeps an empty box from
    // shrinking below the preview's width.
    dashBox_->setMinimumWidth(PreviewSize);
    note_ = new QLabel(fileGroup);
    note_->setObjectName(QStringLiteral("LabelNote"));
    note_->setWordWrap(true);
    note_->setMinimumWidth(PreviewSize);
    // Stays hidden until ReadFile has something to say about colours that were left out.
    note_->hide();
    auto* fileLayout = new QVBoxLayout(fileGroup);
    fileLayout->addWidget(dashBox_);
    fileLayout->addWidget(note_);
    connect(dashBox_, &TDashBox::Clicked, this, [this] { DashBox1Click(); });
    return fileGroup;
}

QFrame* TFormLoadPalette::BuildPreview() {
    // The tabs choose which palette the preview shows; they sit above its frame.
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("TabControl2"));
    tabs_->addTab(QStringLiteral("New palette"));
    tabs_->addTab(QStringLiteral("Incumbent palette"));
    tabs_->setDrawBase(true);
    tabs_->setExpanding(false);
    auto* previewFrame = new QFrame(this);
    previewFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* previewLayout = new QVBoxLayout(previewFrame);
    // Margins equal to the frame width keep the 160 x 160 box inside the sunken border.
    const int fw = previewFrame->frameWidth();
    previewLayout->setContentsMargins(fw, fw, fw, fw);
    preview_ = new TOpaquePaintBox(previewFrame);
    preview_->setObjectName(QStringLiteral("PaintBox"));
    preview_->setFixedSize(PreviewSize, PreviewSize);
    // The clip rectangle is ignored; PaintPreview redraws the whole grid each time.
    preview_->OnPaint = [this](QPainter& p, const QRect&) { PaintPreview(p); };
    previewLayout->addWidget(preview_);
    // Switching tabs only repaints, because PaintPreview reads the current tab itself.
    connect(tabs_, &QTabBar::currentChanged, preview_, [this] { preview_->update(); });
    return previewFrame;
}

// number is 1-based and fills slot number - 1. Radios 1 and 2 are the position choices and 3 to 5
// the method choices. Mode, ReadingPosition, UpdateControlStates and ReadSettings index these
// slots directly, so the numbering must stay as it is.
QRadioButton* TFormLoadPalette::MakeRadio(int number, const QString& caption, QWidget* parent) {
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(QStringLiteral("RadioButton%1").arg(number));
    radios_[number - 1] = r;
    return r;
}

QGroupBox* TFormLoadPalette::BuildPositionGroup() {
    auto* position = new QGroupBox(QStringLiteral("Reading Position"), this);
    auto* positionLayout = new QGridLayout(position);
    positionLayout->addWidget(MakeRadio(1, QStringLiteral("All is read."), position), 0, 0, 1, 2);
    positionLayout->addWidget(MakeRadio(2, QStringLiteral("Design"), position), 1, 0, 1, 2);
    struct Dial {
        const char* Label;
        int Min, Max, Default;
    };
    // ReadingPosition passes the three dials in this order. The second dial is the only one that
    // counts from 1, and it runs up to 256.
    const Dial dials[] = {{"From", 0, 255, 0},
                          {"The one for the individual", 1, 256, 256},
                          {"It is read in the position.", 0, 255, 0}};
    for (int i = 0; i < 3; ++i) {
        auto* edit = new TDialEdit(position);
        edit->setObjectName(QStringLiteral("DialEdit%1").arg(i + 1));
        edit->SetRange(dials[i].Min, dials[i].Max);
        edit->SetValue(dials[i].Default);
        auto* label = new QLabel(QString::fromUtf8(dials[i].Label), position);
        label->setBuddy(edit);
        // Rows 2 to 4 hold the dials, below the two radios in rows 0 and 1.
        positionLayout->addWidget(label, 2 + i, 0);
        positionLayout->addWidget(edit, 2 + i, 1);
        dials_[i] = edit;
    }
    positionLayout->setColumnStretch(0, 1);
    // "All is read" is the default, which leaves the dials disabled until "Design" is chosen.
    radios_[0]->setChecked(true);
    return position;
}

QGroupBox* TFormLoadPalette::BuildMethodGroup() {
    auto* method =
        new QGroupBox(QStringLiteral("It does [ the application of the color ], method"), this);
    auto* methodLayout = new QVBoxLayout(method);
    methodLayout->addWidget(MakeRadio(
        3, QStringLiteral("Nothing is done. (It gives priority to a palette number.)"), method));
    methodLayout->addWidget(MakeRadio(
        4,
        QStringLiteral("It is moved by the approximate color of the color before the application."),
        method));
    methodLayout->addWidget(MakeRadio(
        5, QStringLiteral("An error uses how to spread, and a color is reproduced."), method));
    excludeSystemBox_ =
        new QCheckBox(QStringLiteral("Twenty of the system color isnt used."), method);
    excludeSystemBox_->setObjectName(QStringLiteral("CheckBox1"));
    keepZeroBox_ = new QCheckBox(
        QStringLiteral("It deals with a palette No.0 as a transparency color."), method);
    keepZeroBox_->setObjectName(QStringLiteral("CheckBox2"));
    // Both options start on. ReadSettings may change them on first show.
    excludeSystemBox_->setChecked(true);
    keepZeroBox_->setChecked(true);
    methodLayout->addSpacing(4);
    methodLayout->addWidget(excludeSystemBox_);
    methodLayout->addWidget(keepZeroBox_);
    // Radio 4 (Nearest) is the default method until a saved LoadType replaces it.
    radios_[3]->setChecked(true);
    return method;
}

// OK is the default button and runs ButtonOkClick instead of accept(), so the checks and the
// settings write happen first. Cancel rejects at once and saves nothing.
void TFormLoadPalette::BuildButtons() {
    ok_ = new QPushButton(QStringLiteral("&Ok"), this);
    ok_->setObjectName(QStringLiteral("ButtonOk"));
    ok_->setMinimumSize(ButtonMinimum);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("ButtonCancel"));
    cancel_->setMinimumSize(ButtonMinimum);
    connect(ok_, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormLoadPalette::LayOut(QGroupBox* file, QFrame* preview, QGroupBox* position,
                              QGroupBox* method) {
    auto* left = new QVBoxLayout;
    left->addWidget(file);
    left->addSpacing(6);
    left->addWidget(tabs_);
    left->addWidget(preview, 0, Qt::AlignHCenter);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(position);
    right->addWidget(method);
    right->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    // The right column takes any extra width; the left column keeps its natural width.
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    // The dialog's size follows the layout's size hint and cannot be changed by the user. The
    // Ignored policy on the dash box stops long file names from growing the dialog.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    UseFixedDialogFrame(*this);
}

void TFormLoadPalette::showEvent(QShowEvent* event) {
    // Runs only on the first show, because later shows must not overwrite what the user has
    // changed since.
    if (!shownOnce_) {
        shownOnce_ = true;
        ReadSettings();
        // The remembered file was read when it was chosen; one gone or spoilt since is quietly
        // dropped rather than greeting the user with an error before the dialog.
        const QString remembered = fileName_;
        // fileName_ is cleared before the re-read, so a file that fails leaves HasFile() false.
        // ReadFile sets the name again only on success.
        fileName_.clear();
        if (!remembered.isEmpty())
            ReadFile(remembered, false);
        // Needed because a failed re-read does not refresh OK. Without this call, OK would stay
        // enabled for a file that was cleared.
        UpdateControlStates();
    }
    QDialog::showEvent(event);
}

// An empty path, such as a cancelled choice, changes nothing.
void TFormLoadPalette::SetFileName(const QString& path) {
    if (!path.isEmpty())
        ReadFile(path, true);
}

bool TFormLoadPalette::ReadFile(const QString& path, bool report) {
    TPaletteFileData data;
    try {
        // Entries the file does not hold stay black.
        data = ReadPaletteFileAny(FileNameBytes(path), Importers);
    } catch (const std::exception& e) {
        // The dialog stays as it was, open for another choice.
        if (report)
            ShowError(this, QString::fromUtf8(e.what()));
        return false;
    }
    // State changes only after a successful parse, so a failure keeps the previous file, its
    // colours and its note.
    fileName_ = path;
    filePalette_ = data.Entries;
    dashBox_->SetText(QFileInfo(path).fileName());
    // An empty note hides the label, and the layout closes the gap it leaves.
    const QString note = QString::fromStdString(LeftOutNote(data));
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    UpdateControlStates();
    preview_->update();
    return true;
}

QString TFormLoadPalette::Note() const {
    return note_->text();
}

void TFormLoadPalette::DashBox1Click() {
    // The file shown is the starting point. Without a ChooseFile nothing is asked for.
    const QString chosen = ChooseFile ? ChooseFile(this, fileName_) : QString();
    if (!chosen.isEmpty())
        SetFileName(chosen);
}

TRemapMode TFormLoadPalette::Mode() const {
    // Radio 5 gives Diffuse and radio 4 gives Nearest; otherwise radio 3 is checked and gives
    // Keep. WriteSettings stores this value cast to int, and ReadSettings turns a stored t back
    // into radio 3 + t. The round trip therefore holds only while Keep, Nearest and Diffuse are 0,
    // 1 and 2.
    if (radios_[4]->isChecked())
        return TRemapMode::Diffuse;
    if (radios_[3]->isChecked())
        return TRemapMode::Nearest;
    return TRemapMode::Keep;
}

bool TFormLoadPalette::ExcludeSystemColors() const {
    return excludeSystemBox_->isChecked();
}

bool TFormLoadPalette::KeepIndexZero() const {
    return keepZeroBox_->isChecked();
}

TReadingPosition TFormLoadPalette::ReadingPosition() const {
    return {radios_[1]->isChecked(), dials_[0]->Value(), dials_[1]->Value(), dials_[2]->Value()};
}

void TFormLoadPalette::UpdateControlStates() {
    const bool design = radios_[1]->isChecked();
    for (TDialEdit* d : dials_)
        d->setEnabled(design);
    // Radio 3 keeps the palette numbers and remaps nothing, so the remap options are disabled with
    // it.
    const bool remap = !radios_[2]->isChecked();
    excludeSystemBox_->setEnabled(remap);
    keepZeroBox_->setEnabled(remap);
    ok_->setEnabled(HasFile());
}

void TFormLoadPalette::ReadSettings() {
    TKeyReader reader(SettingsKey);
    QString name = fileName_;
    // These fallbacks are what a missing value leaves in place. The stored name is kept even if
    // the file no longer reads.
    int type = -1;
    bool option1 = excludeSystemBox_->isChecked(), option2 = keepZeroBox_->isChecked();
    // Each value read takes effect at once: the first missing or mistyped one ends the reading.
    if (!reader.String(QStringLiteral("FileName"), name))
        return;
    fileName_ = name;
    if (!reader.Integer(QStringLiteral("LoadType"), type))
        return;
    // A stored LoadType outside 0 to 2 is ignored, but reading goes on. For example, 1 checks slot
    // 3, which is radio 4, Nearest.
    if (type >= 0 && type <= 2)
        radios_[2 + type]->setChecked(true);
    if (!reader.Bool(QStringLiteral("Option1"), option1))
        return;
    excludeSystemBox_->setChecked(option1);
    if (!reader.Bool(QStringLiteral("Option2"), option2))
        return;
    keepZeroBox_->setChecked(option2);
}

void TFormLoadPalette::WriteSettings() const {
    TKeyWriter writer(SettingsKey);
    // The && chain stops at the first write that fails, and its result is discarded.
    writer.String(QStringLiteral("FileName"), fileName_) &&
        writer.Integer(QStringLiteral("LoadType"), static_cast<int>(Mode())) &&
        writer.Bool(QStringLiteral("Option1"), ExcludeSystemColors()) &&
        writer.Bool(QStringLiteral("Option2"), KeepIndexZero());
}

void TFormLoadPalette::ButtonOkClick() {
    // Leaves the dialog open when no file was read or when CheckNumberBoxes refuses.
    if (!HasFile() || !CheckNumberBoxes(*this))
        return;
    WriteSettings();
    // The document's palette is read at the moment of OK, not when the dialog opened.
    resultPalette_ =
        ComposeLoadedPalette(document_.LogPalette.Entries, filePalette_, ReadingPosition());
    accept();
}

void TFormLoadPalette::PaintPreview(QPainter& painter) {
    // Tab 0 shows the file's colours and tab 1 the document's.
    const bool file = tabs_->currentIndex() == 0;
    if (file && !HasFile()) {
        // No file read: nothing to show, rather than 256 black entries that look like a palette.
        painter.fillRect(0, 0, PreviewSize, PreviewSize, palette().color(QPalette::Window));
        return;
    }
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry e = file ? filePalette_[i] : document_.LogPalette.Entries[i];
        // Entry i goes to column i % 16 and row i / 16. Entry 37 fills the 10 x 10 cell at (50,
        // 20).
        painter.fillRect((i % 16) * PreviewCell, (i / 16) * PreviewCell, PreviewCell, PreviewCell,
                         QColor(e.Red, e.Green, e.Blue));
    }
}

} // namespace gf
