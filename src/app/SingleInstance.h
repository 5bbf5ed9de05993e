#pragma once
// One running copy: the first copy listens on a local socket named after "MrZVMutex"; a later
// start connects, asks the first to come to the front and ends.

#include <QObject>
#include <QString>

class QLocalServer;

namespace zv::app {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only copy (it now holds the name); false when another copy runs,
    // which has been asked to come to the front.
    bool becomePrimary();

    static QString defaultName();

signals:
    void raiseRequested();

private:
    QString name_;
    QLocalServer* server_ = nullptr;
};

} // namespace zv::app
