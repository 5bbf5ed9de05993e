#pragma once
// Importing a race day from a data service archive: the archive and its companion odds archive
// are extracted, newer-layout files are rewritten, alternative files put in place and the day is
// loaded, all in a staging folder inside the program folder; only a day that loads (or files that
// replace no day) are moved into the program folder, each by one rename, the old files kept aside
// until the last one is in place. Any failure leaves the program folder as it was. Then the day's
// GAP data file is made when missing. Messages and the batch run go through the caller.

#include "archive/LhaArchive.h"
#include "dataset/RaceDay.h"

#include <functional>
#include <optional>
#include <string>
#include <system_error>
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
    ExtractionFailed, // an archive was damaged, unsafe or too large, or the files could not be
                      // moved into place; the program folder is unchanged
    NotLoaded,        // no day could be loaded: either the day was refused (the program folder is
                      // unchanged) or there was none to replace (an odds archive into a folder
                      // without a day; its files are in place); the caller keeps its day
    Loaded,           // `day` holds the imported day; the caller shows race 0
};

struct ImportResult {
    ImportOutcome outcome = ImportOutcome::NoDataMembers;
    RaceDay day;
    LoadReport report;
    std::vector<std::string> extractedArchives; // the archive and its companion when one was used
    std::vector<std::string> leftOutMembers;    // members not written: not data set files (CP932)
};

// The texts the user sees.
std::string NoDataMembersMessage();
// What went wrong with the archives, one line per fault in the user's words (no error numbers),
// then what mends it: a new download for a damaged or cut archive, opening it again for one that
// cannot be read, the folder's rights and free space for files that cannot be written.
std::string ExtractionErrorMessage(const std::vector<ArchiveError>& errors);
std::string NotLoadedMessage();
// The archive's day does not load or is damaged: why, and that the old day stays.
std::string RefusedDayMessage(const std::string& reason);
// The files could not be written, read or moved into the program folder (a full disk, missing
// rights): why, and that the old day stays.
std::string FileAccessFailedMessage(const std::string& reason);

// The companion odds archive of `archivePath` when one lies beside it: "j" + bytes 3-12 of the
// file name, else "qz3_jb" + bytes 7-16.
std::optional<std::string> CompanionArchive(const std::string& archivePath);

// Rewrites a ".qz3" file of the newer layout as the ".qz2" file beside it and deletes it.
Result<bool> ConvertNewLayoutFile(const std::string& path);

// Moves a file; the error says why it failed. The ordinary move is std::filesystem::rename; a test
// may give one that fails at a chosen step.
using MoveFile = std::function<std::error_code(const std::string& from, const std::string& to)>;

// Moves the files `names` from `staging` into `folder`, each by one rename, and takes the files
// `removed` out of `folder`. Every file of `folder` that is replaced or removed is first moved
// aside (into `staging`); when a step fails, the files moved in are taken out again and those
// moved aside go back, so `folder` is as it was. Only plain files are replaced: a folder or a
// program of the same name is refused before anything moves.
Result<bool> MoveStagedFiles(const std::string& staging, const std::vector<std::string>& names,
                             const std::vector<std::string>& removed, const std::string& folder,
                             const MoveFile& move = {});

// Removes the staging folders of imports that never ended (a program killed while its import's
// message box was open): every ".zv-import-*" folder in programFolder that no running import
// holds. One whose ".aside" holds files is kept: those are the day files that were in place when
// the program stopped mid-move, the user's. Called at the start of the window and of every
// import. Returns the names removed.
std::vector<std::string> RemoveStaleStagingFolders(const std::string& programFolder);

ImportResult ImportArchive(const std::string& archivePath, const std::string& programFolder,
                           const ImportCallbacks& callbacks);

} // namespace zv
