/*
 * Lets the user pick the backup folder from a tree or type it into the entry; the caller sets
 * FolderName before showing and reads it after acceptance. showEvent expands and selects the given
 * folder in the tree and puts it in the entry. Each edit enables OK only for an empty or absolute
 * path. OK clears FolderName for an empty entry; otherwise it cleans the path, refuses files,
 * offers to create a missing folder and refuses read-only file systems. Each refusal returns
 * without closing, so the dialog stays open.
 */
#include "app/BackUpFolder.h"

#include "app/FormHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <sys/statvfs.h>

namespace gf {

TFormSetBackUpFolder::TFormSetBackUpFolder(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("The setup of the backup folder"));
    auto* layout = new QVBoxLayout(this);
    model_ = new QFileSystemModel(this);
    // Only directories are listed, without the . and .. entries.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath(QStringLiteral("/"));
    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("FolderView1"));
    tree_->setModel(model_);
    tree_->setRootIndex(model_->index(QStringLiteral("/")));
    // Every column after the name column is hidden, so only folder names show.
    for (int c = 1; c < model_->columnCount(); ++c)
        tree_->hideColumn(c);
    tree_->header()->hide();
    tree_->setMinimumSize(369, 228);
    layout->addWidget(tree_, 1);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("Edit1"));
    edit_->setMaxLength(250);
    layout->addWidget(edit_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton(QStringLiteral("&Ok"), this);
    ok_->setObjectName(QStringLiteral("ButtonOk"));
    ok_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(417, 337);
    // Only a folder the user selects fills the entry; the tree's own current item (which it
    // sets when it gets the focus) does not.
    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList selected = tree_->selectionModel()->selectedRows();
        if (!selected.isEmpty())
            edit_->setText(model_->filePath(selected.first()));
    });
    connect(edit_, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(ok_, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Sets OK's enabling for the starting empty text, since textChanged has not fired yet.
    Edit1Change();
}

void TFormSetBackUpFolder::showEvent(QShowEvent* event) {
    // Drops the previous show's selection; the handler above ignores an empty selection, so the
    // entry is not touched here.
    tree_->selectionModel()->clear();
    if (!FolderName.isEmpty()) {
        // The tree opens at the folder: its parents expanded, the folder selected.
        const QModelIndex index = model_->index(QDir::cleanPath(FolderName));
        if (index.isValid()) {
            for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
                tree_->expand(p);
            tree_->setCurrentIndex(index);
            tree_->scrollTo(index);
        }
    }
    // Set last, so the entry holds FolderName exactly as given even if the tree's selection wrote
    // a path first.
    edit_->setText(FolderName);
    edit_->setFocus();
    QDialog::showEvent(event);
}

void TFormSetBackUpFolder::Edit1Change() {
    const QString text = edit_->text();
    // For example "" and "/home/x" enable OK, while "backup" disables it.
    ok_->setEnabled(text.isEmpty() || text.startsWith(QLatin1Char('/')));
}

bool TFormSetBackUpFolder::IsOnReadOnlyFileSystem(const QString& path) {
    struct statvfs fs {};
    // A failed statvfs call, for instance on a missing path, counts as writable.
    if (::statvfs(QFile::encodeName(path).constData(), &fs) != 0)
        return false;
    return (fs.f_flag & ST_RDONLY) != 0;
}

void TFormSetBackUpFolder::ButtonOkClick() {
    // Trimmed, so an entry of spaces alone means no backup folder.
    const QString text = edit_->text().trimmed();
    if (text.isEmpty()) {
        // No folder: saving makes no backup copies.
        FolderName.clear();
        accept();
        return;
    }
    // QDir::cleanPath turns "/tmp//bak/" into "/tmp/bak" before AppendPathDelimiter. FolderName
    // takes the result before the checks below, so a refusal leaves it holding this path.
    const QString folder = AppendPathDelimiter(QDir::cleanPath(text));
    FolderName = folder;
    QFileInfo info(folder);
    if (info.exists() && !info.isDir()) {
        ShowError(this, QStringLiteral("'%1' is a file, not a folder.").arg(QDir::cleanPath(text)));
        return;
    }
    if (!info.exists()) {
        if (!AskYesNo(this,
                      QStringLiteral("The folder '%1' does not exist.\nCreate it?").arg(folder)))
            return;
        // mkpath also creates missing parent folders; the isDir check confirms a folder really
        // exists afterwards.
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
            ShowError(this, QStringLiteral("The folder '%1' could not be created.").arg(folder));
            return;
        }
    }
    // Checked after any creation, so a newly created folder is tested too.
    if (IsOnReadOnlyFileSystem(folder)) {
        ShowError(this, QStringLiteral("'%1' is on a read-only file system and cannot hold "
                                       "backup copies.")
                            .arg(folder));
        return;
    }
    accept();
}

} // namespace gf
