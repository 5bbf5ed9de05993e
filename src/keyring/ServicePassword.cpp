#include "keyring/ServicePassword.h"

#include "dataset/Cp932.h"
#include "download/PasswordCipher.h"
#include "keyring/PasswordStore.h"

namespace zv {

std::string KeyringHost(const std::string& configHost) {
    const size_t first = configHost.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = configHost.find_last_not_of(" \t\r\n");
    std::string host = configHost.substr(first, last - first + 1);
    for (char& c : host)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return host;
}

SavedServicePassword SaveServicePassword(const std::string& configHost, const std::string& userId,
                                         const std::string& password) {
    SavedServicePassword saved;
    const KeyringResult stored = SaveKeyringPassword(KeyringHost(configHost), userId, password);
    if (stored.status == KeyringStatus::Done) {
        saved.inKeyring = true;
        return saved;
    }
    if (stored.status == KeyringStatus::Failed)
        saved.keyringError = stored.message;
    saved.enciphered = EncipherPassword(toCp932(password));
    return saved;
}

StoredServicePassword ReadServicePassword(const std::string& configHost, const std::string& userId,
                                          const std::string& enciphered) {
    StoredServicePassword read;
    if (!userId.empty()) {
        KeyringResult found = LookupKeyringPassword(KeyringHost(configHost), userId);
        if (found.status == KeyringStatus::Done) {
            read.from = StoredServicePassword::From::Keyring;
            read.password = std::move(found.password);
            return read;
        }
        if (found.status == KeyringStatus::Failed)
            read.error = found.message;
    }
    if (enciphered.empty())
        return read;
    const Result<std::string> deciphered = DecipherPassword(enciphered);
    if (!deciphered) {
        read.error = fromCp932(deciphered.error().message);
        return read;
    }
    read.from = StoredServicePassword::From::Enciphered;
    read.password = fromCp932(*deciphered);
    return read;
}

} // namespace zv
