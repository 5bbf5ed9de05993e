#pragma once
// One running copy: the first copy listens on a local socket named after "MrZVMutex"; a later
// start connects, asks the first to come to the front, hands it the archive it was started with
// (a double-clicked ".lzh" must not be lost because a copy is already open) and ends.

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace zv::app {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only copy (it now holds the name); false when another copy runs,
    // which has been asked to come to the front and, when `archive` is not empty, to open it.
    bool becomePrimary(const QString& archive = {});

    static QString defaultName();

signals:
    void raiseRequested();
    // A later start handed over this archive (an absolute path).
    void archiveHanded(const QString& path);

private:
    void readRequests(QLocalSocket* client);

    QString name_;
    QLocalServer* server_ = nullptr;
};

} // namespace zv::app
