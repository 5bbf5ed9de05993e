#pragma once
// The history store: one row per horse and evaluated race day (rating, odds and their ranks) in
// table ZV_DB of a Firebird database, embedded (a file, no server process) or on a server.
// Opened once, written by the race-day batch, read by the past-run cells of every shown race.

#include "dataset/Result.h"
#include "eval/PastPerformance.h"
#include "eval/RaceEvaluation.h"
#include "history/FirebirdClient.h"
#include "view/RaceView.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zv {

// The user's texts (CP932).
const std::string& HistoryConnectMessage(); // データベースの接続に失敗しました。
const std::string& HistoryQueryMessage();   // DataSet Error...
const std::string& HistoryCloseMessage();   // データベースの終了に失敗しました。

struct HistoryError {
    std::string message;       // CP932, exactly what the user is shown
    std::string detail;        // the engine's own words (or ours, UTF-8), for the command line
    bool loginRefused = false; // the server did not accept the user name and password
};

// Who connects to a server database ("HistoryUser", "HistoryPassword" of the option file). The
// embedded file needs neither; for a server, empty values leave the choice to the client
// library's ISC_USER / ISC_PASSWORD, and no password is ever built in.
struct HistoryCredentials {
    std::string user;
    std::string password;
};

// How inserts are grouped. Both keep every row independent: a refused row is undone alone.
// PerRow commits each row (one disk flush per row); PerRace commits once per WriteHistory call,
// so a connection lost during a race leaves none of that race's rows behind.
enum class HistoryCommit { PerRow, PerRace };

struct HistoryWriteReport {
    int written = 0;
    int duplicates = 0;       // refused by the key on (UMACODE, YMD): the row is there already
    int refused = 0;          // refused for any other reason
    std::string firstRefusal; // the engine's text for the first row refused for another reason
};

// One connection, used by one thread at a time: every member takes the store's lock, so the
// window's long runs (a worker thread) and its race display never use the connection at once.
class HistoryStore {
public:
    // `databaseName`: a file path (embedded engine) or host:/path, host/port:/path (a server).
    explicit HistoryStore(std::string databaseName, HistoryCredentials credentials = {});
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    const std::string& databaseName() const { return databaseName_; }
    bool connected() const;

    // Connects (the embedded file as sysdba, a server with the credentials) with the SJIS_0208
    // character set in dialect 3. A missing, corrupt, locked or foreign file, or a server that
    // refuses, gives the connect message; the store then stays disconnected.
    std::optional<HistoryError> OpenHistory();
    // Whether rows can be written: a read-only database gives the connect message with the reason.
    std::optional<HistoryError> CheckWritable();
    // Closes the open query and disconnects. Disconnected afterwards even when it fails.
    std::optional<HistoryError> CloseHistory();

    // One row per entry, in horse-number order, for day `ymd` (YYYYMMDD). Values travel as bind
    // parameters, so an odds text with a quote is stored as it is. Nothing is written when the
    // store is not connected.
    HistoryWriteReport WriteHistory(int ymd, const std::vector<RunnerEvaluation>& entries,
                                    HistoryCommit mode = HistoryCommit::PerRace);

    // The horse's rows in the order the table returns them (the order of insertion).
    // A failure carries HistoryQueryMessage().
    Result<std::vector<HistoryRow>> QueryHistory(int horseCode);

    // The horse's rows of day `ymd` only, in the same order: what a past run's line needs.
    // Reading the horse's whole history costs about 1.5 µs a row; this reads a row or two.
    Result<std::vector<HistoryRow>> QueryHistoryOn(int horseCode, int ymd);

private:
    struct Connection;
    std::optional<HistoryError> Close();
    Result<std::vector<HistoryRow>> Query(firebird::Statement& statement,
                                          const std::vector<firebird::Value>& key);
    std::string databaseName_;
    HistoryCredentials credentials_;
    mutable std::mutex mutex_;
    std::unique_ptr<Connection> connection_;
};

// Creates the database `path` (a file, or a database on a server) with table ZV_DB and its
// unique key on (UMACODE, YMD), whose index also serves the lookups by UMACODE. Refuses to touch
// an existing file. The program itself never creates the database; `zv-cli init-history` does.
std::optional<HistoryError> CreateHistoryDatabase(const std::string& path,
                                                  const HistoryCredentials& credentials = {});

struct HistoryUpgrade {
    bool hadKey = false; // nothing was done: the database has the key already
    int removedRows = 0;
};

// Gives a database made without the key the key on (UMACODE, YMD): removes every row whose horse
// and day an earlier row has (the lookups use the first one, so they answer as before), then adds
// the key. Needs the database to itself (no other connection may use the table meanwhile).
std::variant<HistoryUpgrade, HistoryError>
UpgradeHistoryDatabase(const std::string& name, const HistoryCredentials& credentials = {});

// The lookup the race view asks for each past run: the text of the first row of the horse on
// the run's day (the same row as the first match among all the horse's rows, which are read
// in the same order). A failed query adds HistoryQueryMessage() to `messages` (when given) once
// per horse, and that horse's runs show no history. Make one per shown race.
HistoryLookup MakeHistoryLookup(HistoryStore& store, std::vector<std::string>* messages = nullptr);

} // namespace zv
