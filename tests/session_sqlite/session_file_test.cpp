/*
 * Exercises the SQLite form of a session against the JSONL form: a JSONL text is parsed into a
 * Session, written with save_full or append_entries, and compared with what load_session gives
 * back. Rows are also read straight from the tables through a second connection, so that a writer
 * and a loader that err in the same way cannot hide it. Appending relies on the caller's count of
 * rows already stored, and a save must come first because an append does not create the file. The
 * remaining tests damage, lock or remove the file and check both the error text and that the
 * earlier rows are unchanged.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "session/jsonl_reader.hpp"
#include "session_sqlite/session_file.hpp"
#include "session_sqlite/session_file_connection.hpp"
#include "sql/sql_transaction.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using sql::SqlValue;

// Members stand in canonical order without spaces, because SessionWithoutEntries compares the
// stored header with this text byte for byte.
const std::string kHeader =
    R"({"type":"session","version":3,"id":"s1","timestamp":"2026-01-01T00:00:00.000Z","cwd":"/w"})";

// The arguments are spliced in without escaping, so a quote or backslash in them would change the
// JSON. parentId is written even for a first entry; tests pass an id there that no entry has, such
// as "r".
std::string user(const std::string& id, const std::string& parent, const std::string& text = "hi") {
    return R"({"type":"message","id":")" + id + R"(","parentId":")" + parent +
           R"(","timestamp":"2026-01-01T00:00:01.000Z","message":{"role":"user","content":")" + text + R"("}})";
}

// Without a name the member is left out altogether, which is not the same input as an empty name:
// the round trip case "a later unnamed info keeps the name" depends on it being absent.
std::string info(const std::string& id, const std::string& parent, const std::optional<std::string>& name) {
    // The object stays open here so that the name can still follow; the closing brace is added on
    // return.
    std::string out = R"({"type":"session_info","id":")" + id + R"(","parentId":")" + parent + R"(","timestamp":"t")";
    if (name) out += R"(,"name":")" + *name + "\"";
    return out + "}";
}

// Every entry kind and message role, as the session data model writes them.
const std::vector<std::string> kEveryKind = {
    R"({"type":"message","id":"e1","timestamp":"t","message":{"role":"user","content":[{"type":"text","text":"look"},{"type":"image","data":"AAAA","mimeType":"image/png"}],"timestamp":1}})",
    R"({"type":"message","id":"e2","parentId":"e1","timestamp":"t","message":{"role":"assistant","content":[{"type":"thinking","thinking":"hmm"},{"type":"text","text":"ok"},{"type":"toolCall","id":"c1","name":"read","arguments":{"path":"a.txt"}}],"api":"x","provider":"p","model":"m","usage":{"input":1,"output":2,"cacheRead":0,"cacheWrite":0,"totalTokens":3,"cost":{"input":0.5,"output":1.0,"cacheRead":0.0,"cacheWrite":0.0,"total":1.5}},"stopReason":"toolUse","timestamp":2}})",
    R"({"type":"message","id":"e3","parentId":"e2","timestamp":"t","message":{"role":"toolResult","toolCallId":"c1","toolName":"read","content":[{"type":"text","text":"contents 中文"}],"isError":false,"timestamp":3}})",
    R"({"type":"model_change","id":"e4","parentId":"e3","timestamp":"t","provider":"p","modelId":"m2"})",
    R"({"type":"thinking_level_change","id":"e5","parentId":"e4","timestamp":"t","thinkingLevel":"high"})",
    R"({"type":"compaction","id":"e6","parentId":"e5","timestamp":"t","summary":"s","firstKeptEntryId":"e3","tokensBefore":18446744073709551615})",
    R"({"type":"branch_summary","id":"e7","parentId":"e6","timestamp":"t","fromId":"e2","summary":"b"})",
    R"({"type":"label","id":"e8","parentId":"e7","timestamp":"t","targetId":"e1","label":"keep"})",
    R"({"type":"session_info","id":"e9","parentId":"e8","timestamp":"t","name":"Refactor 重构"})",
    R"({"type":"custom","id":"e10","parentId":"e9","timestamp":"t","customType":"k","data":{"a":[1,2]}})",
};

// The line end also follows the last line, so the text always ends with one. Passing "\r\n" gives
// the header and all entries CRLF ends alike.
std::string jsonl(const std::string& header, const std::vector<std::string>& lines, const char* end = "\n") {
    std::string out = header + end;
    for (const auto& line : lines) out += line + end;
    return out;
}

class SqliteSessionFileTest : public ::testing::Test {
protected:
    // Only builds the path; nothing exists there until a test saves or writes to it.
    fs::path file(const std::string& name) const { return dir / name; }

    // Loads a JSONL text through the JSONL loader.
    session::Session from_jsonl(const std::string& text) {
        // Each call uses this same path, so a second call in one test replaces the first text.
        // Tests with two sessions therefore work only with what the earlier Session holds in
        // memory.
        auto path = dir / "fixture.jsonl";
        test_support::write_file(path, text);
        auto loaded = session::open_jsonl(path);
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a function that returns a Session.
        EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().display());
        return std::move(loaded->session);
    }

    // The file must already exist and open, as the result is dereferenced unchecked. The caller
    // owns the connection; in a call like raw(path).execute(...) it is a temporary that is gone by
    // the next statement, so it does not overlap the save or load that follows.
    sql::SqlConnection raw(const fs::path& path) {
        return std::move(*session_sqlite::open_session_file(path, session_sqlite::FileOpen::ExistingOnly));
    }

    // Runs a query on a connection of its own and returns one column as strings in row order. The
    // name must match the result column, which is why computed columns in the queries carry an
    // alias, such as count(*) AS n.
    std::vector<std::string> column(const fs::path& path, std::string_view query, const char* name) {
        std::vector<std::string> out;
        auto db = raw(path);
        auto rows = db.query(query);
        EXPECT_TRUE(rows) << rows.error().display();
        for (const auto& row : *rows) {
            auto v = row.get(name);
            // Anything that is not text is read as an integer, so seq 1 becomes "1". Queries must
            // select text or integer columns only.
            out.push_back(v->kind() == SqlValue::Kind::Text ? v->as_string() : std::to_string(v->as_int64()));
        }
        return out;
    }

    // Comparing the whole list shows gaps and wrong starts as well as a wrong count: two entries
    // must give exactly "1", "2".
    std::vector<std::string> seqs(const fs::path& path) {
        return column(path, "SELECT seq FROM kivo_session_entries ORDER BY seq", "seq");
    }
    // Sorting by key puts message_count before name. In SQL, joining with NULL gives NULL, so an
    // expected "name=" also states that an unnamed session stores an empty text, not NULL.
    std::vector<std::string> meta(const fs::path& path) {
        return column(path, "SELECT key || '=' || value AS kv FROM kivo_session_meta ORDER BY key", "kv");
    }

    // Must stay above the two environment overrides: members are built in declaration order, and
    // both initialisers read dir.
    test_support::TempDir dir;
    test_support::ScopedEnv agent_env{"KIVO_CODING_AGENT_DIR", (dir / "agent").string()};
    test_support::ScopedEnv sessions_env{"KIVO_SESSIONS_DIR", (dir / "sessions").string()};
};

// The Session from the JSONL loader is the reference for each case. It is saved with its sources,
// loaded again and compared field by field, and then the three tables are read directly.
TEST_F(SqliteSessionFileTest, JsonlFixturesRoundTripThroughASqliteFile) {
    struct Case {
        const char* what;
        std::string text;
    };
    // The inputs differ in what could get lost on the way: entries without ids, two children of
    // one parent (b and c both follow a), a line that is not JSON, unknown members, and a header
    // whose members are out of order.
    const Case cases[] = {
        {"header only", kHeader + "\n"},
        {"every entry kind", jsonl(kHeader, kEveryKind)},
        {"entries without ids", jsonl(kHeader, {R"({"type":"label","timestamp":"t","targetId":"x"})",
                                                R"({"type":"session_info","timestamp":"t","name":"n"})"})},
        {"broken parent chain", jsonl(kHeader, {user("a", "none"), user("b", "a"), user("c", "a")})},
        {"CRLF and a corrupted middle line", jsonl(kHeader, {user("a", "x"), "{broken", user("b", "a")}, "\r\n")},
        {"unknown members kept", jsonl(kHeader, {R"({"type":"label","id":"a","timestamp":"t","targetId":"x","future":{"k":[1]}})"})},
        {"full header, members in another order",
         jsonl(R"({"branchedFrom":"/s/p.jsonl","cwd":"C:\\w","type":"session","agentProfile":"coder","version":2,"id":"s2","timestamp":"ts","provider":"p","modelId":"m","thinkingLevel":"low"})",
               {user("a", "z")})},
        {"names: a later unnamed info keeps the name",
         jsonl(kHeader, {info("i1", "x", "First"), info("i2", "i1", std::nullopt), user("m", "i2")})},
    };
    int n = 0;
    // Every case gets its own file, rt0.sqlite, rt1.sqlite and so on, so the row counts and meta
    // rows below belong to that case alone.
    for (const auto& c : cases) {
        session::Session original = from_jsonl(c.text);
        auto path = file("rt" + std::to_string(n++) + ".sqlite");
        auto saved = session_sqlite::save_full(path, original.header, original.entries, original.entry_sources);
        ASSERT_TRUE(saved) << c.what << ": " << saved.error().display();

        auto loaded = session_sqlite::load_session(path);
        // Has to be fatal, since the lines below dereference the result.
        ASSERT_TRUE(loaded) << c.what << ": " << loaded.error().display();
        EXPECT_EQ(loaded->header, original.header) << c.what;
        EXPECT_EQ(loaded->entries, original.entries) << c.what;
        // Each stored text is the entry's source as read, or its canonical form when none was kept.
        std::vector<std::string> stored;
        for (std::size_t i = 0; i < original.entries.size(); ++i) {
            // A copy, because the line end is cut off it. A source read from a CRLF text may end
            // in "\r\n", and neither character belongs in the stored JSON.
            std::string text = original.entry_sources[i];
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            stored.push_back(text.empty() ? original.entries[i].to_json_string() : text);
        }
        // A text is kept on reading only for an entry with members it does not keep.
        std::vector<std::string> kept(stored.size());
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (!original.entry_sources[i].empty()) kept[i] = stored[i];
        // Comparing whole vectors also requires one source for each entry, with an empty string
        // where none was kept, so an index into entries is valid for entry_sources too.
        EXPECT_EQ(loaded->entry_sources, kept) << c.what;
        // Here the text comes from the table and not from the loader. For an entry without a kept
        // source this is the only check of the stored bytes, as the loader returns an empty source
        // for it.
        EXPECT_EQ(column(path, "SELECT json FROM kivo_session_entries ORDER BY seq", "json"), stored) << c.what;
        EXPECT_EQ(loaded->last_entry_id, original.last_entry_id) << c.what;
        EXPECT_EQ(loaded->name, original.name) << c.what;
        EXPECT_EQ(loaded->message_count, original.message_count) << c.what;
        EXPECT_EQ(loaded->single_chain, original.single_chain) << c.what;
        EXPECT_EQ(loaded->entry_positions, original.entry_positions) << c.what;
        // After a load all entries count as stored, so nothing in the session is still waiting to
        // be appended.
        EXPECT_EQ(loaded->persisted(), original.entries.size()) << c.what;
        EXPECT_EQ(loaded->path, path) << c.what;
        EXPECT_TRUE(loaded->prefer_sqlite) << c.what;

        auto header_rows = column(path, "SELECT json FROM kivo_session_header", "json");
        // The expected list has one element, so a second header row would fail this as well.
        EXPECT_EQ(header_rows, std::vector<std::string>{original.header.to_json_string()}) << c.what;
        if (original.header.branched_from) {  // the stored header is always in the canonical member order
            // Of the cases only the full header sets branchedFrom. Its input begins with
            // branchedFrom and cwd, while the stored text begins with type, version and id. at()
            // throws if the list is empty, where an index would be undefined, since the check
            // above does not stop the test.
            EXPECT_EQ(header_rows.at(0),
                      R"({"type":"session","version":2,"id":"s2","timestamp":"ts","cwd":"C:\\w","provider":"p",)"
                      R"("modelId":"m","thinkingLevel":"low","agentProfile":"coder","branchedFrom":"/s/p.jsonl"})");
        }
        EXPECT_EQ(seqs(path).size(), original.entries.size()) << c.what;
        EXPECT_EQ(meta(path), (std::vector<std::string>{"message_count=" + std::to_string(original.message_count),
                                                        "name=" + original.name.value_or("")}))
            << c.what;
    }
}

// Saves one session twice, with and without its sources. The entry in memory has no place for
// "future", so the first file keeps "future":1 from the source and the second, built from the
// entry alone, drops it.
TEST_F(SqliteSessionFileTest, UnknownMembersSurviveButCanonicalFormIsUsedWithoutASource) {
    session::Session s = from_jsonl(jsonl(kHeader, {R"({"type":"label","id":"a","timestamp":"t","targetId":"x","future":1})"}));
    auto kept = file("kept.sqlite");
    ASSERT_TRUE(session_sqlite::save_full(kept, s.header, s.entries, s.entry_sources));
    EXPECT_EQ(column(kept, "SELECT json FROM kivo_session_entries", "json"),
              std::vector<std::string>{R"({"type":"label","id":"a","timestamp":"t","targetId":"x","future":1})"});
    auto canonical = file("canonical.sqlite");
    ASSERT_TRUE(session_sqlite::save_full(canonical, s.header, s.entries));
    EXPECT_EQ(column(canonical, "SELECT json FROM kivo_session_entries", "json"),
              std::vector<std::string>{R"({"type":"label","id":"a","timestamp":"t","targetId":"x"})"});
}

// The entry in memory is the same throughout and only the source handed over varies, so any
// difference in the stored text comes from that source. Both writers are checked: save_full stores
// row 1 and append_entries row 2.
TEST_F(SqliteSessionFileTest, KeptSourcesAreStoredAsCompactJson) {
    session::Session s = from_jsonl(jsonl(kHeader, {R"({"type":"label","id":"a","timestamp":"t","targetId":"x"})"}));
    struct Case {
        const char* what;
        std::string source;
        std::string stored;
    };
    // In the second case the string value is a space, an escaped quote and a space. Removing
    // spaces has to follow escapes: if the escaped quote were taken for the end of the string, the
    // space after it would be lost. The last case shows that a source of white space alone counts
    // as no source.
    const Case cases[] = {
        {"already compact", R"({"type":"label","id":"a","timestamp":"t","targetId":"x","future":1})",
         R"({"type":"label","id":"a","timestamp":"t","targetId":"x","future":1})"},
        {"spaces between tokens go, those inside strings stay",
         " {\"type\": \"label\", \"id\" :\"a\",\t\"timestamp\": \"t\", \"targetId\": \"x\", "
         "\"future\": [1, {\"k\": \" \\\" \"}]}\r\n",
         R"({"type":"label","id":"a","timestamp":"t","targetId":"x","future":[1,{"k":" \" "}]})"},
        {"a text spanning lines",
         "{\n  \"type\": \"label\",\n  \"id\": \"a\",\n  \"timestamp\": \"t\",\n  \"targetId\": \"x\"\n}",
         R"({"type":"label","id":"a","timestamp":"t","targetId":"x"})"},
        {"only white space: the canonical form", " \r\n", R"({"type":"label","id":"a","timestamp":"t","targetId":"x"})"},
    };
    int n = 0;
    for (const auto& c : cases) {
        auto path = file("compact" + std::to_string(n++) + ".sqlite");
        ASSERT_TRUE(session_sqlite::save_full(path, s.header, s.entries, {c.source})) << c.what;
        EXPECT_EQ(column(path, "SELECT json FROM kivo_session_entries", "json"), std::vector<std::string>{c.stored})
            << c.what;
        // The 1 is the number of rows already in the file, so the new row gets seq 2. The 0 is the
        // message count for the meta rows, which this test does not look at.
        ASSERT_TRUE(session_sqlite::append_entries(path, s.entries, 1, 0, std::nullopt, std::vector{c.source}))
            << c.what;
        EXPECT_EQ(column(path, "SELECT json FROM kivo_session_entries WHERE seq = 2", "json"),
                  std::vector<std::string>{c.stored})
            << c.what;
        // Equal even in the cases whose stored text holds "future", because entries are compared
        // by the members they model and not by their source.
        EXPECT_EQ(session_sqlite::load_session(path)->entries[1], s.entries[0]) << c.what;
    }
}

TEST_F(SqliteSessionFileTest, SessionWithoutEntries) {
    session::Session s = from_jsonl(kHeader + "\n");
    auto path = file("deep/er/empty.sqlite");  // missing directories are created
    ASSERT_TRUE(session_sqlite::save_full(path, s.header, s.entries));
    EXPECT_EQ(column(path, "SELECT count(*) AS n FROM kivo_session_header", "n"), std::vector<std::string>{"1"});
    // Joins the id column and the JSON in one value, so both are checked in the same row: "s1", a
    // space, then the header text.
    EXPECT_EQ(column(path, "SELECT id || ' ' || json AS row FROM kivo_session_header", "row"),
              std::vector<std::string>{"s1 " + kHeader});
    EXPECT_TRUE(seqs(path).empty());
    EXPECT_EQ(meta(path), (std::vector<std::string>{"message_count=0", "name="}));
    // In WAL mode SQLite can keep -wal and -shm files beside the database, which is why the
    // vanished file test removes three names and not one.
    EXPECT_EQ(column(path, "PRAGMA journal_mode", "journal_mode"), std::vector<std::string>{"wal"});
}

TEST_F(SqliteSessionFileTest, FullRewriteReplacesALongerFile) {
    auto path = file("s.sqlite");
    // Longer than the second session and named, so that leftovers would show: rows 3 to 5 and the
    // name "Five" must both be gone after the second save.
    session::Session five = from_jsonl(jsonl(kHeader, {user("a", "r"), user("b", "a"), user("c", "b"), user("d", "c"),
                                              info("e", "d", "Five")}));
    ASSERT_TRUE(session_sqlite::save_full(path, five.header, five.entries, five.entry_sources));
    session::Session two = from_jsonl(jsonl(kHeader, {user("a", "r"), user("b", "a")}));
    ASSERT_TRUE(session_sqlite::save_full(path, two.header, two.entries, two.entry_sources));
    EXPECT_EQ(seqs(path), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(meta(path), (std::vector<std::string>{"message_count=2", "name="}));
    EXPECT_EQ(session_sqlite::load_session(path)->entries, two.entries);
}

TEST_F(SqliteSessionFileTest, AppendContinuesTheSequenceAndReplacesTheMetaRows) {
    auto path = file("s.sqlite");
    session::Session s = from_jsonl(jsonl(kHeader, {user("a", "r"), user("b", "a"), user("c", "b"), user("d", "c"),
                                           user("e", "d"), user("f", "e"), info("g", "f", "Named"), user("h", "g")}));
    // The file starts with a to e. The append then hands over the rest, f, g and h, with 5 as the
    // stored count, and they must become rows 6 to 8.
    std::vector<session::SessionEntry> first_five(s.entries.begin(), s.entries.begin() + 5);
    ASSERT_TRUE(session_sqlite::save_full(path, s.header, first_five));
    // 42 is unlike the eight rows in the file, so a count worked out from the rows would fail the
    // meta check. The first save stored "message_count=5" and "name=", and both must be replaced,
    // not added to.
    auto appended = session_sqlite::append_entries(path, std::span(s.entries).subspan(5), 5, 42, "Named");
    ASSERT_TRUE(appended) << appended.error().display();
    EXPECT_EQ(seqs(path), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
    // The meta rows carry the session's own figures, which may count messages not in memory.
    EXPECT_EQ(meta(path), (std::vector<std::string>{"message_count=42", "name=Named"}));
    auto loaded = session_sqlite::load_session(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->entries, s.entries);
}

TEST_F(SqliteSessionFileTest, AppendToAVanishedFileFailsAndNeverRecreatesIt) {
    auto path = file("s.sqlite");
    session::Session s = from_jsonl(jsonl(kHeader, {user("a", "r"), user("b", "a")}));
    ASSERT_TRUE(session_sqlite::save_full(path, s.header, {s.entries[0]}));
    // The empty suffix is the database itself. fs::remove returns false for a name that does not
    // exist, so it does not matter which companion files are there.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix);

    auto appended = session_sqlite::append_entries(path, std::span(s.entries).subspan(1), 1, 2, std::nullopt);
    ASSERT_FALSE(appended);
    // The append fails while opening, before any look at the rows, hence a connection error and
    // not the mismatch error of the next test.
    EXPECT_EQ(appended.error().display(),
              "Session error: SQLite session error: Connection error: Failed to open database: unable to open "
              "database file");
    EXPECT_FALSE(fs::exists(path));

    // The fallback must not turn a deleted session into a new file. Falling back to a rewrite is
    // for a file that exists but holds other rows than expected, as in
    // AppendChecksWhatTheFileHolds.
    auto fallback = session_sqlite::append_or_rewrite(path, s.header, s.entries, {}, 1, 2, std::nullopt);
    ASSERT_FALSE(fallback);
    EXPECT_FALSE(fs::exists(path));

    auto loaded = session_sqlite::load_session(path);
    ASSERT_FALSE(loaded);
    // Loading reports a missing file in its own words, without the SQLite error that the append
    // gives.
    EXPECT_EQ(loaded.error().display(), "Session not found: " + path.string());
    EXPECT_FALSE(fs::exists(path));

    // Into a directory that does not exist: fails at the open as well.
    EXPECT_FALSE(session_sqlite::append_entries(file("nowhere/s.sqlite"), s.entries, 0, 2, std::nullopt));
    // Unlike save_full, which creates missing directories, an append leaves no directory behind.
    EXPECT_FALSE(fs::exists(file("nowhere")));
}

// The stored count given to append_entries is compared with the file before anything is written.
// The file holds five entries in each case, and either the count given or the header row is wrong.
TEST_F(SqliteSessionFileTest, AppendChecksWhatTheFileHolds) {
    session::Session s = from_jsonl(jsonl(kHeader, {user("a", "r"), user("b", "a"), user("c", "b"), user("d", "c"),
                                           user("e", "d"), user("f", "e")}));
    const std::vector<session::SessionEntry> five(s.entries.begin(), s.entries.begin() + 5);
    struct Case {
        const char* what;
        std::uint64_t stored;
        bool drop_header;
        const char* error;
    };
    const Case cases[] = {
        {"the session thinks fewer are stored", 4, false,
         "1 header rows and 5 entry rows (last seq 5), expected 1 header row and 4 entry rows"},
        {"the session thinks more are stored", 6, false,
         "1 header rows and 5 entry rows (last seq 5), expected 1 header row and 6 entry rows"},
        {"the header row is gone", 5, true,
         "0 header rows and 5 entry rows (last seq 5), expected 1 header row and 5 entry rows"},
    };
    for (const auto& c : cases) {
        // Gives check-4, check-6 and check-5h, so no case starts from the file of another.
        auto path = file(std::string("check-") + std::to_string(c.stored) + (c.drop_header ? "h" : "") + ".sqlite");
        ASSERT_TRUE(session_sqlite::save_full(path, s.header, five));
        if (c.drop_header) {
            ASSERT_TRUE(raw(path).execute("DELETE FROM kivo_session_header"));
        }
        // Hands over only f. The 9 and "X" match nothing in the file, so they would show in the
        // meta rows if those were written before the check.
        auto appended = session_sqlite::append_entries(path, std::span(s.entries).subspan(5), c.stored, 9, "X");
        ASSERT_FALSE(appended) << c.what;
        EXPECT_EQ(appended.error().display(),
                  std::string("Session error: SQLite session file does not match the session: ") + c.error)
            << c.what;
        EXPECT_EQ(seqs(path).size(), 5u) << c.what;  // nothing was written
        EXPECT_EQ(meta(path), (std::vector<std::string>{"message_count=5", "name="})) << c.what;

        // The save's fallback rewrites the whole session instead.
        auto written = session_sqlite::append_or_rewrite(path, s.header, s.entries, s.entry_sources, c.stored,
                                                         s.message_count, s.name);
        ASSERT_TRUE(written) << c.what << ": " << written.error().display();
        // The result tells which way the save went, so a rewrite cannot pass for an append even
        // though both end with the same entries.
        EXPECT_EQ(*written, session_sqlite::WriteKind::Rewritten) << c.what;
        // Also proves the header is back in the third case, since load_session fails on a file
        // without a header row.
        EXPECT_EQ(session_sqlite::load_session(path)->entries, s.entries) << c.what;
    }

    // The counterpart: with the right count, 5, the same call appends the one new entry and must
    // not rewrite.
    auto path = file("matching.sqlite");
    ASSERT_TRUE(session_sqlite::save_full(path, s.header, five));
    auto written = session_sqlite::append_or_rewrite(path, s.header, s.entries, s.entry_sources, 5, 6, std::nullopt);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, session_sqlite::WriteKind::Appended);
    EXPECT_EQ(seqs(path).size(), 6u);
}

TEST_F(SqliteSessionFileTest, AFailingStatementLeavesThePreviousRows) {
    auto path = file("s.sqlite");
    session::Session before = from_jsonl(jsonl(kHeader, {user("a", "r"), user("b", "a")}));
    ASSERT_TRUE(session_sqlite::save_full(path, before.header, before.entries));
    // Refuses only entries whose JSON contains "boom". RAISE(ABORT) undoes just the failing
    // statement, not the ones before it in the transaction, so the old rows survive only if the
    // writer rolls the whole transaction back. Dropping a table also drops its triggers, so the
    // rewrite must clear the rows and keep the table for the refusal to happen.
    ASSERT_TRUE(raw(path).execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON kivo_session_entries WHEN NEW.json LIKE '%boom%' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    // Only y is refused. In the rewrite x comes first and is accepted, so the failure falls in the
    // middle of the work and x has to be undone.
    session::Session after = from_jsonl(jsonl(kHeader, {user("x", "r"), user("y", "x", "boom"), user("z", "y")}));
    auto rewritten = session_sqlite::save_full(path, after.header, after.entries);
    ASSERT_FALSE(rewritten);
    EXPECT_EQ(rewritten.error().display(), "Session error: SQLite session error: Query error: refused");
    // The count of 2 matches a and b, so the append passes its check of the file and fails on the
    // insert of y. This holds only because the failed rewrite before it left the two rows alone.
    auto appended = session_sqlite::append_entries(path, std::span(after.entries).subspan(1), 2, 4, std::nullopt);
    ASSERT_FALSE(appended);

    auto loaded = session_sqlite::load_session(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->entries, before.entries);
    // Still 2 and not the 4 given to the append, so the meta rows are kept along with the entries.
    EXPECT_EQ(meta(path), (std::vector<std::string>{"message_count=2", "name="}));
}

// The first three failures are made one after another in the same file, so their order matters:
// each UPDATE replaces the damage of the one before, and the header is deleted last.
TEST_F(SqliteSessionFileTest, ReadFailures) {
    auto path = file("s.sqlite");
    session::Session s = from_jsonl(jsonl(kHeader, {user("a", "r")}));
    ASSERT_TRUE(session_sqlite::save_full(path, s.header, s.entries));

    // x'00' is a blob literal. The row exists, but its type is wrong, so reading the column fails
    // before any JSON is parsed.
    ASSERT_TRUE(raw(path).execute("UPDATE kivo_session_entries SET json = x'00'"));
    EXPECT_EQ(session_sqlite::load_session(path).error().display(),
              "Session error: SQLite row read failed: Type error in column 'json': expected String, found BLOB");

    ASSERT_TRUE(raw(path).execute("UPDATE kivo_session_entries SET json = '{\"type\":\"message\"}'"));
    auto bad_entry = session_sqlite::load_session(path);
    EXPECT_EQ(bad_entry.error().kind(), error::Error::Kind::Json);
    // Column 18 is the closing brace, the last character of {"type":"message"}: only at the end of
    // the object is it certain that the field is missing.
    EXPECT_EQ(bad_entry.error().display(), "JSON error: missing field `message` at line 1 column 18");

    // The entry row is still the broken one from above, yet the missing header is what gets
    // reported, so the header is looked at before entries are parsed.
    ASSERT_TRUE(raw(path).execute("DELETE FROM kivo_session_header"));
    EXPECT_EQ(session_sqlite::load_session(path).error().display(), "Session error: SQLite session missing header row");

    // SQLite looks at the file's content on first use and not when opening it, which is why this
    // is a query error and not a connection error.
    auto plain = file("plain.sqlite");
    test_support::write_file(plain, "not a database at all, just text");
    EXPECT_EQ(session_sqlite::load_session(plain).error().display(),
              "Session error: SQLite session error: Query error: file is not a database");

    auto empty = file("empty.sqlite");  // an empty file is an empty database: no tables
    test_support::write_file(empty, "");
    EXPECT_EQ(session_sqlite::load_session(empty).error().display(),
              "Session error: SQLite session error: Query error: no such table: kivo_session_header");
}

TEST_F(SqliteSessionFileTest, AMissingParentLoadsWithoutComplaint) {
    auto path = file("s.sqlite");
    // The parent "gone" names no entry. That is not an error on loading; it only clears
    // single_chain.
    session::Session s = from_jsonl(jsonl(kHeader, {user("a", "gone")}));
    ASSERT_TRUE(session_sqlite::save_full(path, s.header, s.entries));
    auto loaded = session_sqlite::load_session(path);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->single_chain);
}

TEST_F(SqliteSessionFileTest, AWriteWaitsForAnotherWriterInsteadOfFailingAtOnce) {
    auto path = file("s.sqlite");
    session::Session s = from_jsonl(jsonl(kHeader, {user("a", "r"), user("b", "a")}));
    ASSERT_TRUE(session_sqlite::save_full(path, s.header, {s.entries[0]}));

    // A second connection to the same file takes the write lock. begin_immediate takes it at once,
    // without waiting for a first write, so the append below is sure to meet it.
    auto other = raw(path);
    auto holder = sql::SqlTransaction::begin_immediate(other);
    ASSERT_TRUE(holder);
    // Commits from another thread because the append blocks this one. The lambda uses holder by
    // reference, so the thread has to be joined before holder goes out of scope.
    std::thread release([&] {
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(holder->commit());
    });
    auto start = std::chrono::steady_clock::now();
    auto appended = session_sqlite::append_entries(path, std::span(s.entries).subspan(1), 1, 2, std::nullopt);
    auto waited = std::chrono::steady_clock::now() - start;
    // Comes before the ASSERT, which leaves the test on failure: destroying a thread that is still
    // joinable ends the whole program.
    release.join();
    ASSERT_TRUE(appended) << appended.error().display();
    // Less than the 300 ms of sleep, because the clock starts only after the thread was launched
    // and part of the sleep may already have passed. An append that did not wait would take far
    // less.
    EXPECT_GE(waited, 250ms);
    EXPECT_EQ(seqs(path).size(), 2u);
}

}  // namespace
