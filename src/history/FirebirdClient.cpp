/*
 * Wraps the Firebird C client for the history database. The client library is loaded once, on
 * first use, and its functions are kept in one shared table; each operation that starts work
 * checks that table first and turns a load failure into a Failure. Database attaches to or creates
 * a database, starts transactions and prepares statements. Statement executes with typed
 * parameters and fetches rows through output buffers it owns, and Transaction commits, or rolls
 * back on destruction. Engine status vectors become Failure values that carry their text and error
 * codes.
 */
#include "history/FirebirdClient.h"

#include "dataset/SystemText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <ibase.h>
#include <unistd.h>
#include <utility>

namespace zv::firebird {
namespace {

// The client library is opened on first use rather than linked: loading and relocating it (and
// the libraries it needs) at every start cost each process about as much as reading a race day,
// and most runs never touch the history database.
constexpr const char* kClientLibrary = "libfbclient.so.2";

struct ClientFunctions {
    // One pointer per client function, typed from the client header's declarations so that calls
    // through them are checked like direct calls.
    decltype(&::fb_interpret) interpret = nullptr;
    decltype(&::isc_attach_database) attachDatabase = nullptr;
    decltype(&::isc_create_database) createDatabase = nullptr;
    decltype(&::isc_detach_database) detachDatabase = nullptr;
    decltype(&::isc_start_transaction) startTransaction = nullptr;
    decltype(&::isc_commit_transaction) commitTransaction = nullptr;
    decltype(&::isc_rollback_transaction) rollbackTransaction = nullptr;
    decltype(&::isc_dsql_allocate_statement) allocateStatement = nullptr;
    decltype(&::isc_dsql_prepare) prepare = nullptr;
    decltype(&::isc_dsql_describe) describe = nullptr;
    decltype(&::isc_dsql_describe_bind) describeBind = nullptr;
    decltype(&::isc_dsql_execute) execute = nullptr;
    decltype(&::isc_dsql_execute_immediate) executeImmediate = nullptr;
    decltype(&::isc_dsql_fetch) fetch = nullptr;
    decltype(&::isc_dsql_free_statement) freeStatement = nullptr;
    std::string loadFailure; // empty when every function was found
};

template <typename Function>
void Find(void* library, const char* name, Function& function, std::string& failure) {
    // Only the first missing function is named; later misses leave the message as it is.
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (!function && failure.empty())
        failure = std::string("the Firebird client library ") + kClientLibrary + " has no " + name;
}

ClientFunctions LoadClient() {
    ClientFunctions client;
    // RTLD_NOW resolves every symbol while loading, so a library with missing dependencies fails
    // here rather than at a later call.
    void* library = ::dlopen(kClientLibrary, RTLD_NOW | RTLD_GLOBAL);
    if (!library) {
        const char* reason = ::dlerror();
        client.loadFailure = std::string("the Firebird client library ") + kClientLibrary +
                             " could not be loaded" + (reason ? std::string(": ") + reason : "");
        return client;
    }
    std::string& failure = client.loadFailure;
    Find(library, "fb_interpret", client.interpret, failure);
    Find(library, "isc_attach_database", client.attachDatabase, failure);
    Find(library, "isc_create_database", client.createDatabase, failure);
    Find(library, "isc_detach_database", client.detachDatabase, failure);
    Find(library, "isc_start_transaction", client.startTransaction, failure);
    Find(library, "isc_commit_transaction", client.commitTransaction, failure);
    Find(library, "isc_rollback_transaction", client.rollbackTransaction, failure);
    Find(library, "isc_dsql_allocate_statement", client.allocateStatement, failure);
    Find(library, "isc_dsql_prepare", client.prepare, failure);
    Find(library, "isc_dsql_describe", client.describe, failure);
    Find(library, "isc_dsql_describe_bind", client.describeBind, failure);
    Find(library, "isc_dsql_execute", client.execute, failure);
    Find(library, "isc_dsql_execute_immediate", client.executeImmediate, failure);
    Find(library, "isc_dsql_fetch", client.fetch, failure);
    Find(library, "isc_dsql_free_statement", client.freeStatement, failure);
    return client; // the library stays loaded for the life of the process
}

// Every call that can start work asks ClientMissing() first; the calls that only release a
// handle can be reached only after one of those succeeded.
const ClientFunctions& Client() {
    // The table is loaded on the first call only, and the static's initialisation runs once even
    // when several threads call at the same time.
    static const ClientFunctions client = LoadClient();
    return client;
}

std::optional<Failure> ClientMissing() {
    const ClientFunctions& client = Client();
    if (client.loadFailure.empty())
        return std::nullopt;
    // A load failure carries no engine code and no error codes.
    return Failure{client.loadFailure, 0, {}};
}

// The error codes of a status vector: each isc_arg_gds item (1) and its code; other items
// (strings, numbers, SQL states) carry one value, isc_arg_cstring two.
std::vector<std::intptr_t> CodesOf(const ISC_STATUS* status) {
    std::vector<std::intptr_t> codes;
    // The bound keeps status[i + 1] inside the vector. Example: the items {gds, c1, string, s,
    // gds, c2, end} give the codes c1 and c2.
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && status[i] != isc_arg_end;) {
        if (status[i] == isc_arg_gds)
            codes.push_back(static_cast<std::intptr_t>(status[i + 1]));
        // A cstring item takes three slots (tag, length and pointer); every other item takes two.
        i += status[i] == isc_arg_cstring ? 3 : 2;
    }
    return codes;
}

Failure FailureOf(const ISC_STATUS* status) {
    Failure failure;
    // The first code stands for the whole failure, and all codes are kept in codes.
    failure.gds = status[1];
    failure.codes = CodesOf(status);
    const ISC_STATUS* vector = status;
    char buffer[1024];
    // fb_interpret formats one message per call and moves `vector` past it, returning zero when
    // none remain; the messages are joined with " / ".
    while (Client().interpret(buffer, sizeof buffer, &vector) > 0) {
        if (!failure.text.empty())
            failure.text += " / ";
        // The engine quotes the system's reasons (a file it cannot open) in the locale's words.
        failure.text += LocaleTextToUtf8(buffer);
    }
    if (failure.text.empty())
        failure.text = "unknown Firebird error " + std::to_string(status[1]);
    return failure;
}

bool Failed(const ISC_STATUS* status) {
    // A status vector reports failure when it starts with an error item whose code is not zero.
    return status[0] == 1 && status[1] != 0;
}

// Parameter buffer items: tag, one length byte, value bytes.
void AddString(std::string& buffer, char tag, const std::string& value) {
    buffer += tag;
    buffer += static_cast<char>(value.size());
    buffer += value;
}

void AddInt(std::string& buffer, char tag, std::int32_t value) {
    buffer += tag;
    buffer += static_cast<char>(4);
    for (int i = 0; i < 4; ++i)
        buffer += static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
}

std::string ConnectBuffer(const ConnectOptions& options) {
    // The buffer starts with its version byte. The user and password are left out when empty,
    // while the character set and dialect are always sent.
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    if (!options.user.empty())
        AddString(dpb, isc_dpb_user_name, options.user);
    if (!options.password.empty())
        AddString(dpb, isc_dpb_password, options.password);
    AddString(dpb, isc_dpb_lc_ctype, options.characterSet);
    AddInt(dpb, isc_dpb_sql_dialect, options.dialect);
    if (options.embeddedOnly)
        AddString(dpb, isc_dpb_config, "Providers=Engine12");
    return dpb;
}

XSQLDA* Descriptor(std::vector<char>& storage, int count) {
    const int n = count < 1 ? 1 : count;
    // The storage owns the zeroed descriptor, which has room for at least one variable; the caller
    // must keep the storage alive for as long as the descriptor is used.
    storage.assign(XSQLDA_LENGTH(n), 0);
    auto* da = reinterpret_cast<XSQLDA*>(storage.data());
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<ISC_SHORT>(n);
    return da;
}

} // namespace

bool Failure::has(std::intptr_t code) const {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool IsServerName(const std::string& databaseName) {
    // A name of the form "host:path" names a server. "srv:/data/h.fdb" has its colon at 3 and
    // counts; "/data/h.fdb", "h.fdb" and "C:\h.fdb" do not.
    if (databaseName.empty() || databaseName.front() == '/')
        return false;
    const auto colon = databaseName.find(':');
    // "C:..." is a drive letter, not a host.
    return colon != std::string::npos && colon > 1;
}

void PrepareEmbeddedEngine() {
    // Points the embedded engine's lock files at a folder of this user's own when the shared
    // folder belongs to someone else. A lock folder the user has already set is kept.
    const char* configured = std::getenv("FIREBIRD_LOCK");
    if (configured && *configured)
        return;
    namespace fs = std::filesystem;
    const fs::path standard = "/tmp/firebird";
    std::error_code ec;
    // The shared folder is left alone when it does not exist yet, or when this user can write to
    // it and enter it.
    if (!fs::exists(standard, ec) || ::access(standard.c_str(), W_OK | X_OK) == 0)
        return;
    // Another user created the shared lock folder: every process of this user shares its own.
    const fs::path own = fs::temp_directory_path(ec) / ("firebird-" + std::to_string(::getuid()));
    ::setenv("FIREBIRD_LOCK", own.c_str(), 1);
}

// --- Transaction ---------------------------------------------------------------------------

Transaction::~Transaction() {
    // A transaction ended without a commit is rolled back, and any failure there is dropped.
    rollback();
}

Transaction::Transaction(Transaction&& other) noexcept : handle_(other.handle_) {
    // The moved-from transaction holds no handle, so its destructor does nothing.
    other.handle_ = 0;
}

Transaction& Transaction::operator=(Transaction&& other) noexcept {
    if (this != &other) {
        // The transaction held so far is rolled back before the other's handle is taken over.
        rollback();
        handle_ = other.handle_;
        other.handle_ = 0;
    }
    return *this;
}

std::optional<Failure> Transaction::commit() {
    if (!handle_)
        return std::nullopt;
    ISC_STATUS_ARRAY status{};
    // A failed commit keeps the handle, so the transaction can still be rolled back by the caller
    // or by the destructor.
    if (Client().commitTransaction(status, &handle_) && Failed(status))
        return FailureOf(status);
    handle_ = 0;
    return std::nullopt;
}

std::optional<Failure> Transaction::rollback() {
    if (!handle_)
        return std::nullopt;
    ISC_STATUS_ARRAY status{};
    if (Client().rollbackTransaction(status, &handle_) && Failed(status)) {
        // A transaction whose attachment is gone cannot be rolled back; the handle is dead.
        handle_ = 0;
        return FailureOf(status);
    }
    handle_ = 0;
    return std::nullopt;
}

// --- Statement -----------------------------------------------------------------------------

Statement::~Statement() {
    if (handle_) {
        ISC_STATUS_ARRAY status{};
        // DSQL_drop frees the statement's handle in the engine; the status of that call is not
        // read.
        Client().freeStatement(status, &handle_, DSQL_drop);
    }
}

Statement::Statement(Statement&& other) noexcept
    : handle_(other.handle_), isSelect_(other.isSelect_), cursorOpen_(other.cursorOpen_),
      inputTypes_(std::move(other.inputTypes_)), inputSubtypes_(std::move(other.inputSubtypes_)),
      output_(std::move(other.output_)), columnData_(std::move(other.columnData_)),
      columnNull_(std::move(other.columnNull_)) {
    // The moved-from statement keeps no handle and no open cursor, so its destructor frees
    // nothing.
    other.handle_ = 0;
    other.cursorOpen_ = false;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement held so far is dropped as the destructor would drop it; then the other's
        // handle and buffers (which the handle's descriptors point into) change hands.
        if (handle_) {
            ISC_STATUS_ARRAY status{};
            Client().freeStatement(status, &handle_, DSQL_drop);
        }
        handle_ = std::exchange(other.handle_, 0);
        isSelect_ = other.isSelect_;
        cursorOpen_ = std::exchange(other.cursorOpen_, false);
        inputTypes_ = std::move(other.inputTypes_);
        inputSubtypes_ = std::move(other.inputSubtypes_);
        output_ = std::move(other.output_);
        columnData_ = std::move(other.columnData_);
        columnNull_ = std::move(other.columnNull_);
    }
    return *this;
}

std::optional<Failure> Statement::execute(Transaction& transaction,
                                          const std::vector<Value>& parameters) {
    if (auto missing = ClientMissing())
        return missing;
    // A cursor left open by the last execute is closed first, so that a select can be run again.
    if (cursorOpen_)
        closeCursor();
    // The count must match the parameters described at prepare.
    if (parameters.size() != inputTypes_.size())
        return Failure{"wrong number of parameters", 0, {}};

    std::vector<char> inputStorage;
    XSQLDA* in = Descriptor(inputStorage, static_cast<int>(parameters.size()));
    in->sqld = static_cast<ISC_SHORT>(parameters.size());
    std::vector<std::string> data(parameters.size());
    // Every parameter is sent as nullable, which the + 1 on each type marks, with indicator 0,
    // meaning not NULL.
    std::vector<ISC_SHORT> notNull(parameters.size(), 0);
    for (size_t i = 0; i < parameters.size(); ++i) {
        XSQLVAR& var = in->sqlvar[i];
        var.sqlind = &notNull[i];
        if (const auto* number = std::get_if<std::int32_t>(&parameters[i])) {
            // The number's bytes are sent in host order as a 32-bit integer.
            data[i].assign(reinterpret_cast<const char*>(number), sizeof *number);
            var.sqltype = SQL_LONG + 1;
            var.sqllen = sizeof *number;
        } else {
            const std::string& text = std::get<std::string>(parameters[i]);
            // The limit keeps the length within the descriptor's 16-bit length field.
            if (text.size() > 32000)
                return Failure{"text parameter too long", 0, {}};
            // The real length, never the described one: the engine then refuses a text longer
            // than its column instead of the client cutting it silently.
            data[i] = text;
            var.sqltype = SQL_TEXT + 1;
            var.sqllen = static_cast<ISC_SHORT>(text.size());
            // The subtype recorded at prepare carries the parameter's character set along with the
            // text.
            var.sqlsubtype = inputSubtypes_[i];
        }
        // The data, the indicators and the descriptor are all locals, so they need to live only
        // until the execute call returns.
        var.sqldata = data[i].data();
    }

    ISC_STATUS_ARRAY status{};
    if (Client().execute(status, &transaction.handle_, &handle_, SQLDA_VERSION1, in) &&
        Failed(status))
        return FailureOf(status);
    // Only a statement with output columns leaves a cursor open to fetch from.
    cursorOpen_ = isSelect_;
    return std::nullopt;
}

std::variant<std::optional<Row>, Failure> Statement::fetch() {
    if (auto missing = ClientMissing())
        return *missing;
    // With no open cursor, fetch returns no row rather than a failure.
    if (!cursorOpen_)
        return std::optional<Row>{};
    auto* out = reinterpret_cast<XSQLDA*>(output_.data());
    ISC_STATUS_ARRAY status{};
    const ISC_STATUS code = Client().fetch(status, &handle_, SQLDA_VERSION1, out);
    // 100 is the client's end-of-cursor result. The cursor is then closed, so later fetches also
    // return no row.
    if (code == 100) {
        closeCursor();
        return std::optional<Row>{};
    }
    if (code != 0 && Failed(status)) {
        Failure failure = FailureOf(status);
        closeCursor();
        return failure;
    }
    Row row(static_cast<size_t>(out->sqld));
    for (int i = 0; i < out->sqld; ++i) {
        const XSQLVAR& var = out->sqlvar[i];
        // The low type bit marks a nullable column and a negative indicator marks NULL; such
        // values keep the row's default.
        if ((var.sqltype & 1) && *var.sqlind < 0)
            continue;
        switch (var.sqltype & ~1) {
        case SQL_LONG: {
            std::int32_t v;
            std::memcpy(&v, var.sqldata, sizeof v);
            row[static_cast<size_t>(i)] = v;
            break;
        }
        case SQL_SHORT: {
            std::int16_t v;
            std::memcpy(&v, var.sqldata, sizeof v);
            row[static_cast<size_t>(i)] = static_cast<std::int32_t>(v);
            break;
        }
        case SQL_VARYING: {
            std::uint16_t length;
            // A VARYING buffer starts with a two-byte length, followed by the text.
            std::memcpy(&length, var.sqldata, sizeof length);
            row[static_cast<size_t>(i)] = std::string(var.sqldata + 2, length);
            break;
        }
        case SQL_TEXT:
            // A TEXT value is fixed-width, so its padding is kept.
            row[static_cast<size_t>(i)] = std::string(var.sqldata, static_cast<size_t>(var.sqllen));
            break;
        default:
            break; // types the history table does not use stay NULL
        }
    }
    return std::optional<Row>{std::move(row)};
}

std::optional<Failure> Statement::closeCursor() {
    if (!cursorOpen_)
        return std::nullopt;
    // The flag is cleared before the call, so a failed close is not tried again.
    cursorOpen_ = false;
    ISC_STATUS_ARRAY status{};
    if (Client().freeStatement(status, &handle_, DSQL_close) && Failed(status))
        return FailureOf(status);
    return std::nullopt;
}

// --- Database ------------------------------------------------------------------------------

Database::~Database() {
    detach();
}

Database::Database(Database&& other) noexcept : handle_(other.handle_), dialect_(other.dialect_) {
    // The moved-from database holds no handle, so its destructor detaches nothing.
    other.handle_ = 0;
}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        detach();
        handle_ = other.handle_;
        dialect_ = other.dialect_;
        other.handle_ = 0;
    }
    return *this;
}

std::optional<Failure> Database::attach(const std::string& name, const ConnectOptions& options) {
    // Any earlier attachment is dropped first, so the client gets an empty handle to attach into.
    detach();
    if (auto missing = ClientMissing())
        return missing;
    const std::string dpb = ConnectBuffer(options);
    ISC_STATUS_ARRAY status{};
    if (Client().attachDatabase(status, 0, name.c_str(), &handle_, static_cast<short>(dpb.size()),
                                dpb.data()) &&
        Failed(status)) {
        // The handle is cleared so that a failed attach leaves the object detached.
        handle_ = 0;
        return FailureOf(status);
    }
    // The dialect is kept for prepare and executeImmediate.
    dialect_ = options.dialect;
    return std::nullopt;
}

std::optional<Failure> Database::create(const std::string& name, const ConnectOptions& options) {
    detach();
    if (auto missing = ClientMissing())
        return missing;
    std::string dpb = ConnectBuffer(options);
    // A new database also gets the connection's character set as its default and a page size of
    // 8192 bytes.
    AddString(dpb, isc_dpb_set_db_charset, options.characterSet);
    AddInt(dpb, isc_dpb_page_size, 8192);
    ISC_STATUS_ARRAY status{};
    if (Client().createDatabase(status, 0, name.c_str(), &handle_, static_cast<short>(dpb.size()),
                                dpb.data(), 0) &&
        Failed(status)) {
        handle_ = 0;
        return FailureOf(status);
    }
    dialect_ = options.dialect;
    return std::nullopt;
}

std::optional<Failure> Database::detach() {
    if (!handle_)
        return std::nullopt;
    ISC_STATUS_ARRAY status{};
    const bool failed = Client().detachDatabase(status, &handle_) && Failed(status);
    handle_ = 0; // a failed detach leaves nothing the caller could retry
    if (failed)
        return FailureOf(status);
    return std::nullopt;
}

std::variant<Transaction, Failure> Database::begin(Access access) {
    if (auto missing = ClientMissing())
        return *missing;
    // Read committed with record versions reads the latest committed version of each row. Nowait
    // makes a lock conflict fail at once instead of waiting.
    const char tpb[] = {
        isc_tpb_version3,
        static_cast<char>(access == Access::ReadOnly ? isc_tpb_read : isc_tpb_write),
        isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
    Transaction transaction;
    ISC_STATUS_ARRAY status{};
    // The transaction spans this one database, and the client writes its handle into the new
    // Transaction.
    if (Client().startTransaction(status, &transaction.handle_, 1, &handle_,
                                  static_cast<unsigned short>(sizeof tpb), tpb) &&
        Failed(status)) {
        transaction.handle_ = 0;
        return FailureOf(status);
    }
    return transaction;
}

std::variant<Statement, Failure> Database::prepare(Transaction& transaction,
                                                   const std::string& sql) {
    if (auto missing = ClientMissing())
        return *missing;
    // If a later step fails, this local Statement is destroyed on return and its destructor frees
    // the handle allocated below.
    Statement statement;
    ISC_STATUS_ARRAY status{};
    if (Client().allocateStatement(status, &handle_, &statement.handle_) && Failed(status))
        return FailureOf(status);

    // The first describe has room for one column; a statement with more columns is described again
    // below with enough room.
    XSQLDA* out = Descriptor(statement.output_, 1);
    if (Client().prepare(status, &transaction.handle_, &statement.handle_, 0, sql.c_str(),
                         static_cast<unsigned short>(dialect_), out) &&
        Failed(status))
        return FailureOf(status);
    if (out->sqld > out->sqln) {
        // The count is read before the storage is reassigned, because reassigning it leaves `out`
        // pointing at freed memory.
        const int count = out->sqld;
        out = Descriptor(statement.output_, count);
        if (Client().describe(status, &statement.handle_, SQLDA_VERSION1, out) && Failed(status))
            return FailureOf(status);
    }
    // A statement counts as a select when it has output columns.
    statement.isSelect_ = out->sqld > 0;
    statement.columnData_.resize(static_cast<size_t>(out->sqld));
    statement.columnNull_.assign(static_cast<size_t>(out->sqld), 0);
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR& var = out->sqlvar[i];
        const int type = var.sqltype & ~1;
        size_t size = static_cast<size_t>(var.sqllen);
        if (type == SQL_VARYING)
            size += 2;
        auto& buffer = statement.columnData_[static_cast<size_t>(i)];
        // Each column gets its own zeroed buffer of at least eight bytes, plus two for a VARYING
        // length. The descriptor in output_ points into these buffers and into columnNull_, so
        // neither may be resized while the statement is in use.
        buffer.assign(size < 8 ? 8 : size, 0);
        var.sqldata = buffer.data();
        var.sqlind = &statement.columnNull_[static_cast<size_t>(i)];
    }

    std::vector<char> inputStorage;
    // Input parameters are described with room for eight first, then again with the described
    // count when there are more. Only their types and subtypes are kept, because execute builds
    // its own descriptor.
    XSQLDA* in = Descriptor(inputStorage, 8);
    if (Client().describeBind(status, &statement.handle_, SQLDA_VERSION1, in) && Failed(status))
        return FailureOf(status);
    if (in->sqld > in->sqln) {
        const int count = in->sqld;
        in = Descriptor(inputStorage, count);
        if (Client().describeBind(status, &statement.handle_, SQLDA_VERSION1, in) && Failed(status))
            return FailureOf(status);
    }
    for (int i = 0; i < in->sqld; ++i) {
        statement.inputTypes_.push_back(in->sqlvar[i].sqltype);
        statement.inputSubtypes_.push_back(in->sqlvar[i].sqlsubtype);
    }
    return statement;
}

std::optional<Failure> Database::executeImmediate(Transaction& transaction,
                                                  const std::string& sql) {
    if (auto missing = ClientMissing())
        return missing;
    ISC_STATUS_ARRAY status{};
    // Runs the statement without preparing it and without any output descriptor.
    if (Client().executeImmediate(status, &handle_, &transaction.handle_, 0, sql.c_str(),
                                  static_cast<unsigned short>(dialect_), nullptr) &&
        Failed(status))
        return FailureOf(status);
    return std::nullopt;
}

} // namespace zv::firebird
