#include "app/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace gf {

namespace {
const QByteArray RaiseMessage = "raise\n";
}

QString TSingleInstance::DefaultKey() {
    return QStringLiteral("GlyphforgeMutex-%1").arg(::getuid());
}

TSingleInstance::TSingleInstance(const QString& key, QObject* parent)
    : QObject(parent), key_(key) {}

TSingleInstance::~TSingleInstance() {
    if (server_)
        server_->close();
}

bool TSingleInstance::SignalRunningInstance(int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(key_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(RaiseMessage);
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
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
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().startsWith(RaiseMessage.trimmed()))
                    emit RaiseRequested();
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

} // namespace gf
