// One running copy: a second start of the real program, given an archive, hands it to the first
// copy over the local socket, and the first copy shows the imported day. Another local user can
// neither take the hand-over nor make a start end, and a client is bounded in size and time.

#include "app/SingleInstance.h"

#include "GuiTestSupport.h"
#include "app/MainWindow.h"
#include "app/StartupOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zv;

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void secondStartHandsItsArchiveOver();
    void terminationSavesTheSettings();
    void aStartRemovesTheStagingFolderOfAKilledImport();
    void aSocketOfAnotherUserNeitherStopsAStartNorLearnsThePath_data();
    void aSocketOfAnotherUserNeitherStopsAStartNorLearnsThePath();
    void overlongAndSilentClientsAreDropped();
};

namespace {

// The session's runtime folder for this test: a fresh private folder, as the session gives one.
void useRuntimeFolder(const QTemporaryDir& folder) {
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
}

// A raw client on the socket at path, as anybody could write one; -1 when it cannot connect.
// Its sends and receives give up after 30 s, so a server that never answers fails the test
// instead of hanging it.
int connectRaw(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval limit{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    ::strncpy(address.sun_path, bytes.constData(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A listener run by another user at path: a child process binds it as that user and writes
// every byte a client sends it into a pipe, which heard() reads.
struct ForeignListener {
    pid_t pid = -1;
    int received = -1; // the read end of the pipe

    ForeignListener(const QString& path, uid_t uid, gid_t gid) {
        int data[2], ready[2];
        if (::pipe(data) != 0 || ::pipe(ready) != 0)
            return;
        const QByteArray bytes = QFile::encodeName(path);
        pid = ::fork();
        if (pid == 0) {
            ::close(data[0]);
            ::close(ready[0]);
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(2);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ::strncpy(address.sun_path, bytes.constData(), sizeof address.sun_path - 1);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                ::chmod(bytes.constData(), 0777) != 0 || ::listen(fd, 8) != 0)
                ::_exit(3);
            if (::write(ready[1], "r", 1) != 1)
                ::_exit(4);
            for (;;) {
                const int client = ::accept(fd, nullptr, nullptr);
                if (client < 0)
                    ::_exit(0);
                char buffer[4096];
                ssize_t n;
                while ((n = ::read(client, buffer, sizeof buffer)) > 0)
                    if (::write(data[1], buffer, static_cast<size_t>(n)) != n)
                        ::_exit(5);
                ::close(client);
            }
        }
        ::close(data[1]);
        ::close(ready[1]);
        char r = 0;
        if (::read(ready[0], &r, 1) != 1)
            pid = -1;
        ::close(ready[0]);
        received = data[0];
    }
    ~ForeignListener() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (received >= 0)
            ::close(received);
    }
    // What clients sent it so far.
    QByteArray heard() const {
        QByteArray out;
        char buffer[4096];
        for (;;) {
            pollfd p{received, POLLIN, 0};
            if (::poll(&p, 1, 0) != 1)
                break;
            const ssize_t n = ::read(received, buffer, sizeof buffer);
            if (n <= 0)
                break;
            out.append(buffer, n);
        }
        return out;
    }
};

} // namespace

void SingleInstanceTest::secondStartHandsItsArchiveOver() {
    QTemporaryDir home, store;
    app::StartupOptions options = app::parseStartupOptions(
        {QStringLiteral("--home"), home.path()}, QCoreApplication::applicationFilePath(), {});
    options.settingsFile = store.filePath(QStringLiteral("zv.ini"));
    options.optionFile = store.filePath(QStringLiteral("MrZV.ini"));
    app::MainWindow main(options);
    QStringList reports;
    main.prompts.report = [&](QWidget*, const QString& message) { reports << message; };
    main.show();
    QCOMPARE(main.currentRace(), -1);

    // A runtime folder of its own keeps the socket apart from any copy the machine runs.
    QTemporaryDir runtime;
    useRuntimeFolder(runtime);
    app::SingleInstance first(app::SingleInstance::defaultName());
    QVERIFY(first.becomePrimary());
    connect(&first, &app::SingleInstance::archiveHanded, &main,
            &app::MainWindow::openHandedArchive);
    QStringList imports;
    connect(&main, &app::MainWindow::importRequested, this,
            [&](const QString& path) { imports << path; });

    // Started in the archives' folder with a relative name: the path handed over is whole.
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(QStringLiteral(ZV_FIXTURES_DIR "/archive"));
    second.start(QStringLiteral(ZV_APP_BINARY), {QStringLiteral("hb050709.lzh")});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0);

    const QString archive = QStringLiteral(ZV_FIXTURES_DIR "/archive/hb050709.lzh");
    QTRY_COMPARE(imports, QStringList{archive});
    QVERIFY(test::longRunsEnd(main));
    QCOMPARE(main.currentRace(), 0);
    QVERIFY(main.raceDay().raceCount > 0);
    QVERIFY(QFile::exists(home.filePath(QStringLiteral("vxd_ods.qz2")))); // its odds came along
    QCOMPARE(reports, QStringList());
}

// A logout or `kill` ends the program with SIGTERM: it quits as if closed and keeps its settings.
void SingleInstanceTest::terminationSavesTheSettings() {
    QTemporaryDir home, store, runtime;
    const QString settings = store.filePath(QStringLiteral("zv.ini"));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZV_APP_BINARY),
                  {QStringLiteral("--home"), home.path(), QStringLiteral("--settings"), settings});
    QVERIFY(program.waitForStarted());
    // Running once it answers on its socket.
    useRuntimeFolder(runtime);
    const QString name = app::SingleInstance::defaultName();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QLocalSocket probe;
            probe.connectToServer(name);
            return probe.waitForConnected(100);
        }(),
        30000);
    QVERIFY(!QFile::exists(settings));
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QSettings saved(settings, QSettings::IniFormat);
    QVERIFY2(saved.childGroups().contains(QStringLiteral("frmMain")),
             qPrintable(saved.childGroups().join(QLatin1Char(','))));
}

// A window killed while its import's error box was open left its staging folder in the program
// folder: the next start removes it.
void SingleInstanceTest::aStartRemovesTheStagingFolderOfAKilledImport() {
    QTemporaryDir home, store, runtime;
    const QString staging = home.filePath(QStringLiteral(".zv-import-Ab12Cd"));
    QVERIFY(QDir().mkpath(staging + QStringLiteral("/.aside")));
    QFile staged(staging + QStringLiteral("/vxd_den1.qz2"));
    QVERIFY(staged.open(QIODevice::WriteOnly));
    staged.close();
    const timeval anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    QCOMPARE(::utimes(QFile::encodeName(staging).constData(), anHourAgo), 0);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZV_APP_BINARY),
                  {QStringLiteral("--home"), home.path(), QStringLiteral("--settings"),
                   store.filePath(QStringLiteral("zv.ini"))});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(staging), 30000);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(30000));
}

// Another account plants a socket where a start looks for the running copy: in a folder of the
// user's own (as root could), or as the private folder under the temporary folder made first.
// The start is not ended, hands over nothing, and (where the folder is the user's) serves the
// next start itself.
void SingleInstanceTest::aSocketOfAnotherUserNeitherStopsAStartNorLearnsThePath_data() {
    QTest::addColumn<bool>("runtimeFolder");
    QTest::newRow("in the user's runtime folder") << true;
    QTest::newRow("the fallback folder made by another user") << false;
}

void SingleInstanceTest::aSocketOfAnotherUserNeitherStopsAStartNorLearnsThePath() {
    if (::geteuid() != 0)
        QSKIP("needs root: the planted socket must belong to another user (nobody)");
    const passwd* nobody = ::getpwnam("nobody");
    QVERIFY(nobody);
    QFETCH(bool, runtimeFolder);
    QTemporaryDir runtime, temporary;
    QString folder;
    if (runtimeFolder) {
        folder = runtime.path();
        useRuntimeFolder(runtime);
        // nobody may bind in it for a moment; then the folder is the user's own and private.
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    } else {
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        // Open to all, as /tmp is.
        QCOMPARE(::chmod(QFile::encodeName(temporary.path()).constData(), 01777), 0);
        folder = temporary.path() + QStringLiteral("/mrzv-") + QString::number(::geteuid());
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    }
    const QString planted = folder + QStringLiteral("/MrZVMutex");
    ForeignListener listener(planted, nobody->pw_uid, nobody->pw_gid);
    QVERIFY(listener.pid > 0);
    if (runtimeFolder)
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), 0, 0), 0);

    const QString name = app::SingleInstance::defaultName();
    QCOMPARE(name, runtimeFolder ? planted : QString()); // a folder of another user is not used
    app::SingleInstance first(name);
    QVERIFY(first.becomePrimary(QStringLiteral("/home/victim/hz250105.lzh")));
    QCOMPARE(listener.heard(), QByteArray());
    if (runtimeFolder) {
        QSignalSpy raised(&first, &app::SingleInstance::raiseRequested);
        app::SingleInstance second(name);
        QVERIFY(!second.becomePrimary());
        QTRY_COMPARE(raised.count(), 1);
        QCOMPARE(listener.heard(), QByteArray());
    }
    qunsetenv("TMPDIR");
}

// A client that sends without a line end is cut off at the limit, not buffered for ever; one that
// sends half a request and waits is cut off at the time limit. Neither is acted on, and the next
// start is served.
void SingleInstanceTest::overlongAndSilentClientsAreDropped() {
    QTemporaryDir runtime;
    const QString name = runtime.filePath(QStringLiteral("MrZVMutex"));
    app::SingleInstance first(name);
    QVERIFY(first.becomePrimary());
    QSignalSpy raised(&first, &app::SingleInstance::raiseRequested);
    QSignalSpy handed(&first, &app::SingleInstance::archiveHanded);

    constexpr qint64 kFlood = 256LL << 20;
    std::atomic<qint64> sent{0};
    std::atomic<bool> floodEnded{false}, silentEnded{false};
    std::atomic<int> connected{0};
    std::thread flood([&] {
        const int fd = connectRaw(name);
        connected += fd >= 0;
        const QByteArray chunk = "open\t/" + QByteArray(65536, 'x');
        while (fd >= 0 && sent < kFlood) {
            const ssize_t n =
                ::send(fd, chunk.constData(), static_cast<size_t>(chunk.size()), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        if (fd >= 0)
            ::close(fd);
        floodEnded = true;
    });
    std::thread silent([&] {
        const int fd = connectRaw(name);
        connected += fd >= 0;
        char byte = 0;
        if (fd >= 0 && ::send(fd, "raise", 5, MSG_NOSIGNAL) == 5)
            while (::recv(fd, &byte, 1, 0) > 0) {
            }
        if (fd >= 0)
            ::close(fd);
        silentEnded = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(floodEnded && silentEnded, 60000);
    flood.join();
    silent.join();
    QCOMPARE(connected.load(), 2);
    QVERIFY2(sent < kFlood, qPrintable(QString::number(sent)));
    QCOMPARE(raised.count(), 0);
    QCOMPARE(handed.count(), 0);

    app::SingleInstance second(name);
    QVERIFY(!second.becomePrimary());
    QTRY_COMPARE(raised.count(), 1);
}

QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
