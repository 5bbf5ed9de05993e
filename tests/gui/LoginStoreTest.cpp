// The login kept where no keyring runs (the tests run on no session bus): the enciphered password
// goes into a settings file for its owner alone, in a folder made for the owner alone, and is
// never taken from a file that others may write or that another user owns.
#include "app/LoginStore.h"

#include "download/PasswordCipher.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zv;

namespace {

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// A settings file as an earlier version left it: mode 0644, the password enciphered in it.
void writeEarlierFile(const QString& path, mode_t mode) {
    {
        QSettings earlier(path, QSettings::IniFormat);
        earlier.setValue(QStringLiteral("Data/Provider"), 0);
        earlier.setValue(QStringLiteral("Data/UserID"), QStringLiteral("u1"));
        earlier.setValue(QStringLiteral("Data/Password"),
                         QString::fromStdString(EncipherPassword("pw1")));
    }
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

} // namespace

class LoginStoreTest : public QObject {
    Q_OBJECT
private slots:
    void theFallbackIsWrittenForTheOwnerAlone();
    void aFileOthersMayWriteOrOwnIsNotReadForTheSecret_data();
    void aFileOthersMayWriteOrOwnIsNotReadForTheSecret();
};

void LoginStoreTest::theFallbackIsWrittenForTheOwnerAlone() {
    QTemporaryDir store;
    const QString folder = store.filePath(QStringLiteral("config"));
    const QString file = folder + QStringLiteral("/zv.ini");
    {
        app::SettingsStore settings(file);
        app::LoginStore logins(settings, QStringLiteral("127.0.0.1:1"));
        QCOMPARE(logins.write({0, QStringLiteral("u1"), QStringLiteral("pw1")}), QString());
        // Written again, as every login does: the settings keep the mode.
        settings.writeText(app::Setting::MainTop, QStringLiteral("10"));
        settings.sync();
        QCOMPARE(logins.write({0, QStringLiteral("u1"), QStringLiteral("pw2")}), QString());
    }
    QCOMPARE(modeOf(file), mode_t(0600));
    QCOMPARE(modeOf(folder), mode_t(0700));
    QVERIFY(QSettings(file, QSettings::IniFormat).contains(QStringLiteral("Data/Password")));

    // A file an earlier version left readable by all is narrowed when the password is read.
    writeEarlierFile(file, 0644);
    app::SettingsStore settings(file);
    QString error;
    const ui::StoredLogin login =
        app::LoginStore(settings, QStringLiteral("127.0.0.1:1")).read(&error);
    QCOMPARE(error, QString());
    QCOMPARE(login.password, QStringLiteral("pw1"));
    QCOMPARE(modeOf(file), mode_t(0600));
}

void LoginStoreTest::aFileOthersMayWriteOrOwnIsNotReadForTheSecret_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherOwner");
    QTest::addColumn<QString>("told");
    QTest::newRow("writable by others")
        << 0666 << false
        << QString::fromUtf8("はほかのユーザーも書き込めるため、保存されたパスワードを読みません。"
                             "\r\nchmod 600 で本人だけが読み書きできるようにしてください。");
    QTest::newRow("writable by the group")
        << 0620 << false << QString::fromUtf8("はほかのユーザーも書き込めるため");
    QTest::newRow("another user's")
        << 0644 << true
        << QString::fromUtf8(
               "は別のユーザーのファイルです。保存されたパスワードは読み書きしません。");
}

void LoginStoreTest::aFileOthersMayWriteOrOwnIsNotReadForTheSecret() {
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    QFETCH(QString, told);
    const passwd* nobody = ::getpwnam("nobody");
    if (otherOwner && (::geteuid() != 0 || !nobody))
        QSKIP("needs root and the user nobody: the file must belong to another user");
    QTemporaryDir store;
    const QString file = store.filePath(QStringLiteral("zv.ini"));
    writeEarlierFile(file, static_cast<mode_t>(mode));
    if (otherOwner)
        QCOMPARE(::chown(QFile::encodeName(file).constData(), nobody->pw_uid, nobody->pw_gid), 0);

    app::SettingsStore settings(file);
    app::LoginStore logins(settings, QStringLiteral("127.0.0.1:1"));
    QString error;
    const ui::StoredLogin login = logins.read(&error);
    QCOMPARE(login.userId, QStringLiteral("u1"));
    QCOMPARE(login.password, QString());
    QVERIFY2(error.startsWith(QStringLiteral("設定ファイル「") + file + QStringLiteral("」")),
             qPrintable(error));
    QVERIFY2(error.contains(told), qPrintable(error));
    QCOMPARE(modeOf(file), mode_t(mode)); // left as it was: not the program's to change
    if (otherOwner) {
        // Nor is a password written into it.
        QVERIFY(logins.write({0, QStringLiteral("u1"), QStringLiteral("pw2")}).contains(told));
        QCOMPARE(
            QSettings(file, QSettings::IniFormat).value(QStringLiteral("Data/Password")).toString(),
            QString::fromStdString(EncipherPassword("pw1")));
    }
}

QTEST_GUILESS_MAIN(LoginStoreTest)
#include "LoginStoreTest.moc"
