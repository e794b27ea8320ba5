/*
 * Checks the SQLite wrapper against real database files: opening, running SQL, binding and reading
 * values, prepared statements, closing and transactions. The fixture opens a new file for each
 * test that uses it, so such a test starts without tables and makes its own. Values go in as
 * positional parameters and come back as rows. Many expected texts contain SQLite's own messages,
 * so they pin how an error is wrapped as well as when it occurs.
 */
#include <chrono>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "sql/result_code.hpp"
#include "sql/sql_connection.hpp"
#include "sql/sql_transaction.hpp"
#include "support/temp_dir.hpp"

namespace {

using sql::SqlConnection;
using sql::SqlConnectOptions;
using error::SqlQueryErrorKind;
using sql::SqlValue;

// Both switches are set because naming one drops the default flags: read_write alone would not
// create the missing file. The timeout is a parameter so that the busy test can ask for a short
// one.
SqlConnectOptions rw_create(const std::filesystem::path& path, std::uint32_t busy_ms = 5000) {
    SqlConnectOptions o;
    o.path = path.string();
    o.read_write = true;
    o.create = true;
    o.busy_timeout_ms = busy_ms;
    return o;
}

// GoogleTest builds a new fixture object for each test, so no rows carry over. Members are
// destroyed in reverse order, which closes db while dir still exists; swapping the two
// declarations would turn that round.
class SqlConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = SqlConnection::open(rw_create(dir.path() / "t.sqlite"));
        // A failed ASSERT in SetUp keeps the test body from running, so conn() is not called on an
        // empty optional.
        ASSERT_TRUE(opened) << opened.error().display();
        db.emplace(std::move(*opened));
    }
    SqlConnection& conn() { return *db; }

    test_support::TempDir dir;
    std::optional<SqlConnection> db;
};

TEST(SqlOpenFlags, BuiltFromTheSwitches) {
    // With no switch set the flags fall back to read-write plus create. As soon as one is set,
    // just the named flags are used, so read_write alone gives no SQLITE_OPEN_CREATE.
    SqlConnectOptions none;
    EXPECT_EQ(sql::open_flags(none), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    SqlConnectOptions ro;
    ro.read_only = true;
    EXPECT_EQ(sql::open_flags(ro), SQLITE_OPEN_READONLY);
    SqlConnectOptions rw;
    rw.read_write = true;
    EXPECT_EQ(sql::open_flags(rw), SQLITE_OPEN_READWRITE);
    SqlConnectOptions all;
    all.read_only = all.read_write = all.create = all.uri = all.no_mutex = all.full_mutex = true;
    all.shared_cache = all.private_cache = true;
    EXPECT_EQ(sql::open_flags(all), SQLITE_OPEN_READONLY | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                        SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_FULLMUTEX |
                                        SQLITE_OPEN_SHAREDCACHE | SQLITE_OPEN_PRIVATECACHE);
}

TEST(SqlOpen, FailuresAreConnectionErrors) {
    test_support::TempDir dir;
    SqlConnectOptions nul;
    // The length 3 is needed: built from the bare literal, the string would stop at the null byte
    // and hold just "a".
    nul.path = std::string("a\0b", 3);
    EXPECT_EQ(SqlConnection::open(nul).error().display(), "Connection error: Invalid path: contains null byte");

    // read_write without create on a missing file: SQLite refuses and nothing is created.
    SqlConnectOptions missing;
    missing.path = (dir / "absent.sqlite").string();
    missing.read_write = true;
    EXPECT_EQ(SqlConnection::open(missing).error().display(),
              "Connection error: Failed to open database: unable to open database file");
    EXPECT_FALSE(std::filesystem::exists(dir / "absent.sqlite"));
}

TEST(SqlResultCodes, FoldIntoQueryKinds) {
    const std::pair<int, SqlQueryErrorKind> cases[] = {
        {SQLITE_CONSTRAINT, SqlQueryErrorKind::ConstraintViolation},
        {SQLITE_NOTFOUND, SqlQueryErrorKind::NotFound},
        {SQLITE_PERM, SqlQueryErrorKind::PermissionDenied},
        {SQLITE_AUTH, SqlQueryErrorKind::PermissionDenied},
        {SQLITE_TOOBIG, SqlQueryErrorKind::TooLarge},
        {SQLITE_BUSY, SqlQueryErrorKind::Busy},
        {SQLITE_LOCKED, SqlQueryErrorKind::Busy},
        {SQLITE_INTERRUPT, SqlQueryErrorKind::Interrupted},
        {SQLITE_ERROR, SqlQueryErrorKind::Other},
        {SQLITE_CANTOPEN, SqlQueryErrorKind::Other},
    };
    for (const auto& [code, kind] : cases) EXPECT_EQ(sql::fold_result_code(code), kind) << code;
}

TEST_F(SqlConnectionTest, ExecuteReportsSqliteTextKindAndStatement) {
    ASSERT_TRUE(conn().execute("CREATE TABLE t (k TEXT PRIMARY KEY, n INTEGER); INSERT INTO t VALUES ('a', 1)"));
    auto dup = conn().execute("INSERT INTO t VALUES ('a', 2)");
    ASSERT_FALSE(dup);
    EXPECT_EQ(dup.error().display(), "Query error: UNIQUE constraint failed: t.k");
    EXPECT_EQ(dup.error().query_kind(), SqlQueryErrorKind::ConstraintViolation);
    EXPECT_EQ(dup.error().sql(), "INSERT INTO t VALUES ('a', 2)");

    // The view spans 22 characters: 9 for "SELECT 1;", the null byte and 12 for the DROP. Without
    // the explicit length it would end at the null byte and hold a valid statement.
    auto nul = conn().execute(std::string_view("SELECT 1;\0DROP TABLE t", 22));
    EXPECT_EQ(nul.error().display(), "Query error: SQL contains null byte");
    EXPECT_EQ(nul.error().query_kind(), SqlQueryErrorKind::InvalidStatement);

    // SQLite reports a syntax error as SQLITE_ERROR, which folds into Other and not into
    // InvalidStatement.
    auto syntax = conn().query("SELEKT 1");
    EXPECT_EQ(syntax.error().display(), "Query error: near \"SELEKT\": syntax error");
    EXPECT_EQ(syntax.error().query_kind(), SqlQueryErrorKind::Other);
}

TEST_F(SqlConnectionTest, ExecuteWithParamsRunsOnlyTheFirstStatementAndCountsChanges) {
    ASSERT_TRUE(conn().execute("CREATE TABLE t (k TEXT, n INTEGER)"));
    // The second INSERT would add a row 'x' if it ran; the count of 1 and the single row 'a' show
    // that the text after the first semicolon is left alone.
    auto changed = conn().execute_with_params("INSERT INTO t VALUES (?1, ?2); INSERT INTO t VALUES ('x', 9)",
                                              {SqlValue::text("a"), SqlValue::integer(1)});
    ASSERT_TRUE(changed) << changed.error().display();
    EXPECT_EQ(*changed, 1u);
    auto rows = conn().query("SELECT k FROM t");
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].get_text("k").value(), "a");

    ASSERT_TRUE(conn().execute_with_params("INSERT INTO t VALUES ('b', 2)", {}));
    EXPECT_EQ(conn().execute_with_params("UPDATE t SET n = n + 1", {}).value(), 2u);
}

TEST_F(SqlConnectionTest, BindingCountMismatches) {
    ASSERT_TRUE(conn().execute("CREATE TABLE t (a, b, c)"));
    // The fourth value has no placeholder, so binding it at index 4 fails and the insert does not
    // run. detail() gives the message without the "Query error: " prefix that display() shows.
    auto extra = conn().execute_with_params(
        "INSERT INTO t VALUES (?1, ?2, ?3)",
        {SqlValue::integer(1), SqlValue::integer(2), SqlValue::integer(3), SqlValue::integer(4)});
    ASSERT_FALSE(extra);
    EXPECT_EQ(extra.error().query_kind(), SqlQueryErrorKind::Other);
    EXPECT_EQ(extra.error().detail(), "Failed to bind parameter 4: column index out of range");

    // Too few values are accepted: SQLite treats an unbound parameter as NULL, so b and c come
    // back null.
    ASSERT_TRUE(conn().execute_with_params("INSERT INTO t VALUES (?1, ?2, ?3)", {SqlValue::integer(1)}));
    auto rows = conn().query("SELECT a, b, c FROM t");
    ASSERT_EQ(rows->size(), 1u);  // the refused insert left nothing behind
    EXPECT_EQ((*rows)[0].get_integer("a").value(), 1);
    EXPECT_TRUE((*rows)[0].get("b")->is_null());
    EXPECT_TRUE((*rows)[0].get("c")->is_null());
}

TEST_F(SqlConnectionTest, EveryKindBindsAsItsStorageForm) {
    // x has no declared type, so SQLite applies no conversion and typeof() shows the storage class
    // that was bound. In a TEXT column the integers would be stored as text.
    ASSERT_TRUE(conn().execute("CREATE TABLE v (i INTEGER PRIMARY KEY, x)"));
    // Expected texts are the storage class, a bar, then the value. Times count microseconds:
    // 45'296'789'000 is 45296.789 seconds, so 12:34:56.789, while a leftover of 500 microseconds
    // is below one millisecond and is not shown. UUID bytes not given are zero, and the JSON keys
    // come out sorted, "a" before "b".
    const std::vector<std::pair<SqlValue, const char*>> cases = {
        {SqlValue::null(), "null|"},
        {SqlValue::default_value(), "null|"},
        {SqlValue::boolean(true), "integer|1"},
        {SqlValue::tiny_int(-8), "integer|-8"},
        {SqlValue::small_int(300), "integer|300"},
        {SqlValue::integer(-5), "integer|-5"},
        {SqlValue::big_int(2'147'483'648), "integer|2147483648"},
        {SqlValue::float_value(0.5f), "real|0.5"},
        {SqlValue::double_value(2.25), "real|2.25"},
        {SqlValue::decimal("12.50"), "text|12.50"},
        {SqlValue::text("hi"), "text|hi"},
        {SqlValue::bytes({0x00, 0xFF}), "blob|00FF"},
        {SqlValue::bytes({}), "blob|"},
        {SqlValue::date(0), "text|1970-01-01"},
        {SqlValue::date(-1), "text|1969-12-31"},
        {SqlValue::time(45'296'789'000), "text|12:34:56.789"},
        {SqlValue::time(45'296'000'500), "text|12:34:56"},
        {SqlValue::timestamp(1'000), "text|1970-01-01T00:00:00.001"},
        {SqlValue::timestamp_tz(0), "text|1970-01-01T00:00:00"},
        {SqlValue::uuid({0x3f, 0x2a}), "blob|3F2A0000000000000000000000000000"},
        {SqlValue::json(nlohmann::json{{"b", 2}, {"a", nullptr}}), R"(text|{"a":null,"b":2})"},
        {SqlValue::array({SqlValue::integer(1), SqlValue::text("a"), SqlValue::bytes({0x00, 0xFF})}),
         R"(text|[1,"a","AP8="])"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ASSERT_TRUE(conn().execute_with_params("INSERT INTO v (i, x) VALUES (?1, ?2)",
                                               {SqlValue::big_int(static_cast<std::int64_t>(i)), cases[i].first}));
    }
    // Blobs are shown in hex so that they can be compared as text. The coalesce is needed because
    // joining NULL with || gives NULL, which would lose the "null|" prefix as well.
    auto rows = conn().query(
        "SELECT typeof(x) || '|' || CASE typeof(x) WHEN 'blob' THEN hex(x) ELSE coalesce(x, '') END AS shown "
        "FROM v ORDER BY i");
    ASSERT_TRUE(rows) << rows.error().display();
    ASSERT_EQ(rows->size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ((*rows)[i].get_text("shown").value(), cases[i].second) << cases[i].first.type_name();
    }
}

TEST_F(SqlConnectionTest, ColumnValuesAndRowAccess) {
    // 2147483648 is one more than a signed 32-bit integer can hold, so it becomes BigInt while -5
    // stays Int; get_integer reads both.
    auto rows = conn().query(
        "SELECT 2147483648 AS big, -5 AS small, 1.5 AS f, 'a' AS t, x'00ff' AS b, NULL AS n, "
        "1 AS dup, 2 AS dup, CAST(x'61ff62' AS TEXT) AS bad");
    ASSERT_TRUE(rows) << rows.error().display();
    ASSERT_EQ(rows->size(), 1u);
    const auto& row = (*rows)[0];
    EXPECT_EQ(row.get("big")->kind(), SqlValue::Kind::BigInt);
    EXPECT_EQ(row.get("small")->kind(), SqlValue::Kind::Int);
    EXPECT_EQ(row.get_integer("big").value(), 2'147'483'648);
    EXPECT_EQ(row.get_integer("small").value(), -5);
    EXPECT_EQ(row.get("f")->kind(), SqlValue::Kind::Double);
    EXPECT_EQ(row.get("b")->as_bytes(), (SqlValue::ByteString{0x00, 0xFF}));
    EXPECT_EQ(row.get("dup")->as_int64(), 2);  // the later column of a shared name
    // 0xFF is not valid UTF-8 and is replaced by U+FFFD, the bytes EF BF BD. The literal is split
    // because a 'b' straight after \xBD would be read as another hex digit.
    EXPECT_EQ(row.get_text("bad").value(), "a\xEF\xBF\xBD"
                                           "b");
    // A missing column gives a null pointer here, whereas a column holding NULL gives a value for
    // which is_null() is true.
    EXPECT_EQ(row.get("absent"), nullptr);

    EXPECT_EQ(row.get_integer("n").error().display(), "Type error in column 'n': expected i64, found NULL");
    EXPECT_EQ(row.get_integer("t").error().display(), "Type error in column 't': expected i64, found TEXT");
    EXPECT_EQ(row.get_integer("absent").error().display(),
              "Type error in column 'absent': expected i64, found column 'absent' not found");
    EXPECT_EQ(row.get_text("small").error().display(), "Type error in column 'small': expected String, found INTEGER");
    EXPECT_EQ(row.get_text("n").error().display(), "Type error in column 'n': expected String, found NULL");
    // The optional getter turns NULL into an empty optional inside a success, but an absent column
    // is still an error, so a misspelt name does not pass for NULL.
    EXPECT_FALSE(row.get_optional_text("n").value().has_value());
    EXPECT_EQ(row.get_optional_text("t").value(), "a");
    EXPECT_FALSE(row.get_optional_text("absent").has_value());
    EXPECT_EQ(row.columns().names.size(), 9u);
}

TEST_F(SqlConnectionTest, RowsReadInPlaceGiveWhatQueryGivesAndPlainValuesOnlyForPlainKinds) {
    ASSERT_TRUE(conn().execute(
        "CREATE TABLE k (v); INSERT INTO k VALUES (2147483648), (-5), (1.5), ('a'), (x'00ff'), (NULL), "
        "(CAST(x'61ff62' AS TEXT)), ('')"));
    constexpr std::string_view kSelect = "SELECT v FROM k ORDER BY rowid";
    const auto kept = conn().query(kSelect).value();
    std::vector<sql::SqlRow> handed;
    std::vector<std::pair<std::optional<std::int64_t>, std::optional<std::string>>> plain;
    ASSERT_TRUE(conn().query_each(kSelect, {}, [&](const sql::SqlRowView& view) {
        handed.push_back(view.row());
        const auto text = view.text(0);
        plain.emplace_back(view.integer(0), text ? std::optional<std::string>(*text) : std::nullopt);
    }));
    ASSERT_EQ(handed.size(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(handed[i].values(), kept[i].values()) << i;
    using P = decltype(plain)::value_type;
    // One pair per inserted row, integer first. The real, the blob, the NULL and the text with the
    // invalid byte give neither, so a caller must take the full row for those. The empty string
    // gives "" and not nullopt.
    EXPECT_EQ(plain, (std::vector<P>{{2'147'483'648, std::nullopt}, {-5, std::nullopt}, {std::nullopt, std::nullopt},
                                     {std::nullopt, "a"}, {std::nullopt, std::nullopt}, {std::nullopt, std::nullopt},
                                     {std::nullopt, std::nullopt}, {std::nullopt, ""}}));

    const auto failed = conn().query_each("SELECT v FROM nowhere", {}, [](const sql::SqlRowView&) {});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().display(), conn().query("SELECT v FROM nowhere").error().display());
}

TEST_F(SqlConnectionTest, NullIntegerColumnNamesTheColumn) {
    ASSERT_TRUE(conn().execute("CREATE TABLE s (message_count INTEGER); INSERT INTO s VALUES (NULL)"));
    auto rows = conn().query("SELECT message_count FROM s");
    EXPECT_EQ((*rows)[0].get_integer("message_count").error().display(),
              "Type error in column 'message_count': expected i64, found NULL");
}

TEST_F(SqlConnectionTest, RowsShareOneColumnMapAndStatementsWithoutColumnsGiveEmptyRows) {
    ASSERT_TRUE(conn().execute("CREATE TABLE t (k); INSERT INTO t VALUES (1), (2), (3)"));
    auto rows = conn().query("SELECT k FROM t ORDER BY k DESC");
    ASSERT_EQ(rows->size(), 3u);
    // The addresses are compared: rows of one result refer to a single column list, not to equal
    // copies.
    EXPECT_EQ(&(*rows)[0].columns(), &(*rows)[2].columns());
    EXPECT_EQ((*rows)[0].get_integer("k").value(), 3);
    auto none = conn().query("DELETE FROM t WHERE k = 1");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST_F(SqlConnectionTest, PreparedStatementRunsRepeatedlyWithFreshParameters) {
    ASSERT_TRUE(conn().execute("CREATE TABLE t (k TEXT PRIMARY KEY, n INTEGER)"));
    auto insert = conn().prepare("INSERT INTO t VALUES (?1, ?2)");
    ASSERT_TRUE(insert) << insert.error().display();
    EXPECT_EQ(insert->execute({SqlValue::text("a"), SqlValue::integer(1)}).value(), 1u);
    EXPECT_EQ(insert->execute({SqlValue::text("b")}).value(), 1u);  // ?2 is NULL again, not 1
    // A failed run must leave the statement reset, or the later executes could not bind: SQLite
    // refuses new bindings on a statement that was stepped and not reset.
    auto dup = insert->execute({SqlValue::text("a"), SqlValue::integer(3)});
    ASSERT_FALSE(dup);
    EXPECT_EQ(dup.error().display(), "Query error: UNIQUE constraint failed: t.k");
    EXPECT_EQ(dup.error().query_kind(), SqlQueryErrorKind::ConstraintViolation);
    auto extra = insert->execute({SqlValue::text("c"), SqlValue::integer(1), SqlValue::integer(2)});
    EXPECT_EQ(extra.error().detail(), "Failed to bind parameter 3: column index out of range");
    EXPECT_EQ(insert->execute({SqlValue::text("d"), SqlValue::integer(4)}).value(), 1u);  // usable after failures

    auto rows = conn().query("SELECT k, n FROM t ORDER BY k");
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_TRUE((*rows)[1].get("n")->is_null());
    EXPECT_EQ((*rows)[2].get_integer("n").value(), 4);

    // SQLite compiles a text of blanks and comments to no statement at all without reporting an
    // error, so this case needs its own check and kind.
    EXPECT_EQ(conn().prepare("  -- nothing").error().query_kind(), SqlQueryErrorKind::InvalidStatement);
    EXPECT_EQ(conn().prepare("SELEKT").error().display(), "Query error: near \"SELEKT\": syntax error");
}

TEST_F(SqlConnectionTest, ClosedConnectionRefusesWork) {
    conn().close();
    EXPECT_FALSE(conn().is_open());
    EXPECT_EQ(conn().execute("SELECT 1").error().kind(), error::SqlError::Kind::Connection);
    conn().close();  // twice is harmless
}

TEST_F(SqlConnectionTest, TransactionRollsBackWhenDroppedAndKeepsCommittedRows) {
    ASSERT_TRUE(conn().execute("CREATE TABLE t (k)"));
    {
        // tx leaves its scope at the closing brace without a commit, which rolls the insert back.
        // The inner braces are what ends the transaction before the query runs.
        auto tx = sql::SqlTransaction::begin_immediate(conn());
        ASSERT_TRUE(tx);
        ASSERT_TRUE(conn().execute("INSERT INTO t VALUES (1)"));
    }
    EXPECT_TRUE(conn().query("SELECT k FROM t")->empty());
    {
        auto tx = sql::SqlTransaction::begin_immediate(conn());
        ASSERT_TRUE(conn().execute("INSERT INTO t VALUES (2)"));
        ASSERT_TRUE(tx->commit());
    }
    EXPECT_EQ(conn().query("SELECT k FROM t")->size(), 1u);
}

TEST_F(SqlConnectionTest, BusyTimeoutWaitsThenFailsWithBusy) {
    ASSERT_TRUE(conn().execute("PRAGMA journal_mode = WAL; CREATE TABLE t (k)"));
    // BEGIN IMMEDIATE takes the write lock at once, and SQLite allows one writer at a time even in
    // WAL mode. holder has to outlive the second connection's attempt, or there would be nothing
    // to wait for.
    auto holder = sql::SqlTransaction::begin_immediate(conn());
    ASSERT_TRUE(holder);

    auto other = SqlConnection::open(rw_create(dir.path() / "t.sqlite", 200));
    ASSERT_TRUE(other);
    auto start = std::chrono::steady_clock::now();
    auto blocked = other->execute("BEGIN IMMEDIATE");
    auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().query_kind(), SqlQueryErrorKind::Busy);
    EXPECT_EQ(blocked.error().display(), "Query error: database is locked");
    // The bound is below the 200 ms timeout to leave room for an early wake-up, but a refusal
    // without waiting would still fail.
    EXPECT_GE(waited, std::chrono::milliseconds(150));
}

}  // namespace
