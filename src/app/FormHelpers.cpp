/*
 * Implements the shared window helpers: the frame and placement of dialogs, the message boxes the
 * program reports through, the OK/Cancel row and a few checks. ShowMessageBox is the single path
 * for boxes: ShowError, ShowInfo, AskYesNo and WarnIfSettingsCannotBeSaved all go through it, so
 * one hook set by SetMessageBoxHook answers all of them. CenterOnOwner always ends in
 * KeepOnScreen.
 */
#include "app/FormHelpers.h"

#include "platform/Registry.h"
#include "widgets/DialEdit.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace gf {

// Info messages in this category stay off by default, since only warnings and above are enabled.
Q_LOGGING_CATEGORY(EventLog, "glyphforge.events", QtWarningMsg)

QString ApplicationTitle() {
    return QStringLiteral("Glyphforge 1999");
}

void SetApplicationIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("Glyphforge"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vantrel"));
}

void UseFixedDialogFrame(QWidget& dialog) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Window managers draw captions in the desktop's font, often bold and larger, between the
    // icon and a row of buttons (up to three of them even for a fixed dialog).
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    // The reserve for the buttons grows with the caption font. With a line height of 20 and an
    // average character width of 8 it is 6*20+4*8 = 152 pixels beyond the title's own width. The
    // minimum width is only ever raised, never lowered.
    const QFontMetrics metrics(font);
    const int buttons = 6 * metrics.height() + 4 * metrics.averageCharWidth();
    dialog.setMinimumWidth(
        std::max(dialog.minimumWidth(), metrics.horizontalAdvance(dialog.windowTitle()) + buttons));
}

void KeepOnScreen(QWidget& form) {
    QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    // With no screen known at all, the window is left where it is.
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = form.frameGeometry();
    // A window larger than the area (with its frame) is shrunk to it, as far as its minimum
    // size allows.
    const QSize excess(std::max(0, frame.width() - area.width()),
                       std::max(0, frame.height() - area.height()));
    // Maximised and full-screen windows keep their size. The shrink never goes below minimumSize,
    // so a window can still stay larger than the area.
    if ((excess.width() > 0 || excess.height() > 0) &&
        !(form.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        form.resize((form.size() - excess).expandedTo(form.minimumSize()));
        frame = form.frameGeometry();
    }
    // QRect::right() is left+width-1, hence the +1. For an area from 0 to 1919 and an 800-wide
    // frame at x 1500, left becomes min(1500, 1120) = 1120. A frame wider than the area is pinned
    // to the area's left edge, because the outer max wins.
    int left = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    int top = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    const QPoint shift(left - frame.left(), top - frame.top());
    if (shift.isNull())
        return;
    // Before the window exists its frame is unknown, and move() would place the frame where the
    // client area was asked for: the window would creep down by its title bar at every start.
    if (form.testAttribute(Qt::WA_WState_Created))
        form.move(form.pos() + shift);
    else
        form.setGeometry(form.geometry().translated(shift));
}

// Qt stacks override cursors, so nested instances each push and pop their own wait cursor.
OverrideCursor::OverrideCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

OverrideCursor::~OverrideCursor() {
    QApplication::restoreOverrideCursor();
}

void CenterOnOwner(QWidget& form) {
    QWidget* owner = form.parentWidget() ? form.parentWidget()->window() : nullptr;
    if (owner) {
        const QRect o = owner->frameGeometry();
        // Before the first show the frame may not yet reflect the layout, so the larger of the
        // frame and sizeHint is used. Example: an owner frame at (100,100) sized 800 x 600 and a
        // 300 x 200 dialog place the dialog at (350, 300).
        const QSize size = form.frameGeometry().size().expandedTo(form.sizeHint());
        form.move(o.left() + o.width() / 2 - size.width() / 2,
                  o.top() + o.height() / 2 - size.height() / 2);
    }
    KeepOnScreen(form);
}

namespace {
MessageBoxHook& Hook() {
    // A function-local static, built on first use, so every caller sets and reads the same hook.
    static MessageBoxHook hook;
    return hook;
}
} // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
    Hook() = std::move(hook);
}

QMessageBox::StandardButton ShowMessageBox(QWidget* owner, const QString& text,
                                           QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons) {
    // Every message is logged, including those a hook answers, cut to its first 300 characters.
    qCInfo(EventLog).noquote() << "message:" << text.left(300);
    if (Hook())
        return Hook()(text, icon, buttons);
    QMessageBox box(icon, ApplicationTitle(), text, buttons, owner);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void ShowError(QWidget* owner, const QString& text) {
    ShowMessageBox(owner, text, QMessageBox::Critical, QMessageBox::Ok);
}

void ShowInfo(QWidget* owner, const QString& text) {
    ShowMessageBox(owner, text, QMessageBox::Information, QMessageBox::Ok);
}

bool AskYesNo(QWidget* owner, const QString& text) {
    return ShowMessageBox(owner, text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

bool CheckNumberBoxes(QWidget& form) {
    // Boxes are checked in findChildren order, and disabled boxes never block OK.
    for (TDialEdit* box : form.findChildren<TDialEdit*>()) {
        if (!box->isEnabled() || box->InRange())
            continue;
        ShowError(&form, box->RangeMessage());
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        return false;
    }
    return true;
}

// Only the 52 unaccented letters count; accented letters and letters of other scripts return
// false.
bool IsAsciiLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

QString AppendPathDelimiter(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

bool WarnIfSettingsCannotBeSaved(QWidget* owner, const QString& settingsFile) {
    // Returns false when the file can be written, so the result reads as "a warning was shown".
    if (CanWriteSettingsFile(settingsFile))
        return false;
    ShowMessageBox(owner,
                   QStringLiteral("Settings cannot be saved: the folder '%1' cannot be written.")
                       .arg(QFileInfo(settingsFile).absolutePath()),
                   QMessageBox::Warning, QMessageBox::Ok);
    return true;
}

std::pair<QPushButton*, QPushButton*> AddOkCancelRow(QDialog& dialog, QBoxLayout& layout) {
    auto* row = new QHBoxLayout;
    // The stretch before the buttons pushes both to the right edge.
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("&Ok"), &dialog);
    ok->setObjectName(QStringLiteral("ButtonOk"));
    ok->setMinimumSize(89, 25);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    cancel->setMinimumSize(89, 25);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout.addLayout(row);
    // OK is left unconnected, so each dialog runs its own checks before accepting.
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return {ok, cancel};
}

} // namespace gf
