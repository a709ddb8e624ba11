#include "app/SingleInstance.h"

#include "platform/FileNames.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUrl>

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

QString TSingleInstance::DefaultKey() {
    const TDisplayIdentity display = TDisplayIdentity::FromEnvironment();
    return SocketFor(KeyFor(::getuid(), display), display.RuntimeDir);
}

TSingleInstance::TSingleInstance(const QString& key, QObject* parent)
    : QObject(parent), key_(key) {}

TSingleInstance::~TSingleInstance() {
    if (server_)
        server_->close();
}

bool TSingleInstance::SignalRunningInstance(const QStringList& files, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(key_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The running editor has another working folder: it gets absolute paths.
    QStringList absolute;
    for (const QString& file : files)
        absolute << QFileInfo(file).absoluteFilePath();
    socket.write(Encode(absolute));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool TSingleInstance::Listen() {
    server_ = new QLocalServer(this);
    // Only this user may talk to the running instance.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(key_)) {
        // A socket left behind by an instance that ended without closing it.
        QLocalServer::removeServer(key_);
        if (!server_->listen(key_))
            return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            auto* in = new QDataStream(socket);
            in->setVersion(QDataStream::Qt_6_0);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket, in] {
                // The message may come in pieces: read it whole or wait for more.
                in->startTransaction();
                QByteArray tag;
                QStringList files;
                *in >> tag >> files;
                if (!in->commitTransaction()) {
                    if (in->status() == QDataStream::ReadCorruptData)
                        socket->disconnectFromServer();
                    return;
                }
                if (tag == HandOverTag) {
                    emit RaiseRequested();
                    if (!files.isEmpty())
                        emit OpenRequested(files);
                }
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, [socket, in] {
                delete in;
                socket->deleteLater();
            });
        }
    });
    return true;
}

} // namespace gf
