#pragma once
// LoginStore: the service login kept between runs. The provider and user ID are settings; the
// password is in the desktop keyring when one runs, and enciphered in the settings only where
// none does (a value left there from before moves to the keyring at the next save).

#include "app/Settings.h"
#include "ui/DownloadContext.h"

#include <QString>

namespace zv::app {

class LoginStore {
public:
    // `configHost`: the service's configuration host, which names the keyring entry.
    LoginStore(SettingsStore& settings, QString configHost);

    // The stored login; a password that cannot be read leaves its reason in `error`.
    ui::StoredLogin read(QString* error) const;
    // Stores `login`; the notice for the user when the keyring refused the password (it was
    // kept enciphered instead), else empty.
    QString write(const ui::StoredLogin& login);

private:
    SettingsStore& settings_;
    QString configHost_;
};

} // namespace zv::app
