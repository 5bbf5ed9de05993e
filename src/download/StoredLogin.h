#pragma once
// The login data the desktop program keeps between runs, read without Qt from its settings file
// (an ini file as QSettings writes it, group "Data": "Provider", "UserID", "Password" enciphered,
// "Dir"), so that the command line signs in with the same login.

#include <string>
#include <string_view>

namespace zv {

struct StoredLogin {
    std::string provider;   // "BIGLOBE", "@nifty", or empty when none was chosen
    std::string userId;     // CP932
    std::string enciphered; // the password's fallback value (keyring/ServicePassword.h), or empty
    std::string saveFolder; // "Dir" (file-system bytes), empty when none is stored
};

// Reads the settings file's text; missing values stay empty.
StoredLogin ReadStoredLogin(std::string_view settingsText);

// A value as QSettings writes it into an ini file back to its text (UTF-8): quotes removed,
// backslash escapes ("\\\\", "\\"", "\\n", "\\xHHHH" …) resolved, a leading "@@" as "@".
std::string IniValueText(std::string_view raw);

// The desktop program's settings file on this system (UserSettingsFile): mrzv/zv.ini in
// $XDG_CONFIG_HOME, or in ~/.config when XDG_CONFIG_HOME is unset, empty or relative.
std::string DefaultSettingsFile(const std::string& xdgConfigHome, const std::string& home);

} // namespace zv
