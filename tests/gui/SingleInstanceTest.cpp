// One running copy: a second start of the real program, given an archive, hands it to the first
// copy over the local socket, and the first copy shows the imported day.

#include "app/SingleInstance.h"

#include "GuiTestSupport.h"
#include "app/MainWindow.h"
#include "app/StartupOptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

using namespace zv;

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void secondStartHandsItsArchiveOver();
    void terminationSavesTheSettings();
};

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

    // The user name keeps the socket apart from any copy the machine runs.
    const QString user = QStringLiteral("zvtest%1").arg(QCoreApplication::applicationPid());
    qputenv("USER", user.toUtf8());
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
    environment.insert(QStringLiteral("USER"), user);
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
    QTemporaryDir home, store;
    const QString settings = store.filePath(QStringLiteral("zv.ini"));
    const QString user = QStringLiteral("zvterm%1").arg(QCoreApplication::applicationPid());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("USER"), user);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZV_APP_BINARY),
                  {QStringLiteral("--home"), home.path(), QStringLiteral("--settings"), settings});
    QVERIFY(program.waitForStarted());
    // Running once it answers on its socket.
    qputenv("USER", user.toUtf8());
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

QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
