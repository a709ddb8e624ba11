#pragma once
// Small helpers every window and dialog of the program uses: placement over the owner, message
// boxes captioned with the application title, and a few text checks.
#include <QLoggingCategory>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <utility>

class QBoxLayout;
class QDialog;
class QPushButton;
class QWidget;

namespace gf {

// What the editor opened and said, for whoever watches a running editor from outside (support,
// the tests that start the program): silent unless QT_LOGGING_RULES="glyphforge.events=true".
Q_DECLARE_LOGGING_CATEGORY(EventLog)

// The application title shown in captions and message boxes.
QString ApplicationTitle();
// The program's name and maker as the settings and the desktop know them. No display name is
// set: the window system would append it to every caption.
void SetApplicationIdentity();

// A fixed-size dialog's frame: caption and close button only (no minimise or maximise), and at
// least as wide as the caption needs, so the window manager shows it whole.
void UseFixedDialogFrame(QWidget& dialog);

// The bottom row of a dialog: "&Ok" (default, ButtonOk) and "Cancel" (ButtonCancel, rejects),
// each at least 89 x 25, at the right of a row added to layout. OK's click is the caller's.
std::pair<QPushButton*, QPushButton*> AddOkCancelRow(QDialog& dialog, QBoxLayout& layout);

// Keeps a top-level window inside the available area of its screen: shrunk to the area when it
// is larger, then moved onto it.
void KeepOnScreen(QWidget& form);
// Centres a dialog over its owner (its parent window), then keeps it on screen.
void CenterOnOwner(QWidget& form);

// Replaces the modal box for tests and batch runs: the hook gets what would be shown and answers
// with the button; an empty hook restores the real box.
using MessageBoxHook = std::function<QMessageBox::StandardButton(
    const QString& text, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons)>;
void SetMessageBoxHook(MessageBoxHook hook);

QMessageBox::StandardButton ShowMessageBox(QWidget* owner, const QString& text,
                                           QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons);
void ShowError(QWidget* owner, const QString& text);
void ShowInfo(QWidget* owner, const QString& text);
bool AskYesNo(QWidget* owner, const QString& text);
// OK's check of a form's number boxes (TDialEdit): the first enabled one whose text is not a
// number within its range is refused with its message, gets the focus with its text selected,
// and false is returned.
bool CheckNumberBoxes(QWidget& form);
// Says that settings cannot be saved when settingsFile cannot be written; true when it said so.
bool WarnIfSettingsCannotBeSaved(QWidget* owner, const QString& settingsFile);

// The hourglass over the whole program while it lives, also when an exception passes.
class OverrideCursor {
public:
    OverrideCursor();
    ~OverrideCursor();
    OverrideCursor(const OverrideCursor&) = delete;
    OverrideCursor& operator=(const OverrideCursor&) = delete;
};

template <typename T> T Clamp(T value, T low, T high) {
    return value < low ? low : value > high ? high : value;
}
bool IsAsciiLetter(QChar c);
// The path with "/" appended unless it already ends in one ("" gives "/").
QString AppendPathDelimiter(const QString& path);

} // namespace gf
