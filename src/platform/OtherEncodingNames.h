#pragma once
// Qt's file dialog cannot list a name whose bytes are not UTF-8 (its folder reader leaves them
// out), so such a file could be opened from the command line but not chosen in a dialog.
// TOtherEncodingNames adds a list to a (non-native) file dialog with exactly those names of the
// dialog's current folder that match its current filter, read with the file-name layer so their
// bytes are kept. Activating an entry (double click, Enter) chooses it and closes the dialog.
#include <QObject>
#include <QStringList>

class QFileDialog;
class QLabel;
class QListWidget;

namespace gf {

class TOtherEncodingNames : public QObject {
    Q_OBJECT
public:
    explicit TOtherEncodingNames(QFileDialog& dialog);

    // The files chosen in the list (full paths, bytes kept), empty when the dialog's own list
    // was used.
    QStringList Chosen() const { return chosen_; }
    // What the caller takes after exec: the list's choice, else the dialog's.
    QStringList SelectedFiles() const;
    QListWidget* List() const { return list_; }

    // The files in folder whose names are not UTF-8 and match one of the wildcard patterns
    // (compared in their shown form, any case), sorted; full paths with their bytes kept.
    static QStringList InFolder(const QString& folder, const QStringList& patterns);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh();

    QFileDialog& dialog_;
    QLabel* label_;
    QListWidget* list_;
    QStringList chosen_;
};

} // namespace gf
