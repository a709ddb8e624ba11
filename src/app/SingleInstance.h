#pragma once
// One running editor per user and display: the first start listens on a local socket whose name
// holds the user, the display (X display or Wayland socket) and the runtime folder; a later start
// on the same display hands its files over to it (the running editor comes to the front and
// opens them) and then ends. A start on another display meets nobody and runs on its own.
//
// The socket lives in a folder only this user can enter: the session's runtime folder, or else a
// folder of our own in the temporary folder (mode 0700, ours, never reached through a link). A
// start hands its files only to a listener that runs as the same user. The listener reads each
// message within a size limit and a time limit, and announces what it read from a queued call
// once the connection is closed, so nothing the receivers do (nested event loops included) can
// touch a connection.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;
class QTimer;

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
    // The largest hand-over message read, and how long one may take to arrive.
    static constexpr qint64 MaxMessageBytes = 16 * 1024 * 1024;
    static constexpr int MessageTimeoutMs = 5000;
    // Connections read at the same time; later ones are closed at once.
    static constexpr int MaxConnections = 32;
    // How often the listener checks that its socket is still there.
    static constexpr int WatchIntervalMs = 1000;

    // key: the name the instances meet under (empty: no meeting, every start runs alone).
    explicit TSingleInstance(const QString& key = DefaultKey(), QObject* parent = nullptr);
    ~TSingleInstance() override;

    // Hands files (made absolute here) to a running instance of the same user and asks it to
    // come forward. True when one took them: this start should end.
    bool SignalRunningInstance(const QStringList& files = {}, int timeoutMs = 1000);
    // Starts listening; false when that was impossible (the program then runs on its own).
    bool Listen();

    // The key of this user on this display: a socket in the user's runtime folder when there
    // is one, else in PrivateFolder of the temporary folder; empty when neither can be used.
    static QString DefaultKey();
    static QString KeyFor(uint userId, const TDisplayIdentity& display);
    // Where a key's socket goes: inside runtimeDir (which the session empties when it ends)
    // when that is an existing folder and the path fits a socket address, else the plain key.
    static QString SocketFor(const QString& key, const QString& runtimeDir);
    // "<parent>/glyphforge-<userId>", created when missing; empty unless it is a folder (not a
    // link) owned by userId that no one else may enter.
    static QString PrivateFolder(const QString& parent, uint userId);

signals:
    // Another start of the program asked this one to restore and raise its window and to open
    // the files it was given (absolute paths, possibly none). Emitted from a queued call, after
    // the connection that brought them was closed.
    void RaiseRequested();
    void OpenRequested(const QStringList& files);

private:
    bool StartServer();
    void Accept();
    void Read(QLocalSocket* socket);
    void Drop(QLocalSocket* socket);
    void Watch();

    QString key_;
    QLocalServer* server_ = nullptr;
    QTimer* watch_ = nullptr;
    quint64 socketInode_ = 0;
    // What each open connection has sent so far.
    QHash<QLocalSocket*, QByteArray> received_;
};

} // namespace gf
