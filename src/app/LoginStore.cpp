#include "app/LoginStore.h"

#include "dataset/Cp932.h"
#include "keyring/SecretFile.h"
#include "keyring/ServicePassword.h"

#include <QFile>

namespace zv::app {

LoginStore::LoginStore(SettingsStore& settings, QString configHost)
    : settings_(settings), configHost_(std::move(configHost)) {}

ui::StoredLogin LoginStore::read(QString* error) const {
    ui::StoredLogin login;
    login.provider = settings_.readInt(Setting::LoginProvider, -1);
    login.userId = settings_.readText(Setting::LoginUserId);
    // The enciphered password is taken only from a file of this user that nobody else may
    // write; one that others could read (written by an earlier version) is narrowed first.
    std::string enciphered = settings_.readText(Setting::LoginPassword).toStdString();
    QString refused;
    if (!enciphered.empty()) {
        const std::string file = QFile::encodeName(settings_.location()).toStdString();
        std::optional<std::string> problem = SecretFileProblem(file);
        if (!problem)
            problem = PrepareSecretFile(file);
        if (problem) {
            refused = QString::fromStdString(fromCp932(*problem));
            enciphered.clear();
        }
    }
    const StoredServicePassword stored =
        ReadServicePassword(configHost_.toStdString(), login.userId.toStdString(), enciphered);
    login.password = QString::fromStdString(stored.password);
    if (error && !refused.isEmpty())
        *error = refused;
    else if (error && !stored.error.empty())
        *error = QString::fromStdString(stored.error);
    return login;
}

QString LoginStore::write(const ui::StoredLogin& login) {
    settings_.writeInt(Setting::LoginProvider, login.provider);
    settings_.writeText(Setting::LoginUserId, login.userId);
    const SavedServicePassword saved = SaveServicePassword(
        configHost_.toStdString(), login.userId.toStdString(), login.password.toStdString());
    // The enciphered password goes only into a file for this user alone (mode 0600), made so
    // before the value is in it; the settings keep the file's mode when they rewrite it.
    std::optional<std::string> problem;
    if (!saved.inKeyring)
        problem = PrepareSecretFile(QFile::encodeName(settings_.location()).toStdString());
    if (saved.inKeyring)
        settings_.remove(Setting::LoginPassword);
    else if (!problem)
        settings_.writeText(Setting::LoginPassword, QString::fromStdString(saved.enciphered));
    settings_.sync();
    if (problem)
        return QString::fromStdString(fromCp932(*problem)) +
               QStringLiteral("\r\nパスワードは保存していません。");
    if (saved.keyringError.empty())
        return {};
    return QStringLiteral("パスワードをキーリングに保存できませんでした。"
                          "暗号化して設定ファイルに保存しました。\r\n\r\n") +
           QString::fromStdString(saved.keyringError);
}

} // namespace zv::app
