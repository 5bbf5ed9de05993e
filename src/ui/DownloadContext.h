#pragma once
// What the login and download windows need of the program: its folder, the current proxy
// settings, the stored login data and save folder, the prompts, and the archive import that ends
// a download. The main window fills it; the tests fill it with a temporary program folder.

#include "ui/OptionWindow.h"
#include "ui/Prompts.h"

#include <QString>
#include <functional>

namespace zv::ui {

// The login data kept between runs, the password in clear (kept in the desktop keyring, or
// enciphered in the settings where no keyring runs).
struct StoredLogin {
    int provider = -1; // 0 "BIGLOBE", 1 "@nifty", -1 none chosen
    QString userId;
    QString password;
};

struct DownloadContext {
    QString programFolder; // with a trailing '/'
    ProxyFields* proxy = nullptr;
    Prompts prompts = defaultPrompts();
    // The stored login data; a stored password that cannot be read (an enciphered value that
    // cannot be deciphered, a keyring that refuses) gives its message in `error`.
    std::function<StoredLogin(QString* error)> readLogin;
    std::function<void(const StoredLogin&)> writeLogin;
    // The save folder ("Dir"), with the program folder + "VXD" when nothing is stored.
    std::function<QString()> readSaveFolder;
    std::function<void(const QString&)> writeSaveFolder;
    // The archive import of the main window, given the newest downloaded archive.
    std::function<void(const QString&)> importArchive;
    // The host of the service's configuration file (empty: none set, no sign-in), whether it is
    // fetched over HTTPS, the hosts trusted with the credentials besides the configuration
    // host's domain ("TrustedHosts"), and a file of certificate authorities to trust besides the
    // system's (empty: none).
    QString configHost;
    bool configHttps = true;
    QString trustedHosts;
    QString caFile;
    // The option file these come from, named in the message when the host is missing.
    QString optionFile;
};

} // namespace zv::ui
