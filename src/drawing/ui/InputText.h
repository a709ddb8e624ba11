#pragma once
// TFormInputText ("Letter Input"): the text tool's dialog. The user types lines of text in the
// memo, which shows them in the chosen font, size (8..64 pixels) and style; OK keeps the font in
// the settings ("Draw Text") and hands the memo's font and lines to the caller.
#include <QDialog>
#include <QFont>
#include <QStringList>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLayout;
class QPlainTextEdit;
class QPushButton;

namespace gf {

class TDialEdit;

class TFormInputText : public QDialog {
    Q_OBJECT
public:
    explicit TFormInputText(QWidget* owner);

    // The memo's font: the one the text is typed in and drawn with.
    QFont MemoFont() const;
    // The memo's lines (an empty memo is one empty line).
    QStringList Lines() const;
    void SetLines(const QStringList& lines);

    QComboBox* ComboBox1() const { return fontName_; }
    TDialEdit* DialEdit1() const { return size_; }
    QCheckBox* CheckBox(int n) const { return styles_.at(static_cast<std::size_t>(n - 1)); }
    QPlainTextEdit* Memo1() const { return memo_; }
    QPushButton* ButtonOk() const { return ok_; }
    QPushButton* ButtonCancel() const { return cancel_; }

    // The settings key and the size conversion the settings use (points at 96 pixels an inch).
    static const QString SettingsKey;
    static int PixelsToPoints(int pixels);
    static int PointsToPixels(int points);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The builders the constructor calls in turn.
    QLayout* BuildFontRow();
    QGroupBox* BuildStyleBox();
    QGroupBox* BuildTextBox();
    void ShowSavedFont();
    void ConnectControls();

    void EnumerateFonts();
    void LoadFontSettings();
    void SaveFontSettings() const;
    void SetMemoFont(const QFont& font);
    void ButtonOkClick();

    QComboBox* fontName_;
    TDialEdit* size_;
    std::array<QCheckBox*, 4> styles_{};
    QPlainTextEdit* memo_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace gf
