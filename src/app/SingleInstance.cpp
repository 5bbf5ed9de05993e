#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One request a line, UTF-8: "raise", or "open" and a tab before an archive's absolute path.
constexpr char kRaise[] = "raise";
constexpr char kOpen[] = "open\t";
// A start sends "raise" and at most one "open": a client with more is not one of ours.
constexpr int kMaxRequests = 2;
constexpr char kRequestCount[] = "zvRequests";

constexpr char kSocketName[] = "MrZVMutex";

// A real folder (not a link) of this user that nobody else may write or enter.
bool isPrivateFolder(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

namespace zv::app {

bool peerIsSameUser(const QLocalSocket& socket) {
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return false;
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == ::geteuid();
}

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), name_(name) {}

SingleInstance::~SingleInstance() {
    if (server_)
        server_->close();
}

QString SingleInstance::defaultName() {
    // A name in a shared folder (such as /tmp) can be taken first by anyone: only a folder no
    // other user can write holds the socket.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(runtime))
        return QFile::decodeName(runtime) + QLatin1Char('/') + QLatin1String(kSocketName);
    const QByteArray own = QFile::encodeName(QDir::tempPath()) + "/mrzv-" +
                           QByteArray::number(static_cast<qulonglong>(::geteuid()));
    ::mkdir(own.constData(), 0700); // may exist already: judged below, whoever made it
    if (isPrivateFolder(own))
        return QFile::decodeName(own) + QLatin1Char('/') + QLatin1String(kSocketName);
    return {};
}

bool SingleInstance::becomePrimary(const QString& archive) {
    if (name_.isEmpty())
        return true; // no private place for the socket: this copy runs without a hand-over
    {
        QLocalSocket socket;
        socket.connectToServer(name_);
        if (socket.waitForConnected(500)) {
            if (peerIsSameUser(socket)) {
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
            // Another user answers on the name: it is told nothing and this copy runs.
            socket.abort();
        }
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // A copy that crashed leaves its socket file behind, and nobody answered on it above (or
        // another user did, in a folder of ours): the name is ours to take.
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_)) {
            delete server_;
            server_ = nullptr;
            return true;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection())
            accept(client);
    });
    return true;
}

void SingleInstance::accept(QLocalSocket* client) {
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    if (!peerIsSameUser(*client)) {
        client->abort();
        return;
    }
    // Qt stops reading from the socket once this much waits unread: a client that never ends
    // its line cannot make the buffer grow.
    client->setReadBufferSize(kMaxRequestBytes);
    auto* deadline = new QTimer(client);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, client, [client] { client->abort(); });
    deadline->start(kRequestMilliseconds);
    connect(client, &QLocalSocket::readyRead, this, [this, client] { readRequests(client); });
    connect(client, &QLocalSocket::disconnected, this, [this, client] { readRequests(client); });
}

void SingleInstance::readRequests(QLocalSocket* client) {
    // The requests are acted on from the event loop, after the socket is done with: an import
    // runs long and may pump events, in which the client disconnects and is deleted.
    while (client->canReadLine()) {
        const QByteArray read = client->readLine(kMaxRequestBytes + 1);
        const int count = client->property(kRequestCount).toInt() + 1;
        client->setProperty(kRequestCount, count);
        if (!read.endsWith('\n') || count > kMaxRequests) {
            client->abort();
            return;
        }
        const QByteArray line = read.chopped(1);
        if (line == kRaise) {
            QMetaObject::invokeMethod(this, &SingleInstance::raiseRequested, Qt::QueuedConnection);
        } else if (line.startsWith(kOpen)) {
            const QString path = QString::fromUtf8(line.mid(static_cast<qsizetype>(strlen(kOpen))));
            QMetaObject::invokeMethod(
                this, [this, path] { emit archiveHanded(path); }, Qt::QueuedConnection);
        }
    }
    // A full buffer without a line end: longer than any request.
    if (client->bytesAvailable() >= kMaxRequestBytes)
        client->abort();
}

} // namespace zv::app
