#pragma once
// Importing a race day from a data service archive: the archive and its companion odds archive
// are extracted into the program folder, newer-layout files are rewritten, the day is loaded and
// its GAP data file made when missing. Messages and the batch run go through the caller.

#include "dataset/RaceDay.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zv {

struct ImportCallbacks {
    std::function<void(int percent)> progress;                   // the status bar gauge, 0-100
    std::function<void(const std::string& message)> showMessage; // a message box (CP932)
    // Evaluates the loaded day and writes its GAP data file at `gapPath` (the batch run).
    std::function<void(const RaceDay& day, const std::string& gapPath)> runBatch;
};

enum class ImportOutcome {
    NoDataMembers,    // the archive holds none of the data members; nothing changed
    ExtractionFailed, // an archive was damaged or unsafe; the program folder is unchanged
    NotLoaded,        // extracted, but no day could be loaded; the caller keeps its day
    Loaded,           // `day` holds the imported day; the caller shows race 0
};

struct ImportResult {
    ImportOutcome outcome = ImportOutcome::NoDataMembers;
    RaceDay day;
    LoadReport report;
    std::vector<std::string> extractedArchives; // the archive and its companion when one was used
};

// The texts the user sees.
std::string NoDataMembersMessage();
std::string ExtractionErrorMessage(const std::string& errorText);
std::string NotLoadedMessage();

// The companion odds archive of `archivePath` when one lies beside it: "j" + bytes 3-12 of the
// file name, else "qz3_jb" + bytes 7-16.
std::optional<std::string> CompanionArchive(const std::string& archivePath);

// Rewrites a ".qz3" file of the newer layout as the ".qz2" file beside it and deletes it.
Result<bool> ConvertNewLayoutFile(const std::string& path);

ImportResult ImportArchive(const std::string& archivePath, const std::string& programFolder,
                           const ImportCallbacks& callbacks);

} // namespace zv
