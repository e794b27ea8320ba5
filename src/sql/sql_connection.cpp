/*
 * Wraps a SQLite connection, its prepared statements and its rows, turning SQLite's result codes
 * into typed errors. A call on a connection takes the mutex in Impl, checks that the database is
 * still open, prepares the text, binds the parameters and steps the statement. Rows are read
 * through a view on the running statement, or copied out into SqlRow values. Prepared statements
 * share the mutex and database of the connection that made them, so that connection's Impl must
 * outlive them.
 */
#include "sql/sql_connection.hpp"

#include <mutex>

#include <fmt/format.h>
#include <sqlite3.h>

#include "text/utf8.hpp"
#include "json/writer.hpp"
#include "sql/result_code.hpp"
#include "sql/sql_text.hpp"

namespace sql {

// The mask keeps the low byte, where SQLite holds the primary code, so extended codes fold too:
// SQLITE_CONSTRAINT_UNIQUE is 2067, and 2067 & 0xff is 19, SQLITE_CONSTRAINT.
error::SqlQueryErrorKind fold_result_code(int code) {
    switch (code & 0xff) {
        case SQLITE_CONSTRAINT: return error::SqlQueryErrorKind::ConstraintViolation;
        case SQLITE_NOTFOUND: return error::SqlQueryErrorKind::NotFound;
        case SQLITE_PERM:
        case SQLITE_AUTH: return error::SqlQueryErrorKind::PermissionDenied;
        case SQLITE_TOOBIG: return error::SqlQueryErrorKind::TooLarge;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return error::SqlQueryErrorKind::Busy;
        case SQLITE_INTERRUPT: return error::SqlQueryErrorKind::Interrupted;
        default: return error::SqlQueryErrorKind::Other;
    }
}

int open_flags(const SqlConnectOptions& o) {
    int flags = 0;
    if (o.read_only) flags |= SQLITE_OPEN_READONLY;
    if (o.read_write) flags |= SQLITE_OPEN_READWRITE;
    // With neither access mode chosen, the database is opened for reading and writing and created
    // if absent, which is also what plain sqlite3_open does.
    if (!o.read_only && !o.read_write) flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (o.create) flags |= SQLITE_OPEN_CREATE;
    if (o.uri) flags |= SQLITE_OPEN_URI;
    if (o.no_mutex) flags |= SQLITE_OPEN_NOMUTEX;
    if (o.full_mutex) flags |= SQLITE_OPEN_FULLMUTEX;
    if (o.shared_cache) flags |= SQLITE_OPEN_SHAREDCACHE;
    if (o.private_cache) flags |= SQLITE_OPEN_PRIVATECACHE;
    return flags;
}

// Named, not anonymous: SqlStatement::Handle holds one.
namespace detail {
struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
}  // namespace detail

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, detail::StatementDeleter>;

bool has_nul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

// Gives the general text for a code, for failures where no connection or message exists to ask.
std::string errstr_text(int code) {
    const char* text = sqlite3_errstr(code);
    if (!text || !text::is_valid_utf8(text)) return "unknown error";
    return text;
}

// Reads the code and message of the connection's latest failure. Call it under the mutex and
// before any further SQLite call on that connection, which could replace both.
error::SqlError from_connection(sqlite3* db, std::string_view sql_text) {
    return error::SqlError::query(fold_result_code(sqlite3_errcode(db)), text::lossy_utf8(sqlite3_errmsg(db)),
                           std::string(sql_text));
}

error::SqlError null_in_sql(std::string_view sql_text) {
    return error::SqlError::query(error::SqlQueryErrorKind::InvalidStatement, "SQL contains null byte", std::string(sql_text));
}

error::SqlError closed_connection() { return error::SqlError::connection("connection is closed"); }

// Compiles the first statement in the text; what follows it is not run. Text with only white space
// or comments succeeds with a null Statement, which callers must test before binding or stepping.
std::expected<Statement, error::SqlError> prepare_statement(sqlite3* db, std::string_view sql_text) {
    // SQLite stops reading at a zero byte, so without this test the rest of the text would be
    // dropped silently.
    if (has_nul(sql_text)) return std::unexpected(null_in_sql(sql_text));
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql_text.data(), static_cast<int>(sql_text.size()), &raw, nullptr);
    Statement stmt(raw);
    if (rc != SQLITE_OK) return std::unexpected(from_connection(db, sql_text));
    return stmt;
}

int bind_text(sqlite3_stmt* s, int i, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite take its own copy. That is needed because bind_value passes
    // temporary strings, such as JSON text, which are gone before the statement is stepped.
    return sqlite3_bind_text64(s, i, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int bind_blob(sqlite3_stmt* s, int i, const std::uint8_t* data, std::size_t size) {
    // A null pointer would bind NULL; an empty value stays an empty blob.
    if (size == 0) return sqlite3_bind_zeroblob(s, i, 0);
    return sqlite3_bind_blob64(s, i, data, size, SQLITE_TRANSIENT);
}

// Maps each kind onto one of SQLite's storage classes. Decimals are bound as text, which keeps
// their digits, dates and times as formatted text, UUIDs as blobs of raw bytes, and JSON and
// arrays as serialized JSON.
int bind_value(sqlite3_stmt* s, int i, const SqlValue& v) {
    using K = SqlValue::Kind;
    switch (v.kind()) {
        case K::Null:
        case K::Default: return sqlite3_bind_null(s, i);
        case K::Bool:
        case K::TinyInt:
        case K::SmallInt:
        case K::Int: return sqlite3_bind_int(s, i, static_cast<int>(v.as_int64()));
        case K::BigInt: return sqlite3_bind_int64(s, i, v.as_int64());
        case K::Float:
        case K::Double: return sqlite3_bind_double(s, i, v.as_double());
        case K::Decimal:
        case K::Text: return bind_text(s, i, v.as_string());
        case K::Bytes: return bind_blob(s, i, v.as_bytes().data(), v.as_bytes().size());
        case K::Date: return bind_text(s, i, date_text(v.as_int64()));
        case K::Time: return bind_text(s, i, time_text(v.as_int64()));
        case K::Timestamp:
        case K::TimestampTz: return bind_text(s, i, timestamp_text(v.as_int64()));
        case K::Uuid: return bind_blob(s, i, v.as_uuid().data(), v.as_uuid().size());
        case K::Json: return bind_text(s, i, json::to_string(v.as_json()));
        case K::Array: return bind_text(s, i, json::to_string(values_to_json(v.as_array())));
    }
    return sqlite3_bind_null(s, i);
}

// SQLite numbers parameters from 1, so params[0] goes to position 1. A value beyond the last
// placeholder fails with an error that names its position, while a placeholder without a value
// stays NULL.
std::expected<void, error::SqlError> bind_all(sqlite3* db, sqlite3_stmt* s, const std::vector<SqlValue>& params,
                                       std::string_view sql_text) {
    for (std::size_t k = 0; k < params.size(); ++k) {
        int position = static_cast<int>(k + 1);
        if (bind_value(s, position, params[k]) != SQLITE_OK) {
            return std::unexpected(error::SqlError::query(error::SqlQueryErrorKind::Other,
                                                   fmt::format("Failed to bind parameter {}: {}", position,
                                                               text::lossy_utf8(sqlite3_errmsg(db))),
                                                   std::string(sql_text)));
        }
    }
    return {};
}

// Collects the column names once per query, to be shared by its rows. A name that is missing or
// not valid UTF-8 becomes "col" and its position from 0, so the third column would be col2.
std::shared_ptr<const SqlColumns> column_map(sqlite3_stmt* s) {
    int count = sqlite3_column_count(s);
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(s, i);
        if (name && text::is_valid_utf8(name)) {
            names.emplace_back(name);
        } else {
            names.push_back(fmt::format("col{}", i));
        }
    }
    return std::make_shared<const SqlColumns>(std::move(names));
}

// Goes by the storage class of the value in this row, not by the declared column type, so one
// column can yield different kinds in different rows.
SqlValue column_value(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER: {
            sqlite3_int64 v = sqlite3_column_int64(s, i);
            // Values that fit 32 bits become the smaller kind: 2147483647 gives an integer,
            // 2147483648 a big_int.
            if (v >= INT32_MIN && v <= INT32_MAX) return SqlValue::integer(static_cast<std::int32_t>(v));
            return SqlValue::big_int(v);
        }
        case SQLITE_FLOAT: return SqlValue::double_value(sqlite3_column_double(s, i));
        case SQLITE_TEXT: {
            const unsigned char* text = sqlite3_column_text(s, i);
            if (!text) return SqlValue::null();
            // The length is asked for after the text pointer, because fetching the text may
            // convert the value and change its byte count.
            auto size = static_cast<std::size_t>(sqlite3_column_bytes(s, i));
            return SqlValue::text(text::lossy_utf8({reinterpret_cast<const char*>(text), size}));
        }
        case SQLITE_BLOB: {
            const void* blob = sqlite3_column_blob(s, i);
            auto size = static_cast<std::size_t>(sqlite3_column_bytes(s, i));
            // SQLite returns a null pointer for a blob of length zero, so this case is answered
            // before any pointer arithmetic.
            if (!blob || size == 0) return SqlValue::bytes({});
            auto* bytes = static_cast<const std::uint8_t*>(blob);
            return SqlValue::bytes(SqlValue::ByteString(bytes, bytes + size));
        }
        default: return SqlValue::null();
    }
}

}  // namespace

// Lives on the heap so that its address, which statements keep, is unchanged when the
// SqlConnection is moved. The mutex guards db, which is null once closed; path is set while
// opening and not changed after.
struct SqlConnection::Impl {
    std::mutex mutex;
    sqlite3* db = nullptr;
    std::string path;

    ~Impl() {
        // sqlite3_close_v2 accepts statements that are still unfinalized and puts off the real
        // close until the last of them is finalized.
        if (db) sqlite3_close_v2(db);
    }
};

SqlConnection::SqlConnection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// A moved-from connection has a null impl_; the methods test for that and treat it as closed.
SqlConnection::SqlConnection(SqlConnection&&) noexcept = default;
SqlConnection& SqlConnection::operator=(SqlConnection&&) noexcept = default;
SqlConnection::~SqlConnection() = default;

std::expected<SqlConnection, error::SqlError> SqlConnection::open(const SqlConnectOptions& options) {
    if (has_nul(options.path)) return std::unexpected(error::SqlError::connection("Invalid path: contains null byte"));
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(options.path.c_str(), &db, open_flags(options), nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. The message must be copied
        // from it before it is closed, and it must be closed or it would leak.
        std::string message = db ? text::lossy_utf8(sqlite3_errmsg(db)) : errstr_text(rc);
        if (db) sqlite3_close_v2(db);
        return std::unexpected(error::SqlError::connection(fmt::format("Failed to open database: {}", message)));
    }
    if (options.busy_timeout_ms != 0) {
        // SQLite takes an int, so longer waits are capped: 3000000000 becomes 2147483647 ms. A
        // setting of 0 installs no wait, and a locked database is then reported at once.
        auto ms = options.busy_timeout_ms > INT32_MAX ? INT32_MAX : static_cast<int>(options.busy_timeout_ms);
        sqlite3_busy_timeout(db, ms);
    }
    auto impl = std::make_unique<Impl>();
    impl->db = db;
    impl->path = options.path;
    return SqlConnection(std::move(impl));
}

// Runs every statement in the text in turn and discards any rows. If one fails, the later ones are
// not run, but the earlier ones are not undone unless the text opened a transaction.
std::expected<void, error::SqlError> SqlConnection::execute(std::string_view sql_text) {
    if (has_nul(sql_text)) return std::unexpected(null_in_sql(sql_text));
    if (!impl_) return std::unexpected(closed_connection());
    std::lock_guard lock(impl_->mutex);
    if (!impl_->db) return std::unexpected(closed_connection());
    // sqlite3_exec needs a terminated string, which a string_view does not promise. The same copy
    // then goes into the error.
    std::string text(sql_text);
    char* message = nullptr;
    int rc = sqlite3_exec(impl_->db, text.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return {};
    std::string detail = message ? text::lossy_utf8(message) : errstr_text(rc);
    // The message belongs to SQLite and is freed only after it has been copied; freeing null does
    // nothing.
    sqlite3_free(message);
    return std::unexpected(error::SqlError::query(fold_result_code(rc), std::move(detail), std::move(text)));
}

std::expected<std::uint64_t, error::SqlError> SqlConnection::execute_with_params(std::string_view sql_text,
                                                                         const std::vector<SqlValue>& params) {
    if (!impl_) return std::unexpected(closed_connection());
    std::lock_guard lock(impl_->mutex);
    sqlite3* db = impl_->db;
    if (!db) return std::unexpected(closed_connection());
    auto stmt = prepare_statement(db, sql_text);
    if (!stmt) return std::unexpected(stmt.error());
    if (!*stmt) return 0;  // only white space or comments: nothing to run
    if (auto bound = bind_all(db, stmt->get(), params, sql_text); !bound) return std::unexpected(bound.error());
    int rc = sqlite3_step(stmt->get());
    // A row counts as success too: the statement is stepped once, and the row itself is ignored.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return std::unexpected(from_connection(db, sql_text));
    return static_cast<std::uint64_t>(sqlite3_changes64(db));
}

// Builds on query_each, copying each row as it passes. If a later step fails, the rows gathered so
// far are dropped and only the error is returned.
std::expected<std::vector<SqlRow>, error::SqlError> SqlConnection::query(std::string_view sql_text,
                                                                  const std::vector<SqlValue>& params) {
    std::vector<SqlRow> rows;
    auto done = query_each(sql_text, params, [&](const SqlRowView& row) { rows.push_back(row.row()); });
    if (!done) return std::unexpected(std::move(done.error()));
    return rows;
}

// Streams rows without storing them. The mutex is held while `each` runs, so the callback must not
// use this connection or its statements: the mutex is not recursive. The view and any text taken
// from it must not be kept after the callback returns.
std::expected<void, error::SqlError> SqlConnection::query_each(std::string_view sql_text,
                                                               const std::vector<SqlValue>& params,
                                                               const std::function<void(const SqlRowView&)>& each) {
    if (!impl_) return std::unexpected(closed_connection());
    std::lock_guard lock(impl_->mutex);
    sqlite3* db = impl_->db;
    if (!db) return std::unexpected(closed_connection());
    auto stmt = prepare_statement(db, sql_text);
    if (!stmt) return std::unexpected(stmt.error());
    if (!*stmt) return {};
    if (auto bound = bind_all(db, stmt->get(), params, sql_text); !bound) return std::unexpected(bound.error());
    // One view serves the whole loop, since it reads whatever row the statement currently stands
    // on.
    const SqlRowView view(stmt->get(), column_map(stmt->get()));
    for (;;) {
        int rc = sqlite3_step(stmt->get());
        if (rc == SQLITE_DONE) return {};
        if (rc != SQLITE_ROW) return std::unexpected(from_connection(db, sql_text));
        each(view);
    }
}

namespace {

// SQLite's column functions take a non-const statement, so the constness of the view's pointer is
// removed here.
sqlite3_stmt* statement_of(const void* statement) { return static_cast<sqlite3_stmt*>(const_cast<void*>(statement)); }

}  // namespace

// Answers only for values stored as integers; the text "5" or the real 5.0 gives nullopt rather
// than being converted.
std::optional<std::int64_t> SqlRowView::integer(std::size_t position) const {
    sqlite3_stmt* s = statement_of(statement_);
    const int i = static_cast<int>(position);
    if (sqlite3_column_type(s, i) != SQLITE_INTEGER) return std::nullopt;
    return sqlite3_column_int64(s, i);
}

// Returns a view of SQLite's own memory, which the next step or the end of the statement
// invalidates. Text that is not valid UTF-8 gives nullopt here, whereas row() converts it.
std::optional<std::string_view> SqlRowView::text(std::size_t position) const {
    sqlite3_stmt* s = statement_of(statement_);
    const int i = static_cast<int>(position);
    if (sqlite3_column_type(s, i) != SQLITE_TEXT) return std::nullopt;
    const unsigned char* bytes = sqlite3_column_text(s, i);
    if (!bytes) return std::nullopt;
    const std::string_view out(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
    if (!text::is_valid_utf8(out)) return std::nullopt;
    return out;
}

bool SqlRowView::is_null(std::size_t position) const {
    return sqlite3_column_type(statement_of(statement_), static_cast<int>(position)) == SQLITE_NULL;
}

// Copies the values, so the result outlives the statement, and shares the column names with the
// other rows of the query.
SqlRow SqlRowView::row() const {
    sqlite3_stmt* s = statement_of(statement_);
    std::vector<SqlValue> values;
    values.reserve(columns_->names.size());
    for (std::size_t i = 0; i < columns_->names.size(); ++i) values.push_back(column_value(s, static_cast<int>(i)));
    return SqlRow(std::move(values), columns_);
}

// Keeps the SQL beside the compiled statement so that errors in later runs can quote it.
struct SqlStatement::Handle {
    Statement stmt;
    std::string sql;
};

std::expected<SqlStatement, error::SqlError> SqlConnection::prepare(std::string_view sql_text) {
    if (!impl_) return std::unexpected(closed_connection());
    std::lock_guard lock(impl_->mutex);
    if (!impl_->db) return std::unexpected(closed_connection());
    auto stmt = prepare_statement(impl_->db, sql_text);
    if (!stmt) return std::unexpected(stmt.error());
    // Empty SQL is an error here, unlike in execute_with_params, because the caller expects a
    // statement that can be run.
    if (!*stmt) return std::unexpected(error::SqlError::query(error::SqlQueryErrorKind::InvalidStatement, "SQL holds no statement",
                                                       std::string(sql_text)));
    auto handle = std::make_unique<SqlStatement::Handle>(std::move(*stmt), std::string(sql_text));
    return SqlStatement(impl_.get(), std::move(handle));
}

SqlStatement::SqlStatement(SqlConnection::Impl* connection, std::unique_ptr<Handle> handle)
    : connection_(connection), handle_(std::move(handle)) {}
SqlStatement::SqlStatement(SqlStatement&&) noexcept = default;
SqlStatement& SqlStatement::operator=(SqlStatement&&) noexcept = default;

SqlStatement::~SqlStatement() {
    // A moved-from statement has no handle and must not touch the connection. Otherwise finalizing
    // happens under the mutex, as other threads may be using the same database.
    if (!handle_) return;
    std::lock_guard lock(connection_->mutex);
    handle_.reset();
}

std::expected<std::uint64_t, error::SqlError> SqlStatement::execute(const std::vector<SqlValue>& params) {
    std::lock_guard lock(connection_->mutex);
    sqlite3* db = connection_->db;
    // After close() the compiled statement still exists but db is null, so the call is refused
    // before SQLite is reached.
    if (!db || !handle_) return std::unexpected(closed_connection());
    sqlite3_stmt* s = handle_->stmt.get();
    sqlite3_reset(s);
    // A reset keeps the old bindings. Without this line, running with {1, 2} and then {3} would
    // reuse 2 for the second parameter; now it is NULL.
    sqlite3_clear_bindings(s);
    if (auto bound = bind_all(db, s, params, handle_->sql); !bound) return std::unexpected(bound.error());
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // The error is captured first, because the reset is another SQLite call on the connection
        // and may replace its message.
        auto error = from_connection(db, handle_->sql);
        sqlite3_reset(s);
        return std::unexpected(std::move(error));
    }
    // Ends the run right away, so a statement that stopped on a row does not keep its read
    // transaction open until the next call.
    sqlite3_reset(s);
    return static_cast<std::uint64_t>(sqlite3_changes64(db));
}

void SqlConnection::close() {
    if (!impl_) return;
    std::lock_guard lock(impl_->mutex);
    if (impl_->db) sqlite3_close_v2(impl_->db);
    // Clearing the pointer makes a second close() harmless and keeps the destructor of Impl from
    // closing the handle again.
    impl_->db = nullptr;
}

// The path stays available after close(). A moved-from connection gets a static empty string, so
// the returned reference is valid in both cases.
const std::string& SqlConnection::path() const {
    static const std::string kNone;
    return impl_ ? impl_->path : kNone;
}

bool SqlConnection::is_open() const {
    if (!impl_) return false;
    std::lock_guard lock(impl_->mutex);  // close() may run on another thread
    return impl_->db != nullptr;
}

}  // namespace sql
