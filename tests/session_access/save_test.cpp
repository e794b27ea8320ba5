/*
 * These tests save sessions with save_session and then read the results back through the JSONL and
 * SQLite readers and the session index. Most build a session in memory or open one from a v2
 * store, grow it with add_entry and save it into a temporary folder. They then compare three views
 * that have to agree: the session's own counters, the file on disk and the index row. The choice
 * between appending and rewriting in full is the main subject, because an append is right only
 * when the file already holds what the session counts as persisted.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/environment.hpp"
#include "session_access/preview.hpp"
#include "session_access/save.hpp"
#include "session/jsonl_reader.hpp"
#include "session_index/session_index.hpp"
#include "session_sqlite/session_file.hpp"
#include "session_store_v2/open_session_v2.hpp"
#include "session_store_v2/store_layout.hpp"
#include "store_writer.hpp"
#include "support/rename_over_open.hpp"
#include "empty_session.hpp"
#include "support/temp_dir.hpp"

// Named rather than anonymous: the suite is compiled in batches with its neighbours.
namespace save_test {

namespace fs = std::filesystem;
using test_support::ScopedEnv;
using test_support::TempDir;

constexpr std::int64_t kDec14 = 1765742192123;  // 2025-12-14T19:56:32.123Z

// Only the id and the parent link vary, since these tests look at order, count and linkage; the
// timestamp and target are fixed fillers.
session::SessionEntry label(const std::string& id, std::optional<std::string> parent) {
    session::LabelEntry e;
    e.id = id;
    e.parent_id = std::move(parent);
    e.timestamp = "t";
    e.target_id = "x";
    return session::SessionEntry(std::move(e));
}

using session_access_test::empty_session;

// Chains the new entry to the current tip and then moves the tip. The order matters: updating
// last_entry_id first would make the entry its own parent. Adding "a" and then "b" to a session
// without a tip gives a with no parent and b with parent a.
void add_entry(session::Session& s, const std::string& id) {
    s.entries.push_back(label(id, s.last_entry_id));
    s.last_entry_id = id;
}

// Counts newline characters, so a last line without its terminator is not counted. A JSONL session
// with n entries is expected to give n + 1, the extra one being the header.
std::size_t line_count(const fs::path& p) {
    const auto text = test_support::read_file(p);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(SessionNaming, DirectoryAndFileNames) {
    // The colon and the backslash each turn into a dash, which is why "C:\work" becomes "C--work".
    EXPECT_EQ(session_access::session_dir_name("C:\\work\\demo"), "--C--work-demo--");
    EXPECT_EQ(session_access::session_dir_name("/home/dev/proj"), "--home-dev-proj--");
    // Leading separators are dropped however many there are and of whichever kind, so four of them
    // leave no extra dash before "srv".
    EXPECT_EQ(session_access::session_dir_name("//\\\\srv/x"), "--srv-x--");
    struct Case {
        std::string id;
        std::string name;
    };
    // The id part is cut to eight characters, and characters unfit for a file name become
    // underscores. If nothing but underscores or nothing at all is left, "session" takes its
    // place. The last case shows that the cut counts characters and not bytes: the two Chinese
    // characters plus "ab-123" make eight, giving "__ab-123" after the separating underscore.
    const Case cases[] = {
        {"3f2a9c1e-77b0-4d1e-9a55-0c1d2e3f4a5b", "2025-12-14T19-56-32.123Z_3f2a9c1e.jsonl"},
        {"ab:cd/ef", "2025-12-14T19-56-32.123Z_ab_cd_ef.jsonl"},
        {"::::", "2025-12-14T19-56-32.123Z_session.jsonl"},
        {"____", "2025-12-14T19-56-32.123Z_session.jsonl"},
        {"", "2025-12-14T19-56-32.123Z_session.jsonl"},
        {"中文ab-12345", "2025-12-14T19-56-32.123Z___ab-123.jsonl"},
    };
    for (const auto& c : cases) EXPECT_EQ(session_access::session_file_name(kDec14, c.id, "jsonl"), c.name) << c.id;
}

TEST(SaveSession, NewSessionGetsItsFileAndIndexRow) {
    TempDir dir;
    auto s = empty_session(dir.path());
    session_access::SaveOptions options;
    // A fixed clock makes the timestamp in the file name predictable, so the full path can be
    // compared.
    options.clock = [] { return kDec14; };
    options.working_dir = fs::path("/home/dev/proj");
    ASSERT_TRUE(session_access::save_session(s, options));
    const auto expected = dir / "--home-dev-proj--" / "2025-12-14T19-56-32.123Z_3f2a9c1e.jsonl";
    EXPECT_EQ(s.path, expected);
    // With no entries the file still gets its header line, so a session can be saved before its
    // first message.
    EXPECT_EQ(line_count(expected), 1u);
    // The index sits in the sessions folder itself, while the session file lies one level down in
    // the folder named after the working directory.
    auto rows = session_index::list_sessions(session_index::SessionIndex::in_dir(dir.path()));
    ASSERT_TRUE(rows) << rows.error().display();
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].path, expected.string());
    EXPECT_EQ((*rows)[0].message_count, 0u);
}

// The working folder's name is UTF-8 text; the folder made from it must carry the same name.
TEST(SaveSession, NonAsciiWorkingFoldersKeepTheirNames) {
    TempDir dir;
    auto s = empty_session(dir.path());
    session_access::SaveOptions options;
    options.clock = [] { return kDec14; };
    options.working_dir = platform::path_from_utf8("/home/开发/项目 ü");
    ASSERT_TRUE(session_access::save_session(s, options));
    std::vector<std::string> folders;
    // Listing the disk checks the name that was really created, independently of s.path. Plain
    // files are skipped because the index keeps its own files in the same folder.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.is_directory()) folders.push_back(platform::path_to_utf8(entry.path().filename()));
    EXPECT_EQ(folders, std::vector<std::string>{"--home-开发-项目 ü--"});
    ASSERT_TRUE(s.path.has_value());
    EXPECT_EQ(platform::path_to_utf8(s.path->parent_path().filename()), "--home-开发-项目 ü--");
    EXPECT_EQ(line_count(*s.path), 1u);
}

TEST(SaveSession, AppendsAlternateWithFullRewritesByTheCompactionInterval) {
    KIVO_SKIP_UNLESS_RENAME_OVER_OPEN_FILES();  // a full rewrite replaces the file it holds locked
    TempDir dir;
    // With an interval of 3, three appends may follow a full rewrite before the next save has to
    // rewrite again.
    ScopedEnv interval("KIVO_SESSION_COMPACTION_INTERVAL", "3");
    auto s = empty_session(dir.path());
    s.path = dir / "s.jsonl";
    std::vector<std::string> kinds;
    int rewrites = 0;
    for (int i = 0; i < 9; ++i) {
        add_entry(s, "e" + std::to_string(i));
        // Has to be read before the save, because saving updates the counters this answer depends
        // on.
        const bool full = s.needs_full_rewrite();
        ASSERT_TRUE(session_access::save_session(s));
        kinds.push_back(full ? "full" : "append");
        rewrites += full;
        EXPECT_EQ(s.persisted(), s.entries.size());
        // Holds after both kinds of save: an append adds just the new line, and a rewrite must
        // neither lose nor repeat earlier ones.
        EXPECT_EQ(line_count(*s.path), s.entries.size() + 1);
        auto rows = session_index::list_sessions(session_index::SessionIndex::in_dir(dir.path()));
        ASSERT_TRUE(rows && rows->size() == 1);
        // The row has to be refreshed after the file is written, on appends too, or its size would
        // lag behind by the newest entry.
        EXPECT_EQ((*rows)[0].size_bytes, fs::file_size(*s.path));
    }
    // The first save has no file to extend, so e0 is written in full. e1 to e3 are appended, which
    // uses up the interval, so e4 is a rewrite; e5 to e7 are appended and e8 is a rewrite again.
    EXPECT_EQ(kinds, (std::vector<std::string>{"full", "append", "append", "append", "full", "append", "append",
                                               "append", "full"}));
    // Nothing new: neither the file nor the counters change.
    const auto before = test_support::read_file(*s.path);
    const auto appends = s.appends_since_rewrite;
    ASSERT_TRUE(session_access::save_session(s));
    EXPECT_EQ(test_support::read_file(*s.path), before);
    EXPECT_EQ(s.appends_since_rewrite, appends);

    // Removing entries forces a rewrite.
    s.entries.pop_back();
    // The tip has to follow the removal by hand, otherwise it would still name the entry just
    // popped. Nine entries count as persisted but eight remain, and since an append cannot take a
    // line away, the whole file is written anew: a header and e0 to e7.
    s.last_entry_id = "e7";
    EXPECT_TRUE(s.needs_full_rewrite());
    ASSERT_TRUE(session_access::save_session(s));
    EXPECT_EQ(line_count(*s.path), 9u);
}

// A missing, zero, negative, malformed or overflowing value falls back to 50 instead of failing.
// The limit is exact: 2^64 - 1 is accepted, while 2^64 no longer fits and gives the default. A
// leading plus is allowed, but trailing text as in "3x" rejects the whole value.
TEST(SaveSession, CompactionIntervalValues) {
    EXPECT_EQ(session::compaction_interval(nullptr), 50u);
    for (const char* bad : {"0", "-5", "abc", "", "+", "-", "18446744073709551616", "3x"})
        EXPECT_EQ(session::compaction_interval(bad), 50u) << bad;
    EXPECT_EQ(session::compaction_interval("+7"), 7u);
    EXPECT_EQ(session::compaction_interval("18446744073709551615"), UINT64_MAX);
}

TEST(SaveSession, UpperCaseSqliteExtensionIsWrittenAsJsonlAndSqliteRefreshesItsRow) {
    TempDir dir;
    auto s = empty_session(dir.path());
    // The extension is matched by case, so ".SQLITE" does not select the SQLite format and the
    // file must open as JSONL.
    s.path = dir / "s.SQLITE";
    add_entry(s, "a");
    ASSERT_TRUE(session_access::save_session(s));
    EXPECT_TRUE(session::open_jsonl(*s.path));

    auto q = empty_session(dir.path(), "q1");
    q.path = dir / "q.sqlite";
    add_entry(q, "a");
    ASSERT_TRUE(session_access::save_session(q));
    add_entry(q, "b");
    ASSERT_TRUE(session_access::save_session(q));
    // The first save of q wrote the file in full and the second only added "b", so one append is
    // counted.
    EXPECT_EQ(q.appends_since_rewrite, 1u);
    auto back = session_sqlite::load_session(*q.path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->entries.size(), 2u);
    // All entries on disk: the index row is still refreshed for SQLite.
    fs::remove(dir / "session-index.sqlite");
    // q has no new entries here, so the row found below can only come from this save recreating
    // the deleted index.
    ASSERT_TRUE(session_access::save_session(q));
    auto rows = session_index::list_sessions(session_index::SessionIndex::in_dir(dir.path()));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 1u);
}

TEST(SaveSession, PartialStoreV2SessionIsRehydratedAndRewrittenInFull) {
    KIVO_SKIP_UNLESS_RENAME_OVER_OPEN_FILES();  // a full rewrite replaces the file it holds locked
    TempDir dir;
    const auto path = dir / "s.jsonl";
    test_support::write_file(path, R"({"type":"session","id":"s1","timestamp":"t","cwd":"/w"})"
                                   "\n");
    // b and c both hang off a, so the store holds a fork. Active mode loads the branch that ends
    // in the last entry, c, and leaves b out.
    store_test::StoreWriter store(session_store_v2::store_dir_for(path));
    store.add("a");
    store.add("b", std::string("a"));
    store.add("c", std::string("a"));
    store.write_index();
    ScopedEnv mode("KIVO_SESSION_V2_OPEN_MODE", "active");
    auto loaded = session_store_v2::open_session_v2(path);
    ASSERT_TRUE(loaded) << loaded.error().display();
    auto s = std::move(loaded->session);
    ASSERT_TRUE(s.v2_partial);
    EXPECT_EQ(s.entries.size(), 2u);  // a, c
    s.sessions_dir = dir.path();
    add_entry(s, "d");
    add_entry(s, "e");
    // Taken before the save to show later that rehydration only reads the store and leaves its
    // files as they were.
    const auto store_files = store_test::snapshot_files(store.root());

    ASSERT_TRUE(session_access::save_session(s));
    EXPECT_FALSE(s.v2_partial);
    EXPECT_EQ(s.v2_open_mode, session::V2OpenMode::full());
    // Three entries from the store plus d and e. Had the save written only what was in memory, b
    // would have been lost from the JSONL file.
    EXPECT_EQ(s.persisted(), 5u);
    auto back = session::open_jsonl(path);
    ASSERT_TRUE(back);
    std::vector<std::string> ids;
    for (const auto& e : back->session.entries) ids.push_back(*e.base().id);
    // The entry that was left out returns to its place in store order, ahead of c, and the new
    // entries follow the stored ones.
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_TRUE(back->orphaned_links.empty());
    EXPECT_EQ(store_test::snapshot_files(store.root()), store_files);
}

TEST(SaveSession, StoreV2PayloadsWrittenOverSeveralLinesAreRewrittenOnePerLine) {
    KIVO_SKIP_UNLESS_RENAME_OVER_OPEN_FILES();  // a full rewrite replaces the file it holds locked
    TempDir dir;
    const auto path = dir / "s.jsonl";
    test_support::write_file(path, R"({"type":"session","id":"s1","timestamp":"t","cwd":"/w"})"
                                   "\n");
    store_test::StoreWriter store(session_store_v2::store_dir_for(path));
    // Valid JSON may be spread over several lines, but JSONL needs one entry per line, so copying
    // this payload unchanged would break it into unreadable pieces. The unknown "future" field is
    // there to show that such data survives the rewrite.
    store.add(store_test::FrameSpec{
        .entry_id = "a",
        .parent = std::nullopt,
        .payload = "{\n  \"type\": \"custom\",\n  \"id\": \"a\",\r\n  \"timestamp\": \"t\",\n  \"customType\": \"note\","
                   "\n  \"future\": {\"kept\": \"x y\"}\n}"});
    store.add("b", std::string("a"));
    store.write_index();
    auto loaded = session_store_v2::open_session_v2(path);
    ASSERT_TRUE(loaded) << loaded.error().display();
    auto s = std::move(loaded->session);
    ASSERT_FALSE(s.v2_partial);
    s.sessions_dir = dir.path();
    s.set_agent_profile("reviewer");  // forces a full rewrite of the JSONL file
    ASSERT_TRUE(session_access::save_session(s));

    const auto text = test_support::read_file(path);
    EXPECT_EQ(line_count(path), 3u) << text;
    // White space between tokens is removed, while the space inside the string "x y" is kept.
    EXPECT_NE(text.find(R"("future":{"kept":"x y"})"), std::string::npos) << text;
    auto back = session::open_jsonl(path);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->corrupted_entries.empty());
    std::vector<std::string> ids;
    for (const auto& e : back->session.entries) ids.push_back(*e.base().id);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b"}));
}

TEST(SaveSession, FullStoreV2SessionIsRewrittenInsteadOfAppendedToAnOlderJsonlFile) {
    KIVO_SKIP_UNLESS_RENAME_OVER_OPEN_FILES();  // a full rewrite replaces the file it holds locked
    TempDir dir;
    const auto path = dir / "s.jsonl";
    // The JSONL file holds the header alone; the store holds three entries.
    test_support::write_file(path, R"({"type":"session","id":"s1","timestamp":"t","cwd":"/w"})"
                                   "\n");
    store_test::StoreWriter store(session_store_v2::store_dir_for(path));
    store.add("a");
    store.add("b", std::string("a"));
    store.write_index();
    ScopedEnv mode("KIVO_SESSION_V2_OPEN_MODE", "full");
    auto loaded = session_store_v2::open_session_v2(path);
    ASSERT_TRUE(loaded) << loaded.error().display();
    auto s = std::move(loaded->session);
    ASSERT_FALSE(s.v2_partial);
    s.sessions_dir = dir.path();
    // Appending only c would leave it pointing at parent b, which the JSONL file does not hold.
    // The save therefore has to write a, b and c together.
    add_entry(s, "c");
    ASSERT_TRUE(session_access::save_session(s));
    auto back = session::open_jsonl(path);
    ASSERT_TRUE(back);
    std::vector<std::string> ids;
    for (const auto& e : back->session.entries) ids.push_back(*e.base().id);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(back->orphaned_links.empty());
    // The rewritten file now holds the complete session, so the link to the store is dropped.
    EXPECT_FALSE(s.v2_store_dir);

    // From then on the JSONL file is the session: the next save appends.
    add_entry(s, "d");
    EXPECT_FALSE(s.needs_full_rewrite());
    ASSERT_TRUE(session_access::save_session(s));
    EXPECT_EQ(s.appends_since_rewrite, 1u);
    // The header and a to d make five lines, with d added by the append.
    EXPECT_EQ(line_count(path), 5u);
}

TEST(SaveSession, FailedRehydrationChangesNothing) {
    TempDir dir;
    const auto path = dir / "s.jsonl";
    test_support::write_file(path, R"({"type":"session","id":"s1","timestamp":"t","cwd":"/w"})"
                                   "\n");
    store_test::StoreWriter store(session_store_v2::store_dir_for(path));
    store.add("a");
    // This payload has an unknown entry type. Opening the store tolerates it, but a save must not,
    // because rewriting the file without b would silently drop an entry.
    store.add(store_test::FrameSpec{.entry_id = "b", .parent = "a", .payload = "{\"type\":\"nope\"}"});
    store.write_index();
    ScopedEnv mode("KIVO_SESSION_V2_OPEN_MODE", "tail:1");
    auto loaded = session_store_v2::open_session_v2(path);
    ASSERT_TRUE(loaded) << loaded.error().display();
    auto s = std::move(loaded->session);
    s.sessions_dir = dir.path();
    // Captured before the save so that a failed rehydration can be shown to leave the session in
    // memory as it was, still marked partial and able to try again.
    const auto entries_before = s.entries.size();
    const auto persisted_before = s.persisted();
    auto r = session_access::save_session(s);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "Session error: V2 rehydration failed with 1 skipped entries and 0 orphaned links");
    EXPECT_EQ(s.entries.size(), entries_before);
    EXPECT_EQ(s.persisted(), persisted_before);
    EXPECT_TRUE(s.v2_partial);
}

}  // namespace save_test
