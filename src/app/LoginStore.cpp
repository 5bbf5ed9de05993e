#include "app/LoginStore.h"

#include "keyring/ServicePassword.h"

namespace zv::app {

LoginStore::LoginStore(SettingsStore& settings, QString configHost)
    : settings_(settings), configHost_(std::move(configHost)) {}

ui::StoredLogin LoginStore::read(QString* error) const {
    ui::StoredLogin login;
    login.provider = settings_.readInt(Setting::LoginProvider, -1);
    login.userId = settings_.readText(Setting::LoginUserId);
    const StoredServicePassword stored =
        ReadServicePassword(configHost_.toStdString(), login.userId.toStdString(),
                            settings_.readText(Setting::LoginPassword).toStdString());
    login.password = QString::fromStdString(stored.password);
    if (!stored.error.empty() && error)
        *error = QString::fromStdString(stored.error);
    return login;
}

QString LoginStore::write(const ui::StoredLogin& login) {
    settings_.writeInt(Setting::LoginProvider, login.provider);
    settings_.writeText(Setting::LoginUserId, login.userId);
    const SavedServicePassword saved = SaveServicePassword(
        configHost_.toStdString(), login.userId.toStdString(), login.password.toStdString());
    if (saved.inKeyring)
        settings_.remove(Setting::LoginPassword);
    else
        settings_.writeText(Setting::LoginPassword, QString::fromStdString(saved.enciphered));
    settings_.sync();
    if (saved.keyringError.empty())
        return {};
    return QStringLiteral("パスワードをキーリングに保存できませんでした。"
                          "暗号化して設定ファイルに保存しました。\r\n\r\n") +
           QString::fromStdString(saved.keyringError);
}

} // namespace zv::app
