// The one way long work runs: the result reaches the window thread, questions are answered there,
// and an owner that closes its channel is never waited for by its worker.
#include "ui/BackgroundTask.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

using namespace zv;

class BackgroundTaskTest : public QObject {
    Q_OBJECT
private slots:
    void resultArrivesOnTheWindowThreadAndTheFutureStaysFinished();
    void questionsAreAnsweredOnTheWindowThread();
    void aClosedChannelAnswersWithTheFallback();
};

void BackgroundTaskTest::resultArrivesOnTheWindowThreadAndTheFutureStaysFinished() {
    QObject owner;
    QThread* workedOn = nullptr;
    QThread* deliveredOn = nullptr;
    int result = 0;
    QFuture<int> future = ui::runInBackground(
        &owner,
        [&] {
            workedOn = QThread::currentThread();
            return 42;
        },
        [&](int value) {
            deliveredOn = QThread::currentThread();
            result = value;
        });
    QTRY_COMPARE(result, 42);
    QVERIFY(workedOn != QCoreApplication::instance()->thread());
    QCOMPARE(deliveredOn, QCoreApplication::instance()->thread());
    // An owner going away later waits for its work: that must not wait for ever.
    future.waitForFinished();
    QVERIFY(future.isFinished());
}

void BackgroundTaskTest::questionsAreAnsweredOnTheWindowThread() {
    QObject owner;
    ui::WindowThreadChannel channel;
    QStringList order;
    bool answeredOnWindowThread = false;
    bool answer = false;
    bool done = false;
    ui::runInBackground(
        &owner,
        [&] {
            channel.post([&] { order << QStringLiteral("posted"); });
            return channel.ask(
                [&] {
                    answeredOnWindowThread =
                        QThread::currentThread() == QCoreApplication::instance()->thread();
                    order << QStringLiteral("asked");
                    return true;
                },
                false);
        },
        [&](bool value) {
            answer = value;
            done = true;
        });
    QTRY_VERIFY(done);
    QVERIFY(answer);
    QVERIFY(answeredOnWindowThread);
    QCOMPARE(order, QStringList({QStringLiteral("posted"), QStringLiteral("asked")}));
}

void BackgroundTaskTest::aClosedChannelAnswersWithTheFallback() {
    // The worker asks while the window thread is busy elsewhere; the channel closes before the
    // question runs: the worker gets the fallback and the question is never run.
    auto channel = std::make_unique<ui::WindowThreadChannel>();
    std::atomic<bool> asked = false;
    bool questionRan = false;
    QFuture<int> future = QtConcurrent::run([&] {
        asked = true;
        return channel->ask(
            [&] {
                questionRan = true;
                return 1;
            },
            -1);
    });
    // No events are processed here until the close, so the question cannot run before it.
    while (!asked)
        QThread::yieldCurrentThread();
    QThread::msleep(50);
    channel->close();
    future.waitForFinished();
    QCOMPARE(future.result(), -1);
    QCoreApplication::processEvents();
    QVERIFY(!questionRan);
    // Asked after the close: the fallback at once.
    QCOMPARE(channel->ask([] { return 1; }, -2), -2);
}

QTEST_MAIN(BackgroundTaskTest)
#include "BackgroundTaskTest.moc"
