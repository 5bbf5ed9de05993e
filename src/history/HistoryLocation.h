#pragma once
// Where the history database is: the embedded file DATA/ZV.FDB of the program folder, or the
// server database the option file names. The program folder's fixed names are matched without
// regard to case, so the course statistics folder Data/ also holds ZV.FDB, as on the original
// platform where the two names are one folder.

#include <string>

namespace zv {

inline constexpr const char* kHistoryFolderName = "Data"; // a folder we create gets this case
inline constexpr const char* kHistoryFileName = "ZV.FDB";

// `folder`/`name`, taking an existing entry whose name differs only in case when there is one.
std::string ChildPathIgnoringCase(const std::string& folder, const std::string& name);

// The embedded database's path below the program folder (existing spellings preferred).
std::string EmbeddedHistoryPath(const std::string& programFolder);

// The database name to connect to: `configured` (the option "HistoryDatabase") when not blank,
// else the embedded path.
std::string HistoryDatabaseName(const std::string& programFolder, const std::string& configured);

} // namespace zv
