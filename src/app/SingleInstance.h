#pragma once
// One running editor per user and display: the first start listens on a local socket whose name
// holds the user, the display (X display or Wayland socket) and the runtime folder; a later start
// on the same display hands its files over to it (the running editor comes to the front and
// opens them) and then ends. A start on another display meets nobody and runs on its own.
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace gf {

// What tells one graphical session from another.
struct TDisplayIdentity {
    QString X11Display;     // $DISPLAY
    QString WaylandDisplay; // $WAYLAND_DISPLAY
    QString RuntimeDir;     // $XDG_RUNTIME_DIR

    static TDisplayIdentity FromEnvironment();
};

// The files a start was given, in order: plain paths as they stand, "file:" URLs (which some
// launchers pass) as local paths.
QStringList FilesFromArguments(const QStringList& arguments);

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // key: the name the instances meet under.
    explicit TSingleInstance(const QString& key = DefaultKey(), QObject* parent = nullptr);
    ~TSingleInstance() override;

    // Hands files (made absolute here) to a running instance and asks it to come forward. True
    // when one took them: this start should end.
    bool SignalRunningInstance(const QStringList& files = {}, int timeoutMs = 1000);
    // Starts listening; false when that was impossible (the program then runs on its own).
    bool Listen();

    // The key of this user on this display: a socket in the user's runtime folder when there
    // is one, else a name in the temporary folder.
    static QString DefaultKey();
    static QString KeyFor(uint userId, const TDisplayIdentity& display);
    // Where a key's socket goes: inside runtimeDir (which the session empties when it ends)
    // when that is an existing folder and the path fits a socket address, else the plain key.
    static QString SocketFor(const QString& key, const QString& runtimeDir);

signals:
    // Another start of the program asked this one to restore and raise its window and to open
    // the files it was given (absolute paths, possibly none).
    void RaiseRequested();
    void OpenRequested(const QStringList& files);

private:
    QString key_;
    QLocalServer* server_ = nullptr;
};

} // namespace gf
