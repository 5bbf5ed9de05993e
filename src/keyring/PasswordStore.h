#pragma once
// The data service's password in the desktop keyring: the Secret Service (GNOME Keyring, KWallet,
// KeePassXC …) reached through libsecret, under the schema "org.mrzv.DataService" with the
// attributes "host" (the service's configuration host) and "user" (the user ID).
//
// libsecret rather than QtKeychain: the core and zv-cli carry no Qt, and both read the same entry.
// The library is opened only when a password is saved or looked up: linked, libsecret and GIO
// would add milliseconds to every start of zv-cli, which mostly never asks for a password.
//
// No call hangs when no keyring runs: without a D-Bus session bus, without libsecret, or with no
// Secret Service answering within a few seconds, the answer is NoKeyring and the caller falls
// back. Texts are UTF-8.

#include <string>

namespace zv {

enum class KeyringStatus {
    Done,      // saved, found, or deleted
    NotFound,  // the keyring runs but holds no password for this host and user
    NoKeyring, // none could be reached; `message` says why
    Failed,    // the keyring runs but refused (a locked keyring whose unlock was dismissed …)
};

struct KeyringResult {
    KeyringStatus status = KeyringStatus::NoKeyring;
    std::string password; // LookupKeyringPassword with Done
    std::string message;  // NoKeyring: why none was reached; Failed: the keyring's error
    bool keyringAvailable() const { return status != KeyringStatus::NoKeyring; }
};

inline constexpr const char* kKeyringSchema = "org.mrzv.DataService";

// Replaces the password kept for (host, userId) in the default collection.
KeyringResult SaveKeyringPassword(const std::string& host, const std::string& userId,
                                  const std::string& password);
// The password kept for (host, userId): Done with it, or NotFound.
KeyringResult LookupKeyringPassword(const std::string& host, const std::string& userId);
// Removes the password kept for (host, userId): Done, or NotFound when there was none.
KeyringResult DeleteKeyringPassword(const std::string& host, const std::string& userId);

} // namespace zv
