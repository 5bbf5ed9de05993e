// An installed copy (its executable in a read-only folder with the bundled files in ../share/mrzv)
// keeps its things in $XDG_DATA_HOME/mrzv; ZV_HOME and --home still win and a build folder stays
// its own program folder. At first start the empty folder is made and the sample day offered,
// copied only on yes (a no is kept, and an archive to import asks nothing); the window then shows
// it and draws itself into a file.

#include "app/InstalledCopy.h"

#include "app/MainWindow.h"
#include "app/StartupOptions.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

using namespace zv;

class InstalledCopyTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void programFolderOfAnInstalledCopy();
    void firstStartOffersTheSampleDay();
    void notInstalledNothingAsked();

private:
    app::StartupOptions installedOptions(const QStringList& arguments = {},
                                         const QString& environmentHome = {}) const;
    std::unique_ptr<QTemporaryDir> root_;
    QString prefix_, xdg_;
};

void InstalledCopyTest::init() {
    root_ = std::make_unique<QTemporaryDir>();
    prefix_ = root_->filePath(QStringLiteral("usr"));
    xdg_ = root_->filePath(QStringLiteral("xdg"));
    QVERIFY(QDir().mkpath(prefix_ + QStringLiteral("/bin")));
    QVERIFY(QDir().mkpath(prefix_ + QStringLiteral("/share/mrzv")));
    std::error_code ec;
    std::filesystem::copy(ZV_SAMPLES_DIR,
                          QFile::encodeName(prefix_ + QStringLiteral("/share/mrzv/sample")).data(),
                          std::filesystem::copy_options::recursive, ec);
    QVERIFY2(!ec, ec.message().c_str());
    qputenv("XDG_DATA_HOME", QFile::encodeName(xdg_));
}

app::StartupOptions InstalledCopyTest::installedOptions(const QStringList& arguments,
                                                        const QString& environmentHome) const {
    app::StartupOptions o =
        app::parseStartupOptions(arguments, prefix_ + QStringLiteral("/bin/MrZV"), environmentHome);
    o.settingsFile = root_->filePath(QStringLiteral("zv.ini"));
    o.optionFile.clear();
    return o;
}

void InstalledCopyTest::programFolderOfAnInstalledCopy() {
    const QString sample = prefix_ + QStringLiteral("/share/mrzv/sample");
    struct Case {
        const char* name;
        QStringList arguments;
        QString environment;
        QString folder;
        QString sample;
    };
    const Case cases[] = {
        {"installed: the user's data folder", {}, {}, xdg_ + QStringLiteral("/mrzv/"), sample},
        {"ZV_HOME wins", {}, QStringLiteral("/srv/zv"), QStringLiteral("/srv/zv/"), {}},
        {"--home wins",
         {QStringLiteral("--home"), QStringLiteral("/h")},
         QStringLiteral("/srv/zv"),
         QStringLiteral("/h/"),
         {}},
    };
    for (const Case& c : cases) {
        const app::StartupOptions o = installedOptions(c.arguments, c.environment);
        QVERIFY2(o.programFolder == c.folder, c.name);
        QVERIFY2(o.sampleFolder == c.sample, c.name);
        // The manual of an installed copy is the bundled one, wherever its day is kept.
        QVERIFY2(o.manualFile == prefix_ + QStringLiteral("/share/mrzv/manual/index.html"), c.name);
    }
    // Without XDG_DATA_HOME: ~/.local/share/mrzv.
    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(installedOptions().programFolder,
             QDir::homePath() + QStringLiteral("/.local/share/mrzv/"));
    // A build folder (writable, nothing bundled beside it) is its own program folder, as before.
    const QString build = root_->filePath(QStringLiteral("build/bin"));
    QVERIFY(QDir().mkpath(build));
    const app::StartupOptions b = app::parseStartupOptions(
        {QStringLiteral("--screenshot"), QStringLiteral("/tmp/x.png"), QStringLiteral("a.lzh")},
        build + QStringLiteral("/MrZV"), {});
    QCOMPARE(b.programFolder, build + QLatin1Char('/'));
    QVERIFY(b.sampleFolder.isEmpty());
    QCOMPARE(b.manualFile, build + QStringLiteral("/manual/index.html"));
    QCOMPARE(b.screenshotFile, QStringLiteral("/tmp/x.png"));
    QCOMPARE(b.arguments, QStringList{QStringLiteral("a.lzh")});
}

void InstalledCopyTest::firstStartOffersTheSampleDay() {
    const app::StartupOptions options = installedOptions();
    const QString folder = options.programFolder;
    QVERIFY(!QDir(folder).exists());
    QStringList asked;
    QString error;
    auto answer = [&](bool yes) {
        return [&asked, yes](const QString& question) {
            asked << question;
            return yes;
        };
    };
    // No: the folder is made, and left empty.
    QCOMPARE(app::prepareInstalledProgramFolder(options, answer(false), &error),
             app::FirstStart::SampleDeclined);
    QCOMPARE(asked, QStringList{app::sampleDayQuestion(folder)});
    QVERIFY(QDir(folder).exists());
    QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    {
        // The window on the empty folder shows no race, and draws no picture of one.
        app::MainWindow empty(options);
        empty.prompts.report = [](QWidget*, const QString&) {};
        empty.show();
        QCOMPARE(empty.currentRace(), -1);
        QDir(folder).mkpath(QStringLiteral("Gap"));
        QCOMPARE(app::saveWindowPicture(empty, root_->filePath(QStringLiteral("none.png"))), 1);
        QVERIFY(!QFile::exists(root_->filePath(QStringLiteral("none.png"))));
    }
    // The no is kept: the next start (the window made Gap/ but no file) asks nothing.
    QCOMPARE(app::prepareInstalledProgramFolder(options, answer(true), &error),
             app::FirstStart::SampleDeclined);
    QCOMPARE(asked.size(), 1);
    // Another user's settings (never answered): started with an archive (a double-clicked .lzh),
    // the archive is what is wanted, so nothing is asked.
    app::StartupOptions fresh = options;
    fresh.settingsFile = root_->filePath(QStringLiteral("other.ini"));
    app::StartupOptions withArchive = fresh;
    withArchive.arguments = QStringList{root_->filePath(QStringLiteral("hb050709.lzh"))};
    QCOMPARE(app::prepareInstalledProgramFolder(withArchive, answer(true), &error),
             app::FirstStart::ArchiveGiven);
    QCOMPARE(asked.size(), 1);
    // Without one it is asked; yes copies the day and its course statistics, writable.
    QCOMPARE(app::prepareInstalledProgramFolder(fresh, answer(true), &error),
             app::FirstStart::SampleCopied);
    QCOMPARE(asked.size(), 2);
    for (const char* name :
         {"vxd_den1.qz2", "vxd_den2.qz2", "vxd_uma.qz2", "vxd_ods.qz2", "Data/05D1200.dat"}) {
        QFile copy(folder + QLatin1String(name));
        QFile original(QStringLiteral(ZV_SAMPLES_DIR "/") + QLatin1String(name));
        QVERIFY2(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly), name);
        QVERIFY2(copy.readAll() == original.readAll(), name);
        QVERIFY2(copy.permissions() & QFileDevice::WriteOwner, name);
    }
    // A folder in use: nothing asked.
    QCOMPARE(app::prepareInstalledProgramFolder(options, answer(true), &error),
             app::FirstStart::FolderInUse);
    QCOMPARE(asked.size(), 2);
    // The window shows race 0 of the copied day and draws it into a file.
    app::MainWindow window(options);
    window.prompts.report = [](QWidget*, const QString& message) { QFAIL(qPrintable(message)); };
    window.show();
    QCOMPARE(window.currentRace(), 0);
    const QString shot = root_->filePath(QStringLiteral("race0.png"));
    QCOMPARE(app::saveWindowPicture(window, shot), 0);
    const QImage image(shot);
    QCOMPARE(image.size(), window.size());
}

void InstalledCopyTest::notInstalledNothingAsked() {
    bool asked = false;
    const auto ask = [&](const QString&) { return asked = true; };
    const QString build = root_->filePath(QStringLiteral("build/bin"));
    QVERIFY(QDir().mkpath(build));
    const app::StartupOptions fromBuild =
        app::parseStartupOptions({}, build + QStringLiteral("/MrZV"), {});
    const app::StartupOptions named = installedOptions({}, root_->filePath(QStringLiteral("zv")));
    for (const app::StartupOptions& o : {fromBuild, named}) {
        QCOMPARE(app::prepareInstalledProgramFolder(o, ask, nullptr),
                 app::FirstStart::NotInstalled);
        QVERIFY(!asked);
    }
    QVERIFY(!QDir(root_->filePath(QStringLiteral("zv"))).exists());
}

QTEST_MAIN(InstalledCopyTest)
#include "InstalledCopyTest.moc"
