#pragma once
// A thin owner of the Firebird client's handles (isc_ API of libfbclient): attachments,
// transactions and prepared statements with integer and text parameters. Every call returns
// the engine's own status text on failure; callers decide what the user is told.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zv::firebird {

struct Failure {
    std::string text;     // the engine's status vector, interpreted, lines joined by " / "
    std::intptr_t gds{0}; // the first error code of the status vector
    std::vector<std::intptr_t> codes; // every error code of the status vector, in order

    bool has(std::intptr_t code) const;
};

// Error codes callers tell apart (ibase.h's isc_ values).
inline constexpr std::intptr_t kUniqueKeyViolation = 335544665;     // isc_unique_key_violation
inline constexpr std::intptr_t kDuplicateInUniqueIndex = 335544349; // isc_no_dup
inline constexpr std::intptr_t kLoginRefused = 335544472;           // isc_login

// What the user name, password, character set and dialect of a connection are. An empty user
// name or password is left out, so the client library takes ISC_USER / ISC_PASSWORD from the
// environment.
struct ConnectOptions {
    std::string user = "sysdba";
    std::string password;
    std::string characterSet = "SJIS_0208";
    int dialect = 3;
    bool embeddedOnly = false; // pass "Providers=Engine12": no network provider is tried
};

// A name of the form host:/path or host/port:/path reaches a server; anything else is a file.
bool IsServerName(const std::string& databaseName);

// Chooses a lock folder the engine can write when the environment names none and the system
// default (/tmp/firebird) belongs to another user. Must run before the first attachment.
void PrepareEmbeddedEngine();

using Value = std::variant<std::int32_t, std::string>;
using Row = std::vector<std::optional<Value>>; // an empty optional is NULL

class Database;

class Transaction {
public:
    Transaction() = default;
    ~Transaction();
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&& other) noexcept;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool active() const { return handle_ != 0; }
    std::optional<Failure> commit();
    std::optional<Failure> rollback();

private:
    friend class Database;
    friend class Statement;
    unsigned int handle_ = 0;
};

class Statement {
public:
    Statement() = default;
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Runs the statement with `parameters` (one per "?", in order). A SELECT leaves a cursor
    // that fetch() walks; any other statement is complete on return.
    std::optional<Failure> execute(Transaction& transaction, const std::vector<Value>& parameters);
    // The next row of the open cursor; an empty optional at the end (the cursor is then closed).
    std::variant<std::optional<Row>, Failure> fetch();
    std::optional<Failure> closeCursor();

private:
    friend class Database;
    unsigned int handle_ = 0;
    bool isSelect_ = false;
    bool cursorOpen_ = false;
    // Described parameters (type and character set of each "?").
    std::vector<std::int16_t> inputTypes_;
    std::vector<std::int16_t> inputSubtypes_;
    // The output descriptor and the buffers its columns point into (heap memory, so a moved
    // statement keeps valid pointers).
    std::vector<char> output_;
    std::vector<std::vector<char>> columnData_;
    std::vector<std::int16_t> columnNull_;
};

class Database {
public:
    Database() = default;
    ~Database(); // detaches, ignoring failures
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    std::optional<Failure> attach(const std::string& name, const ConnectOptions& options);
    // Creates the file with 8 KiB pages and `options.characterSet` as its default character set.
    std::optional<Failure> create(const std::string& name, const ConnectOptions& options);
    std::optional<Failure> detach();
    bool attached() const { return handle_ != 0; }

    enum class Access { ReadOnly, ReadWrite };
    // Read committed, no waiting on locks.
    std::variant<Transaction, Failure> begin(Access access);
    std::variant<Statement, Failure> prepare(Transaction& transaction, const std::string& sql);
    std::optional<Failure> executeImmediate(Transaction& transaction, const std::string& sql);

private:
    unsigned int handle_ = 0;
    int dialect_ = 3;
};

} // namespace zv::firebird
