#pragma once
// Where the data service's password is kept between runs, for the window and zv-cli alike: in the
// desktop keyring when one runs; otherwise, as the fallback, enciphered in the user's settings
// (the value "Password" of group "Data"). That cipher has its key in the program: it keeps the
// password from being read at a glance, it does not protect it.
//
// The keyring entry is found by the service's configuration host (the option file's
// "ServiceHost", trimmed, in lower case) and the user ID. Passwords here are UTF-8; the
// enciphered value holds the password's CP932 bytes.

#include <string>

namespace zv {

struct SavedServicePassword {
    bool inKeyring = false;
    // Not in the keyring: the value for the settings' "Password". In the keyring: empty, and a
    // value left in the settings is to be removed.
    std::string enciphered;
    // The keyring runs but refused the password (it was kept enciphered instead): for the user.
    std::string keyringError;
};

// Keeps the password for the user of the service at configHost: in the keyring when one runs,
// otherwise enciphered. Saving a password that was kept enciphered moves it to the keyring.
SavedServicePassword SaveServicePassword(const std::string& configHost, const std::string& userId,
                                         const std::string& password);

struct StoredServicePassword {
    enum class From { Keyring, Enciphered, Nowhere };
    From from = From::Nowhere;
    std::string password; // empty when none is stored
    // A stored value that cannot be used, for the user: the enciphered value that cannot be
    // deciphered, or the keyring's refusal to give the password.
    std::string error;
};

// The password stored for the user of the service at configHost: the keyring's entry first,
// then `enciphered`, the settings' "Password" value (may be empty). No keyring is asked for an
// empty user ID.
StoredServicePassword ReadServicePassword(const std::string& configHost, const std::string& userId,
                                          const std::string& enciphered);

// The host attribute of the keyring entry for a configuration host as the option file gives it.
std::string KeyringHost(const std::string& configHost);

} // namespace zv
