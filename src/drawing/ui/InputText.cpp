/*
 * Builds the text tool's dialog and keeps its font in step with the settings. The constructor lays
 * out the font list, the size dial, four style boxes and the memo. ShowSavedFont then puts the
 * saved font on the memo and sets the controls from it, and only after that does ConnectControls
 * make each control change the memo's font. The memo's font is the one shared state: every change
 * goes through SetMemoFont, and OK writes that font back under SettingsKey before accepting. Sizes
 * are pixels on screen and points in the settings, converted at a fixed 96 dpi.
 */
#include "drawing/ui/InputText.h"

#include "app/FormHelpers.h"
#include "drawing/ui/TextRaster.h"
#include "platform/Registry.h"
#include "widgets/DialEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <tuple>

namespace gf {

namespace {

// Bounds of the pixel size, enforced on the dial's range, again on each value the dial sends, and
// on sizes read from the settings.
constexpr int MinTextSize = 8;
constexpr int MaxTextSize = 64;
// A fixed resolution for the point conversions; the actual screen is never queried.
constexpr int ScreenDpi = 96;

// The four style values of the settings, in the order they are kept.
struct TStyleValue {
    const char* Name;
    // Member setter on QFont that applies one style; LoadFontSettings and the style box handlers
    // call it through this pointer.
    void (QFont::*Set)(bool);
};
// Index i matches styles_[i], so the check box handlers can use the same table. The names are the
// setting keys, in the order LoadFontSettings reads them and SaveFontSettings writes them.
const TStyleValue StyleValues[4] = {{"FontBold", &QFont::setBold},
                                    {"FontItalic", &QFont::setItalic},
                                    {"FontUnderLine", &QFont::setUnderline},
                                    {"FontStrikeOut", &QFont::setStrikeOut}};

// Rounds a x b / c to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
    // The product is taken in 64 bits so a x b cannot overflow before the division.
    const long long p = static_cast<long long>(a) * b;
    // Adding half the divisor before dividing rounds to the nearest integer, and a negative
    // product is rounded on its magnitude. Examples: 14 x 72 / 96 = 10.5 gives 11, and 15 x 72 /
    // 96 = 11.25 gives 11. Both callers pass a positive divisor.
    const long long r = p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c);
    return static_cast<int>(std::clamp<long long>(r, INT_MIN, INT_MAX));
}

} // namespace

const QString TFormInputText::SettingsKey = QStringLiteral("Draw Text");

// Example: 12 pixels give 12 x 72 / 96 = 9 points.
int TFormInputText::PixelsToPoints(int pixels) {
    return MulDiv(pixels, 72, ScreenDpi);
}

// Example: 11 points give 11 x 96 / 72 = 14.67, which rounds to 15 pixels.
int TFormInputText::PointsToPixels(int points) {
    return MulDiv(points, ScreenDpi, 72);
}

// The order matters. The controls must exist before ShowSavedFont sets them, and ConnectControls
// comes last so that setting them does not feed back into the memo's font.
TFormInputText::TFormInputText(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Letter Input"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(BuildFontRow());
    layout->addWidget(BuildStyleBox());
    layout->addWidget(BuildTextBox(), 1);
    // The returned pair is unpacked into ok_ and cancel_; ConnectControls wires only OK, to
    // ButtonOkClick.
    std::tie(ok_, cancel_) = AddOkCancelRow(*this, *layout);
    ShowSavedFont();
    ConnectControls();
}

QLayout* TFormInputText::BuildFontRow() {
    auto* top = new QHBoxLayout;
    auto* nameGroup = new QGroupBox(QStringLiteral("Font name"), this);
    fontName_ = new QComboBox(nameGroup);
    fontName_->setObjectName(QStringLiteral("ComboBox1"));
    fontName_->setMaxVisibleItems(16);
    fontName_->setMinimumContentsLength(16);
    // The width follows a minimum of 16 characters rather than the longest family name.
    fontName_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    (new QVBoxLayout(nameGroup))->addWidget(fontName_);
    top->addWidget(nameGroup, 1);

    auto* sizeGroup = new QGroupBox(QStringLiteral("Size"), this);
    size_ = new TDialEdit(sizeGroup);
    size_->setObjectName(QStringLiteral("DialEdit1"));
    size_->SetRange(MinTextSize, MaxTextSize);
    (new QVBoxLayout(sizeGroup))->addWidget(size_);
    top->addWidget(sizeGroup);
    return top;
}

QGroupBox* TFormInputText::BuildStyleBox() {
    auto* figure = new QGroupBox(QStringLiteral("Figure"), this);
    auto* figureLayout = new QHBoxLayout(figure);
    // The boxes are stored in styles_ in this order (bold, italic, underline, strike-out), which
    // ShowSavedFont and ConnectControls rely on.
    const char* const names[4] = {"Bold", "Italic", "Underline", "Striketrough"};
    for (int i = 0; i < 4; ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(names[i]), figure);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        figureLayout->addWidget(box);
        styles_[static_cast<std::size_t>(i)] = box;
    }
    return figure;
}

QGroupBox* TFormInputText::BuildTextBox() {
    auto* textGroup = new QGroupBox(QStringLiteral("Enter a Text"), this);
    memo_ = new QPlainTextEdit(textGroup);
    memo_->setObjectName(QStringLiteral("Memo1"));
    // With no wrapping, each typed line stays one drawn line, and the scroll bars reach the rest.
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves the focus instead of going into the text.
    memo_->setTabChangesFocus(true);
    memo_->setMinimumSize(360, 160);
    (new QVBoxLayout(textGroup))->addWidget(memo_);
    return textGroup;
}

void TFormInputText::ShowSavedFont() {
    // The fonts, the saved font, and the controls showing it.
    QFont font(QStringLiteral("Arial"));
    // This 12-pixel Arial is the starting point LoadFontSettings changes; it stays as it is when
    // the settings key is absent.
    font.setPixelSize(12);
    SetMemoFont(font);
    // The list must be filled before the family is looked up in it below.
    EnumerateFonts();
    LoadFontSettings();
    const QFont memoFont = MemoFont();
    // A name that is not installed (Arial on most Linux systems, a font since removed) is drawn
    // in the face the font system picks for it: the list shows that one rather than nothing.
    int listed = fontName_->findText(memoFont.family(), Qt::MatchExactly);
    if (listed < 0)
        listed = fontName_->findText(QFontInfo(memoFont).family(), Qt::MatchExactly);
    // An index of -1 leaves no entry selected when neither name is listed.
    fontName_->setCurrentIndex(listed);
    // FontPixelHeight takes the height from the point size when the font has no pixel size, so the
    // dial always gets a pixel value.
    size_->SetValue(std::abs(FontPixelHeight(memoFont)));
    styles_[0]->setChecked(memoFont.bold());
    styles_[1]->setChecked(memoFont.italic());
    styles_[2]->setChecked(memoFont.underline());
    styles_[3]->setChecked(memoFont.strikeOut());
}

void TFormInputText::ConnectControls() {
    // Connected after ShowSavedFont: from here on the controls change the memo's font.
    connect(fontName_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 arrives when the selection is cleared; it leaves the font alone.
        if (index < 0)
            return;
        QFont f = MemoFont();
        f.setFamily(fontName_->itemText(index));
        SetMemoFont(f);
    });
    connect(size_, &TDialEdit::Changed, this, [this](int value) {
        QFont f = MemoFont();
        // The value is clamped again, so nothing outside 8..64 from the dial reaches the font.
        f.setPixelSize(std::clamp(value, MinTextSize, MaxTextSize));
        SetMemoFont(f);
    });
    for (std::size_t i = 0; i < styles_.size(); ++i)
        connect(styles_[i], &QCheckBox::toggled, this, [this, i](bool on) {
            QFont f = MemoFont();
            (f.*StyleValues[i].Set)(on);
            SetMemoFont(f);
        });
    connect(ok_, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
}

QFont TFormInputText::MemoFont() const {
    return memo_->font();
}

void TFormInputText::SetMemoFont(const QFont& font) {
    QFont f(font);
    // Typed as it will be drawn: hard-edged.
    f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::NoAntialias));
    memo_->setFont(f);
}

QStringList TFormInputText::Lines() const {
    // Text ending in a newline gives a final empty entry.
    return memo_->toPlainText().split(QLatin1Char('\n'));
}

void TFormInputText::SetLines(const QStringList& lines) {
    memo_->setPlainText(lines.join(QLatin1Char('\n')));
}

void TFormInputText::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus goes to the memo each time the dialog opens, after the base class has handled the
    // show.
    memo_->setFocus();
}

void TFormInputText::EnumerateFonts() {
    QStringList families = QFontDatabase::families();
    // The list is in case-insensitive order, and repeated names are dropped so that findText meets
    // each family once.
    families.sort(Qt::CaseInsensitive);
    families.removeDuplicates();
    fontName_->addItems(families);
}

// Only a key that is there is read; the first value missing or of another type ends the
// reading, and what was read stays.
void TFormInputText::LoadFontSettings() {
    TKeyReader reader(SettingsKey);
    if (!reader.IsOpen())
        return;
    // Each step below starts from the memo's current font and changes only its own part.
    QFont f = MemoFont();
    QString name;
    if (!reader.String(QStringLiteral("FontName"), name))
        return;
    // An empty name keeps the current family.
    if (!name.isEmpty())
        f.setFamily(name);
    SetMemoFont(f);
    int pitch = 0;
    if (!reader.Integer(QStringLiteral("FontPitch"), pitch))
        return;
    // A value of 2 is what SaveFontSettings writes for a fixed-pitch font; any other value leaves
    // the style hint as it is.
    if (pitch == 2)
        f.setStyleHint(QFont::Monospace);
    SetMemoFont(f);
    int points = 0;
    if (!reader.Integer(QStringLiteral("FontSize"), points))
        return;
    // Example: 11 points give 15 pixels; 100 points give 133 pixels, which the clamp turns into
    // 64.
    f.setPixelSize(std::clamp(PointsToPixels(points), MinTextSize, MaxTextSize));
    // The styles are cleared before they are read. If the reading stops midway, the unread ones
    // are off rather than taken from the starting font.
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    SetMemoFont(f);
    for (const auto& [name, set] : StyleValues) {
        bool on = false;
        if (!reader.Bool(QString::fromUtf8(name), on))
            return;
        (f.*set)(on);
        SetMemoFont(f);
    }
    // Whole points cannot hold every pixel height (14 and 15 pixels are both 11 points), so the
    // height is kept beside them; it counts only while it still agrees with the points, which
    // stay the size of record.
    int pixels = 0;
    // Example: with 14 pixels and 11 points saved, 14 x 72 / 96 rounds to 11, so 14 is used
    // instead of the 15 that 11 points give.
    if (reader.Integer(QStringLiteral("FontHeight"), pixels) && pixels >= MinTextSize &&
        pixels <= MaxTextSize && PixelsToPoints(pixels) == points) {
        f.setPixelSize(pixels);
        SetMemoFont(f);
    }
}

void TFormInputText::SaveFontSettings() const {
    const QFont f = MemoFont();
    // QFontInfo reports the font actually matched, not the request, so a family that falls back to
    // a fixed-pitch face is saved as 2.
    const int pitch = QFontInfo(f).fixedPitch() ? 2 : 1;
    // The writes are chained with && so the first one that fails stops the rest, in the order
    // LoadFontSettings reads them. FontSize holds the rounded points and FontHeight the exact
    // pixels; the result is discarded.
    TKeyWriter writer(SettingsKey);
    (void)(writer.String(QStringLiteral("FontName"), f.family()) &&
           writer.Integer(QStringLiteral("FontPitch"), pitch) &&
           writer.Integer(QStringLiteral("FontSize"), PixelsToPoints(FontPixelHeight(f))) &&
           writer.Bool(QStringLiteral("FontBold"), f.bold()) &&
           writer.Bool(QStringLiteral("FontItalic"), f.italic()) &&
           writer.Bool(QStringLiteral("FontUnderLine"), f.underline()) &&
           writer.Bool(QStringLiteral("FontStrikeOut"), f.strikeOut()) &&
           writer.Integer(QStringLiteral("FontHeight"), FontPixelHeight(f)));
}

void TFormInputText::ButtonOkClick() {
    // When CheckNumberBoxes returns false, the dialog stays open and nothing is saved.
    if (!CheckNumberBoxes(*this))
        return;
    // This is the only place the font is saved, so the settings change only on OK.
    SaveFontSettings();
    accept();
}

} // namespace gf
