/*
 * Checks how index rows are built from the files on disk, both by a full rebuild and by a refresh
 * that rereads files whose size or time no longer matches their row. Tests write a small tree of
 * JSONL and SQLite sessions, run reindex_all or reindex_changed, and compare the listed rows; the
 * full rebuild serves as the reference for the refresh. Other tests call the directory walk, the
 * two summarisers and replace_all_rows directly, to pin down details that a rebuild hides because
 * it skips bad files and carries on.
 */
#include <algorithm>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "platform/file.hpp"
#include "session_index/index_open.hpp"
#include "session_index/index_rows.hpp"
#include "session_index/rebuild.hpp"
#include "session_index/session_index.hpp"
#include "session_index/summarize.hpp"
#include "support/os_text.hpp"
#include "support/temp_dir.hpp"
#include "support/links.hpp"

using namespace session_index;

namespace {

namespace fs = std::filesystem;
using namespace index_fixtures;

// Ends each item with a newline, the last one included. A test that needs an unterminated last
// line joins its text by hand.
std::string lines(std::initializer_list<std::string> items) {
    std::string out;
    for (const auto& item : items) out += item + "\n";
    return out;
}

// Keyed by the last path component, so two files of one name in different folders would collapse
// into one entry. The trees in these tests keep their file names distinct.
std::map<std::string, SessionIndexRow> by_file_name(const std::vector<SessionIndexRow>& rows) {
    std::map<std::string, SessionIndexRow> out;
    for (const auto& row : rows) out[fs::path(row.path).filename().string()] = row;
    return out;
}

class RebuildTest : public ::testing::Test {
protected:
    // The initialiser uses dir, which is declared before index and therefore already exists. The
    // sessions directory is created here because a rebuild does nothing when it is missing.
    RebuildTest() : index(SessionIndex::in_dir(dir / "sessions")) { fs::create_directories(sessions()); }
    fs::path sessions() const { return index.sessions_dir(); }

    // Creates missing parent folders, so tests can name nested paths. The path may also climb out
    // of the sessions directory, as the link test does with "../elsewhere".
    void write(const std::string& relative, const std::string& bytes) {
        auto path = sessions() / relative;
        fs::create_directories(path.parent_path());
        test_support::write_file(path, bytes);
    }

    test_support::TempDir dir;
    test_support::ScopedEnv agent_env{"KIVO_CODING_AGENT_DIR", (dir / "agent").string()};
    test_support::ScopedEnv sessions_env{"KIVO_SESSIONS_DIR", (dir / "sessions").string()};
    SessionIndex index;
};

TEST_F(RebuildTest, FixtureDirectoryOfJsonlSqliteAndBrokenFiles) {
    // JSONL sessions.
    write("--work-demo--/plain.jsonl",
          lines({header_line("plain"), user_message_line("m1"), user_message_line("m2"), model_change_line("c1"),
                 user_message_line("m3"), session_info_line("s1", "Plan A")}) +
              "\n");
    // The last naming line carries no name and does not clear the earlier one, so "B" stands.
    write("names.jsonl", lines({header_line("names"), session_info_line("s1", "A"), session_info_line("s2", "B"),
                                session_info_line("s3", std::nullopt)}));
    // Four faulty lines sit between good ones: broken JSON, a repeated type key, a numeric type
    // and a numeric name. Each is skipped alone, leaving two messages and no name.
    write("bad-middle.jsonl", lines({header_line("bad-middle"), user_message_line("m1"), "{not json",
                                     R"({"type":"message","type":"message"})", R"({"type":7})",
                                     R"({"type":"session_info","name":5})", user_message_line("m2")}));
    // Lines with invalid UTF-8 are skipped, not repaired: m2 is not counted and the "caf" name is
    // dropped, which leaves m1, m3 and "Kept".
    write("bad-utf8.jsonl",
          lines({header_line("bad-utf8"), user_message_line("m1"), user_message_line("m2", "broken \xFF\xFE bytes"),
                 session_info_line("s1", "caf\xC3"), user_message_line("m3"), session_info_line("s2", "Kept")}));
    // Lines may end in CRLF, and the last one counts even without a line ending, giving two
    // messages.
    write("crlf.jsonl", header_line("crlf") + "\r\n" + user_message_line("m1") + "\r\n" + user_message_line("m2"));
    write("deep/er/nested.jsonl", lines({header_line("nested"), user_message_line("m1")}));

    // SQLite sessions: one answering from its meta rows, one counted from its entries.
    write_sqlite_session(sessions() / "meta.sqlite", header_line("meta-sql"), {user_message_line("m1")},
                         {{"message_count", "12"}, {"name", "Plan"}});
    // Neither meta row is usable here. "abc" is no number and the name is empty, so both values
    // come from the entries: two messages and "From entries".
    write_sqlite_session(sessions() / "counted.sqlite", header_line("counted-sql"),
                         {user_message_line("m1"), session_info_line("s1", "From entries"), user_message_line("m2")},
                         {{"message_count", "abc"}, {"name", ""}});

    // Broken or foreign files: none becomes a row.
    write("empty.jsonl", "");
    // Valid JSON with the right extension, but without the type field a session header needs.
    write("store/index/offsets.jsonl", R"({"entrySeq":1,"segment":1,"offset":0})" "\n");
    // The header has to be the very first line; a leading blank line is not skipped.
    write("blank-first.jsonl", "\n" + header_line("late") + "\n");
    write("garbage.sqlite", "this is not a database");
    // A usable message count does not make up for the missing header.
    write_sqlite_session(sessions() / "headless.sqlite", "", {user_message_line("m1")}, {{"message_count", "1"}});
    // With no count in meta the entries must be parsed, and one bad entry rejects the whole file,
    // whereas a JSONL file merely loses the bad line.
    write_sqlite_session(sessions() / "bad-entry.sqlite", header_line("bad-entry"), {"{oops"}, {});
    // These four hold valid headers and are left out by name alone: wrong case, a longer
    // extension, a bare dot name, and a companion of the index's own database.
    write("notes.JSONL", lines({header_line("upper")}));
    write("data.sqlite3", lines({header_line("sqlite3")}));
    write(".sqlite", lines({header_line("dot")}));
    write("session-index.sqlite-wal", lines({header_line("wal")}));

    // Links: a linked file counts, a linked directory is not entered, a dangling link is skipped.
    write("../elsewhere/linked-dir/inside.jsonl", lines({header_line("inside")}));
    KIVO_LINK_OR_SKIP(dir / "elsewhere" / "linked-dir", sessions() / "linked-dir");
    // The alias gets a row of its own with the same id, because rows are told apart by path.
    KIVO_LINK_OR_SKIP(sessions() / "names.jsonl", sessions() / "alias.jsonl");
    KIVO_LINK_OR_SKIP(sessions() / "missing-target.jsonl", sessions() / "dangling.jsonl");

    auto rebuilt = session_index::reindex_all(index);
    ASSERT_TRUE(rebuilt) << rebuilt.error().display();
    auto listed = session_index::list_sessions(index);
    ASSERT_TRUE(listed) << listed.error().display();
    auto rows = by_file_name(*listed);

    struct Expected {
        const char* file;
        const char* id;
        std::uint64_t messages;
        std::optional<std::string> name;
    };
    const Expected expected[] = {
        {"plain.jsonl", "plain", 3, "Plan A"},
        {"names.jsonl", "names", 0, "B"},
        {"alias.jsonl", "names", 0, "B"},
        {"bad-middle.jsonl", "bad-middle", 2, std::nullopt},
        {"bad-utf8.jsonl", "bad-utf8", 2, "Kept"},
        {"crlf.jsonl", "crlf", 2, std::nullopt},
        {"nested.jsonl", "nested", 1, std::nullopt},
        {"meta.sqlite", "meta-sql", 12, "Plan"},
        {"counted.sqlite", "counted-sql", 2, "From entries"},
    };
    std::vector<std::string> names;
    for (const auto& [name, row] : rows) names.push_back(name);
    // The found names are printed on a mismatch, so a failure shows which file is extra or absent.
    ASSERT_EQ(rows.size(), std::size(expected)) << ::testing::PrintToString(names);
    for (const auto& e : expected) {
        ASSERT_TRUE(rows.contains(e.file)) << e.file;
        const auto& row = rows.at(e.file);
        EXPECT_EQ(row.id, e.id) << e.file;
        EXPECT_EQ(row.cwd, "/work/demo") << e.file;
        EXPECT_EQ(row.timestamp, "2026-12-14T19:56:32.123Z") << e.file;
        EXPECT_EQ(row.message_count, e.messages) << e.file;
        EXPECT_EQ(row.name, e.name) << e.file;
        auto stats = session_index::session_file_stats(row.path);
        ASSERT_TRUE(stats);
        EXPECT_EQ(row.size_bytes, stats->size_bytes) << e.file;
        EXPECT_EQ(row.last_modified_ms, stats->last_modified_ms) << e.file;
    }
    EXPECT_EQ(rows.at("plain.jsonl").path, (sessions() / "--work-demo--" / "plain.jsonl").string());
    EXPECT_EQ(rows.at("plain.jsonl").size_bytes, fs::file_size(sessions() / "--work-demo--" / "plain.jsonl"));
    // A SQLite row measures the file with its -wal and -shm companions.
    auto meta_path = sessions() / "meta.sqlite";
    std::uintmax_t with_companions = fs::file_size(meta_path);
    // SQLite normally removes these companions when the last connection closes, so each is added
    // only if present.
    for (const char* suffix : {"-wal", "-shm"}) {
        if (fs::exists(meta_path.string() + suffix)) with_companions += fs::file_size(meta_path.string() + suffix);
    }
    EXPECT_EQ(rows.at("meta.sqlite").size_bytes, with_companions);
}

TEST_F(RebuildTest, ReplacesOldRowsAndDropsDeletedSessions) {
    write("kept.jsonl", lines({header_line("kept"), user_message_line("m1")}));
    write("deleted.jsonl", lines({header_line("deleted")}));
    // Seeds a row that disagrees with its file. The rebuild has to take count 1 and no name from
    // the file, not keep 99 and "stale name".
    session_index::upsert_session(sessions(), sessions() / "kept.jsonl", header("kept"), 99, "stale name");
    // Upserted before the file is removed, since an upsert needs the file's metadata.
    session_index::upsert_session(sessions(), sessions() / "deleted.jsonl", header("deleted"), 0, std::nullopt);
    fs::remove(sessions() / "deleted.jsonl");
    write("fresh.jsonl", lines({header_line("fresh")}));

    auto before = session_index::now_epoch_ms();
    ASSERT_TRUE(session_index::reindex_all(index));
    auto rows = by_file_name(session_index::list_sessions(index).value());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at("kept.jsonl").message_count, 1u);
    EXPECT_EQ(rows.at("kept.jsonl").name, std::nullopt);
    EXPECT_TRUE(rows.contains("fresh.jsonl"));
    EXPECT_GE(session_index::last_sync_epoch_ms(index).value().value(), before);
}

// Rows with equal times have no fixed order between two listings, so comparisons across rebuilds
// sort by the unique path.
std::vector<SessionIndexRow> sorted_by_path(std::vector<SessionIndexRow> rows) {
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return rows;
}

TEST_F(RebuildTest, RefreshingAPartlyStaleIndexGivesTheRowsOfAFullRebuild) {
    write("same.jsonl", lines({header_line("same"), user_message_line("m1")}));
    write("grown.jsonl", lines({header_line("grown"), user_message_line("m1")}));
    write("renamed.jsonl", lines({header_line("renamed"), session_info_line("s1", "Old")}));
    write("touched.jsonl", lines({header_line("touched")}));
    write("deleted.jsonl", lines({header_line("deleted")}));
    write("broken.jsonl", lines({header_line("broken")}));
    write("deep/sub/kept.jsonl", lines({header_line("kept"), user_message_line("m1")}));
    write_sqlite_session(sessions() / "store.sqlite", header_line("store"), {}, {{"message_count", "3"}});
    ASSERT_TRUE(reindex_all(index));
    const auto first = session_index::list_sessions(index).value();

    // What changes after the last sync: a message appended, a session renamed with a line of
    // the same length, a file's time moved, one deleted, one no longer a session, one new, a
    // SQLite session's count changed, and a row for a file that never existed.
    write("grown.jsonl", lines({header_line("grown"), user_message_line("m1"), user_message_line("m2")}));
    // "Old" and "New" have the same length, so the size does not give this change away and the
    // time has to.
    write("renamed.jsonl", lines({header_line("renamed"), session_info_line("s1", "New")}));
    // Listings are newest first, so front() holds the latest time known to the index. Five seconds
    // beyond it differs from the old row even if the file system stores coarse times.
    set_mtime_ms(sessions() / "renamed.jsonl", first.front().last_modified_ms + 5000);
    // The time moves backwards here. A refresh must react to a different time, not just to a later
    // one.
    set_mtime_ms(sessions() / "touched.jsonl", 1'000'000);
    fs::remove(sessions() / "deleted.jsonl");
    // The file still exists but has lost its header, so the refresh must drop its row as it does
    // for the deleted file.
    write("broken.jsonl", "not a header\n");
    write("deep/new.jsonl", lines({header_line("new"), user_message_line("m1")}));
    write_sqlite_session(sessions() / "other.sqlite", header_line("other"), {}, {{"message_count", "7"}});
    session_index::upsert_session(sessions(), sessions() / "same.jsonl", header("same"), 1, std::nullopt);
    {
        auto opened = open_index(index);
        ASSERT_TRUE(opened);
        // Inserted with plain SQL because an upsert would fail on a file that does not exist. The
        // enclosing block closes this connection before the refresh starts.
        ASSERT_TRUE(opened->connection.execute(
            "INSERT INTO sessions VALUES ('/nowhere/ghost.jsonl','ghost','/','t',0,0,0,NULL)"));
    }

    ASSERT_TRUE(reindex_changed(index));
    const auto refreshed = session_index::list_sessions(index).value();
    // Nothing on disk changes between the two runs, so the full rebuild shows what the refresh
    // should have produced.
    ASSERT_TRUE(reindex_all(index));
    const auto rebuilt = session_index::list_sessions(index).value();
    EXPECT_EQ(sorted_by_path(refreshed), sorted_by_path(rebuilt));
    auto rows = by_file_name(refreshed);
    // Eight sessions at first, less deleted and broken, plus new and other.
    EXPECT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows.at("grown.jsonl").message_count, 2u);
    EXPECT_EQ(rows.at("renamed.jsonl").name, std::optional<std::string>("New"));
    EXPECT_FALSE(rows.contains("broken.jsonl"));
    EXPECT_FALSE(rows.contains("ghost.jsonl"));
}

TEST_F(RebuildTest, RefreshingReadsOnlyFilesWhoseSizeOrTimeDiffersFromTheirRow) {
    write("a.jsonl", lines({header_line("a"), user_message_line("m1")}));
    write("b.jsonl", lines({header_line("b"), user_message_line("m1")}));
    ASSERT_TRUE(reindex_all(index));
    {
        // A row whose count disagrees with its file while its size and time still match: only
        // a read of the file could correct it.
        auto opened = open_index(index);
        ASSERT_TRUE(opened);
        // Without a WHERE clause this sets both rows to 40. Row b is corrected to 2 because its
        // file grows below, while row a keeps the 40.
        ASSERT_TRUE(opened->connection.execute("UPDATE sessions SET message_count = 40"));
    }
    // The extra line changes the size, so the file is noticed even if its time falls on the same
    // tick as before.
    write("b.jsonl", lines({header_line("b"), user_message_line("m1"), user_message_line("m2")}));
    auto before = session_index::now_epoch_ms();
    ASSERT_TRUE(reindex_changed(index));
    auto rows = by_file_name(session_index::list_sessions(index).value());
    EXPECT_EQ(rows.at("a.jsonl").message_count, 40u) << "unchanged file kept its row unread";
    EXPECT_EQ(rows.at("b.jsonl").message_count, 2u);
    // The refresh stamps a new sync time although it kept one row as it was.
    EXPECT_GE(session_index::last_sync_epoch_ms(index).value().value(), before);
}

// reindex_changed returns the rows itself, merging kept rows with reread ones. The result must
// equal a fresh listing, including the order of rows that share a time, which is where such a
// merge can go astray.
TEST_F(RebuildTest, RefreshingHandsBackTheRowsOfAFreshListingInItsOrder) {
    constexpr std::int64_t kBase = 1'700'000'000'000;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
    };
    // Sets the time after writing, so the cases decide the order of the listing and the clock has
    // no part in it.
    const auto put = [](const fs::path& file, const std::string& id, int messages, std::int64_t mtime_ms) {
        std::string text = header_line(id) + "\n";
        for (int m = 0; m < messages; ++m) text += user_message_line("m" + std::to_string(m)) + "\n";
        fs::create_directories(file.parent_path());
        test_support::write_file(file, text);
        set_mtime_ms(file, mtime_ms);
    };
    const std::vector<Case> cases{
        {"nothing changed", [](const fs::path&) {}},
        {"a message appended, one new file, one deleted",
         [&](const fs::path& d) {
             // s2 moves from +2000 to +2500 ms and grows to three messages, yet stays between its
             // old neighbours; n goes to the front and s4 disappears.
             put(d / "s2.jsonl", "s2", 3, kBase + 2'500);
             put(d / "sub/n.jsonl", "n", 1, kBase + 9'000);
             fs::remove(d / "s4.jsonl");
         }},
        {"a row moved onto the time of an unchanged row", [&](const fs::path& d) { put(d / "s0.jsonl", "s0", 4, kBase + 3'000); }},
        {"a new file at the time of an unchanged row", [&](const fs::path& d) { put(d / "n.jsonl", "n", 1, kBase + 1'000); }},
        {"a deleted row that shared its time with a kept one", [&](const fs::path& d) { fs::remove(d / "t1.jsonl"); }},
        {"rows sharing a time stay while others change",
         [&](const fs::path& d) {
             // s5 moves further ahead and s3 goes, while the three rows at +1500 stay and must
             // keep their order among themselves.
             put(d / "s5.jsonl", "s5", 2, kBase + 10'000);
             fs::remove(d / "s3.jsonl");
         }},
        {"two new files at one time", [&](const fs::path& d) {
             // The tie is between two rows that are both newly read, so no earlier listing can
             // settle their order.
             put(d / "n1.jsonl", "n1", 1, kBase + 20'000);
             put(d / "n2.jsonl", "n2", 1, kBase + 20'000);
         }},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(cases[c].what);
        // A directory and index per case, so files and rows from one case cannot reach the next.
        const fs::path d = dir / ("case" + std::to_string(c));
        const SessionIndex idx = SessionIndex::in_dir(d);
        // Gives s0 to s5 times from +0 to +5000 ms, one second apart.
        for (int i = 0; i < 6; ++i) put(d / ("s" + std::to_string(i) + ".jsonl"), "s" + std::to_string(i), 1, kBase + i * 1'000);
        // Three rows of one time, listed in an order only the database knows.
        for (int i = 0; i < 3; ++i) put(d / ("t" + std::to_string(i) + ".jsonl"), "t" + std::to_string(i), 1, kBase + 1'500);
        ASSERT_TRUE(reindex_all(idx));
        cases[c].change(d);

        const auto handed = reindex_changed(idx);
        // Success alone is not enough: the inner optional must also hold the rows.
        ASSERT_TRUE(handed && handed->has_value());
        const auto listed = session_index::list_sessions(idx).value();
        // Compared without sorting, so order counts here.
        EXPECT_EQ(**handed, listed);
        ASSERT_TRUE(reindex_all(idx));
        // The second rebuild writes the rows anew and may order equal times differently, so this
        // comparison sorts first.
        EXPECT_EQ(sorted_by_path(**handed), sorted_by_path(session_index::list_sessions(idx).value()));
    }
}

TEST_F(RebuildTest, EmptyDirectoryCommitsAnEmptyTableAndAFreshSyncTime) {
    write("old.jsonl", lines({header_line("old")}));
    ASSERT_TRUE(session_index::reindex_all(index));
    fs::remove(sessions() / "old.jsonl");
    auto before = session_index::now_epoch_ms();
    // Finding no files is a valid result that must clear the table and stamp the time, not a
    // reason to stop early.
    ASSERT_TRUE(session_index::reindex_all(index));
    EXPECT_TRUE(session_index::list_sessions(index).value().empty());
    EXPECT_GE(session_index::last_sync_epoch_ms(index).value().value(), before);
}

TEST_F(RebuildTest, MissingSessionsDirectoryIsSuccessWithNothingDone) {
    auto absent = SessionIndex::in_dir(dir / "no-such-dir");
    // Unlike an empty directory, a missing one leads to no index at all, and the call must not
    // create the directory either.
    ASSERT_TRUE(session_index::reindex_all(absent));
    EXPECT_FALSE(fs::exists(dir / "no-such-dir"));
}

TEST_F(RebuildTest, HeldLockFailsTheReplacementAndKeepsThePreviousRows) {
    write("a.jsonl", lines({header_line("a")}));
    ASSERT_TRUE(session_index::reindex_all(index));
    write("b.jsonl", lines({header_line("b")}));
    // Shortens the wait for the lock so the expected timeout comes after about 150 ms.
    index.lock_wait.limit = std::chrono::milliseconds(150);
    {
        auto holder = platform::File::open(index.lock_path, platform::OpenMode::ReadWrite);
        // An error from the lock call counts as not locked, so the test stops here instead of
        // running without a held lock.
        ASSERT_TRUE(holder && holder->try_lock_exclusive().value_or(false));
        auto rebuilt = session_index::reindex_all(index);
        ASSERT_FALSE(rebuilt);
        EXPECT_EQ(rebuilt.error().display(), "Session error: Timed out waiting for session index lock");
    }
    // b.jsonl is on disk but not in the index: the failed rebuild left the earlier single row
    // alone. The holder has gone out of scope by now.
    EXPECT_EQ(session_index::list_sessions(index).value().size(), 1u);
}

TEST_F(RebuildTest, DuplicatePathFailsTheWholeReplacement) {
    write("a.jsonl", lines({header_line("a")}));
    ASSERT_TRUE(session_index::reindex_all(index));
    auto opened = session_index::open_index(index);
    ASSERT_TRUE(opened);
    SessionIndexRow row{"same", "x", "c", "t", 0, 0, 0, std::nullopt};
    // Called directly because a walk would not normally yield one path twice. The second insert
    // breaks the unique path, and the removal of the old rows must be undone with it.
    auto replaced = session_index::replace_all_rows({row, row}, opened->connection);
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error().display(),
              "Session error: Insert failed: Query error: UNIQUE constraint failed: sessions.path");
    // Read on the same connection, which shows that it is usable after the failure and sees the
    // old row again.
    auto rows = session_index::query_rows(opened->connection);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].id, "a");
}

TEST_F(RebuildTest, SummariesReportWhyAFileIsSkipped) {
    write("empty.jsonl", "");
    write("offsets.jsonl", R"({"entrySeq":1})" "\n");
    EXPECT_EQ(session_index::summarize_jsonl(sessions() / "empty.jsonl").error().display(),
              "Session error: Empty session file " + test_support::shown(sessions() / "empty.jsonl"));
    // {"entrySeq":1} is 14 characters long, so the missing field is reported at the closing brace.
    EXPECT_EQ(session_index::summarize_jsonl(sessions() / "offsets.jsonl").error().display(),
              "Session error: Parse session header " + test_support::shown(sessions() / "offsets.jsonl") +
                  ": missing field `type` at line 1 column 14");
    EXPECT_EQ(session_index::summarize_jsonl(sessions() / "absent.jsonl").error().display(),
              "Session error: Read session file " + test_support::shown(sessions() / "absent.jsonl") + ": " +
                  test_support::file_not_found_message());

    write_sqlite_session(sessions() / "headless.sqlite", "", {}, {});
    EXPECT_EQ(session_index::summarize_sqlite(sessions() / "headless.sqlite").error().display(),
              "Session error: SQLite session missing header row");
    write("garbage.sqlite", "this is not a database");
    EXPECT_EQ(session_index::summarize_sqlite(sessions() / "garbage.sqlite").error().display(),
              "Session error: SQLite session error: Query error: file is not a database");
    write_sqlite_session(sessions() / "bad-entry.sqlite", header_line("x"), {"{oops"}, {});
    // A bad entry surfaces as a JSON error, not as a session error like the cases above.
    EXPECT_EQ(session_index::summarize_sqlite(sessions() / "bad-entry.sqlite").error().kind(), error::Error::Kind::Json);
}

TEST_F(RebuildTest, SummarisingAVanishedSqliteFileNeverCreatesIt) {
    auto gone = sessions() / "gone.sqlite";
    // SQLite can create a missing file on open, which would leave an empty database behind for a
    // session deleted between the walk and the read.
    auto summary = session_index::summarize_sqlite(gone);
    ASSERT_FALSE(summary);
    EXPECT_EQ(summary.error().display(), "Session not found: " + test_support::shown(gone));
    EXPECT_FALSE(fs::exists(gone));
}

TEST_F(RebuildTest, MetaCountThatDoesNotParseFallsBackToCountingEntries) {
    // The file holds two messages, so 2 marks a fallback to counting. The count must be an
    // unsigned 64-bit integer with at most one plus sign: "+7" passes, while "-1", "1e3" and "++3"
    // do not, and 18446744073709551616 is one too large.
    const std::pair<const char*, std::uint64_t> cases[] = {
        {"12", 12}, {"+7", 7}, {"-1", 2}, {"", 2}, {"1e3", 2}, {"18446744073709551616", 2}, {"++3", 2}};
    for (const auto& [value, expected] : cases) {
        auto path = sessions() / "m.sqlite";
        // The cases share one path, so the previous database is removed before the next is
        // written.
        fs::remove(path);
        write_sqlite_session(path, header_line("m"), {user_message_line("a"), user_message_line("b")},
                             {{"message_count", value}});
        auto summary = session_index::summarize_sqlite(path);
        ASSERT_TRUE(summary) << summary.error().display();
        EXPECT_EQ(summary->message_count, expected) << value;
    }
}

TEST_F(RebuildTest, WalkFindsOnlyCandidates) {
    write("a.jsonl", "x");
    write("b.sqlite", "x");
    write("sub/c.jsonl", "x");
    write("session-index.lock", "");
    // Has a session extension but is the index's own database, so it must be left out by name.
    write("session-index.sqlite", "x");
    write("session-index.sqlite-shm", "x");
    write("d.json", "x");
    write("e.jsonl.bak", "x");
    // A directory can carry a session extension too and must not be reported as a file.
    fs::create_directories(sessions() / "dir.jsonl");
    // The walk judges names and file types, not contents: the files holding just "x" are found and
    // would fail later, when summarised.
    auto found = session_index::collect_session_files(sessions());
    std::vector<std::string> names;
    // Relative paths with forward slashes compare equal on every platform; the sort is needed
    // because directory order is unspecified.
    for (const auto& p : found) names.push_back(fs::relative(p, sessions()).generic_string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.jsonl", "b.sqlite", "sub/c.jsonl"}));
}

}  // namespace

namespace {

// The summary reads only "type" and "name" of each entry, yet the whole line must be
// well-formed: a fault anywhere inside a member it does not read skips the line.
TEST_F(RebuildTest, SummaryChecksEveryLineWholeWhileReadingTwoMembers) {
    // The object around the value adds one level: 126 arrays make 127 levels and are accepted, 128
    // make 129 and are refused.
    const std::string deep_ok = std::string(126, '[') + std::string(126, ']');
    const std::string too_deep = std::string(128, '[') + std::string(128, ']');
    // The refused object lines each have one fault: a bad escape, invalid UTF-8, excess depth, a
    // number beyond double range, a lone surrogate, a trailing comma, text after the object, or a
    // repeated type. An entry may also be an array of type and name, so ["message",null] counts,
    // while ["message"] lacks its second element.
    write("s.jsonl",
          lines({header_line("s"),
                 R"({"type":"message","message":{"content":[{"text":"ok \u00e9 \ud83d\ude00"}]}})",
                 R"({"type":"message","x":)" + deep_ok + "}",
                 R"({"type":"message","message":{"content":"bad \q escape"}})",
                 "{\"type\":\"message\",\"message\":{\"content\":\"bad utf8 \xFF\"}}",
                 R"({"type":"message","x":)" + too_deep + "}",
                 R"({"type":"message","x":{"n":1e999}})",
                 R"({"type":"message","x":{"s":"\ud800"}})",
                 R"({"type":"message","x":{"a":[1,]}})",
                 R"({"type":"message","x":{"a":1}} trailing)",
                 R"({"type":"message","message":{"role":"user"},"type":"message"})",
                 R"({"type":"session_info","name":"A","extra":{"deep":[1,2,{"a":null}]}})",
                 R"({"type":"session_info","name":"B","extra":{"deep":"\udc00"}})",
                 R"(["session_info",{"ignored":true}])",
                 R"(["message"])", R"(["message",null])"}));
    auto row = summarize_jsonl(sessions() / "s.jsonl");
    ASSERT_TRUE(row.has_value()) << row.error().display();
    EXPECT_EQ(row->message_count, 3u);  // the first two lines and the last
    // The line naming "B" holds a lone surrogate in a member the summary does not use, so it is
    // skipped and "A" remains.
    EXPECT_EQ(row->name, std::optional<std::string>("A"));
}

}  // namespace
