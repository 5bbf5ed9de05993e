/*
 * Keeps one Firebird connection to the table ZV_DB behind mutex_. OpenHistory attaches, starts a
 * long-lived read-only transaction and prepares the two lookups and the insert. Lookups run in
 * that transaction, while each write starts read-write transactions of its own. Close releases
 * cursors, commits the reading transaction and detaches. Free functions create a database with the
 * table and its unique key on (UMACODE, YMD), and upgrade an older one by deleting later duplicate
 * rows before adding the key. MakeHistoryLookup wraps the store in a callback for one horse and
 * day.
 */
#include "history/HistoryStore.h"

#include "dataset/Cp932.h"
#include "history/FirebirdClient.h"

#include <cstdint>
#include <filesystem>
#include <unordered_set>

namespace zv {
namespace {

namespace fb = firebird;

// The six parameters follow the column order of CREATE TABLE below, and WriteHistory's parameters
// lambda supplies them in that order: horse code, date, odds text, odds rank, rating, rating rank.
constexpr const char* kInsert = "INSERT INTO ZV_DB VALUES(?,?,?,?,?,?)";
constexpr const char* kSelect =
    "SELECT YMD, ODDS, O_RANK, RATING, R_RANK FROM ZV_DB WHERE UMACODE = ?";
constexpr const char* kSelectDay =
    "SELECT YMD, ODDS, O_RANK, RATING, R_RANK FROM ZV_DB WHERE UMACODE = ? AND YMD = ?";

// The constraint name both CreateHistoryDatabase and UpgradeHistoryDatabase add through
// AddKeyStatement.
constexpr const char* kKeyName = "UQ_ZV_DB_DAY";

// The embedded engine takes any password for sysdba, so the file needs none. A server gets only
// what the user configured: an empty user name and password leave them to ISC_USER/ISC_PASSWORD.
fb::ConnectOptions Options(const std::string& databaseName, const HistoryCredentials& credentials) {
    fb::ConnectOptions options;
    options.embeddedOnly = !fb::IsServerName(databaseName);
    if (options.embeddedOnly) {
        // Runs before every attach or create of a file, so the lock folder is chosen before the
        // client's first attachment.
        fb::PrepareEmbeddedEngine();
    } else {
        options.user = credentials.user;
        options.password = credentials.password;
    }
    return options;
}

// Either code anywhere in the status vector counts, not only the first one.
bool IsDuplicate(const fb::Failure& failure) {
    return failure.has(fb::kUniqueKeyViolation) || failure.has(fb::kDuplicateInUniqueIndex);
}

// The login flag lets callers tell refused credentials apart from other connect failures.
HistoryError ErrorOf(const std::string& message, const fb::Failure& failure) {
    return HistoryError{message, failure.text, failure.has(fb::kLoginRefused)};
}

// NULL and text values both read as 0.
std::int32_t IntOf(const std::optional<fb::Value>& value) {
    if (value)
        if (const auto* n = std::get_if<std::int32_t>(&*value))
            return *n;
    return 0;
}

// NULL and integer values both read as empty.
std::string TextOf(const std::optional<fb::Value>& value) {
    if (value)
        if (const auto* s = std::get_if<std::string>(&*value))
            return *s;
    return {};
}

} // namespace

const std::string& HistoryConnectMessage() {
    return ZV_SJ("データベースの接続に失敗しました。");
}
// A function-local static, so the returned reference stays valid after the call.
const std::string& HistoryQueryMessage() {
    static const std::string text = "DataSet Error...";
    return text;
}
const std::string& HistoryCloseMessage() {
    return ZV_SJ("データベースの終了に失敗しました。");
}

// Members are destroyed in reverse order, so the statements and the transaction go before database
// detaches.
struct HistoryStore::Connection {
    fb::Database database;
    fb::Transaction reading; // read committed: sees what other processes commit
    fb::Statement select;
    fb::Statement selectDay;
    fb::Statement insert;
};

HistoryStore::HistoryStore(std::string databaseName, HistoryCredentials credentials)
    : databaseName_(std::move(databaseName)), credentials_(std::move(credentials)) {}

HistoryStore::~HistoryStore() {
    CloseHistory();
}

bool HistoryStore::connected() const {
    std::lock_guard lock(mutex_);
    return connection_ != nullptr;
}

std::optional<HistoryError> HistoryStore::OpenHistory() {
    std::lock_guard lock(mutex_);
    // Reopening first closes any earlier connection, and the error from that close is discarded.
    Close();
    // Built in a local: on any failure the partial Connection is destroyed here and connection_
    // stays null, so connected() stays false.
    auto c = std::make_unique<Connection>();
    if (auto failure = c->database.attach(databaseName_, Options(databaseName_, credentials_)))
        return ErrorOf(HistoryConnectMessage(), *failure);

    auto reading = c->database.begin(fb::Database::Access::ReadOnly);
    if (auto* failure = std::get_if<fb::Failure>(&reading))
        return ErrorOf(HistoryConnectMessage(), *failure);
    c->reading = std::move(std::get<fb::Transaction>(reading));

    // Both statements are prepared once: a file without table ZV_DB is not a history store.
    auto select = c->database.prepare(c->reading, kSelect);
    if (auto* failure = std::get_if<fb::Failure>(&select))
        return ErrorOf(HistoryConnectMessage(), *failure);
    c->select = std::move(std::get<fb::Statement>(select));
    auto selectDay = c->database.prepare(c->reading, kSelectDay);
    if (auto* failure = std::get_if<fb::Failure>(&selectDay))
        return ErrorOf(HistoryConnectMessage(), *failure);
    c->selectDay = std::move(std::get<fb::Statement>(selectDay));
    // Prepared against the reading transaction, but WriteHistory always executes it in read-write
    // transactions of its own.
    auto insert = c->database.prepare(c->reading, kInsert);
    if (auto* failure = std::get_if<fb::Failure>(&insert))
        return ErrorOf(HistoryConnectMessage(), *failure);
    c->insert = std::move(std::get<fb::Statement>(insert));

    // Published only once every step has succeeded.
    connection_ = std::move(c);
    return std::nullopt;
}

std::optional<HistoryError> HistoryStore::CheckWritable() {
    std::lock_guard lock(mutex_);
    if (!connection_)
        return HistoryError{HistoryConnectMessage(), "接続していません"};
    Connection& c = *connection_;
    // Prepared on each call and not kept; the statement is freed when select goes out of scope.
    auto select = c.database.prepare(c.reading, "SELECT MON$READ_ONLY FROM MON$DATABASE");
    if (auto* failure = std::get_if<fb::Failure>(&select))
        return ErrorOf(HistoryConnectMessage(), *failure);
    fb::Statement& statement = std::get<fb::Statement>(select);
    if (auto failure = statement.execute(c.reading, {}))
        return ErrorOf(HistoryConnectMessage(), *failure);
    auto fetched = statement.fetch();
    if (auto* failure = std::get_if<fb::Failure>(&fetched))
        return ErrorOf(HistoryConnectMessage(), *failure);
    const auto& row = std::get<std::optional<fb::Row>>(fetched);
    statement.closeCursor();
    // A missing row or a NULL value reads as 0 and passes as writable; the result of closeCursor
    // is not checked.
    if (row && !row->empty() && IntOf(row->front()) != 0)
        return HistoryError{HistoryConnectMessage(),
                            "attempted update on read-only database " + databaseName_};
    return std::nullopt;
}

std::optional<HistoryError> HistoryStore::CloseHistory() {
    std::lock_guard lock(mutex_);
    return Close();
}

// Callers hold mutex_. Moving connection_ out first leaves the store closed even when a step below
// fails. Every step still runs, and only the first failure is reported.
std::optional<HistoryError> HistoryStore::Close() {
    if (!connection_)
        return std::nullopt;
    auto c = std::move(connection_);
    std::optional<fb::Failure> failure = c->select.closeCursor();
    // A failure while closing selectDay's cursor is not kept.
    c->selectDay.closeCursor();
    c->selectDay = fb::Statement();
    if (auto f = c->reading.commit(); f && !failure)
        failure = f;
    c->select = fb::Statement();
    c->insert = fb::Statement();
    if (auto f = c->database.detach(); f && !failure)
        failure = f;
    if (failure)
        return ErrorOf(HistoryCloseMessage(), *failure);
    return std::nullopt;
}

HistoryWriteReport HistoryStore::WriteHistory(int ymd, const std::vector<RunnerEvaluation>& entries,
                                              HistoryCommit mode) {
    std::lock_guard lock(mutex_);
    HistoryWriteReport report;
    // Not connected, or no entries: every count in the report stays zero.
    if (!connection_ || entries.empty())
        return report;
    Connection& c = *connection_;
    // Duplicates are counted apart from refusals and never set firstRefusal. Only the first
    // refusal's text is kept.
    auto refuseInto = [](HistoryWriteReport& into, int rows, const fb::Failure& failure) {
        if (IsDuplicate(failure)) {
            into.duplicates += rows;
            return;
        }
        into.refused += rows;
        if (into.firstRefusal.empty())
            into.firstRefusal = failure.text;
    };
    auto refuse = [&](int rows, const fb::Failure& failure) { refuseInto(report, rows, failure); };
    auto parameters = [&](const RunnerEvaluation& e) {
        return std::vector<fb::Value>{e.horseCode, ymd,      e.oddsText,
                                      e.oddsRank,  e.rating, e.ratingRank};
    };
    // Each row alone: its own transaction, committed at once.
    auto writeOne = [&](const RunnerEvaluation& e) {
        auto begun = c.database.begin(fb::Database::Access::ReadWrite);
        if (auto* failure = std::get_if<fb::Failure>(&begun))
            return refuse(1, *failure);
        fb::Transaction& t = std::get<fb::Transaction>(begun);
        if (auto failure = c.insert.execute(t, parameters(e))) {
            // A failed commit is followed by a rollback before the row is counted as refused.
            t.rollback();
            return refuse(1, *failure);
        }
        if (auto failure = t.commit()) {
            t.rollback();
            return refuse(1, *failure);
        }
        ++report.written;
    };

    if (mode == HistoryCommit::PerRow) {
        for (const RunnerEvaluation& e : entries)
            writeOne(e);
        return report;
    }

    // One transaction for the race. The engine undoes a failed statement alone, so a refused
    // row leaves the others of the race in place, as with one transaction per row.
    auto begun = c.database.begin(fb::Database::Access::ReadWrite);
    // A failed begin counts every entry through refuse at once: 12 entries add 12 to refused, or
    // to duplicates if the status says so.
    if (auto* failure = std::get_if<fb::Failure>(&begun)) {
        refuse(static_cast<int>(entries.size()), *failure);
        return report;
    }
    fb::Transaction& t = std::get<fb::Transaction>(begun);
    // Counts go into race rather than report, so that after a failed commit they can be dropped
    // and the retry counts into report from zero.
    HistoryWriteReport race;
    for (const RunnerEvaluation& e : entries) {
        if (auto failure = c.insert.execute(t, parameters(e))) {
            refuseInto(race, 1, *failure);
        } else {
            ++race.written;
        }
    }
    // The row-by-row retry covers every entry, including rows race had already refused, so each
    // row is counted once, by writeOne.
    if (auto failure = t.commit()) {
        // The commit lost the race's rows: try each row on its own so that one bad row cannot
        // take the others with it.
        t.rollback();
        for (const RunnerEvaluation& e : entries)
            writeOne(e);
        return report;
    }
    // race's counts are returned only when the whole race committed.
    return race;
}

// Not connected gives an empty list rather than an error, the same result as a horse with no rows.
Result<std::vector<HistoryRow>> HistoryStore::QueryHistory(int horseCode) {
    std::lock_guard lock(mutex_);
    if (!connection_)
        return std::vector<HistoryRow>{};
    return Query(connection_->select, {static_cast<std::int32_t>(horseCode)});
}

Result<std::vector<HistoryRow>> HistoryStore::QueryHistoryOn(int horseCode, int ymd) {
    std::lock_guard lock(mutex_);
    if (!connection_)
        return std::vector<HistoryRow>{};
    return Query(connection_->selectDay,
                 {static_cast<std::int32_t>(horseCode), static_cast<std::int32_t>(ymd)});
}

// Callers hold mutex_ and have checked that connection_ is set.
Result<std::vector<HistoryRow>> HistoryStore::Query(firebird::Statement& statement,
                                                    const std::vector<firebird::Value>& key) {
    Connection& c = *connection_;
    // Every failure path returns the same IoError with the fixed query message; the engine's text
    // is dropped.
    auto failed = [&]() -> Result<std::vector<HistoryRow>> {
        statement.closeCursor();
        // A dead reading transaction (a lost server connection) is replaced for the next horse.
        if (!c.reading.active()) {
            auto again = c.database.begin(fb::Database::Access::ReadOnly);
            if (auto* t = std::get_if<fb::Transaction>(&again))
                c.reading = std::move(*t);
        }
        return Error{ErrorCode::IoError, HistoryQueryMessage()};
    };
    // A reading transaction already lost in an earlier failure is tried again here through
    // failed(), before anything is executed.
    if (!c.reading.active())
        return failed();
    if (statement.execute(c.reading, key))
        return failed();
    std::vector<HistoryRow> rows;
    for (;;) {
        auto fetched = statement.fetch();
        if (std::holds_alternative<fb::Failure>(fetched))
            return failed();
        auto& row = std::get<std::optional<fb::Row>>(fetched);
        if (!row)
            break;
        HistoryRow h;
        // Indexes follow kSelect's column order: YMD, ODDS, O_RANK, RATING, R_RANK; both
        // statements return the same five columns.
        h.ymd = IntOf((*row)[0]);
        h.odds = TextOf((*row)[1]);
        h.oddsRank = IntOf((*row)[2]);
        h.rating = IntOf((*row)[3]);
        h.ratingRank = IntOf((*row)[4]);
        rows.push_back(std::move(h));
    }
    return rows;
}

namespace {

// Runs each statement in a transaction of its own: DDL takes effect at commit, and the key
// needs the table committed first.
std::optional<HistoryError> RunDdl(fb::Database& database, const std::vector<std::string>& ddl) {
    // Stops at the first failing statement, and the statements after it do not run.
    for (const std::string& statement : ddl) {
        auto begun = database.begin(fb::Database::Access::ReadWrite);
        if (auto* failure = std::get_if<fb::Failure>(&begun))
            return ErrorOf(HistoryConnectMessage(), *failure);
        fb::Transaction& t = std::get<fb::Transaction>(begun);
        if (auto failure = database.executeImmediate(t, statement))
            return ErrorOf(HistoryConnectMessage(), *failure);
        if (auto failure = t.commit())
            return ErrorOf(HistoryConnectMessage(), *failure);
    }
    return std::nullopt;
}

std::string AddKeyStatement() {
    return std::string("ALTER TABLE ZV_DB ADD CONSTRAINT ") + kKeyName + " UNIQUE (UMACODE, YMD)";
}

// The rows of `statement` (already executed), or the first failure.
std::variant<std::vector<fb::Row>, fb::Failure> FetchAll(fb::Statement& statement) {
    // Stops at the first failure; rows fetched before it are not returned.
    std::vector<fb::Row> rows;
    for (;;) {
        auto fetched = statement.fetch();
        if (auto* failure = std::get_if<fb::Failure>(&fetched))
            return *failure;
        auto& row = std::get<std::optional<fb::Row>>(fetched);
        if (!row)
            return rows;
        rows.push_back(std::move(*row));
    }
}

} // namespace

std::optional<HistoryError> CreateHistoryDatabase(const std::string& path,
                                                  const HistoryCredentials& credentials) {
    // A server name skips both the existence check and the removal on failure, since it is not a
    // local file.
    const bool server = fb::IsServerName(path);
    std::error_code ec;
    // Refuses to overwrite an existing file. An error from exists itself is not reported and
    // counts as no file.
    if (!server && std::filesystem::exists(path, ec))
        return HistoryError{HistoryConnectMessage(), "ファイルがすでにあります: " + path};
    fb::Database database;
    if (auto failure = database.create(path, Options(path, credentials)))
        return ErrorOf(HistoryConnectMessage(), *failure);
    auto error = RunDdl(database, {"CREATE TABLE ZV_DB (UMACODE INTEGER, YMD INTEGER, ODDS "
                                   "VARCHAR(16), O_RANK INTEGER, RATING INTEGER, R_RANK INTEGER)",
                                   AddKeyStatement()});
    // The detach runs even after a DDL failure, and an earlier error takes precedence over its
    // failure.
    if (auto failure = database.detach(); failure && !error)
        error = ErrorOf(HistoryConnectMessage(), *failure);
    if (error && !server) // half a database would only fail later, at every start
        std::filesystem::remove(path, ec);
    return error;
}

std::variant<HistoryUpgrade, HistoryError>
UpgradeHistoryDatabase(const std::string& name, const HistoryCredentials& credentials) {
    fb::Database database;
    if (auto failure = database.attach(name, Options(name, credentials)))
        return ErrorOf(HistoryConnectMessage(), *failure);
    auto fail = [&](const fb::Failure& failure) -> std::variant<HistoryUpgrade, HistoryError> {
        return ErrorOf(HistoryConnectMessage(), failure);
    };
    auto begun = database.begin(fb::Database::Access::ReadWrite);
    if (auto* failure = std::get_if<fb::Failure>(&begun))
        return fail(*failure);
    fb::Transaction& t = std::get<fb::Transaction>(begun);

    // Any unique constraint or unique index on exactly these two columns is the key.
    auto keyed = database.prepare(
        t, "SELECT CAST(COUNT(*) AS INTEGER) FROM RDB$INDICES I WHERE I.RDB$RELATION_NAME = "
           "'ZV_DB' AND "
           "I.RDB$UNIQUE_FLAG = 1 AND (SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS S WHERE "
           "S.RDB$INDEX_NAME = I.RDB$INDEX_NAME) = 2 AND (SELECT COUNT(*) FROM "
           "RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = I.RDB$INDEX_NAME AND "
           "TRIM(S.RDB$FIELD_NAME) IN ('UMACODE', 'YMD')) = 2");
    if (auto* failure = std::get_if<fb::Failure>(&keyed))
        return fail(*failure);
    fb::Statement& keyQuery = std::get<fb::Statement>(keyed);
    if (auto failure = keyQuery.execute(t, {}))
        return fail(*failure);
    auto keyRows = FetchAll(keyQuery);
    if (auto* failure = std::get_if<fb::Failure>(&keyRows))
        return fail(*failure);
    const auto& counted = std::get<std::vector<fb::Row>>(keyRows);
    // A matching unique index already exists, so nothing is deleted or added and
    // HistoryUpgrade{true, 0} is returned.
    if (!counted.empty() && !counted.front().empty() && counted.front().front() &&
        IntOf(counted.front().front()) > 0)
        return HistoryUpgrade{true, 0};

    // The table's natural order is the order of insertion, the order the lookups see rows of one
    // horse and day in: the first row of each pair stays, the later ones go.
    auto scan = database.prepare(t, "SELECT UMACODE, YMD, RDB$DB_KEY FROM ZV_DB");
    if (auto* failure = std::get_if<fb::Failure>(&scan))
        return fail(*failure);
    auto remove = database.prepare(t, "DELETE FROM ZV_DB WHERE RDB$DB_KEY = ?");
    if (auto* failure = std::get_if<fb::Failure>(&remove))
        return fail(*failure);
    fb::Statement& scanQuery = std::get<fb::Statement>(scan);
    if (auto failure = scanQuery.execute(t, {}))
        return fail(*failure);
    // Holds each (horse, day) pair seen so far; a pair found again marks a later row.
    std::unordered_set<std::uint64_t> seen;
    std::vector<std::string> later;
    for (;;) {
        auto fetched = scanQuery.fetch();
        if (auto* failure = std::get_if<fb::Failure>(&fetched))
            return fail(*failure);
        auto& row = std::get<std::optional<fb::Row>>(fetched);
        if (!row)
            break;
        // NULL in either column never collides under a unique key.
        if (!(*row)[0] || !(*row)[1])
            continue;
        // The horse code goes into the upper 32 bits and the date into the lower 32, so horse 1
        // with date 2 packs to 0x0000000100000002. Casting through uint32 first stops a negative
        // value from sign-extending into the other half.
        const std::uint64_t pair =
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(IntOf((*row)[0]))) << 32) |
            static_cast<std::uint32_t>(IntOf((*row)[1]));
        if (!seen.insert(pair).second)
            later.push_back(TextOf((*row)[2]));
    }
    fb::Statement& removeStatement = std::get<fb::Statement>(remove);
    // Deletion starts only after the scan's cursor has been read to its end.
    for (const std::string& key : later)
        if (auto failure = removeStatement.execute(t, {key}))
            return fail(*failure);
    // The deletions are committed before RunDdl adds the key in a transaction of its own, because
    // adding the key would fail while duplicate pairs remain.
    if (auto failure = t.commit())
        return fail(*failure);
    // On this error the function returns without calling detach; the Database destructor detaches.
    if (auto error = RunDdl(database, {AddKeyStatement()}))
        return *error;
    if (auto failure = database.detach())
        return fail(*failure);
    // The count is the number of rows deleted.
    return HistoryUpgrade{false, static_cast<int>(later.size())};
}

// failedHorse lives in a shared_ptr so every copy of the callback shares it. store is captured by
// reference and must outlive the callback.
HistoryLookup MakeHistoryLookup(HistoryStore& store, std::vector<std::string>* messages) {
    // The last horse whose query failed: its other runs are not asked again.
    auto failedHorse = std::make_shared<std::optional<int>>();
    return [&store, messages, failedHorse](int horseCode, int ymd) -> std::string {
        // Only the most recent failure is remembered, so a failure for another horse replaces it
        // and the first horse is asked again.
        if (!store.connected() || *failedHorse == horseCode)
            return {};
        auto rows = store.QueryHistoryOn(horseCode, ymd);
        if (!rows) {
            *failedHorse = horseCode;
            if (messages)
                messages->push_back(rows.error().message);
            return {};
        }
        return HistoryTextFor(*rows, ymd);
    };
}

} // namespace zv
