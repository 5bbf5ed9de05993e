// The proxy settings window on real widgets (offscreen): opened by the main window's option
// command, it shows the settings of the run, stores them exactly as typed on OK and leaves them
// on Cancel; nothing of them reaches the settings store.

#include "ui/OptionWindow.h"

#include "app/MainWindow.h"
#include "app/StartupOptions.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace zv;

namespace {

// Runs `answer` on the modal window that `open` brings up, then lets `open` return.
void whenModal(const std::function<void()>& open, const std::function<void(QWidget*)>& answer) {
    bool answered = false;
    QTimer::singleShot(0, [&] {
        // The zero-delay timer fires only once an event loop runs, and that is the modal window's
        // own loop inside open(), so the answer finds the window while open() is still blocked. A
        // failing QVERIFY here returns only from the lambda and leaves answered false, so the
        // check after open() fails too.
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        answered = true;
        answer(modal);
    });
    open();
    QVERIFY(answered);
}

// Looks up a descendant by object name and type. It returns null when no descendant of that type
// carries the name.
template <typename T> T* child(QWidget* window, const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

// QtTest calls init before each private slot and cleanup after it, so every test gets a fresh
// temporary home and a new main window.
class OptionWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layoutAndCentring();
    void okStoresAsTypedCancelKeeps();
    void serviceSettingsGoToTheUsersOptionFile();

private:
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<app::MainWindow> main_;
};

// The settings store goes into the temporary home, and the user option file is cleared. This main
// window therefore has no user option file, while the service test builds its own window with one.
void OptionWindowTest::init() {
    home_ = std::make_unique<QTemporaryDir>();
    app::StartupOptions options = app::parseStartupOptions(
        {QStringLiteral("--home"), home_->path()}, QCoreApplication::applicationFilePath(), {});
    options.settingsFile = home_->filePath(QStringLiteral("zv.ini"));
    options.optionFile.clear();
    main_ = std::make_unique<app::MainWindow>(options);
    // Any message the window would report fails the test at once, instead of opening a box that
    // would block the offscreen run.
    main_->prompts.report = [](QWidget*, const QString& message) { QFAIL(qPrintable(message)); };
    main_->show();
}

void OptionWindowTest::cleanup() {
    // The window is destroyed before the temporary folder it writes into is removed.
    main_.reset();
    home_.reset();
}

void OptionWindowTest::layoutAndCentring() {
    whenModal([&] { main_->openOptions(); },
              [&](QWidget* window) {
                  QCOMPARE(window->objectName(), QStringLiteral("frmOption"));
                  QCOMPARE(window->windowTitle(), QStringLiteral("プロキシサーバーの設定"));
                  // A fixed size means the minimum and maximum sizes are equal.
                  QVERIFY(window->minimumSize() == window->maximumSize()); // fixed size
                  const QRect owner = main_->frameGeometry();
                  // The window is centred on the owner's frame with integer halves. For example,
                  // an owner at left 100 and width 800 with a window 300 wide gives x = 100 + 400
                  // - 150 = 350.
                  QCOMPARE(window->pos(),
                           QPoint(owner.left() + owner.width() / 2 - window->width() / 2,
                                  owner.top() + owner.height() / 2 - window->height() / 2));
                  QStringList texts;
                  for (QLabel* label : window->findChildren<QLabel*>())
                      texts << label->text();
                  // Only presence is checked: the labels may appear in any order.
                  for (const char* expected :
                       {"プロキシサーバーの設定をしてください。(正常に接続できていれば設定する"
                        "必要はありません)",
                        "アドレス：", "ポート：", "ID：", "パスワード："})
                      QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
                  QCOMPARE(child<QGroupBox>(window, "grpAuth")->title(),
                           QStringLiteral("認証(必要な場合のみ)"));
                  QCOMPARE(child<QLineEdit>(window, "txtPass")->echoMode(), QLineEdit::Password);
                  auto* ok = child<QPushButton>(window, "spSkinButton1");
                  QCOMPARE(ok->text(), QStringLiteral("&OK"));
                  // As the default button, OK takes the Enter key.
                  QVERIFY(ok->isDefault());
                  auto* cancel = child<QPushButton>(window, "btnCancel");
                  QCOMPARE(cancel->text(), QStringLiteral("キャンセル(&C)"));
                  cancel->click();
              });
}

void OptionWindowTest::okStoresAsTypedCancelKeeps() {
    QCOMPARE(main_->proxySettings(), ui::ProxyFields{}); // empty, port 0, at every start
    // The blanks around the address and user ID show that OK stores the fields untrimmed.
    const ui::ProxyFields typed{QStringLiteral("  proxy.example  "), 8080, QStringLiteral(" user "),
                                QStringLiteral("pa ss")};
    // Ctrl+T is the command.
    main_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    whenModal([&] { QTest::keyClick(main_.get(), Qt::Key_T, Qt::ControlModifier); },
              [&](QWidget* window) {
                  QCOMPARE(child<QLineEdit>(window, "txtAdress")->text(), QString());
                  QCOMPARE(child<QSpinBox>(window, "txtPort")->value(), 0);
                  QTest::keyClicks(child<QLineEdit>(window, "txtAdress"), typed.address);
                  // The port is set directly; typing into the spin box would merge with its shown
                  // 0.
                  child<QSpinBox>(window, "txtPort")->setValue(typed.port);
                  QTest::keyClicks(child<QLineEdit>(window, "txtID"), typed.userId);
                  QTest::keyClicks(child<QLineEdit>(window, "txtPass"), typed.password);
                  child<QPushButton>(window, "spSkinButton1")->click();
              });
    QCOMPARE(main_->proxySettings(), typed);

    // Opened again it shows exactly what was stored, blanks included; Cancel stores nothing.
    whenModal([&] { main_->openOptions(); },
              [&](QWidget* window) {
                  auto* address = child<QLineEdit>(window, "txtAdress");
                  QCOMPARE(address->text(), typed.address);
                  QCOMPARE(child<QSpinBox>(window, "txtPort")->value(), typed.port);
                  QCOMPARE(child<QLineEdit>(window, "txtID")->text(), typed.userId);
                  QCOMPARE(child<QLineEdit>(window, "txtPass")->text(), typed.password);
                  // The address is changed before Cancel, so the comparison after the window
                  // closes proves the change was dropped.
                  address->setText(QStringLiteral("other"));
                  child<QPushButton>(window, "btnCancel")->click();
              });
    QCOMPARE(main_->proxySettings(), typed);

    // The settings live for the run only.
    main_->saveSettings();
    QFile store(home_->filePath(QStringLiteral("zv.ini")));
    QVERIFY(store.open(QIODevice::ReadOnly));
    QVERIFY(!store.readAll().contains("proxy.example"));
}

// A user who cannot write beside the executable sets the data service from the window: the
// machine's defaults show, and what the user changes lands in the user's own file (made with
// its folder, readable by the user alone), which the download then reads.
void OptionWindowTest::serviceSettingsGoToTheUsersOptionFile() {
    // The window from init goes first, so the new one is built only from the options set up below.
    main_.reset();
    const QString machine = home_->filePath(QStringLiteral("etc/MrZV.ini"));
    QVERIFY(QDir().mkpath(home_->filePath(QStringLiteral("etc"))));
    {
        QFile file(machine);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The machine file sets two keys. Only ServiceHost is changed by the user later.
        file.write("[Option]\nServiceHost=team.example:443\nTrustedHosts=t.example\n");
    }
    app::StartupOptions options = app::parseStartupOptions(
        {QStringLiteral("--home"), home_->path()}, QCoreApplication::applicationFilePath(), {});
    options.settingsFile = home_->filePath(QStringLiteral("zv.ini"));
    options.machineOptionFile = machine;
    // Neither this file nor its folder exists yet, and saving through the window has to create
    // both.
    options.optionFile = home_->filePath(QStringLiteral("config/mrzv/MrZV.ini"));
    main_ = std::make_unique<app::MainWindow>(options);
    main_->prompts.report = [](QWidget*, const QString& message) { QFAIL(qPrintable(message)); };
    main_->show();
    whenModal([&] { main_->openOptions(); },
              [&](QWidget* window) {
                  QVERIFY(child<QWidget>(window, "pageService")->isEnabled());
                  auto* host = child<QLineEdit>(window, "txtServiceHost");
                  QCOMPARE(host->text(), QStringLiteral("team.example:443"));
                  QCOMPARE(child<QLineEdit>(window, "txtTrustedHosts")->text(),
                           QStringLiteral("t.example"));
                  QVERIFY(child<QCheckBox>(window, "chkConfigHttps")->isChecked());
                  QVERIFY(child<QLabel>(window, "lblOptionFile")
                              ->text()
                              .contains(QDir::toNativeSeparators(options.optionFile)));
                  // Unlike the proxy fields, the service host is stored trimmed, as the expected
                  // bytes below show.
                  host->setText(QStringLiteral(" mine.example:8443 "));
                  child<QLineEdit>(window, "txtHistoryUser")->setText(QStringLiteral("taro"));
                  child<QPushButton>(window, "spSkinButton1")->click();
              });
    QFile user(options.optionFile);
    QVERIFY(user.open(QIODevice::ReadOnly));
    // The comparison is byte for byte. Only the two keys the user changed are written; the
    // unchanged TrustedHosts is left to the machine file.
    QCOMPARE(user.readAll(),
             QByteArray("[Option]\nServiceHost=mine.example:8443\nHistoryUser=taro\n"));
    // The masked bits must all be clear: no read for group or others and no write for others.
    QCOMPARE(user.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    // Reading both files together, the user's value overrides the machine's for ServiceHost.
    const OptionValues values = OptionValues::Read(app::optionFilesOf(options));
    QCOMPARE(QString::fromStdString(values.Value("ServiceHost")),
             QStringLiteral("mine.example:8443"));
    // The machine's value still stands where the user changed nothing.
    QCOMPARE(QString::fromStdString(values.Value("TrustedHosts")), QStringLiteral("t.example"));
}

// QTEST_MAIN creates the application and runs each private slot in turn. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(OptionWindowTest)
#include "OptionWindowTest.moc"
