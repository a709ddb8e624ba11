/*
 * Keeps the recent-file list in memory, shows it through the menu actions, and reads and writes it
 * in the settings. Each change (load, save, add, remove, font) ends in UpdateMenu. UpdateMenu
 * shows or hides each action and captions it with the path, shortened by ShortenPath to
 * kCaptionWidth as measured in CaptionFont. A triggered action maps back through its stored index
 * to GetFile and emits FileChosen.
 */
#include "app/RecentFiles.h"

#include "platform/FileNames.h"
#include "platform/MouseCapture.h"
#include "platform/Registry.h"

#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QWidget>

namespace gf {

namespace {

const QString kHistoryKey = QStringLiteral("Recent File List");
const QString kMarker = QStringLiteral(".../");

QString ValueName(int index) {
    return QStringLiteral("File%1").arg(index + 1);
}

} // namespace

QString ShortenPath(const QString& path, int width,
                    const std::function<int(const QString&)>& textWidth) {
    // With no "/" in the path, slash is -1, folder is empty and name is the whole path, so the
    // loop never runs and the path comes back unchanged.
    const qsizetype slash = path.lastIndexOf(u'/');
    QString folder = path.left(slash + 1); // up to and including the last "/"
    const QString name = path.mid(slash + 1);
    QString result = path;
    // Each pass makes folder shorter, so the loop ends once the result fits or only the name is
    // left.
    while (!folder.isEmpty() && textWidth(result) > width) {
        if (folder == QStringLiteral("/.../")) {
            folder = kMarker;
        } else if (folder == QStringLiteral("/")) {
            folder.clear();
        } else {
            // Cut the first folder and mark the cut.
            const bool rooted = folder.startsWith(u'/');
            if (rooted)
                folder.remove(0, 1);
            // Only an earlier marker is dropped here: a folder name may start with "." as well.
            if (folder.startsWith(kMarker))
                folder.remove(0, kMarker.size());
            const qsizetype first = folder.indexOf(u'/');
            // For "/a/b/", rooted removes the leading "/" to give "a/b/", and this line gives
            // ".../b/", which becomes "/.../b/". A relative "a/" becomes ".../". Once no "/" is
            // left, folder is empty and the result is the bare name.
            folder = first < 0 ? QString() : kMarker + folder.mid(first + 1);
            if (rooted)
                folder.prepend(u'/');
        }
        result = folder + name;
    }
    return result;
}

TOpenFileHistory::TOpenFileHistory(QAction* separatorAction,
                                   const std::array<QAction*, kMaxFiles>& fileActions,
                                   QObject* parent)
    : QObject(parent), separatorAction_(separatorAction), fileActions_(fileActions) {
    for (int k = 0; k < kMaxFiles; ++k) {
        if (QAction* action = fileActions_[k]) {
            // The stored index lets the lambda look up which entry it opens. Null actions are
            // skipped here and again in UpdateMenu.
            action->setData(k);
            connect(action, &QAction::triggered, this,
                    [this, action] { ActionTriggered(action->data().toInt()); });
        }
    }
}

QAction* TOpenFileHistory::FileAction(int index) const {
    return index >= 0 && index < kMaxFiles ? fileActions_[index] : nullptr;
}

void TOpenFileHistory::LoadHistory() {
    files_.clear();
    TKeyReader reader(kHistoryKey);
    for (int i = 0; i < kMaxFiles && reader.Ok(); ++i) {
        QString path;
        if (reader.String(ValueName(i), path))
            files_.append(FileNameFromStored(path));
    }
    files_.removeAll(QString());
    UpdateMenu();
}

void TOpenFileHistory::SaveHistory() {
    {
        TKeyWriter writer(kHistoryKey);
        // All four values are cleared first, so when the list is shorter than the stored one, the
        // old trailing entries do not survive.
        for (int i = 0; i < kMaxFiles && writer.Ok(); ++i)
            writer.String(ValueName(i), QString());
        for (int i = 0; i < files_.size() && writer.Ok(); ++i)
            writer.String(ValueName(i), StoredFileName(files_[i]));
    }
    UpdateMenu();
}

QString TOpenFileHistory::GetFile(int index) const {
    return index >= 0 && index < files_.size() ? files_[index] : QString();
}

void TOpenFileHistory::AddFile(const QString& path) {
    // Example: [A,B,C,D] with AddFile(C) becomes [C,A,B,D]. Then AddFile(E) becomes [E,C,A,B,D],
    // and the loop cuts it to [E,C,A,B].
    RemoveFile(path);
    files_.prepend(path);
    while (files_.size() > kMaxFiles)
        files_.removeLast();
    UpdateMenu();
}

void TOpenFileHistory::RemoveFile(const QString& path) {
    files_.removeOne(path);
    UpdateMenu();
}

void TOpenFileHistory::UpdateMenu() {
    if (separatorAction_)
        separatorAction_->setVisible(!files_.isEmpty());
    const QFontMetrics metrics(CaptionFont());
    // The width is measured in the same font the menu will draw the caption in.
    const auto textWidth = [&](const QString& text) { return metrics.horizontalAdvance(text); };
    for (int k = 0; k < kMaxFiles; ++k) {
        QAction* action = fileActions_[k];
        if (!action)
            continue;
        const bool visible = k < files_.size();
        action->setVisible(visible);
        if (visible) {
            QString shown = ShortenPath(DisplayFileName(files_[k]), kCaptionWidth, textWidth);
            // A lone "&" would underline the next letter instead of showing itself.
            shown.replace(u'&', QStringLiteral("&&"));
            // For example, "&1 /.../hero.bmp", where "&1" makes 1 the item's accelerator key.
            action->setText(u'&' + QString::number(k + 1) + u' ' + shown);
        }
    }
}

void TOpenFileHistory::SetMenuFont(const QFont& font) {
    font_ = font;
    UpdateMenu();
}

QFont TOpenFileHistory::CaptionFont() const {
    // An explicit SetMenuFont font comes first, then the parent widget's font, then the
    // application font.
    if (font_)
        return *font_;
    if (const auto* owner = qobject_cast<const QWidget*>(parent()))
        return owner->font();
    return QGuiApplication::font();
}

void TOpenFileHistory::ActionTriggered(int index) {
    // Nothing opens in the middle of a drag.
    if (MouseCapture::Active())
        return;
    const QString path = GetFile(index);
    // For an index with no entry, GetFile returns an empty string, so nothing is emitted.
    if (!path.isEmpty())
        emit FileChosen(path);
}

} // namespace gf
