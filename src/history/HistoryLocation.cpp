/*
 * Resolves fixed names below the program folder without regard to case, and picks the history
 * database name from the configured option or from the embedded file's path. EmbeddedHistoryPath
 * applies the case-insensitive lookup twice: once for the folder, then for the file inside it.
 */
#include "history/HistoryLocation.h"

#include "dataset/TextHelpers.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace zv {
namespace {

// Folds case byte by byte with std::tolower. Bytes of multibyte names that tolower leaves alone
// must match exactly.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// An existing exact spelling wins without a directory scan. Errors from exists or from iteration
// are not reported, so an unreadable folder yields the exact path.
std::string ChildPathIgnoringCase(const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path exact = fs::path(folder) / name;
    std::error_code ec;
    if (fs::exists(exact, ec))
        return exact.string();
    // Sorted, so the choice among several spellings does not depend on the directory order.
    std::vector<std::string> matches;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (SameIgnoringCase(it->path().filename().string(), name))
            matches.push_back(it->path().string());
    if (matches.empty())
        return exact.string();
    // The smallest full path string wins. In ASCII uppercase sorts first, so "Data" is chosen over
    // "data".
    return *std::min_element(matches.begin(), matches.end());
}

std::string EmbeddedHistoryPath(const std::string& programFolder) {
    return ChildPathIgnoringCase(ChildPathIgnoringCase(programFolder, kHistoryFolderName),
                                 kHistoryFileName);
}

std::string HistoryDatabaseName(const std::string& programFolder, const std::string& configured) {
    // A value of only whitespace counts as blank; a configured name is returned trimmed.
    const std::string name = Trim(configured);
    return name.empty() ? EmbeddedHistoryPath(programFolder) : name;
}

} // namespace zv
