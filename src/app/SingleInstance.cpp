#include "app/SingleInstance.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

// One request a line, UTF-8: "raise", or "open" and a tab before an archive's absolute path.
constexpr char kRaise[] = "raise";
constexpr char kOpen[] = "open\t";

} // namespace

namespace zv::app {

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), name_(name) {}

SingleInstance::~SingleInstance() {
    if (server_)
        server_->close();
}

QString SingleInstance::defaultName() {
    // Local socket names are machine-wide on Unix: keep users apart.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return user.isEmpty() ? QStringLiteral("MrZVMutex") : QStringLiteral("MrZVMutex-") + user;
}

bool SingleInstance::becomePrimary(const QString& archive) {
    {
        QLocalSocket socket;
        socket.connectToServer(name_);
        if (socket.waitForConnected(500)) {
            QByteArray request = QByteArray(kRaise) + '\n';
            if (!archive.isEmpty())
                request += kOpen + QFileInfo(archive).absoluteFilePath().toUtf8() + '\n';
            socket.write(request);
            socket.waitForBytesWritten(500);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(500);
            return false;
        }
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // A copy that crashed leaves its socket file behind; nobody answered on it above.
        QLocalServer::removeServer(name_);
        server_->listen(name_);
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            connect(client, &QLocalSocket::readyRead, this,
                    [this, client] { readRequests(client); });
            connect(client, &QLocalSocket::disconnected, this, [this, client] {
                readRequests(client);
                client->deleteLater();
            });
        }
    });
    return true;
}

void SingleInstance::readRequests(QLocalSocket* client) {
    // The requests are acted on from the event loop, after the socket is done with: an import
    // runs long and may pump events, in which the client disconnects and is deleted.
    while (client->canReadLine()) {
        const QByteArray line = client->readLine().chopped(1);
        if (line == kRaise) {
            QMetaObject::invokeMethod(this, &SingleInstance::raiseRequested, Qt::QueuedConnection);
        } else if (line.startsWith(kOpen)) {
            const QString path = QString::fromUtf8(line.mid(static_cast<qsizetype>(strlen(kOpen))));
            QMetaObject::invokeMethod(
                this, [this, path] { emit archiveHanded(path); }, Qt::QueuedConnection);
        }
    }
}

} // namespace zv::app
