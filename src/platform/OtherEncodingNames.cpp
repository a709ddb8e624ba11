/*
 * Adds a list under a Qt file dialog showing the files the dialog cannot list correctly, those
 * whose names QFile::decodeName cannot turn back into their bytes. The folder is read with POSIX
 * calls and matched against the selected name filter. The list is refreshed when a folder is
 * entered, a filter is chosen, and the dialog is shown. Activating entries accepts the dialog with
 * their key-form paths, which SelectedFiles then returns in place of the dialog's own selection.
 */
#include "platform/OtherEncodingNames.h"

#include "platform/FileNames.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace gf {

namespace {

// The patterns of a name filter: "Pictures (*.bmp *.png)" -> {"*.bmp", "*.png"}.
QStringList PatternsOf(const QString& filter) {
    // The last parentheses hold the patterns; a filter without them is taken as the patterns
    // themselves.
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    const QString inner =
        open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
    return inner.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

QStringList TOtherEncodingNames::InFolder(const QString& folder, const QStringList& patterns) {
    QList<QRegularExpression> matchers;
    // No patterns means every file matches.
    for (const QString& p : patterns.isEmpty() ? QStringList{QStringLiteral("*")} : patterns)
        matchers << QRegularExpression(QRegularExpression::wildcardToRegularExpression(p),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    // The folder is opened by its bytes, so a folder whose name has kept bytes still opens.
    const std::string dirBytes = FileNameBytes(folder);
    DIR* dir = ::opendir(dirBytes.c_str());
    if (!dir)
        return found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string bytes = entry->d_name;
        const QString name = FileNameFromBytes(bytes);
        // A name that QFile::decodeName reproduces exactly is one the dialog shows itself, so it
        // is left out here.
        if (FileNameBytes(QFile::decodeName(bytes.c_str())) == bytes)
            continue; // Qt lists this one itself
        struct stat st {};
        // Flags 0 follows symbolic links, so a link to a regular file is listed. Folders, other
        // types and entries that fail to stat are skipped.
        if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        // Patterns are matched against the shown form, in which kept bytes are U+FFFD.
        const QString shown = DisplayFileName(name);
        if (std::any_of(matchers.begin(), matchers.end(),
                        [&](const QRegularExpression& m) { return m.match(shown).hasMatch(); }))
            found << QDir(folder).filePath(name);
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

TOtherEncodingNames::TOtherEncodingNames(QFileDialog& dialog)
    : QObject(&dialog), dialog_(dialog),
      label_(new QLabel(QStringLiteral("Names in another encoding:"), &dialog)),
      list_(new QListWidget(&dialog)) {
    // The list is put into the dialog's own layout, which only Qt's widget dialog has.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    list_->setObjectName(QStringLiteral("OtherEncodingNames"));
    // Several entries can be chosen only when the dialog picks several existing files.
    list_->setSelectionMode(dialog.fileMode() == QFileDialog::ExistingFiles
                                ? QAbstractItemView::ExtendedSelection
                                : QAbstractItemView::SingleSelection);
    // The list is kept to about five text lines high.
    list_->setMaximumHeight(list_->fontMetrics().height() * 5);
    label_->setBuddy(list_);
    // Below everything the dialog has, across its whole width.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        const int row = grid->rowCount();
        grid->addWidget(label_, row, 0, 1, grid->columnCount());
        grid->addWidget(list_, row + 1, 0, 1, grid->columnCount());
    }
    dialog.installEventFilter(this);
    connect(&dialog, &QFileDialog::directoryEntered, this, &TOtherEncodingNames::Refresh);
    connect(&dialog, &QFileDialog::filterSelected, this, &TOtherEncodingNames::Refresh);
    connect(list_, &QListWidget::itemActivated, this, [this] {
        // Every selected entry is taken, not just the activated one. With nothing selected the
        // dialog stays open.
        chosen_.clear();
        for (const QListWidgetItem* item : list_->selectedItems())
            chosen_ << item->data(Qt::UserRole).toString();
        if (chosen_.isEmpty())
            return;
        static_cast<QDialog&>(dialog_).done(QDialog::Accepted); // QFileDialog::done is protected
    });
    Refresh();
}

bool TOtherEncodingNames::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &dialog_ && event->type() == QEvent::Show)
        Refresh(); // the folder the dialog opens in
    return QObject::eventFilter(watched, event);
}

QStringList TOtherEncodingNames::SelectedFiles() const {
    // chosen_ is filled only by activating entries in this list. Otherwise the dialog's own
    // selection is returned.
    return chosen_.isEmpty() ? dialog_.selectedFiles() : chosen_;
}

void TOtherEncodingNames::Refresh() {
    list_->clear();
    const QString filter = dialog_.selectedNameFilter();
    for (const QString& path : InFolder(dialog_.directory().absolutePath(), PatternsOf(filter))) {
        // The item shows the display name but carries the key-form path, which is what opens the
        // file.
        auto* item = new QListWidgetItem(DisplayFileName(QFileInfo(path).fileName()), list_);
        item->setData(Qt::UserRole, path);
    }
    // Shown only where there is something to show.
    const bool any = list_->count() > 0;
    // The label and list are hidden when the folder has no such names.
    label_->setVisible(any);
    list_->setVisible(any);
}

} // namespace gf
