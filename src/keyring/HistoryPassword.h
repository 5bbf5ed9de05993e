#pragma once
// The password of a history database on a Firebird server ("HistoryUser" of the option file). It
// is kept in the desktop keyring, as the data service's is, under the host "history:" + the
// database's name. A password written in plain text into the user's option file
// ("HistoryPassword", as earlier versions asked) moves to the keyring at its first use and leaves
// the file. Without a keyring the option file keeps it (the file is the user's alone, 0600).

#include "download/OptionFiles.h"

#include <string>

namespace zv {

// The keyring host of a history database.
std::string HistoryKeyringHost(const std::string& databaseName);

struct HistoryPassword {
    std::string password;
    // For the user (UTF-8): a password the keyring refused to keep or to give, or a plain one
    // that could not leave the option file. Empty when all went well.
    std::string notice;
};

// The password for `user` of `databaseName`: the option file's plain "HistoryPassword" first
// (moved to the keyring and out of the user's file when a keyring runs), then the keyring's.
// A password in the machine's option file stays where the administrator put it.
HistoryPassword ResolveHistoryPassword(const OptionFiles& files, const OptionValues& values,
                                       const std::string& databaseName, const std::string& user);

// Keeps a password the user typed (the options window): in the keyring when one runs, removing
// any plain one from the user's option file; otherwise in that file. Returns the notice as above.
std::string SaveHistoryPassword(const OptionFiles& files, const std::string& databaseName,
                                const std::string& user, const std::string& password);

} // namespace zv
