#pragma once
// The File menu's list of the four most recently opened or saved images. The list shows itself
// through five commands of the main window (a separator and four file items whose data is their
// list position 0..3) and lives in the settings key "Recent File List" as the string values
// "File1" (most recent) to "File4".
//
// Paths are compared exactly: on Linux two paths that differ only in letter case name two
// different files. Paths are file-name keys (platform/FileNames.h): a name whose bytes are not
// UTF-8 is stored in its URL form and shown with replacement characters.
#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class QAction;

namespace gf {

// The path shortened until textWidth(result) <= width, by replacing leading folders with ".../"
// step by step:
//     /home/ann/Graphics/hero.bmp -> /.../ann/Graphics/hero.bmp -> /.../Graphics/hero.bmp
//     -> /.../hero.bmp -> .../hero.bmp -> hero.bmp
// The file name itself is never shortened, so the result may still be wider than width.
QString ShortenPath(const QString& path, int width,
                    const std::function<int(const QString&)>& textWidth);

class TOpenFileHistory : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxFiles = 4;
    // Width in pixels a menu caption's path may take.
    static constexpr int kCaptionWidth = 200;

    // The actions belong to the caller (they sit in its menu); any of them may be null. Each
    // file action gets its list position as data and opens that entry when triggered.
    TOpenFileHistory(QAction* separatorAction, const std::array<QAction*, kMaxFiles>& fileActions,
                     QObject* parent = nullptr);

    // Full paths, most recent first, at most four, none empty.
    const QStringList& Files() const { return files_; }
    int Count() const { return int(files_.size()); }
    QAction* SeparatorAction() const { return separatorAction_; }
    QAction* FileAction(int index) const;

    // Replaces the list with the stored one. A missing key leaves it empty; a value of the wrong
    // type ends the reading (entries read before it stay); empty entries are dropped.
    void LoadHistory();
    // Stores the list: all four values are first written empty, then the entries in order.
    void SaveHistory();

    // Entry i, or "" when i is out of range.
    QString GetFile(int index) const;
    // Puts path at the top (moving it there if already listed); the oldest drops off beyond four.
    void AddFile(const QString& path);
    // Removes the first entry equal to path.
    void RemoveFile(const QString& path);
    // Shows the separator when the list is not empty and file action k when there are more than
    // k entries, captioned "&<k+1> <shortened path>".
    void UpdateMenu();

    // The font captions are measured with. Unset, the parent widget's font is used (the main
    // window owns the list), or the application font without one.
    void SetMenuFont(const QFont& font);

signals:
    // A file action was chosen while no drag was going on: the owner opens the path.
    void FileChosen(const QString& path);

private:
    void ActionTriggered(int index);
    QFont CaptionFont() const;

    QStringList files_;
    QAction* separatorAction_;
    std::array<QAction*, kMaxFiles> fileActions_;
    std::optional<QFont> font_;
};

} // namespace gf
