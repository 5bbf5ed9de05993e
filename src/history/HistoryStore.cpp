#include "history/HistoryStore.h"

#include "dataset/Cp932.h"
#include "history/FirebirdClient.h"

#include <filesystem>

namespace zv {
namespace {

namespace fb = firebird;

constexpr const char* kPassword = "plumbivor";
constexpr const char* kInsert = "INSERT INTO ZV_DB VALUES(?,?,?,?,?,?)";
constexpr const char* kSelect =
    "SELECT YMD, ODDS, O_RANK, RATING, R_RANK FROM ZV_DB WHERE UMACODE = ?";
constexpr const char* kSelectDay =
    "SELECT YMD, ODDS, O_RANK, RATING, R_RANK FROM ZV_DB WHERE UMACODE = ? AND YMD = ?";

fb::ConnectOptions Options(const std::string& databaseName) {
    fb::ConnectOptions options;
    options.password = kPassword;
    options.embeddedOnly = !fb::IsServerName(databaseName);
    if (options.embeddedOnly)
        fb::PrepareEmbeddedEngine();
    return options;
}

HistoryError ErrorOf(const std::string& message, const fb::Failure& failure) {
    return HistoryError{message, failure.text};
}

std::int32_t IntOf(const std::optional<fb::Value>& value) {
    if (value)
        if (const auto* n = std::get_if<std::int32_t>(&*value))
            return *n;
    return 0;
}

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
const std::string& HistoryQueryMessage() {
    static const std::string text = "DataSet Error...";
    return text;
}
const std::string& HistoryCloseMessage() {
    return ZV_SJ("データベースの終了に失敗しました。");
}

struct HistoryStore::Connection {
    fb::Database database;
    fb::Transaction reading; // read committed: sees what other processes commit
    fb::Statement select;
    fb::Statement selectDay;
    fb::Statement insert;
};

HistoryStore::HistoryStore(std::string databaseName) : databaseName_(std::move(databaseName)) {}

HistoryStore::~HistoryStore() {
    CloseHistory();
}

bool HistoryStore::connected() const {
    return connection_ != nullptr;
}

std::optional<HistoryError> HistoryStore::OpenHistory() {
    CloseHistory();
    auto c = std::make_unique<Connection>();
    if (auto failure = c->database.attach(databaseName_, Options(databaseName_)))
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
    auto insert = c->database.prepare(c->reading, kInsert);
    if (auto* failure = std::get_if<fb::Failure>(&insert))
        return ErrorOf(HistoryConnectMessage(), *failure);
    c->insert = std::move(std::get<fb::Statement>(insert));

    connection_ = std::move(c);
    return std::nullopt;
}

std::optional<HistoryError> HistoryStore::CloseHistory() {
    if (!connection_)
        return std::nullopt;
    auto c = std::move(connection_);
    std::optional<fb::Failure> failure = c->select.closeCursor();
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
    HistoryWriteReport report;
    if (!connection_ || entries.empty())
        return report;
    Connection& c = *connection_;
    auto refuse = [&](int rows, const fb::Failure& failure) {
        report.refused += rows;
        if (report.firstRefusal.empty())
            report.firstRefusal = failure.text;
    };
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
    if (auto* failure = std::get_if<fb::Failure>(&begun)) {
        refuse(static_cast<int>(entries.size()), *failure);
        return report;
    }
    fb::Transaction& t = std::get<fb::Transaction>(begun);
    HistoryWriteReport race;
    for (const RunnerEvaluation& e : entries) {
        if (auto failure = c.insert.execute(t, parameters(e))) {
            race.refused += 1;
            if (race.firstRefusal.empty())
                race.firstRefusal = failure->text;
        } else {
            ++race.written;
        }
    }
    if (auto failure = t.commit()) {
        // The commit lost the race's rows: try each row on its own so that one bad row cannot
        // take the others with it.
        t.rollback();
        for (const RunnerEvaluation& e : entries)
            writeOne(e);
        return report;
    }
    return race;
}

Result<std::vector<HistoryRow>> HistoryStore::QueryHistory(int horseCode) {
    if (!connection_)
        return std::vector<HistoryRow>{};
    return Query(connection_->select, {static_cast<std::int32_t>(horseCode)});
}

Result<std::vector<HistoryRow>> HistoryStore::QueryHistoryOn(int horseCode, int ymd) {
    if (!connection_)
        return std::vector<HistoryRow>{};
    return Query(connection_->selectDay,
                 {static_cast<std::int32_t>(horseCode), static_cast<std::int32_t>(ymd)});
}

Result<std::vector<HistoryRow>> HistoryStore::Query(firebird::Statement& statement,
                                                    const std::vector<firebird::Value>& key) {
    Connection& c = *connection_;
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

std::optional<HistoryError> CreateTables(fb::Database& database) {
    const char* const ddl[] = {
        "CREATE TABLE ZV_DB (UMACODE INTEGER, YMD INTEGER, ODDS VARCHAR(16), O_RANK INTEGER, "
        "RATING INTEGER, R_RANK INTEGER)",
        "CREATE INDEX IX_ZV_DB_UMACODE ON ZV_DB (UMACODE, YMD)",
    };
    // The index needs the table committed first.
    for (const char* statement : ddl) {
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

} // namespace

std::optional<HistoryError> CreateHistoryDatabase(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        return HistoryError{HistoryConnectMessage(), "the file already exists: " + path};
    fb::Database database;
    if (auto failure = database.create(path, Options(path)))
        return ErrorOf(HistoryConnectMessage(), *failure);
    auto error = CreateTables(database);
    if (auto failure = database.detach(); failure && !error)
        error = ErrorOf(HistoryConnectMessage(), *failure);
    if (error) // half a database would only fail later, at every start
        std::filesystem::remove(path, ec);
    return error;
}

HistoryLookup MakeHistoryLookup(HistoryStore& store, std::vector<std::string>* messages) {
    // The last horse whose query failed: its other runs are not asked again.
    auto failedHorse = std::make_shared<std::optional<int>>();
    return [&store, messages, failedHorse](int horseCode, int ymd) -> std::string {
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
