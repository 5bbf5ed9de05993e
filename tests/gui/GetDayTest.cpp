// Getting a race day through the windows, on real widgets (offscreen), against the fake data
// service on 127.0.0.1 (HTTPS with a test CA), with real LHA archives and the real batch: an
// empty program folder to a shown race, the login answers, a server that drops mid-file, the
// archive import and its failures, and the long runs with their abort button. Message boxes and
// file dialogs are answered through the prompts the windows use, never by waiting.

#include "FakeService.h"
#include "GuiTestSupport.h"
#include "app/MainWindow.h"
#include "app/StartupOptions.h"
#include "dataset/Cp932.h"
#include "ui/DownloadWindow.h"
#include "ui/LoginWindow.h"
#include "ui/ProgressWindow.h"
#include "ui/QtText.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <fstream>
#include <memory>
#include <sstream>

using namespace zv;

namespace {

// Archive fixtures are found by appending a file name straight to this folder path, which ends in
// a slash. The same two archives are also served by the fake service.
const QString kArchives = QStringLiteral(ZV_FIXTURES_DIR "/archive/");
const QString kDay = QStringLiteral("hb050709.lzh");
const QString kOdds = QStringLiteral("j050709.lzh");

// Reads a whole file as raw bytes. A file that cannot be opened yields an empty string, so
// comparing it with real content fails rather than throwing.
std::string fileBytes(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

QString readText(const QString& path) {
    // The program writes its logs and exports in CP932; they are decoded here so they can be
    // compared with QString literals.
    return ui::fromCp932(fileBytes(path));
}

// The sign-ins and purchases run on the thread pool: a test waits for the signal that ends them,
// with room for a slow machine.
constexpr int kRunTime = 60000;

bool waitFor(QSignalSpy& spy) {
    // Returns at once if the signal has already been caught. QSignalSpy::wait only notices a new
    // emission, so without this check it would block for the full kRunTime.
    return !spy.isEmpty() || spy.wait(kRunTime);
}

// Signs in with the window and says whether it succeeded.
bool signIn(ui::DownloadWindow& window, const QString& provider, const QString& user,
            const QString& password) {
    // The spy is created before SignIn so that an emission made before the wait starts is still
    // recorded.
    QSignalSpy finished(&window, &ui::DownloadWindow::signInFinished);
    window.SignIn(provider, user, password);
    // The success flag is the first argument of the first emission; a timeout counts as failure.
    return waitFor(finished) && finished.first().first().toBool();
}

template <typename T> T* child(QWidget* window, const char* name) {
    // Looks a widget up by object name. A missing child logs a warning with the name and returns
    // null.
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

// What the prompts were asked and told, and how the questions are answered.
struct User {
    // Every question text passed to ask, in order.
    QStringList asked;
    QStringList told;
    // Returned for every question. Setting it to Cancel, for example, refuses an overwrite.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    // Returned as the chosen file by every open-file prompt, and savePath likewise for save-file
    // prompts.
    QString openPath;
    QString savePath;
    // Each open and save request, so tests can check the dialog's folder, title, proposed name,
    // suffix and filter.
    QList<ui::FileRequest> fileRequests;

    // The lambdas capture this, so the User must stay alive while a window can still call them.
    // The member user_ is reassigned in init, not destroyed. chooseFolder always answers with an
    // empty path.
    void attach(ui::Prompts& prompts) {
        prompts.ask = [this](QWidget*, const QString& text, QMessageBox::StandardButtons) {
            asked << text;
            return answer;
        };
        prompts.tell = [this](QWidget*, const QString& text) { told << text; };
        prompts.openFile = [this](QWidget*, const ui::FileRequest& request) {
            fileRequests << request;
            return openPath;
        };
        prompts.saveFile = [this](QWidget*, const ui::FileRequest& request) {
            fileRequests << request;
            return savePath;
        };
        prompts.chooseFolder = [](QWidget*, const QString&, const QString&) { return QString(); };
    }
};

} // namespace

// Each test slot runs between init and cleanup, with a fresh fake service, home folder and
// settings folder. cleanup fails any test that leaves a report it did not expect and clear.
class GetDayTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void emptyFolderToShownRace();
    void signIn_data();
    void signIn();
    void serverDropsMidFile();
    void silentServerCanBeGivenUp();
    void windowGoingDuringAPurchase_data();
    void windowGoingDuringAPurchase();
    void openArchiveAndFailedImport();
    void archiveOnCommandLine();
    void closingDuringAnImportWaitsForIt();
    void archiveHandedDuringAnImportFollowsIt();
    void cancelledBatchWritesNoGapFile();
    void abortedExportKeepsRacesDone();
    void exportDialogAndOverwriteQuestion();
    void oddsListedFirstStillImportsTheRaceCards();
    void oddsOfAnotherDayKeepTheLoadedDay();

private:
    // Owns the folder where the certificates are written, for the whole run; certs_ holds the file
    // paths.
    QTemporaryDir certificates_;
    fake::TestCertificates certs_;
    std::unique_ptr<fake::FakeService> service_;
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<QTemporaryDir> store_;
    User user_;
    // Messages passed to the report prompt. cleanup requires this list to be empty.
    QStringList reports_;

    std::unique_ptr<app::MainWindow> openMain(const QStringList& arguments = {});
    QStringList imports_; // the archive imports the main window was asked for
    // Logs in as u1 and buys every offered file.
    void buyEverything(app::MainWindow& main);
    // The DownloadContext keeps a pointer to proxy, so the caller's ProxyFields must outlive the
    // window built from it.
    ui::DownloadContext context(ui::ProxyFields& proxy);
    QString homePath(const QString& name) const { return home_->filePath(name); }
};

void GetDayTest::initTestCase() {
    // Certificates are made once for all tests, in a folder that lives as long as the test object.
    QVERIFY(certificates_.isValid());
    certs_ = fake::MakeTestCertificates(certificates_.path().toStdString());
}

void GetDayTest::init() {
    service_ = std::make_unique<fake::FakeService>(certs_.certFile, certs_.keyFile);
    // u1 is created with the flag set and g1 and n1 without it. The tests expect u1 to get member
    // prices and the other two guest prices.
    service_->addAccount("BIGLOBE", "u1", "pw1", true);
    service_->addAccount("BIGLOBE", "g1", "pw2", false);
    service_->addAccount("@nifty", "n1", "pw3", false);
    // Each product has a price pair and one file. The prices shown include tax: 300 becomes 315,
    // 200 becomes 210, 100 becomes 105 and 70 becomes 74.
    service_->setProducts({{"SYUTSUBA+KYOUSOUBA_ALL", "300,200", {kDay.toStdString()}},
                           {"OZZ", "100,70", {kOdds.toStdString()}}});
    for (const QString& name : {kDay, kOdds})
        service_->addFile(name.toStdString(), fileBytes(kArchives + name));
    home_ = std::make_unique<QTemporaryDir>();
    store_ = std::make_unique<QTemporaryDir>();
    // A fresh User means the answers and records of one test do not carry into the next.
    user_ = User{};
    reports_.clear();
}

void GetDayTest::cleanup() {
    QCOMPARE(reports_, QStringList());
    // The service goes before the folders, after the report check.
    service_.reset();
    home_.reset();
    store_.reset();
}

std::unique_ptr<app::MainWindow> GetDayTest::openMain(const QStringList& arguments) {
    // The option file is written in its own scope so the QSettings is destroyed, and its values
    // written out, before the window reads them.
    const QString optionFile = store_->filePath(QStringLiteral("MrZV.ini"));
    {
        QSettings option(optionFile, QSettings::IniFormat);
        option.setValue(QStringLiteral("Option/ServiceHost"),
                        QString::fromStdString(service_->secureHost()));
        option.setValue(QStringLiteral("Option/CaFile"), QString::fromStdString(certs_.caFile));
    }
    app::StartupOptions options =
        app::parseStartupOptions(QStringList{QStringLiteral("--home"), home_->path()} + arguments,
                                 QCoreApplication::applicationFilePath(), {});
    options.settingsFile = store_->filePath(QStringLiteral("zv.ini"));
    options.optionFile = optionFile;
    auto main = std::make_unique<app::MainWindow>(options);
    // Reports are collected here so that cleanup can fail a test that produced one.
    main->prompts.report = [this](QWidget*, const QString& message) { reports_ << message; };
    user_.attach(main->prompts);
    imports_.clear();
    // Records each archive the window imports, in order, so tests can check what was imported and
    // when.
    connect(main.get(), &app::MainWindow::importRequested, this,
            [this](const QString& path) { imports_ << path; });
    main->show();
    // An archive named on the command line is imported in the background.
    if (!test::longRunsEnd(*main))
        return nullptr;
    return main;
}

ui::DownloadContext GetDayTest::context(ui::ProxyFields& proxy) {
    ui::DownloadContext c;
    // The trailing slash matters if the window appends file names straight to the program folder
    // path.
    c.programFolder = home_->path() + QLatin1Char('/');
    c.proxy = &proxy;
    user_.attach(c.prompts);
    c.prompts.report = [this](QWidget*, const QString& message) { reports_ << message; };
    c.configHost = QString::fromStdString(service_->secureHost());
    c.caFile = QString::fromStdString(certs_.caFile);
    // Downloads are saved to VXD under the home folder, which is the folder the tests later read
    // the archives from.
    c.readSaveFolder = [this] { return homePath(QStringLiteral("VXD")); };
    return c;
}

void GetDayTest::emptyFolderToShownRace() {
    auto main = openMain();
    QVERIFY(main);
    QCOMPARE(main->currentRace(), -1);
    QStringList rows;
    QString member;
    bool wasBusy = false;
    QMetaObject::Connection first;
    // The connection handle is captured by reference so the handler disconnects itself on its
    // first call. The reopened login at the end of the test is then handled only by the second
    // handler.
    first = connect(
        main.get(), &app::MainWindow::loginWindowOpening, this, [&](ui::LoginWindow* login) {
            disconnect(first);
            QCOMPARE(login->objectName(), QStringLiteral("frmNinsyo"));
            QCOMPARE(login->windowTitle(), QStringLiteral("ユーザー認証"));
            auto* ok = child<QPushButton>(login, "btnOK");
            QVERIFY(!ok->isEnabled()); // nothing stored yet
            connect(login, &ui::LoginWindow::signInStarted, this,
                    [&] { wasBusy = QApplication::overrideCursor() != nullptr; });
            connect(
                main.get(), &app::MainWindow::downloadWindowOpening, this,
                [&](ui::DownloadWindow* download) {
                    // Deferred with a zero timer so the window has finished opening and filling
                    // its list before it is read and clicked.
                    QTimer::singleShot(0, download, [&, download] {
                        member = child<QLabel>(download, "lblMember")->text();
                        auto* list = child<QTreeWidget>(download, "sListView1");
                        for (int i = 0; i < list->topLevelItemCount(); ++i) {
                            QTreeWidgetItem* row = list->topLevelItem(i);
                            rows << row->text(0) + QLatin1Char('|') + row->text(1) +
                                        QLatin1Char('|') + row->text(2);
                            // Every row is checked, so both files are bought.
                            download->setRowChecked(i, true);
                        }
                        child<QPushButton>(download, "btnOK")->click();
                    });
                },
                Qt::SingleShotConnection);
            // The fields are filled only after the window is shown. The test expects OK disabled
            // at first and enabled once provider, ID and password are in.
            QTimer::singleShot(0, login, [login, ok] {
                child<QComboBox>(login, "cmbProvider")->setCurrentIndex(0);
                QTest::keyClicks(child<QLineEdit>(login, "txtID"), QStringLiteral("u1"));
                QTest::keyClicks(child<QLineEdit>(login, "txtPass"), QStringLiteral("pw1"));
                QVERIFY(ok->isEnabled());
                ok->click();
            });
        });
    // The second check waits for the background import that follows the purchase.
    main->startDownload();
    QVERIFY(test::longRunsEnd(*main));

    QVERIFY(wasBusy);
    QCOMPARE(member, QStringLiteral("u1はBIGLOBEメンバーとして認証されています"));
    // Member prices: 200 and 70 yen before tax.
    QCOMPARE(rows, QStringList({kDay + QStringLiteral("|出馬表+競走馬|210円"),
                                kOdds + QStringLiteral("|予想オッズ|74円")}));
    // Two questions: a notice first, then the total of 210 + 74 = 284 yen.
    QCOMPARE(user_.asked.size(), 2);
    QVERIFY(user_.asked[0].startsWith(QStringLiteral("【ご注意】")));
    QCOMPARE(user_.asked[1],
             QStringLiteral("チェックされたファイルの合計金額は284円(税込)に"
                            "なります。\r\n\r\nダウンロードしてもよろしいですか？"));
    QCOMPARE(user_.told, QStringList());

    // Both files bought, bottom row first, and logged.
    const QString saved = homePath(QStringLiteral("VXD/"));
    QCOMPARE(fileBytes(saved + kDay), fileBytes(kArchives + kDay));
    QCOMPARE(fileBytes(saved + kOdds), fileBytes(kArchives + kOdds));
    const QStringList log =
        readText(homePath(QStringLiteral("kakin.log"))).split(QStringLiteral("\r\n"));
    QCOMPARE(log.size(), 3); // two lines, each ended by CR LF
    // Each log line starts with a date and time followed by four spaces.
    const QRegularExpression stamp(
        QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d    "));
    QVERIFY(stamp.match(log[0]).hasMatch());
    // The odds line comes first because the bottom row is bought first.
    QVERIFY(
        log[0].endsWith(QStringLiteral("    ") + kOdds + QStringLiteral("    74円    u1@BIGLOBE")));
    QVERIFY(
        log[1].endsWith(QStringLiteral("    ") + kDay + QStringLiteral("    210円    u1@BIGLOBE")));
    QCOMPARE(log[2], QString());

    // The top row's archive was imported with its odds companion: race 0 shown, GAP file made.
    QCOMPARE(imports_, QStringList{saved + kDay});
    QCOMPARE(main->currentRace(), 0);
    QVERIFY(main->raceDay().raceCount > 0);
    QVERIFY(main->isVisible());
    // The gap file is named after the day's date. settei.txt is gone because it is deleted when
    // the download window closes.
    QVERIFY(QFile::exists(homePath(QStringLiteral("Gap/050709.gap"))));
    QVERIFY(!QFile::exists(homePath(QStringLiteral("settei.txt"))));

    // Stored: the login data (password enciphered, not in clear) and the save folder.
    QSettings settings(store_->filePath(QStringLiteral("zv.ini")), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("Data/Provider")).toInt(), 0);
    QCOMPARE(settings.value(QStringLiteral("Data/UserID")).toString(), QStringLiteral("u1"));
    const QString password = settings.value(QStringLiteral("Data/Password")).toString();
    QCOMPARE(password.size(), 24); // one block, Base64
    QVERIFY(!password.contains(QStringLiteral("pw1")));
    QCOMPARE(settings.value(QStringLiteral("Data/Dir")).toString(),
             homePath(QStringLiteral("VXD")));

    // The login window opens again on the stored data, OK enabled.
    bool reopened = false;
    // This handler stays connected, but only the one startDownload below remains in the test.
    connect(main.get(), &app::MainWindow::loginWindowOpening, this, [&](ui::LoginWindow* login) {
        QTimer::singleShot(0, login, [&, login] {
            reopened = true;
            QCOMPARE(child<QComboBox>(login, "cmbProvider")->currentText(),
                     QStringLiteral("BIGLOBE"));
            QCOMPARE(child<QLineEdit>(login, "txtID")->text(), QStringLiteral("u1"));
            QCOMPARE(child<QLineEdit>(login, "txtPass")->text(), QStringLiteral("pw1"));
            QVERIFY(child<QPushButton>(login, "btnOK")->isEnabled());
            // Cancel ends the login without signing in, so nothing more is bought.
            child<QPushButton>(login, "btnCancel")->click();
        });
    });
    main->startDownload();
    // The test expects the flag to be set as soon as startDownload returns, so the deferred check
    // has already run by then.
    QVERIFY(reopened);
}

void GetDayTest::signIn_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("member");   // the label after a sign-in; empty: refused
    QTest::addColumn<QStringList>("rows"); // file|price
    QTest::addColumn<QString>("told");     // what a refusal says
    // Text expected for a refused sign-in with a wrong password.
    const QString refused =
        QStringLiteral("認証できませんでした。ユーザーIDとパスワードをお確かめください。");
    QTest::newRow("wrong password") << "BIGLOBE"
                                    << "u1"
                                    << "nope" << QString() << QStringList() << refused;
    // Sent in CP932 it would be "pw?": refused before anything is sent.
    QTest::newRow("a password CP932 cannot hold")
        << "BIGLOBE"
        << "u1" << QString::fromUtf8("pw\U0001F600") << QString() << QStringList()
        << QStringLiteral("パスワードにShift_JIS(CP932)で表せない文字が含まれています。そのままでは"
                          "別のパスワードが送られるため、認証していません。\r\n"
                          "パスワードを入力し直してください。");
    // Both guest rows expect the non-member prices, 315 and 105, and no message.
    QTest::newRow("BIGLOBE guest (403)")
        << "BIGLOBE"
        << "g1"
        << "pw2" << QStringLiteral("g1はBIGLOBEゲストとして認証されています")
        << QStringList{kDay + QStringLiteral("|315円"), kOdds + QStringLiteral("|105円")}
        << QString();
    QTest::newRow("@nifty guest (200)")
        << "@nifty"
        << "n1"
        << "pw3" << QStringLiteral("n1は@niftyゲストとして認証されています")
        << QStringList{kDay + QStringLiteral("|315円"), kOdds + QStringLiteral("|105円")}
        << QString();
}

void GetDayTest::signIn() {
    QFETCH(QString, provider);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, member);
    QFETCH(QStringList, rows);
    QFETCH(QString, told);
    ui::ProxyFields proxy;
    ui::DownloadContext c = context(proxy);
    ui::DownloadWindow window(c, nullptr);
    // The scope operator picks the free helper, because this slot has the same name.
    const bool signedIn = ::signIn(window, provider, user, password);
    QCOMPARE(signedIn, !member.isEmpty());
    if (!signedIn) {
        QCOMPARE(user_.told, QStringList{told});
        if (told.startsWith(QStringLiteral("パスワードに")))
            QVERIFY(service_->requests().empty()); // not even the configuration file
        return;
    }
    QCOMPARE(user_.told, QStringList());
    QCOMPARE(child<QLabel>(&window, "lblMember")->text(), member);
    auto* list = child<QTreeWidget>(&window, "sListView1");
    QStringList shown;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        shown << list->topLevelItem(i)->text(0) + QLatin1Char('|') + list->topLevelItem(i)->text(2);
    QCOMPARE(shown, rows);
    // The configuration file exists while the signed-in window is open.
    QVERIFY(QFile::exists(homePath(QStringLiteral("settei.txt"))));
    child<QPushButton>(&window, "btnCancel")->click(); // closing deletes the configuration file
    QVERIFY(!QFile::exists(homePath(QStringLiteral("settei.txt"))));
}

void GetDayTest::serverDropsMidFile() {
    ui::ProxyFields proxy;
    ui::DownloadContext c = context(proxy);
    QStringList imported;
    c.importArchive = [&](const QString& path) { imported << path; };
    ui::DownloadWindow window(c, nullptr);
    QVERIFY(
        ::signIn(window, QStringLiteral("BIGLOBE"), QStringLiteral("u1"), QStringLiteral("pw1")));
    QCOMPARE(window.rowCount(), 2);
    // Only the day archive is checked, so the total asked is 210 yen.
    window.setRowChecked(0, true);
    // The fake service breaks the next transfer of the day archive by closing the connection
    // partway through.
    service_->failNext(kDay.toStdString(), 4, fake::Failure::CloseMidTransfer);
    QSignalSpy finished(&window, &ui::DownloadWindow::downloadFinished);
    child<QPushButton>(&window, "btnOK")->click();
    QVERIFY(waitFor(finished));

    const QString failed = kDay + QStringLiteral("がダウンロードできませんでした。\r\n\r\n") +
                           QStringLiteral("サーバー(%1)との接続が途中で切れたか、"
                                          "サーバーの応答が正しくありませんでした。\r\n\r\n")
                               .arg(QString::fromStdString(service_->secureHost()));
    // The default Yes answers both the total and the retry question; the final message comes after
    // them through tell.
    QCOMPARE(user_.asked, QStringList({QStringLiteral("チェックされたファイルの合計金額は210円"
                                                      "(税込)になります。\r\n\r\nダウンロードし"
                                                      "てもよろしいですか？"),
                                       failed + QStringLiteral("再度ダウンロードを試みますか？")}));
    QCOMPARE(user_.told,
             QStringList{failed + QStringLiteral("間をあけて再度ダウンロードを試みてください。")});
    // No partial archive, nothing logged, nothing imported; the row stays checked for another OK.
    QVERIFY(!QFile::exists(homePath(QStringLiteral("VXD/")) + kDay));
    QVERIFY(!QFile::exists(homePath(QStringLiteral("kakin.log"))));
    QCOMPARE(imported, QStringList());
    QCOMPARE(window.rowCount(), 2);
    QVERIFY(child<QPushButton>(&window, "btnOK")->isEnabled());
    QVERIFY(child<QPushButton>(&window, "btnCancel")->isEnabled());
}

void GetDayTest::silentServerCanBeGivenUp() {
    // A configuration host that takes the connection and never answers.
    QTcpServer silent;
    // Listens on a free loopback port, and configHost is pointed at that port so sign-in connects
    // here.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    ui::ProxyFields proxy;
    ui::DownloadContext c = context(proxy);
    c.configHost = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
    ui::DownloadWindow window(c, nullptr);
    // The windows stay live during the request: the connection is seen here, on the window
    // thread, while the request waits, and the user gives up.
    QList<QTcpSocket*> held;
    // The connection is handled on the window thread while sign-in is still waiting, which shows
    // the event loop keeps running. Calling giveUp from the handler ends the sign-in as a failure.
    connect(&silent, &QTcpServer::newConnection, &window, [&] {
        held << silent.nextPendingConnection();
        window.giveUp();
    });
    QVERIFY(
        !::signIn(window, QStringLiteral("BIGLOBE"), QStringLiteral("u1"), QStringLiteral("pw1")));
    // A non-empty list proves the request reached the silent host before the give-up.
    QVERIFY(!held.isEmpty());
    QCOMPARE(user_.told, QStringList()); // a give-up needs no message
}

void GetDayTest::windowGoingDuringAPurchase_data() {
    // True: the window is destroyed while a stalled file is coming in. False: it is destroyed
    // right after OK.
    QTest::addColumn<bool>("midFile"); // gone while a stalled file comes; else right after OK
    QTest::addColumn<QStringList>("asked");
    // Gone right after OK, the total question, asked or about to be, gets its No unseen.
    QTest::newRow("asking the total") << false << QStringList();
    // Gone while nothing more arrives: the transfer is given up, no retry question follows.
    QTest::newRow("stalled file") << true
                                  << QStringList{QStringLiteral(
                                         "チェックされたファイルの合計金額は210円(税込)になりま"
                                         "す。\r\n\r\nダウンロードしてもよろしいですか？")};
}

void GetDayTest::windowGoingDuringAPurchase() {
    QFETCH(bool, midFile);
    QFETCH(QStringList, asked);
    ui::ProxyFields proxy;
    ui::DownloadContext c = context(proxy);
    QStringList imported;
    c.importArchive = [&](const QString& path) { imported << path; };
    // Held in a unique_ptr so the test can destroy the window in the middle of a purchase.
    auto window = std::make_unique<ui::DownloadWindow>(c, nullptr);
    QVERIFY(
        ::signIn(*window, QStringLiteral("BIGLOBE"), QStringLiteral("u1"), QStringLiteral("pw1")));
    window->setRowChecked(0, true);
    if (midFile) {
        // The next transfer of the day archive stalls partway, so progress starts but never
        // completes.
        service_->failNext(kDay.toStdString(), 1, fake::Failure::Stall);
        // Half the file has come, and nothing more will for seconds: the window goes, once.
        QSignalSpy gone(window.get(), &QObject::destroyed);
        bool going = false;
        // The first non-zero progress value sets going, so the window is destroyed only once. The
        // reset is deferred so the window is not deleted while its own progress bar is emitting.
        connect(child<QProgressBar>(window.get(), "Gauge1"), &QProgressBar::valueChanged, this,
                [&](int percent) {
                    if (percent > 0 && !going) {
                        going = true;
                        QTimer::singleShot(0, this, [&] { window.reset(); });
                    }
                });
        child<QPushButton>(window.get(), "btnOK")->click();
        QVERIFY(waitFor(gone));
    } else {
        child<QPushButton>(window.get(), "btnOK")->click();
        // Destroyed straight after the click: the total question gets its No without being
        // recorded, so asked stays empty.
        window.reset();
    }
    // In the stalled case only the total question was asked; no retry question follows.
    QCOMPARE(user_.asked, asked);
    QCOMPARE(user_.told, QStringList());
    QVERIFY(!QFile::exists(homePath(QStringLiteral("VXD/")) + kDay));
    QVERIFY(!QFile::exists(homePath(QStringLiteral("kakin.log"))));
    QCOMPARE(imported, QStringList());
}

void GetDayTest::openArchiveAndFailedImport() {
    auto main = openMain();
    QVERIFY(main);
    // The dialog starts in the stored folder.
    const QString downloads = homePath(QStringLiteral("downloads"));
    QVERIFY(QDir().mkpath(downloads));
    for (const QString& name : {kDay, kOdds})
        QVERIFY(QFile::copy(kArchives + name, downloads + QLatin1Char('/') + name));
    // A temporary QSettings writes the value and is destroyed in the same statement, so Data/Dir
    // is written out before the window reads it.
    QSettings(store_->filePath(QStringLiteral("zv.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("Data/Dir"), downloads);
    main->activateWindow();
    // The keyboard shortcut reaches the window only once it is active.
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    user_.openPath = downloads + QLatin1Char('/') + kDay;
    // Ctrl+O asks the openFile prompt for a file, which answers with openPath.
    QTest::keyClick(main.get(), Qt::Key_O, Qt::ControlModifier);
    QVERIFY(test::longRunsEnd(*main));
    QCOMPARE(user_.fileRequests.size(), 1);
    QCOMPARE(user_.fileRequests[0].folder, downloads);
    QCOMPARE(user_.fileRequests[0].title,
             QStringLiteral("「出馬表+競走馬」または「予想オッズ」(VXD)データの選択"));
    QCOMPARE(main->currentRace(), 0);
    const int races = main->raceDay().raceCount;
    QVERIFY(QFile::exists(homePath(QStringLiteral("Gap/050709.gap"))));
    // Moving to race 1 lets the test check that the failed import below leaves the shown race
    // alone.
    main->showNextRace();

    // A damaged archive dropped on the window: its message, and the day loaded before stays.
    const QString damaged = homePath(QStringLiteral("damaged.lzh"));
    QFile out(damaged);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // Only the first 300 bytes are kept, which makes a truncated archive.
    out.write(QByteArray::fromStdString(fileBytes(kArchives + kDay)).left(300));
    out.close();
    main->handleDroppedFiles({damaged});
    QVERIFY(test::longRunsEnd(*main));
    QCOMPARE(user_.told.size(), 1);
    // Either of two error messages is accepted.
    QVERIFY2(user_.told[0].startsWith(QStringLiteral("データの展開でエラーが発生しました。")) ||
                 user_.told[0].startsWith(QStringLiteral("指定した書庫ファイル")),
             qPrintable(user_.told[0]));
    QCOMPARE(main->raceDay().raceCount, races);
    QCOMPARE(main->currentRace(), 1);
}

void GetDayTest::archiveOnCommandLine() {
    // Imported at the first show, with the companion odds archive beside it.
    auto main = openMain({kArchives + kDay});
    QVERIFY(main);
    QCOMPARE(imports_, QStringList{kArchives + kDay});
    QCOMPARE(main->currentRace(), 0);
    // The odds companion is imported with the race cards, which is why the odds file exists in the
    // program folder.
    QVERIFY(QFile::exists(homePath(QStringLiteral("vxd_ods.qz2"))));
    QVERIFY(QFile::exists(homePath(QStringLiteral("Gap/050709.gap"))));
    QCOMPARE(user_.told, QStringList());
}

void GetDayTest::closingDuringAnImportWaitsForIt() {
    auto main = openMain();
    QVERIFY(main);
    main->ImportArchive(kArchives + kDay);
    QVERIFY(main->longRuns()->busy());
    // The import works on the program folder: the window goes once it has ended, not before.
    QVERIFY(!main->close());
    QVERIFY(main->isVisible());
    QVERIFY(test::longRunsEnd(*main));
    // QTRY_VERIFY polls, because the window hides only after the long run ends.
    QTRY_VERIFY(!main->isVisible());
    QVERIFY(QFile::exists(homePath(QStringLiteral("vxd_ods.qz2"))));
    QCOMPARE(reports_, QStringList());
}

void GetDayTest::archiveHandedDuringAnImportFollowsIt() {
    auto main = openMain();
    QVERIFY(main);
    // Odds alone into a folder without a day load nothing; the race cards handed over meanwhile
    // (a second start) are imported after them, not lost.
    main->ImportArchive(kArchives + kOdds);
    // The race-card archive handed over while the odds import runs is queued behind it, as
    // imports_ shows.
    main->openHandedArchive(kArchives + kDay);
    QVERIFY(test::longRunsEnd(*main));
    QCOMPARE(imports_, QStringList({kArchives + kOdds, kArchives + kDay}));
    QCOMPARE(main->currentRace(), 0);
    QVERIFY(main->raceDay().raceCount > 0);
}

void GetDayTest::cancelledBatchWritesNoGapFile() {
    auto main = openMain();
    QVERIFY(main);
    user_.openPath = kArchives + kDay;
    main->openArchive();
    QVERIFY(test::longRunsEnd(*main));
    QCOMPARE(main->currentRace(), 0);
    // Moves to race 1 so the test can check that an aborted batch leaves the shown race as it was.
    main->showNextRace();
    const QString gap = homePath(QStringLiteral("Gap/again.gap"));
    // The abort button is pressed as soon as the first race is done.
    connect(main.get(), &app::MainWindow::longRunStarted, this, [](ui::ProgressWindow* progress) {
        auto* gauge = child<QProgressBar>(progress, "Gauge1");
        connect(gauge, &QProgressBar::valueChanged, progress, [progress](int value) {
            if (value > 0)
                child<QPushButton>(progress, "btnAbort")->click();
        });
    });
    // The optional tells "callback not called yet" apart from a false result.
    std::optional<bool> written;
    main->runDayBatch(gap, [&](bool done) { written = done; });
    QTRY_VERIFY(written.has_value());
    // The callback's false means the aborted batch wrote nothing, and no gap file exists.
    QVERIFY(!*written);
    QVERIFY(!QFile::exists(gap));
    QVERIFY(main->isVisible());
    QCOMPARE(main->currentRace(), 1);
    QVERIFY(!main->longRuns()->state().progressOpen);
}

void GetDayTest::abortedExportKeepsRacesDone() {
    auto main = openMain();
    QVERIFY(main);
    user_.openPath = kArchives + kDay;
    main->openArchive();
    QVERIFY(test::longRunsEnd(*main));
    QVERIFY(main->raceDay().raceCount > 3);
    user_.savePath = homePath(QStringLiteral("day.csv"));
    // Counts down the non-zero progress updates and aborts on the third, so three races are
    // written before the stop.
    int abortAfter = 3;
    connect(main.get(), &app::MainWindow::longRunStarted, this, [&](ui::ProgressWindow* progress) {
        auto* gauge = child<QProgressBar>(progress, "Gauge1");
        connect(gauge, &QProgressBar::valueChanged, progress, [&, progress](int value) {
            if (value > 0 && --abortAfter == 0)
                child<QPushButton>(progress, "btnAbort")->click();
        });
    });
    main->writeCsvFile();
    QVERIFY(test::longRunsEnd(*main));
    const QStringList lines = readText(user_.savePath).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 4); // three races, each line ended by CR LF
    QCOMPARE(lines[3], QString());
    // The first CSV line starts with the day's date.
    QVERIFY(lines[0].startsWith(QStringLiteral("2005,07,09,")));
    QVERIFY(main->isVisible());
    QCOMPARE(main->currentRace(), 0);
}

void GetDayTest::exportDialogAndOverwriteQuestion() {
    auto main = openMain();
    QVERIFY(main);
    user_.openPath = kArchives + kDay;
    main->openArchive();
    QVERIFY(test::longRunsEnd(*main));
    user_.fileRequests.clear();
    user_.savePath = homePath(QStringLiteral("zv.idx"));
    QFile existing(user_.savePath);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    // Cancel is returned to the overwrite question, so the existing file must keep its "keep"
    // content.
    user_.answer = QMessageBox::Cancel;
    main->writeExternalIndexFile();
    QCOMPARE(user_.fileRequests.size(), 1);
    // The proposed name is built from the day's date, and the dialog offers the idx filter.
    QCOMPARE(user_.fileRequests[0].proposedName, QStringLiteral("zv050709.idx"));
    QCOMPARE(user_.fileRequests[0].defaultSuffix, QStringLiteral("idx"));
    QCOMPARE(user_.fileRequests[0].filter, QStringLiteral("外部指数ファイル(*.idx)"));
    QCOMPARE(user_.asked, QStringList{QStringLiteral(
                              "同名のファイルが存在します。上書きしてもよろしいですか？")});
    QCOMPARE(fileBytes(user_.savePath), std::string("keep"));
    // Answering Yes the second time overwrites the file, and the export then runs as a long run.
    user_.answer = QMessageBox::Yes;
    main->writeExternalIndexFile();
    QVERIFY(test::longRunsEnd(*main));
    QVERIFY(readText(user_.savePath).startsWith(QStringLiteral("ZV\r\n")));

    // The single-race file of the shown race.
    user_.savePath = homePath(QStringLiteral("kaime.kmi"));
    main->writeBuyTicketFile();
    QCOMPARE(user_.fileRequests.last().proposedName, QStringLiteral("kaime.kmi"));
    const std::string tickets = fileBytes(user_.savePath);
    // For example, two lines give 42 bytes. An empty file also passes, since 0 % 21 is 0.
    QVERIFY(tickets.size() % 21 == 0); // 19 characters and CR LF per line
}

// Drives the same login and purchase as the first test, without its checks. The login handler
// disconnects itself and the download handler is single-shot, so each fires for one window only.
void GetDayTest::buyEverything(app::MainWindow& main) {
    QMetaObject::Connection opening;
    opening =
        connect(&main, &app::MainWindow::loginWindowOpening, this, [&](ui::LoginWindow* login) {
            disconnect(opening);
            connect(
                &main, &app::MainWindow::downloadWindowOpening, this,
                [](ui::DownloadWindow* download) {
                    QTimer::singleShot(0, download, [download] {
                        auto* list = child<QTreeWidget>(download, "sListView1");
                        for (int i = 0; i < list->topLevelItemCount(); ++i)
                            download->setRowChecked(i, true);
                        child<QPushButton>(download, "btnOK")->click();
                    });
                },
                Qt::SingleShotConnection);
            QTimer::singleShot(0, login, [login] {
                child<QComboBox>(login, "cmbProvider")->setCurrentIndex(0);
                QTest::keyClicks(child<QLineEdit>(login, "txtID"), QStringLiteral("u1"));
                QTest::keyClicks(child<QLineEdit>(login, "txtPass"), QStringLiteral("pw1"));
                child<QPushButton>(login, "btnOK")->click();
            });
        });
    main.startDownload();
}

void GetDayTest::oddsListedFirstStillImportsTheRaceCards() {
    // The service lists the odds above the race cards: the odds are downloaded last, and still
    // the race cards are imported, their odds with them, so the marks show.
    service_->setProducts({{"OZZ", "100,70", {kOdds.toStdString()}},
                           {"SYUTSUBA+KYOUSOUBA_ALL", "300,200", {kDay.toStdString()}}});
    auto main = openMain();
    QVERIFY(main);
    buyEverything(*main);
    QVERIFY(test::longRunsEnd(*main));
    const QString saved = homePath(QStringLiteral("VXD/"));
    QCOMPARE(imports_, QStringList{saved + kDay});
    QCOMPARE(main->currentRace(), 0);
    QVERIFY(QFile::exists(homePath(QStringLiteral("vxd_ods.qz2"))));
    bool anyMarks = false;
    // Shows the races one by one until one of them has marks, which needs its odds to have been
    // imported.
    for (int r = 0; r < main->raceDay().raceCount && !anyMarks; ++r) {
        main->ShowRace(r);
        anyMarks = main->raceView() && main->raceView()->evaluation.marksShown;
    }
    QVERIFY(anyMarks);
    QCOMPARE(user_.told, QStringList());
}

void GetDayTest::oddsOfAnotherDayKeepTheLoadedDay() {
    // The day of 2005/07/09 is loaded; only the odds of the 10th are bought.
    auto main = openMain({kArchives + kDay});
    QVERIFY(main);
    QCOMPARE(main->currentRace(), 0);
    const std::string odds = fileBytes(homePath(QStringLiteral("vxd_ods.qz2")));
    const QString otherOdds = QStringLiteral("j050710.lzh");
    // The same odds bytes are served under the name of the next day.
    service_->addFile(otherOdds.toStdString(), fileBytes(kArchives + kOdds));
    service_->setProducts({{"OZZ", "100,70", {otherOdds.toStdString()}}});
    buyEverything(*main);
    QVERIFY(test::longRunsEnd(*main));
    QCOMPARE(imports_, QStringList{kArchives + kDay});
    // Exactly one report, naming the bought file and both dates. It is cleared so that cleanup's
    // check passes.
    QCOMPARE(reports_.size(), 1);
    QVERIFY2(reports_[0].contains(otherOdds) &&
                 reports_[0].contains(QStringLiteral("2005/07/10")) &&
                 reports_[0].contains(QStringLiteral("2005/07/09")),
             qPrintable(reports_[0]));
    reports_.clear();
    // The odds already in the program folder are left byte for byte as they were.
    QCOMPARE(fileBytes(homePath(QStringLiteral("vxd_ods.qz2"))), odds);
    QVERIFY(QFile::exists(homePath(QStringLiteral("VXD/")) + otherOdds)); // bought, kept
    QCOMPARE(main->currentRace(), 0);
}

QTEST_MAIN(GetDayTest)
#include "GetDayTest.moc"
