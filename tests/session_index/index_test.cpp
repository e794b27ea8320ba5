/*
 * Exercises the session index against real SQLite files in a temporary directory: opening it,
 * upserting and listing rows, reading the last sync time, deciding whether a rebuild is due, and
 * measuring session files. A typical test writes a session file, fixes its modification time,
 * upserts it and reads the row back through list_sessions. Where a test needs contents that the
 * index functions would not write themselves, it plants them through a second, plain connection to
 * the same database. Errors are mostly compared as complete display strings, so a change of
 * wording fails here as well.
 */
#include <chrono>
#include <limits>

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "config/paths.hpp"
#include "session_index/index_open.hpp"
#include "session_index/index_rows.hpp"
#include "session_index/session_index.hpp"
#include "support/os_text.hpp"
#include "support/temp_dir.hpp"

using namespace session_index;

namespace {

namespace fs = std::filesystem;
using index_fixtures::header;
using index_fixtures::header_line;
using index_fixtures::set_mtime_ms;
using sql::SqlValue;

// Members are constructed in declaration order: the temp directory, then the environment overrides
// that point into it, then the index. Moving index above the overrides would run
// config::sessions_dir() before they are in place.
class SessionIndexTest : public ::testing::Test {
protected:
    SessionIndexTest() : index(SessionIndex::in_dir(config::sessions_dir())) {}

    // The file lands in the temp root, beside the sessions directory, because upsert_session takes
    // its path as given. The time is set after the write, since writing would move it again.
    fs::path session_file(const std::string& name, const std::string& id, std::int64_t mtime_ms) {
        auto path = dir / name;
        test_support::write_file(path, header_line(id) + "\n");
        set_mtime_ms(path, mtime_ms);
        return path;
    }

    // Opens a connection that bypasses the index code. The result is dereferenced unchecked, so
    // callers first run something that creates the database.
    sql::SqlConnection raw() {
        sql::SqlConnectOptions o;
        o.path = index.db_path.string();
        o.read_write = true;
        return std::move(*sql::SqlConnection::open(o));
    }

    test_support::TempDir dir;
    test_support::ScopedEnv agent_env{"KIVO_CODING_AGENT_DIR", (dir / "agent").string()};
    test_support::ScopedEnv sessions_env{"KIVO_SESSIONS_DIR", (dir / "sessions").string()};
    SessionIndex index;
};

TEST_F(SessionIndexTest, FreshDirectoryListsNothingAndCreatesItsFiles) {
    // Listing is enough to create the lock file, the database and both tables; no upsert has to
    // come first.
    auto rows = session_index::list_sessions(index);
    ASSERT_TRUE(rows) << rows.error().display();
    EXPECT_TRUE(rows->empty());
    EXPECT_TRUE(fs::exists(index.lock_path));
    EXPECT_TRUE(fs::exists(index.db_path));
    auto tables = raw().query("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
    ASSERT_EQ(tables->size(), 2u);
    EXPECT_EQ((*tables)[0].get_text("name").value(), "meta");
    EXPECT_EQ((*tables)[1].get_text("name").value(), "sessions");
}

TEST_F(SessionIndexTest, OpenSetsThePragmas) {
    auto opened = session_index::open_index(index);
    ASSERT_TRUE(opened) << opened.error().display();
    // Checked on the connection open_index returns, because synchronous, wal_autocheckpoint and
    // foreign_keys belong to a connection; of the four, WAL mode alone is stored in the database
    // file.
    auto& db = opened->connection;
    EXPECT_EQ((*db.query("PRAGMA journal_mode"))[0].get_text("journal_mode").value(), "wal");
    EXPECT_EQ((*db.query("PRAGMA synchronous"))[0].get_integer("synchronous").value(), 1);  // NORMAL
    EXPECT_EQ((*db.query("PRAGMA wal_autocheckpoint"))[0].get_integer("wal_autocheckpoint").value(), 1000);
    EXPECT_EQ((*db.query("PRAGMA foreign_keys"))[0].get_integer("foreign_keys").value(), 1);
}

TEST_F(SessionIndexTest, UpsertTwiceKeepsOneRowWithTheSecondValuesAndItsSyncTime) {
    auto path = session_file("a.jsonl", "a", 1'700'000'000'000);
    session_index::upsert_session(index.sessions_dir(), path, header("a", "/first"), 1, "First");

    // The second write changes both size and time, so a row that kept the first measurements would
    // not match.
    test_support::write_file(path, header_line("a") + "\n" + index_fixtures::user_message_line("m1") + "\n");
    set_mtime_ms(path, 1'700'000'005'000);
    auto before = session_index::now_epoch_ms();
    // The missing name has to overwrite "First" with NULL, not leave the old name standing.
    session_index::upsert_session(index.sessions_dir(), path, header("a", "/second"), 2, std::nullopt);
    auto after = session_index::now_epoch_ms();

    auto rows = session_index::list_sessions(index);
    ASSERT_TRUE(rows) << rows.error().display();
    ASSERT_EQ(rows->size(), 1u);
    const SessionIndexRow expected{path.string(), "a", "/second", "2026-12-14T19:56:32.123Z", 2,
                                   1'700'000'005'000, fs::file_size(path), std::nullopt};
    EXPECT_EQ((*rows)[0], expected);
    // typeof tells a stored NULL from empty text.
    EXPECT_EQ(raw().query("SELECT typeof(name) AS t FROM sessions")->at(0).get_text("t").value(), "null");

    auto sync = session_index::last_sync_epoch_ms(index);
    // The outer result says the read worked, the inner optional that a time is stored.
    ASSERT_TRUE(sync && *sync);
    EXPECT_GE(**sync, before);
    EXPECT_LE(**sync, after);
}

TEST_F(SessionIndexTest, RowsAreListedNewestFirst) {
    // Inserted as middle, oldest, newest, so neither insertion order nor its reverse passes for
    // newest first.
    const std::pair<const char*, std::int64_t> files[] = {
        {"middle.jsonl", 1'700'000'002'000}, {"oldest.jsonl", 1'700'000'001'000}, {"newest.jsonl", 1'700'000'003'000}};
    for (const auto& [name, mtime] : files) {
        auto path = session_file(name, name, mtime);
        session_index::upsert_session(index.sessions_dir(), path, header(name), 0, std::string("n-") + name);
    }
    auto rows = session_index::list_sessions(index);
    ASSERT_TRUE(rows) << rows.error().display();
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0].id, "newest.jsonl");
    EXPECT_EQ((*rows)[1].id, "middle.jsonl");
    EXPECT_EQ((*rows)[2].id, "oldest.jsonl");
    EXPECT_EQ((*rows)[0].name, "n-newest.jsonl");
    EXPECT_EQ((*rows)[2].last_modified_ms, 1'700'000'001'000);
}

TEST_F(SessionIndexTest, AnUnreadableRowFailsTheWholeListing) {
    // Creates the schema that the raw inserts below rely on.
    ASSERT_TRUE(session_index::list_sessions(index));
    struct Case {
        const char* insert;
        const char* error;
    };
    // Values are positional: path, id, cwd, timestamp, message_count, last_modified_ms,
    // size_bytes, name. The 'many' case works because SQLite keeps text it cannot convert to a
    // number as TEXT.
    const Case cases[] = {
        {"INSERT INTO sessions VALUES ('p','i','c','t',1,5,-1,NULL)",
         "Session error: size_bytes must be non-negative in session index: -1"},
        {"INSERT INTO sessions VALUES ('p','i','c','t',-3,5,1,NULL)",
         "Session error: message_count must be non-negative in session index: -3"},
        {"INSERT INTO sessions VALUES ('p','i','c','t','many',5,1,NULL)",
         "Session error: get message_count: Type error in column 'message_count': expected i64, found TEXT"},
        {"INSERT INTO sessions VALUES ('p','i',x'07','t',1,5,1,NULL)",
         "Session error: get cwd: Type error in column 'cwd': expected String, found BLOB"},
        {"INSERT INTO sessions VALUES ('p','i','c','t',1,5,1,x'00')",
         "Session error: get name: Type error in column 'name': expected String, found BLOB"},
    };
    for (const auto& c : cases) {
        auto db = raw();
        // Leaves one bad row per case, so the error can come from no other.
        ASSERT_TRUE(db.execute("DELETE FROM sessions"));
        ASSERT_TRUE(db.execute(c.insert));
        auto rows = session_index::list_sessions(index);
        ASSERT_FALSE(rows) << c.insert;
        EXPECT_EQ(rows.error().display(), c.error);
    }
}

TEST_F(SessionIndexTest, RowsWithRepairedOrUnusualValuesKeepTheirPlaceAmongPlainOnes) {
    ASSERT_TRUE(session_index::list_sessions(index));
    // Text that is not UTF-8 is listed repaired, and a name may be any text, empty included.
    ASSERT_TRUE(raw().execute(
        "INSERT INTO sessions VALUES ('a','i','/plain','t',1,3,10,NULL);"
        "INSERT INTO sessions VALUES ('b','i',CAST(x'2f61ff' AS TEXT),'t',2,2,20,CAST(x'6eff' AS TEXT));"
        "INSERT INTO sessions VALUES ('c','i','/c','t',3,1,30,'')"));
    // The times 3, 2, 1 fix the order as a, b, c. In row b the byte FF becomes U+FFFD, written EF
    // BF BD in UTF-8, while row c keeps its empty name apart from NULL.
    const auto rows = session_index::list_sessions(index).value();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (SessionIndexRow{"a", "i", "/plain", "t", 1, 3, 10, std::nullopt}));
    EXPECT_EQ(rows[1], (SessionIndexRow{"b", "i", "/a\xEF\xBF\xBD", "t", 2, 2, 20, std::string("n\xEF\xBF\xBD")}));
    EXPECT_EQ(rows[2], (SessionIndexRow{"c", "i", "/c", "t", 3, 1, 30, std::string()}));
}

TEST_F(SessionIndexTest, LastSyncTextForms) {
    ASSERT_TRUE(session_index::list_sessions(index));
    // Text that is not a whole signed 64-bit number reads as no sync time rather than as an error.
    // One sign is accepted, trailing letters are not, and the twenty nines exceed
    // 9223372036854775807.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"1700000000000", 1'700'000'000'000},
        {"+42", 42},
        {"-7", -7},
        {"", std::nullopt},
        {"soon", std::nullopt},
        {"12ms", std::nullopt},
        {"+-5", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        ASSERT_TRUE(raw().execute_with_params(
            "INSERT OR REPLACE INTO meta (key, value) VALUES ('last_sync_epoch_ms', ?1)", {SqlValue::text(text)}));
        auto read = session_index::last_sync_epoch_ms(index);
        ASSERT_TRUE(read) << read.error().display();
        EXPECT_EQ(*read, expected) << text;
    }
    // A missing row gives the same answer as an unparsable one.
    ASSERT_TRUE(raw().execute("DELETE FROM meta"));
    EXPECT_EQ(session_index::last_sync_epoch_ms(index).value(), std::nullopt);
}

TEST_F(SessionIndexTest, LastSyncNeedsTheMetaTableAndNeverCreatesTheIndex) {
    EXPECT_EQ(session_index::last_sync_epoch_ms(index).value(), std::nullopt);
    EXPECT_FALSE(fs::exists(index.db_path));

    // SQLite creates a database file but not its parent directory.
    fs::create_directories(index.sessions_dir());
    sql::SqlConnectOptions o;
    o.path = index.db_path.string();
    ASSERT_TRUE(sql::SqlConnection::open(o));  // an empty database without tables
    auto opened = session_index::open_index(index);
    ASSERT_TRUE(opened);
    // open_index succeeds on the bare database without adding tables, so reading meta is an error
    // here, unlike the missing file above, which simply has no sync time.
    auto read = session_index::read_last_sync_epoch_ms(opened->connection);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().display(), "Session error: Query meta failed: Query error: no such table: meta");
}

TEST_F(SessionIndexTest, RebuildIsDueWhenTheIndexIsMissingStaleOrFromTheFuture) {
    auto now = session_index::now_epoch_ms();
    EXPECT_TRUE(session_index::rebuild_due(index, now));
    auto path = session_file("a.jsonl", "a", now);
    // The upsert also stamps the sync time, which makes the index fresh. Seen 31 seconds later it
    // is stale; seen from 5 seconds earlier, its stamp lies in the future.
    session_index::upsert_session(index.sessions_dir(), path, header("a"), 0, std::nullopt);
    EXPECT_FALSE(session_index::rebuild_due(index, session_index::now_epoch_ms()));
    EXPECT_TRUE(session_index::rebuild_due(index, session_index::now_epoch_ms() + 31'000));
    EXPECT_TRUE(session_index::rebuild_due(index, session_index::now_epoch_ms() - 5'000));

    // Stored times from another writer, however far off, only make the rebuild due.
    for (const char* stored : {"-9223372036854775808", "9223372036854775807", "0"}) {
        ASSERT_TRUE(raw().execute_with_params("UPDATE meta SET value = ?1 WHERE key = 'last_sync_epoch_ms'",
                                              {SqlValue::text(stored)}));
        EXPECT_TRUE(session_index::rebuild_due(index, session_index::now_epoch_ms())) << stored;
    }
}

TEST_F(SessionIndexTest, TooLargeCountIsRefusedAndLeavesTheIndexAsItWas) {
    auto path = session_file("a.jsonl", "a", 1'700'000'000'000);
    session_index::upsert_session(index.sessions_dir(), path, header("a"), 4, std::nullopt);
    // The count is unsigned 64-bit, but a SQLite INTEGER ends at 9223372036854775807. It must be
    // refused, not wrapped to a negative number, and the earlier row with count 4 must survive.
    auto failed = session_index::try_upsert_session(index, path, header("a"),
                                                    std::numeric_limits<std::uint64_t>::max(), std::nullopt);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().display(),
              "Session error: message_count exceeds SQLite INTEGER range: 18446744073709551615");
    auto rows = session_index::list_sessions(index);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].message_count, 4u);
}

TEST_F(SessionIndexTest, UpsertOfAFileWithoutMetadataTouchesNothing) {
    auto failed = session_index::try_upsert_session(index, dir / "gone.jsonl", header("g"), 1, std::nullopt);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind(), error::Error::Kind::Io);
    EXPECT_EQ(failed.error().display(), "IO error: " + test_support::file_not_found_message());
    // The file is measured before the index is opened, so the failure leaves not even the sessions
    // directory behind.
    EXPECT_FALSE(fs::exists(index.sessions_dir()));
}

TEST_F(SessionIndexTest, SqliteFileStatsIncludeTheirCompanions) {
    auto db = dir / "x.sqlite";
    test_support::write_file(db, std::string(1000, 'd'));
    test_support::write_file(dir / "x.sqlite-wal", std::string(4096, 'w'));
    set_mtime_ms(db, 1'700'000'000'000);
    set_mtime_ms(dir / "x.sqlite-wal", 1'700'000'009'999);
    // Size is the sum, 1000 + 4096 = 5096, and the time is the later of the two, here that of the
    // -wal file.
    auto stats = session_index::session_file_stats(db);
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->size_bytes, 5096u);
    EXPECT_EQ(stats->last_modified_ms, 1'700'000'009'999);

    test_support::write_file(dir / "x.sqlite-shm", std::string(32, 's'));
    set_mtime_ms(dir / "x.sqlite-shm", 1'600'000'000'000);  // older: the time stays
    EXPECT_EQ(session_index::session_file_stats(db)->size_bytes, 5128u);
    EXPECT_EQ(session_index::session_file_stats(db)->last_modified_ms, 1'700'000'009'999);

    // The extension match is case-sensitive, so this counts as a plain file: its -wal is ignored
    // and the size stays 10.
    auto upper = dir / "y.SQLITE";
    test_support::write_file(upper, std::string(10, 'd'));
    test_support::write_file(dir / "y.SQLITE-wal", std::string(4096, 'w'));
    EXPECT_EQ(session_index::session_file_stats(upper)->size_bytes, 10u);

    auto ancient = dir / "old.jsonl";
    test_support::write_file(ancient, "x");
    // A time before 1970 is negative and is reported as 0.
    set_mtime_ms(ancient, -5'000);
    EXPECT_EQ(session_index::session_file_stats(ancient)->last_modified_ms, 0);
}

TEST(SessionIndexExtension, ExactAndCaseSensitive) {
    EXPECT_TRUE(session_index::has_extension("a/x.sqlite", "sqlite"));
    EXPECT_TRUE(session_index::has_extension("a.b.jsonl", "jsonl"));
    EXPECT_FALSE(session_index::has_extension("x.SQLITE", "sqlite"));
    // A leading dot belongs to the stem, as in std::filesystem, so this name has no extension.
    EXPECT_FALSE(session_index::has_extension(".sqlite", "sqlite"));
    EXPECT_FALSE(session_index::has_extension("x.sqlite3", "sqlite"));
    EXPECT_FALSE(session_index::has_extension("..", ""));
}

}  // namespace
