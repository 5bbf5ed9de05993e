// The login window with a real desktop keyring (gnome-keyring-daemon on a private session bus,
// its keyring in a temporary home): a password left enciphered in the settings by an earlier
// version fills the window, moves to the keyring at the next login (the settings no longer hold
// it, even when that login is refused), and fills the window from the keyring after that.
// Without a keyring the window keeps the enciphered value: GetDayTest runs on no bus at all.
#include "GuiTestSupport.h"
#include "PrivateSessionBus.h"
#include "app/LoginStore.h"
#include "download/PasswordCipher.h"
#include "keyring/PasswordStore.h"
#include "ui/LoginWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace zv;

namespace {

// Started before the application: GLib keeps the first session bus the process reaches.
test::PrivateSessionBus* keyring = nullptr;

template <typename T> T* child(QWidget* window, const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
}

// A port nothing listens on: the sign-in is refused at once, after the login data were stored.
const QString kHost = QStringLiteral("127.0.0.1:1");

} // namespace

class KeyringLoginTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(keyring->error().empty(), keyring->error().c_str()); }
    void encipheredPasswordMovesToTheKeyring();
    void loginStoreKeepsThePasswordInTheKeyring();
};

void KeyringLoginTest::loginStoreKeepsThePasswordInTheKeyring() {
    test::GuiHome home;
    QVERIFY(home.valid());
    const QString file = home.storeFile(QStringLiteral("zv.ini"));
    app::SettingsStore settings(file);
    settings.writeText(app::Setting::LoginPassword,
                       QString::fromStdString(EncipherPassword("old")));
    app::LoginStore logins(settings, QStringLiteral("store.example:8080"));
    QCOMPARE(logins.write({1, QStringLiteral("n1"), QStringLiteral("pw3")}), QString());
    // In the keyring, the settings hold no password any more, not even the old one.
    QVERIFY(!QSettings(file, QSettings::IniFormat).contains(QStringLiteral("Data/Password")));
    QString error;
    const ui::StoredLogin read = logins.read(&error);
    QCOMPARE(error, QString());
    QCOMPARE(read.provider, 1);
    QCOMPARE(read.userId, QStringLiteral("n1"));
    QCOMPARE(read.password, QStringLiteral("pw3"));
}

void KeyringLoginTest::encipheredPasswordMovesToTheKeyring() {
    test::GuiHome home;
    QVERIFY(home.valid());
    {
        QSettings option(home.storeFile(QStringLiteral("MrZV.ini")), QSettings::IniFormat);
        option.setValue(QStringLiteral("Option/ServiceHost"), kHost);
        QSettings settings(home.storeFile(QStringLiteral("zv.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Data/Provider"), 0);
        settings.setValue(QStringLiteral("Data/UserID"), QStringLiteral("u1"));
        settings.setValue(QStringLiteral("Data/Password"),
                          QString::fromStdString(EncipherPassword("pw1")));
    }
    auto main = home.openWindow(test::Day::None);
    QVERIFY(main);
    main->prompts.ask = [](QWidget*, const QString&, QMessageBox::StandardButtons) {
        return QMessageBox::Yes;
    };

    // The window opens on the enciphered value; OK stores the login data, then tries the login.
    QStringList shown;
    auto login = [&](bool clickOk) {
        QMetaObject::Connection once;
        once = connect(
            main.get(), &app::MainWindow::loginWindowOpening, this,
            [&, clickOk](ui::LoginWindow* window) {
                disconnect(once);
                QTimer::singleShot(0, window, [&, clickOk, window] {
                    shown << child<QLineEdit>(window, "txtPass")->text();
                    if (!clickOk) {
                        child<QPushButton>(window, "btnCancel")->click();
                        return;
                    }
                    // Cancelled once the refused sign-in is over (the window has
                    // heard of it first).
                    connect(window, &ui::LoginWindow::signInStarted, window,
                            [window](ui::DownloadWindow* download) {
                                connect(
                                    download, &ui::DownloadWindow::signInFinished, window,
                                    [window] { child<QPushButton>(window, "btnCancel")->click(); });
                            });
                    child<QPushButton>(window, "btnOK")->click();
                });
            });
        main->startDownload();
    };
    login(true);
    QCOMPARE(shown, QStringList{QStringLiteral("pw1")});
    QCOMPARE(home.told.size(), 1); // the refused connection
    QCOMPARE(home.reports, QStringList());

    // Moved: in the keyring under the service host and user, gone from the settings.
    const KeyringResult found = LookupKeyringPassword(kHost.toStdString(), "u1");
    QCOMPARE(found.status, KeyringStatus::Done);
    QCOMPARE(found.password, std::string("pw1"));
    {
        QSettings settings(home.storeFile(QStringLiteral("zv.ini")), QSettings::IniFormat);
        QVERIFY(!settings.contains(QStringLiteral("Data/Password")));
        QCOMPARE(settings.value(QStringLiteral("Data/UserID")).toString(), QStringLiteral("u1"));
    }

    // The next opening reads the keyring.
    login(false);
    QCOMPARE(shown, QStringList({QStringLiteral("pw1"), QStringLiteral("pw1")}));
    QCOMPARE(home.reports, QStringList());
}

int main(int argc, char** argv) {
    test::PrivateSessionBus bus(test::PrivateSessionBus::With::SecretService);
    keyring = &bus;
    QApplication app(argc, argv);
    KeyringLoginTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "KeyringLoginTest.moc"
