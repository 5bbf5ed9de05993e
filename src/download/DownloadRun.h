#pragma once
// A download session after the sign-in: buying the checked offers (confirm the total, fetch the
// checked files bottom-up with retries, log each purchase, hand the archive to the import) and
// ending the session. Questions, messages, progress and the import are the caller's callbacks,
// whether the desktop program or the command line.

#include "download/DownloadList.h"
#include "download/SignIn.h"

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace zv {

struct DownloadSession {
    Login login; // provider, user ID, password, member label of the successful login
    std::vector<DownloadRow> rows;
    std::string saveFolder; // where the archives are saved
};

struct DownloadCallbacks {
    std::function<bool(const std::string& question)> confirm; // Yes/No; true only for Yes
    std::function<void(const std::string& message)> inform;   // a message box
    std::function<void(int milliseconds)> sleep;              // a real sleep when empty
    // The purchase starts (true) and ends (false): a caller keeps the user from a second one.
    std::function<void(bool running)> runningChanged;
    // A file starts: its name and the text that says so (name + "をダウンロード中...").
    std::function<void(const std::string& fileName, const std::string& label)> fileStarted;
    std::function<void(size_t row)> rowRemoved;
    // All rows done: the race-card archive of the newest day among the downloaded ones (odds
    // when only odds were bought; see ChooseArchiveToImport).
    std::function<void(const std::string& archivePath)> importArchive;
    std::function<std::tm()> now; // local time for the purchase log; LocalNow() when empty
    const TransferProgress* progress = nullptr;
};

enum class DownloadOutcome {
    Declined,         // No to the total: nothing happened
    NoCredentials,    // user ID or password missing: told so, nothing downloaded
    FolderNotCreated, // error before any request
    LocalFileError,   // a file could not be created; rows not yet done stay
    Stopped,          // a file failed; it and the rows above it stay checked for another OK
    Finished,         // every checked row done; the session is over
};

struct DownloadResult {
    DownloadOutcome outcome = DownloadOutcome::Declined;
    std::string error; // the error report for FolderNotCreated and LocalFileError
    std::string lastDownloadedPath;
    std::vector<std::string> downloadedPaths; // in the order they were downloaded
};

// OK pressed with the checked rows of state; rows are removed from state as they are done. A file
// is done only when it arrived as a whole archive (it lists, every member's CRC holds): anything
// else is deleted, is a failed attempt whose message says why, and leaves no purchase line. A
// purchase line that kakin.log cannot take is told (inform) with the line itself.
DownloadResult RunDownload(DownloadSession& state, const ServiceConnection& connection,
                           const DownloadCallbacks& callbacks);

// The save folder when none is stored: program folder + "VXD".
std::string DefaultSaveFolder(const std::string& programFolder);

// Every end of a session, bought or not: "settei.txt" leaves the program folder. (Storing the
// save folder belongs to the settings of the caller.)
void EndDownloadSession(const std::string& programFolder);

} // namespace zv
