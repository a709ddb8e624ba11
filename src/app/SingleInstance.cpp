#include "app/SingleInstance.h"

#include "platform/FileNames.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gf {

namespace {

// The hand-over: a tag, then the file list in QDataStream form.
const QByteArray HandOverTag = "glyphforge-open-1";

QByteArray Encode(const QStringList& files) {
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << HandOverTag << files;
    return data;
}

enum class Parsed { Incomplete, Complete, Invalid };

// Reads the message Encode writes, every length checked against what arrived, so that a count
// claimed by the message never decides what is allocated.
class TMessageReader {
public:
    explicit TMessageReader(const QByteArray& data) : data_(data) {}

    Parsed Read(QStringList& files) {
        quint32 tagLength = 0;
        if (!Length(tagLength))
            return result_;
        if (tagLength != quint32(HandOverTag.size()))
            return Parsed::Invalid;
        if (!Have(tagLength))
            return result_;
        if (data_.mid(pos_, tagLength) != HandOverTag)
            return Parsed::Invalid;
        pos_ += tagLength;
        quint32 count = 0;
        if (!Length(count))
            return result_;
        // Each name takes four bytes at least: a count the limit cannot hold is a lie.
        if (count > quint32((TSingleInstance::MaxMessageBytes - pos_) / 4))
            return Parsed::Invalid;
        for (quint32 i = 0; i < count; ++i) {
            quint32 bytes = 0;
            if (!Length(bytes))
                return result_;
            if (bytes == 0xFFFFFFFFu) { // a null string
                files << QString();
                continue;
            }
            if (bytes % 2 != 0 || qint64(bytes) > TSingleInstance::MaxMessageBytes - pos_)
                return Parsed::Invalid;
            if (!Have(bytes))
                return result_;
            QString name(qsizetype(bytes / 2), Qt::Uninitialized);
            qFromBigEndian<char16_t>(data_.constData() + pos_, bytes / 2, name.data());
            files << name;
            pos_ += bytes;
        }
        return pos_ == data_.size() ? Parsed::Complete : Parsed::Invalid;
    }

private:
    bool Have(quint32 bytes) {
        if (data_.size() - pos_ >= qsizetype(bytes))
            return true;
        result_ = Parsed::Incomplete;
        return false;
    }
    bool Length(quint32& value) {
        if (!Have(4))
            return false;
        value = qFromBigEndian<quint32>(data_.constData() + pos_);
        pos_ += 4;
        return true;
    }

    const QByteArray& data_;
    qsizetype pos_ = 0;
    Parsed result_ = Parsed::Incomplete;
};

// The user the process at the other end of a connected local socket runs as; -1 when unknown.
long long PeerUser(qintptr descriptor) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (descriptor < 0 ||
        ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return -1;
    return credentials.uid;
}

quint64 InodeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return 0;
    return quint64(st.st_ino);
}

// True when a live listener answers at key.
bool SomeoneListens(const QString& key) {
    QLocalSocket probe;
    probe.connectToServer(key);
    const bool live = probe.waitForConnected(200);
    probe.abort();
    return live;
}

} // namespace

QStringList FilesFromArguments(const QStringList& arguments) {
    QStringList files;
    for (const QString& argument : arguments) {
        if (argument.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
            const QUrl url(argument);
            if (url.isLocalFile()) {
                files << FileNameFromUrl(url); // keeps bytes that are not UTF-8
                continue;
            }
        }
        files << argument;
    }
    return files;
}

TDisplayIdentity TDisplayIdentity::FromEnvironment() {
    return {qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"),
            qEnvironmentVariable("XDG_RUNTIME_DIR")};
}

QString TSingleInstance::KeyFor(uint userId, const TDisplayIdentity& display) {
    // The display names and the folder may hold any character: a digest keeps the socket name
    // short and plain.
    const QByteArray session = (display.X11Display + QLatin1Char('\n') + display.WaylandDisplay +
                                QLatin1Char('\n') + display.RuntimeDir)
                                   .toUtf8();
    const QByteArray digest =
        QCryptographicHash::hash(session, QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("GlyphforgeMutex-%1-%2").arg(userId).arg(QString::fromLatin1(digest));
}

QString TSingleInstance::SocketFor(const QString& key, const QString& runtimeDir) {
    // A socket address holds 108 bytes with the closing zero.
    constexpr qsizetype MaxSocketPath = 107;
    const QFileInfo dir(runtimeDir);
    if (runtimeDir.isEmpty() || !dir.isAbsolute() || !dir.isDir())
        return key;
    const QString path = QDir(runtimeDir).absoluteFilePath(key);
    return QFile::encodeName(path).size() <= MaxSocketPath ? path : key;
}

QString TSingleInstance::PrivateFolder(const QString& parent, uint userId) {
    const QString path = QDir(parent).absoluteFilePath(QStringLiteral("glyphforge-%1").arg(userId));
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // Opened without following a link, then checked through the descriptor: what is checked
    // is what was opened.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st {};
    const bool ours = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == userId &&
                      (st.st_mode & 077) == 0;
    ::close(fd);
    return ours ? path : QString();
}

QString TSingleInstance::DefaultKey() {
    const TDisplayIdentity display = TDisplayIdentity::FromEnvironment();
    const QString key = KeyFor(::getuid(), display);
    const QString inRuntime = SocketFor(key, display.RuntimeDir);
    if (inRuntime != key)
        return inRuntime;
    // A plain key would put the socket into the shared temporary folder, open to everyone: it
    // goes into a folder of ours there instead.
    const QString folder = PrivateFolder(QDir::tempPath(), ::getuid());
    if (folder.isEmpty())
        return {};
    const QString socket = SocketFor(key, folder);
    return socket == key ? QString() : socket;
}

TSingleInstance::TSingleInstance(const QString& key, QObject* parent)
    : QObject(parent), key_(key) {}

TSingleInstance::~TSingleInstance() {
    if (server_)
        server_->close();
}

bool TSingleInstance::SignalRunningInstance(const QStringList& files, int timeoutMs) {
    if (key_.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(key_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The file names are private: only a listener of the same user gets them. Anyone else's
    // listener is left, and this start opens a window of its own.
    if (PeerUser(socket.socketDescriptor()) != (long long)::getuid()) {
        socket.abort();
        return false;
    }
    // The running editor has another working folder: it gets absolute paths.
    QStringList absolute;
    for (const QString& file : files)
        absolute << QFileInfo(file).absoluteFilePath();
    socket.write(Encode(absolute));
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(timeoutMs))
            return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool TSingleInstance::Listen() {
    if (key_.isEmpty())
        return false;
    if (!server_) {
        server_ = new QLocalServer(this);
        // Only this user may talk to the running instance.
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        server_->setMaxPendingConnections(MaxConnections);
        connect(server_, &QLocalServer::newConnection, this, &TSingleInstance::Accept);
    }
    if (!StartServer())
        return false;
    if (!watch_) {
        watch_ = new QTimer(this);
        watch_->setInterval(WatchIntervalMs);
        connect(watch_, &QTimer::timeout, this, &TSingleInstance::Watch);
        watch_->start();
    }
    return true;
}

bool TSingleInstance::StartServer() {
    server_->close();
    if (!server_->listen(key_)) {
        // A socket left behind by an instance that ended without closing it; one that answers
        // belongs to a running instance and stays.
        if (SomeoneListens(key_))
            return false;
        QLocalServer::removeServer(key_);
        if (!server_->listen(key_))
            return false;
    }
    socketInode_ = InodeOf(server_->fullServerName());
    return true;
}

void TSingleInstance::Watch() {
    // Someone removed the socket (a cleaner of the temporary folder), or the server closed it
    // (it could not accept): listen again, unless another instance has taken the name since.
    const quint64 inode =
        InodeOf(server_->fullServerName().isEmpty() ? key_ : server_->fullServerName());
    if (server_->isListening() && inode != 0 && inode == socketInode_)
        return;
    if (inode != 0 && inode != socketInode_ && SomeoneListens(key_))
        return;
    StartServer();
}

void TSingleInstance::Accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (received_.size() >= MaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        received_.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { Drop(socket); });
        // A sender that stops half-way does not hold the connection.
        QTimer::singleShot(MessageTimeoutMs, socket, [this, socket] { Drop(socket); });
        Read(socket); // what arrived with the connection
    }
}

void TSingleInstance::Read(QLocalSocket* socket) {
    auto entry = received_.find(socket);
    if (entry == received_.end())
        return;
    QByteArray& data = entry.value();
    const qint64 room = MaxMessageBytes - data.size();
    const qint64 available = socket->bytesAvailable();
    if (available > room) {
        qWarning("A hand-over message larger than %lld bytes was refused.",
                 (long long)MaxMessageBytes);
        Drop(socket);
        return;
    }
    data += socket->read(available);
    QStringList files;
    switch (TMessageReader(data).Read(files)) {
    case Parsed::Incomplete:
        return;
    case Parsed::Invalid:
        Drop(socket);
        return;
    case Parsed::Complete:
        break;
    }
    Drop(socket);
    // Announced once this handler and the connection are gone: a receiver that runs an event
    // loop (a plug-in's progress, a message box) meets no socket of ours.
    QMetaObject::invokeMethod(
        this,
        [this, files] {
            emit RaiseRequested();
            if (!files.isEmpty())
                emit OpenRequested(files);
        },
        Qt::QueuedConnection);
}

void TSingleInstance::Drop(QLocalSocket* socket) {
    if (!received_.remove(socket))
        return; // dropped before
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

} // namespace gf
