/*
 * Finds and keeps the history server's password, either in the keyring under "history:" + the
 * database name and the user, or in the user's option file. A plain "HistoryPassword" value wins
 * over the keyring. It moves to the keyring only when the user's own file holds it and a user is
 * named. It leaves that file only after the keyring has stored it.
 */
#include "keyring/HistoryPassword.h"

#include "dataset/Cp932.h"
#include "keyring/PasswordStore.h"

namespace zv {
namespace {

constexpr const char* kKey = "HistoryPassword";

// Whether the user's own file (not only the machine's) holds the plain password.
bool inUserFile(const OptionFiles& files) {
    if (files.userFile.empty())
        return false;
    // Reads only the user's file, so a value the machine's file alone provides gives false and is
    // never moved.
    return OptionValues::Read(OptionFiles{{files.userFile}, files.userFile}).Has(kKey);
}

std::string removeFromUserFile(const OptionFiles& files) {
    // Writes an empty value for the key. A failure's CP932 message becomes the UTF-8 notice.
    if (auto removed = WriteOptionValues(files.userFile, {{kKey, ""}}); !removed)
        return fromCp932(removed.error().message);
    return {};
}

} // namespace

std::string HistoryKeyringHost(const std::string& databaseName) {
    return "history:" + databaseName;
}

HistoryPassword ResolveHistoryPassword(const OptionFiles& files, const OptionValues& values,
                                       const std::string& databaseName, const std::string& user) {
    const std::string host = HistoryKeyringHost(databaseName);
    if (values.Has(kKey)) {
        HistoryPassword result{values.RawValue(kKey), {}};
        if (!inUserFile(files) || user.empty())
            return result;
        const KeyringResult saved = SaveKeyringPassword(host, user, result.password);
        // With no keyring the plain value stays in the file and no notice is given.
        if (saved.status == KeyringStatus::Done)
            result.notice = removeFromUserFile(files);
        else if (saved.status == KeyringStatus::Failed)
            result.notice =
                "キーリングに履歴データベースのパスワードを保存できませんでした: " + saved.message;
        return result;
    }
    if (user.empty())
        return {};
    const KeyringResult found = LookupKeyringPassword(host, user);
    if (found.status == KeyringStatus::Done)
        return {found.password, {}};
    if (found.status == KeyringStatus::Failed)
        return {{},
                "キーリングから履歴データベースのパスワードを読めませんでした: " + found.message};
    // Not found, or no keyring: empty password and no notice.
    return {};
}

std::string SaveHistoryPassword(const OptionFiles& files, const std::string& databaseName,
                                const std::string& user, const std::string& password) {
    const KeyringResult saved =
        SaveKeyringPassword(HistoryKeyringHost(databaseName), user, password);
    if (saved.status == KeyringStatus::Done)
        return inUserFile(files) ? removeFromUserFile(files) : std::string();
    // Reached both when no keyring runs and when it refused the password, but only a refusal
    // produces a notice.
    if (auto written = WriteOptionValues(files.userFile, {{kKey, password}}); !written)
        return fromCp932(written.error().message);
    return saved.status == KeyringStatus::Failed
               ? "キーリングが使えないため、パスワードはオプションファイルに保存しました: " +
                     saved.message
               : std::string();
}

} // namespace zv
