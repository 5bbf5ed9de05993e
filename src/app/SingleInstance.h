#pragma once
// One running copy: the first copy listens on a local socket; a later start connects, asks the
// first to come to the front, hands it the archive it was started with (a double-clicked ".lzh"
// must not be lost because a copy is already open) and ends.
//
// The socket lies in a folder only the user can enter (the session's runtime folder, or a folder
// of the user's own under the temporary folder), and both ends check that the other runs as the
// same user: another local account can neither make a start end nor learn which archive it was
// given. What a client sends is bounded in size and time.

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace zv::app {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: the socket's path (or a Qt local socket name); empty runs without any hand-over.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only copy (it now holds the name, or runs alone); false when another
    // copy of this user runs, which has been asked to come to the front and, when `archive` is
    // not empty, to open it. A socket that answers for another user never ends this start.
    bool becomePrimary(const QString& archive = {});

    // The socket in the first private folder: $XDG_RUNTIME_DIR when it is a folder of this user
    // that nobody else may enter, else "mrzv-<uid>" under the temporary folder (made with mode
    // 0700, used only when it is this user's and nobody else's). Empty when neither is.
    static QString defaultName();

    // A request line longer than this, or a client that takes longer than kRequestMilliseconds,
    // is dropped: a path is at most a few kilobytes.
    static constexpr qint64 kMaxRequestBytes = 16 * 1024;
    static constexpr int kRequestMilliseconds = 5000;

signals:
    void raiseRequested();
    // A later start handed over this archive (an absolute path).
    void archiveHanded(const QString& path);

private:
    void accept(QLocalSocket* client);
    void readRequests(QLocalSocket* client);

    QString name_;
    QLocalServer* server_ = nullptr;
};

// Whether the other end of a connected local socket runs as this process's user.
bool peerIsSameUser(const QLocalSocket& socket);

} // namespace zv::app
