#pragma once
// The backup folder dialog: a tree of folders and an entry. An empty entry means "no backup
// copies"; anything else must be an absolute path to a folder that exists (or is created on
// request) on a writable file system.
#include <QDialog>

class QFileSystemModel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace gf {

class TFormSetBackUpFolder : public QDialog {
    Q_OBJECT
public:
    explicit TFormSetBackUpFolder(QWidget* owner);

    QString FolderName; // in and out; empty for none

    QTreeView* FolderView1() const { return tree_; }
    QLineEdit* Edit1() const { return edit_; }
    QPushButton* ButtonOk() const { return ok_; }

    // Whether the path lies on a file system mounted read-only.
    static bool IsOnReadOnlyFileSystem(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Edit1Change();
    void ButtonOkClick();

    QFileSystemModel* model_;
    QTreeView* tree_;
    QLineEdit* edit_;
    QPushButton* ok_;
};

} // namespace gf
