/*
 * Runs write_jsonl_file and append_entry_line against real files in a temporary directory. A write
 * test fills a JsonlRewrite with the target path, header, entries and optional kept source lines,
 * runs it, and then checks what is on disk: bytes, mode bits or the directory listing. Two tests
 * also go through open_jsonl, one to obtain its entries and one to show that the result reads back
 * cleanly. The failure tests check that the target survives and that the temporary copy is gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "session/jsonl_reader.hpp"
#include "session/jsonl_writer.hpp"
#include "support/rename_over_open.hpp"
#include "support/temp_dir.hpp"

using namespace session;

namespace {

namespace fs = std::filesystem;

// Shared header for tests that are not about header contents. The first test spells out its
// serialized bytes, so a change here must be repeated there.
SessionHeader header() {
    SessionHeader h;
    h.type = "session";
    h.version = 3;
    h.id = "s1";
    h.timestamp = "2026-01-01T00:00:00.000Z";
    h.cwd = "/w";
    return h;
}

TEST(WriteJsonlFile, SessionWithoutEntriesIsTheHeaderLineAlone) {
    test_support::TempDir dir;
    // The initializer is positional: path, header, entries, kept source lines, directory, session
    // name, message count, then two members left empty. The order must follow the struct, since
    // several neighbours have similar types.
    session::JsonlRewrite job{dir / "s.jsonl", header(), {}, {}, dir.path(), std::nullopt, 0, std::nullopt, {}};
    int index_updates = 0;
    ASSERT_TRUE(session::write_jsonl_file(job, [&](const session::IndexRowUpdate& u) {
        ++index_updates;
        EXPECT_EQ(u.path, job.path);
    }));
    EXPECT_EQ(test_support::read_file(job.path),
              R"({"type":"session","version":3,"id":"s1","timestamp":"2026-01-01T00:00:00.000Z","cwd":"/w"})"
              "\n");
    // The callback runs once per successful rewrite, even when the session has no entries.
    EXPECT_EQ(index_updates, 1);
}

TEST(WriteJsonlFile, RoundTripsAndKeepsMembersThisProgramDoesNotKnow) {
    // The rewrite renames over the session file it holds locked.
    KIVO_SKIP_UNLESS_RENAME_OVER_OPEN_FILES();
    test_support::TempDir dir;
    const auto path = dir / "s.jsonl";
    // The header has no version, the first label carries an unknown member, and the second label
    // has both an unknown member and no id. These differences decide which lines can be written
    // back as they were.
    const std::string original =
        R"({"type":"session","id":"s1","timestamp":"t","cwd":"/w"})"
        "\n"
        R"({"type":"label","id":"a","timestamp":"t","targetId":"x","futureField":{"kept":true}})"
        "\n"
        R"({"type":"label","timestamp":"t","targetId":"y","dropped":1})"
        "\n";
    test_support::write_file(path, original);
    auto loaded = session::open_jsonl(path);
    ASSERT_TRUE(loaded);
    auto& s = loaded->session;
    // Loading gives the second label an id that the file did not have. Its value is not fixed, so
    // it is taken from the loaded entry and spliced into the expected text.
    const auto new_id = *s.entries[1].base().id;
    session::JsonlRewrite job{path, s.header, s.entries, s.entry_sources, dir.path(), s.name, s.message_count, std::nullopt, {}};
    auto written = session::write_jsonl_file(job, nullptr);
    ASSERT_TRUE(written) << written.error().display();
    // The label with its own id comes back from its source text, futureField included. The one
    // that was given an id is written in canonical form, which loses `dropped`. No version is
    // added to the header.
    EXPECT_EQ(test_support::read_file(path),
              R"({"type":"session","id":"s1","timestamp":"t","cwd":"/w"})"
              "\n"
              R"({"type":"label","id":"a","timestamp":"t","targetId":"x","futureField":{"kept":true}})"
              "\n"
              R"({"type":"label","id":")" +
                  new_id + R"(","timestamp":"t","targetId":"y"})" + "\n");
}

TEST(AppendEntryLine, KeptSourcesThatSpanLinesBecomeOneLine) {
    // The entry's own content matters only for the case with an empty source; the other sources
    // deliberately say something different, which shows that the source wins.
    auto entry = SessionEntry::from_json_str(R"({"type":"label","id":"a","timestamp":"t","targetId":"x"})");
    ASSERT_TRUE(entry);
    struct Case {
        const char* what;
        std::string source;
        std::string line;
    };
    // A source on one line loses just its trailing CR LF and keeps the space after each colon.
    // Once a break stands between tokens, the other white space between tokens goes too, so `[1,
    // 2]` becomes `[1,2]`. Inside strings nothing changes: the two characters `\n` are an escape,
    // not a line break.
    const Case cases[] = {
        {"no source: the canonical form", "", R"({"type":"label","id":"a","timestamp":"t","targetId":"x"})"},
        {"one-line source kept as it is", "{\"type\": \"label\", \"x\": 1}\r\n", "{\"type\": \"label\", \"x\": 1}"},
        {"pretty source", "{\n  \"type\": \"label\",\n  \"x\": [1, 2]\n}", R"({"type":"label","x":[1,2]})"},
        {"CR only between tokens", "{\"type\":\r\"label\"}", R"({"type":"label"})"},
        {"spaces and escapes inside strings stay",
         "{\n\"t\": \"a b\\\" c\\\\\",\n\"u\": \"\\n\"}", R"({"t":"a b\" c\\","u":"\n"})"},
    };
    for (const auto& c : cases) {
        std::string out;
        ASSERT_TRUE(session::append_entry_line(out, *entry, c.source)) << c.what;
        EXPECT_EQ(out, c.line) << c.what;
        EXPECT_EQ(out.find_first_of("\r\n"), std::string::npos) << c.what;
    }
}

TEST(WriteJsonlFile, SourcesWithLineBreaksStillGiveOneLinePerEntry) {
    test_support::TempDir dir;
    const auto path = dir / "s.jsonl";
    auto a = SessionEntry::from_json_str(R"({"type":"label","id":"a","timestamp":"t","targetId":"x"})");
    auto b = SessionEntry::from_json_str(R"({"type":"label","id":"b","parentId":"a","timestamp":"t","targetId":"x"})");
    ASSERT_TRUE(a && b);
    // Sources pair with entries by position. The first is spread over several lines with LF and
    // the second has a single CR LF between two members.
    session::JsonlRewrite job{path, header(), {*a, *b},
                              {"{\n \"type\": \"label\",\n \"id\": \"a\",\n \"timestamp\": \"t\",\n \"targetId\": \"x\",\n"
                               " \"future\": {\"kept\": \"a\\nb\"}\n}",
                               "{\"type\":\"label\",\"id\":\"b\",\"parentId\":\"a\",\r\n\"timestamp\":\"t\",\"targetId\":\"x\"}"},
                              dir.path(), std::nullopt, 0, std::nullopt, {}};
    ASSERT_TRUE(session::write_jsonl_file(job, nullptr));
    const auto text = test_support::read_file(path);
    // One line feed for the header and one for each of the two entries; a break kept from a source
    // would raise the count.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    // In this raw string `\n` is a backslash and an n, so the break inside the value must still be
    // escaped.
    EXPECT_NE(text.find(R"("future":{"kept":"a\nb"})"), std::string::npos) << text;
    auto back = session::open_jsonl(path);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->corrupted_entries.empty());
    EXPECT_EQ(back->session.entries.size(), 2u);
    EXPECT_TRUE(back->orphaned_links.empty());
}

TEST(WriteJsonlFile, RewriteKeepsTheFilePermissions) {
#ifdef _WIN32
    GTEST_SKIP() << "mode bits are POSIX only";
#endif
    test_support::TempDir dir;
    const auto path = dir / "s.jsonl";
    // The file has to exist first, otherwise there would be no permissions to carry over.
    test_support::write_file(path, "old\n");
    // Two different modes, 0600 and 0640, so that one fixed mode for new files cannot satisfy both
    // rounds.
    for (auto perms : {fs::perms::owner_read | fs::perms::owner_write,
                       fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
        fs::permissions(path, perms);
        session::JsonlRewrite job{path, header(), {}, {}, dir.path(), std::nullopt, 0, std::nullopt, {}};
        ASSERT_TRUE(session::write_jsonl_file(job, nullptr));
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::mask, perms);
    }
}

TEST(WriteJsonlFile, FailedRenameLeavesNoTempFileAndTheTargetUntouched) {
    test_support::TempDir dir;
    const auto target = dir / "busy";
    // A file cannot be renamed over a directory that has something in it, so the write succeeds up
    // to the final rename and fails there.
    fs::create_directories(target / "inside");
    session::JsonlRewrite job{target, header(), {}, {}, dir.path(), std::nullopt, 0, std::nullopt, {}};
    bool updated = false;
    auto r = session::write_jsonl_file(job, [&](const auto&) { updated = true; });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), error::Error::Kind::Io);
    // The index must not hear of a rewrite that did not take effect.
    EXPECT_FALSE(updated);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"busy"});
}

#ifndef _WIN32  // file size limits are POSIX only
// A full disk while a session of over 1 MiB is written: the failure is an I/O error
// (at every buffer size), the temporary file goes and the session file is untouched.
TEST(WriteJsonlFile, FullDiskIsAnIoErrorWhateverTheSize) {
    test_support::TempDir dir;
    const auto path = dir / "s.jsonl";
    test_support::write_file(path, "old\n");
    std::vector<SessionEntry> entries;
    // 200 labels of 8192 bytes make 1,638,400 bytes, more than the largest limit below
    // (1,048,586), so every round runs out of room.
    const std::string label(8192, 'x');
    for (int i = 0; i < 200; ++i) {
        auto e = SessionEntry::from_json_str(R"({"type":"label","id":"e)" + std::to_string(i) +
                                             R"(","timestamp":"t","targetId":"x","label":")" + label + "\"}");
        ASSERT_TRUE(e);
        entries.push_back(std::move(*e));
    }
    // The header line takes 91 bytes with its line feed, so a limit of 100 is hit inside the first
    // entry. The others are hit halfway through and just past 1 MiB.
    for (const rlim_t limit : {rlim_t{100}, rlim_t{512 * 1024}, rlim_t{1024 * 1024 + 10}}) {
        session::JsonlRewrite job{path, header(), entries, {}, dir.path(), std::nullopt, 0, std::nullopt, {}};
        // Writing past the file size limit raises SIGXFSZ, which ends the process by default. When
        // it is ignored, the write fails with EFBIG instead, the "File too large" checked below.
        auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Only the soft limit is lowered; with the hard limit unchanged, the old value can be set
        // again without privileges.
        small.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &small);
        auto r = session::write_jsonl_file(job, nullptr);
        // Limit and handler are process-wide, so both are restored before the first ASSERT, which
        // could leave the test early and pass them on to later tests.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous_handler);
        ASSERT_FALSE(r) << limit;
        EXPECT_EQ(r.error().kind(), error::Error::Kind::Io) << limit << ": " << r.error().display();
        EXPECT_TRUE(r.error().display().starts_with("IO error: File too large")) << limit;
        EXPECT_EQ(test_support::read_file(path), "old\n");
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"s.jsonl"}) << limit;
    }
}
#endif

// Temporary files that killed rewrites left beside the session go at the next
// rewrite once they are a minute old; a younger one may be a live writer's and stays.
TEST(WriteJsonlFile, StaleTemporaryFilesGoAtTheNextRewrite) {
    test_support::TempDir dir;
    const auto path = dir / "s.jsonl";
    // The name is a dot, the session's file name, 16 hex digits and `.tmp`. Both files share this
    // form, so their age alone separates them.
    const auto stale = dir / ".s.jsonl.00000000000000aa.tmp";
    const auto young = dir / ".s.jsonl.00000000000000bb.tmp";
    test_support::write_file(stale, "old copy\n");
    test_support::write_file(young, "live copy\n");
    // Moving the time stamp back two minutes passes the one-minute limit without waiting; the
    // other file keeps the time it was just written.
    fs::last_write_time(stale, fs::last_write_time(stale) - std::chrono::minutes(2));
    session::JsonlRewrite job{path, header(), {}, {}, dir.path(), std::nullopt, 0, std::nullopt, {}};
    ASSERT_TRUE(session::write_jsonl_file(job, nullptr));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(young));
}

}  // namespace
