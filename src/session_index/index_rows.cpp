/*
 * Reads and writes the rows of the sessions table, and the last-sync value in meta, over a
 * connection the caller has already opened. The writers share one path: make sure the schema is
 * there, begin an immediate transaction, run the statements, set the last-sync time and commit, so
 * that rows and time change together or not at all. Values go in through row_params and come out
 * through plain_row or, when that declines a row, through read_row. SQL failures come back as
 * session errors that start with the step that failed.
 */
#include "session_index/index_rows.hpp"

#include <charconv>
#include <limits>

#include <fmt/format.h>

#include "session_index/index_open.hpp"
#include "session_index/index_sql.hpp"
#include "sql/sql_transaction.hpp"

namespace session_index {

namespace {

using sql::SqlValue;

// SQLite integers are signed 64-bit, so a value above 9223372036854775807 cannot be stored. It is
// refused here because the cast would turn 2^63 into a negative number, which non_negative would
// then reject when the row is read back.
error::Result<std::int64_t> to_sqlite_integer(std::string_view field, std::uint64_t value) {
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return error::fail(error::Error::session(fmt::format("{} exceeds SQLite INTEGER range: {}", field, value)));
    }
    return static_cast<std::int64_t>(value);
}

// The order must match ?1 to ?8 in kUpsertSession and kInsertSession, which list the columns
// alike. An absent name is bound as NULL, which keeps it distinct from an empty one.
error::Result<std::vector<SqlValue>> row_params(const SessionIndexRow& row) {
    auto count = to_sqlite_integer("message_count", row.message_count);
    if (!count) return error::fail(count.error());
    auto size = to_sqlite_integer("size_bytes", row.size_bytes);
    if (!size) return error::fail(size.error());
    return std::vector<SqlValue>{
        SqlValue::text(row.path),
        SqlValue::text(row.id),
        SqlValue::text(row.cwd),
        SqlValue::text(row.timestamp),
        SqlValue::big_int(*count),
        SqlValue::big_int(row.last_modified_ms),
        SqlValue::big_int(*size),
        row.name ? SqlValue::text(*row.name) : SqlValue::null(),
    };
}

// Stored as decimal text because meta.value is a TEXT column; parse_signed turns it back into a
// number. It runs inside the caller's transaction, so it is undone with the rows if the commit is
// not reached.
error::Result<void> set_last_sync(sql::SqlConnection& connection) {
    auto done = connection.execute_with_params(sql_text::kSetLastSync,
                                               {SqlValue::text(fmt::format("{}", now_epoch_ms()))});
    if (!done) return error::fail(step_error("Meta update failed", done.error()));
    return {};
}

error::Result<void> commit(sql::SqlTransaction& tx) {
    if (auto done = tx.commit(); !done) return error::fail(step_error("COMMIT failed", done.error()));
    return {};
}

// An immediate transaction takes SQLite's write lock here and not at the first write, so a clash
// with another writer shows up as "BEGIN failed" before a statement has run.
error::Result<sql::SqlTransaction> begin(sql::SqlConnection& connection) {
    auto tx = sql::SqlTransaction::begin_immediate(connection);
    if (!tx) return error::fail(step_error("BEGIN failed", tx.error()));
    return std::move(*tx);
}

template <class T>
error::Result<T> read_column(std::expected<T, error::SqlError> value, std::string_view column) {
    if (!value) return error::fail(step_error(fmt::format("get {}", column), value.error()));
    return std::move(*value);
}

// The counterpart of to_sqlite_integer. SQLite would store a negative count without complaint, and
// casting -1 would give 18446744073709551615.
error::Result<std::uint64_t> non_negative(std::string_view field, std::int64_t value) {
    if (value < 0) return error::fail(error::Error::session(fmt::format("{} must be non-negative in session index: {}", field, value)));
    return static_cast<std::uint64_t>(value);
}

// The order of the checks decides which error is reported when several values are bad. The sign of
// message_count, for instance, is tested only after the four texts, so a row with a negative count
// and an unreadable path reports the path.
error::Result<SessionIndexRow> read_row(const sql::SqlRow& r) {
    auto count = read_column(r.get_integer("message_count"), "message_count");
    if (!count) return error::fail(count.error());
    auto size = read_column(r.get_integer("size_bytes"), "size_bytes");
    if (!size) return error::fail(size.error());
    SessionIndexRow row;
    for (auto [column, target] : {std::pair{"path", &row.path}, std::pair{"id", &row.id}, std::pair{"cwd", &row.cwd},
                                  std::pair{"timestamp", &row.timestamp}}) {
        auto text = read_column(r.get_text(column), column);
        if (!text) return error::fail(text.error());
        *target = std::move(*text);
    }
    auto checked_count = non_negative("message_count", *count);
    if (!checked_count) return error::fail(checked_count.error());
    auto modified = read_column(r.get_integer("last_modified_ms"), "last_modified_ms");
    if (!modified) return error::fail(modified.error());
    auto checked_size = non_negative("size_bytes", *size);
    if (!checked_size) return error::fail(checked_size.error());
    auto name = read_column(r.get_optional_text("name"), "name");
    if (!name) return error::fail(name.error());
    row.message_count = *checked_count;
    row.last_modified_ms = *modified;
    row.size_bytes = *checked_size;
    row.name = std::move(*name);
    return row;
}

// Where the listing's columns are, by name.
struct ColumnPositions {
    std::size_t path, id, cwd, timestamp, message_count, last_modified_ms, size_bytes, name;
};
using ListingColumns = std::optional<ColumnPositions>;

// Looks the names up once per query so that plain_row can go by position. One missing column gives
// none for the whole listing, and each row then goes through read_row, which looks its values up
// by name.
ListingColumns listing_columns(const sql::SqlColumns& columns) {
    ColumnPositions at{};
    for (auto [column, target] : {std::pair{"path", &at.path}, std::pair{"id", &at.id}, std::pair{"cwd", &at.cwd},
                                  std::pair{"timestamp", &at.timestamp}, std::pair{"message_count", &at.message_count},
                                  std::pair{"last_modified_ms", &at.last_modified_ms},
                                  std::pair{"size_bytes", &at.size_bytes}, std::pair{"name", &at.name}}) {
        const auto position = columns.find(column);
        if (!position) return std::nullopt;
        *target = *position;
    }
    return at;
}

// The row read straight from the query when every value has its plain kind (integers, valid
// text, a name that is text or NULL) and the counts are not negative; none otherwise, and
// read_row then gives the row or the error.
std::optional<SessionIndexRow> plain_row(const sql::SqlRowView& view, const ColumnPositions& at) {
    const auto count = view.integer(at.message_count);
    const auto size = view.integer(at.size_bytes);
    const auto modified = view.integer(at.last_modified_ms);
    if (!count || !size || !modified || *count < 0 || *size < 0) return std::nullopt;
    const auto path = view.text(at.path);
    const auto id = view.text(at.id);
    const auto cwd = view.text(at.cwd);
    const auto timestamp = view.text(at.timestamp);
    if (!path || !id || !cwd || !timestamp) return std::nullopt;
    std::optional<std::string> name;
    // NULL is a valid absent name, whereas a name of some other kind that cannot be viewed as text
    // makes the whole row decline.
    if (!view.is_null(at.name)) {
        const auto text = view.text(at.name);
        if (!text) return std::nullopt;
        name.emplace(*text);
    }
    // The strings are copied only after the last check has passed, so a declined row costs no
    // copies. The result needs its own strings because query_rows keeps it after the callback has
    // returned.
    return SessionIndexRow{std::string(*path), std::string(*id), std::string(*cwd), std::string(*timestamp),
                           static_cast<std::uint64_t>(*count), *modified, static_cast<std::uint64_t>(*size), std::move(name)};
}

// std::from_chars accepts a leading minus but no plus, so one plus is stripped first. "+12" gives
// 12, while "+-5" has to be refused by hand, as the remaining "-5" would parse.
std::optional<std::int64_t> parse_signed(std::string_view text) {
    bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "12x" stops at the x and gives none, as does a value
    // outside the 64-bit range.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

error::Result<void> upsert_row(const SessionIndexRow& row, sql::SqlConnection& connection) {
    if (auto schema = ensure_schema(connection); !schema) return schema;
    auto tx = begin(connection);
    if (!tx) return error::fail(tx.error());
    auto params = row_params(row);
    if (!params) return error::fail(params.error());  // the transaction rolls back as it goes
    if (auto done = connection.execute_with_params(sql_text::kUpsertSession, *params); !done) {
        return error::fail(step_error("Insert failed", done.error()));
    }
    // Every change to the rows has to set this time in the same transaction: reindex_changed takes
    // an unchanged time to mean that nobody has written since it listed the rows.
    if (auto done = set_last_sync(connection); !done) return done;
    return commit(*tx);
}

error::Result<void> replace_all_rows(const std::vector<SessionIndexRow>& rows, sql::SqlConnection& connection) {
    if (auto schema = ensure_schema(connection); !schema) return schema;
    auto tx = begin(connection);
    if (!tx) return error::fail(tx.error());
    // The old rows must go first, since kInsertSession has no conflict clause and would fail on a
    // path still present. For the same reason a path that occurs twice in `rows` fails the whole
    // replacement.
    if (auto done = connection.execute_with_params(sql_text::kDeleteAll, {}); !done) {
        return error::fail(step_error("Delete failed", done.error()));
    }
    // One prepared insert for all rows: the rebuild writes thousands.
    auto insert = connection.prepare(sql_text::kInsertSession);
    if (!insert) return error::fail(step_error("Insert failed", insert.error()));
    for (const auto& row : rows) {
        auto params = row_params(row);
        if (!params) return error::fail(params.error());
        if (auto done = insert->execute(*params); !done) return error::fail(step_error("Insert failed", done.error()));
    }
    if (auto done = set_last_sync(connection); !done) return done;
    return commit(*tx);
}

// Deletions run before upserts, so a path found in both lists ends up present with its changed
// values. With both lists empty no row statement is prepared, but the last-sync time is still set,
// which records that the index was checked.
error::Result<void> apply_row_changes(const std::vector<SessionIndexRow>& changed,
                                      const std::vector<std::string>& removed, sql::SqlConnection& connection) {
    if (auto schema = ensure_schema(connection); !schema) return schema;
    auto tx = begin(connection);
    if (!tx) return error::fail(tx.error());
    if (!removed.empty()) {
        auto drop = connection.prepare(sql_text::kDeleteSession);
        if (!drop) return error::fail(step_error("Delete failed", drop.error()));
        for (const std::string& path : removed) {
            if (auto done = drop->execute({SqlValue::text(path)}); !done) {
                return error::fail(step_error("Delete failed", done.error()));
            }
        }
    }
    if (!changed.empty()) {
        // An upsert and not a plain insert, because `changed` may mix new paths with paths that
        // already have a row. If a path is repeated, the last one wins.
        auto upsert = connection.prepare(sql_text::kUpsertSession);
        if (!upsert) return error::fail(step_error("Insert failed", upsert.error()));
        for (const auto& row : changed) {
            auto params = row_params(row);
            if (!params) return error::fail(params.error());
            if (auto done = upsert->execute(*params); !done) return error::fail(step_error("Insert failed", done.error()));
        }
    }
    if (auto done = set_last_sync(connection); !done) return done;
    return commit(*tx);
}

error::Result<std::vector<SessionIndexRow>> query_rows(sql::SqlConnection& connection) {
    if (auto schema = ensure_schema(connection); !schema) return error::fail(schema.error());
    std::vector<SessionIndexRow> rows;
    std::optional<error::Error> bad_row;  // the first; the query still runs to its end
    // Two levels of optional: the outer one is empty until the first row arrives, the inner one
    // when a column is missing. With a single level, a failed lookup would be repeated for each
    // row.
    std::optional<ListingColumns> columns;
    auto done = connection.query_each(sql_text::kListSessions, {}, [&](const sql::SqlRowView& view) {
        // The callback returns nothing and so cannot stop the query; after the first bad row the
        // remaining ones are passed over without being read.
        if (bad_row) return;
        if (!columns) columns = listing_columns(view.columns());
        if (auto row = *columns ? plain_row(view, **columns) : std::nullopt) {
            rows.push_back(std::move(*row));
            return;
        }
        auto row = read_row(view.row());
        if (!row) {
            bad_row = row.error();
            return;
        }
        rows.push_back(std::move(*row));
    });
    // A failure of the query itself takes precedence over a bad row met on the way. In both cases
    // the rows gathered so far are dropped.
    if (!done) return error::fail(step_error("Query failed", done.error()));
    if (bad_row) return error::fail(std::move(*bad_row));
    return rows;
}

error::Result<std::optional<std::int64_t>> read_last_sync_epoch_ms(sql::SqlConnection& connection) {
    auto result = connection.query(sql_text::kReadLastSync);
    if (!result) return error::fail(step_error("Query meta failed", result.error()));
    // A missing entry is not an error: it gives an empty optional, as does text that parse_signed
    // refuses. Callers see an error only when the query or the reading of the column fails.
    if (result->empty()) return std::optional<std::int64_t>{};
    auto text = (*result)[0].get_text("value");
    if (!text) return error::fail(step_error("get meta value", text.error()));
    return parse_signed(*text);
}

}  // namespace session_index
