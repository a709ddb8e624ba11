#include "app/FormHelpers.h"

#include "platform/Registry.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace gf {

QString ApplicationTitle() {
    return QStringLiteral("Glyphforge 1999");
}

void KeepOnScreen(QWidget& form) {
    QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = form.frameGeometry();
    int left = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    int top = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    form.move(form.pos() + QPoint(left - frame.left(), top - frame.top()));
}

void CenterOnOwner(QWidget& form) {
    QWidget* owner = form.parentWidget() ? form.parentWidget()->window() : nullptr;
    if (owner) {
        const QRect o = owner->frameGeometry();
        const QSize size = form.frameGeometry().size().expandedTo(form.sizeHint());
        form.move(o.left() + o.width() / 2 - size.width() / 2,
                  o.top() + o.height() / 2 - size.height() / 2);
    }
    KeepOnScreen(form);
}

namespace {
MessageBoxHook& Hook() {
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

bool IsAsciiLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

QString AppendPathDelimiter(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

bool WarnIfSettingsCannotBeSaved(QWidget* owner, const QString& settingsFile) {
    if (CanWriteSettingsFile(settingsFile))
        return false;
    ShowMessageBox(owner,
                   QStringLiteral("Settings cannot be saved: the folder '%1' cannot be written.")
                       .arg(QFileInfo(settingsFile).absolutePath()),
                   QMessageBox::Warning, QMessageBox::Ok);
    return true;
}

} // namespace gf
