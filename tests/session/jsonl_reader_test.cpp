/*
 * Writes session texts to temporary files, loads them with open_jsonl and compares entries, bad
 * lines, orphaned links, kept source texts and the disk mark. Most tests go through load(), which
 * copies the result out so that loads under different options can be compared. A load with one
 * worker is the reference for other worker counts and range sizes. Tests that change the file
 * after loading call open_jsonl themselves, because the file of load() is gone when it returns.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "session/jsonl_reader.hpp"
#include "support/temp_dir.hpp"

using namespace session;

namespace {

// There is no line feed at the end, so each test chooses how the header line ends.
const std::string kHeader = R"({"type":"session","version":3,"id":"s1","timestamp":"2026-01-01T00:00:00.000Z","cwd":"/w"})";

// The values are pasted in without escaping, so a caller must pass text that is already valid
// inside a JSON string. Doubled braces are how fmt writes a single one.
std::string user_entry(const std::string& id, const std::string& parent, const std::string& text) {
    return fmt::format(
        R"({{"type":"message","id":"{}","parentId":"{}","timestamp":"2026-01-01T00:00:01.000Z","message":{{"role":"user","content":"{}"}}}})",
        id, parent, text);
}

struct Loaded {
    std::vector<std::string> ids;
    std::vector<SessionEntry> entries;
    std::vector<CorruptedEntry> corrupted;
    std::vector<OrphanedLink> orphans;
    std::vector<std::string> sources;
    std::optional<DiskMark> disk;
    std::string error;
};

Loaded load(std::string_view content, session::JsonlLoadOptions options = {}) {
    test_support::TempDir dir;
    const auto path = dir / "s.jsonl";
    test_support::write_file(path, content);
    auto r = session::open_jsonl(path, options);
    Loaded out;
    if (!r) {
        // On failure only error is filled. An empty error therefore means the load succeeded, and
        // the other members stay empty.
        out.error = r.error().display();
        return out;
    }
    // The id can be dereferenced because the loader gives one to each entry that came without.
    for (const auto& e : r->session.entries) out.ids.push_back(*e.base().id);
    out.entries = r->session.entries;
    out.corrupted = r->corrupted_entries;
    out.orphans = r->orphaned_links;
    out.sources = r->session.entry_sources;
    out.disk = r->session.disk;
    // These checks run for each successful load: entries that came from the file already count as
    // persisted.
    EXPECT_EQ(r->session.persisted(), r->session.entries.size());
    EXPECT_EQ(r->session.path, path);
    return out;
}

TEST(OpenJsonl, HeaderFailures) {
    struct Case {
        std::string content;
        std::string error;
    };
    // The header must be on the very first line, so a blank line before a good header counts as an
    // empty file. Columns count from 1: the closing brace of {"type":"session"} is at 18, where
    // the missing id is noticed.
    const Case cases[] = {
        {"", "Session error: Empty session file"},
        {"\n" + kHeader + "\n", "Session error: Empty session file"},
        {"  \t\r\n", "Session error: Empty session file"},
        {"{\"type\":\"session\"}\n", "Session error: Invalid header: missing field `id` at line 1 column 18"},
        {"not json\n", "Session error: Invalid header: expected ident at line 1 column 2"},
    };
    for (const auto& c : cases) EXPECT_EQ(load(c.content).error, c.error) << c.content;
}

TEST(OpenJsonl, FixtureTable) {
    const std::string a = user_entry("a", "none", "hi");
    // The parent of b is a, and the parent of a is not in the file. One orphan is therefore
    // expected whether b stands alone, linking to a missing a, or both are there and a is the one
    // without a parent.
    const std::string b = R"({"type":"label","id":"b","parentId":"a","timestamp":"t","targetId":"a"})";
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::string> ids;
        std::vector<std::uint64_t> corrupted_lines;
        std::size_t orphans;
    };
    const Case cases[] = {
        {"header only, no line feed", kHeader, {}, {}, 0},
        {"header only", kHeader + "\n", {}, {}, 0},
        {"blank lines are skipped and counted", kHeader + "\n\n   \n" + b + "\n\n", {"b"}, {}, 1},
        {"corrupted line in the middle", kHeader + "\n" + a + "\n{bad\n" + b + "\n", {"a", "b"}, {3}, 1},
        {"valid JSON that is no entry", kHeader + "\n{\"type\":\"nope\",\"timestamp\":\"t\"}\n" + b, {"b"}, {2}, 1},
        {"CRLF line ends", kHeader + "\r\n" + a + "\r\n" + b + "\r\n", {"a", "b"}, {}, 1},
        {"invalid UTF-8 line", kHeader + "\n" + a + "\n\"\xff\"\n" + b + "\n", {"a", "b"}, {3}, 1},
    };
    for (const auto& c : cases) {
        auto got = load(c.content);
        EXPECT_EQ(got.error, "") << c.what;
        EXPECT_EQ(got.ids, c.ids) << c.what;
        std::vector<std::uint64_t> lines;
        for (const auto& ce : got.corrupted) lines.push_back(ce.line);
        EXPECT_EQ(lines, c.corrupted_lines) << c.what;
        EXPECT_EQ(got.orphans.size(), c.orphans) << c.what;
    }
}

TEST(OpenJsonl, CorruptedEntriesCarryTheReasons) {
    auto got = load(kHeader + "\n{bad\n\"\xff\"\n");
    ASSERT_EQ(got.corrupted.size(), 2u);
    EXPECT_EQ(got.corrupted[0].message, "key must be a string at line 1 column 2");
    EXPECT_EQ(got.corrupted[1].message, "IO error reading line: stream did not contain valid UTF-8");
}

TEST(OpenJsonl, EntriesWithoutIdsAreGivenOnes) {
    const std::string no_id = R"({"type":"label","timestamp":"t","targetId":"a"})";
    auto got = load(kHeader + "\n" + no_id + "\n" + no_id + "\n");
    ASSERT_EQ(got.ids.size(), 2u);
    EXPECT_EQ(got.ids[0].size(), 8u);
    // The two lines are identical, so the ids cannot be derived from the content alone.
    EXPECT_NE(got.ids[0], got.ids[1]);
}

TEST(OpenJsonl, ParallelAndSequentialLoadsAreIdentical) {
    // Several batches, parsed in parallel or line by line as they are read, with bad,
    // blank and long lines sprinkled about.
    std::string content = kHeader + "\n";
    std::string parent = "root";
    // Round 0 puts a broken line, a blank line and a line of invalid UTF-8 right after the header,
    // and the different steps then spread them over the file. That makes 21 broken and 5 invalid
    // lines in all.
    for (int i = 0; i < 20000; ++i) {
        if (i % 997 == 0) content += "{broken\n";
        if (i % 1500 == 0) content += "\n";
        // 0xC3 starts a two-byte character, but 0x28 cannot continue one.
        if (i % 4001 == 0) content += "\"\xc3\x28\"\n";
        const auto id = fmt::format("{:08x}", i);
        // Now and then a line longer than the buffers the reader starts with.
        const auto text = i % 5003 == 7 ? std::string(100000, 'x') : fmt::format("message {} \\u4e2d", i);
        content += user_entry(id, parent, text) + "\n";
        // Each entry links to the one before it, so only the first, whose parent is "root", has no
        // parent in the file.
        parent = id;
    }
    auto sequential = load(content, {.workers = 1});
    auto parallel = load(content, {.workers = 3});
    ASSERT_EQ(sequential.error, "");
    EXPECT_EQ(sequential.ids.size(), 20000u);
    EXPECT_EQ(parallel.ids, sequential.ids);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing thousands of entries.
    EXPECT_TRUE(parallel.entries == sequential.entries);
    EXPECT_EQ(parallel.corrupted, sequential.corrupted);
    EXPECT_EQ(parallel.orphans, sequential.orphans);
    // Line numbers continue across batches and stay in line order.
    for (std::size_t i = 1; i < parallel.corrupted.size(); ++i)
        EXPECT_LT(parallel.corrupted[i - 1].line, parallel.corrupted[i].line);
    // The last broken line stands before entry 19940, so its number is above that. A count that
    // started again within the file would come out far lower.
    EXPECT_GT(parallel.corrupted.back().line, 8193u);
}

TEST(OpenJsonl, RangesCutAnywhereGiveTheSameLoad) {
    // Ranges far smaller than a line start inside lines, on line feeds, between CR and
    // LF and inside multi-byte characters; every cut must give the line-by-line result.
    const std::string a = user_entry("a", "none", R"(h\u00e9llo \\ \"q\" \ud83d\ude00)");
    // The unknown member x makes the loader keep this line's text, which gives the comparison of
    // sources below something to compare.
    const std::string b = R"({"type":"label","id":"b","parentId":"a","timestamp":"t","targetId":"a","x":1})";
    const std::string c = user_entry("c", "b", "中文 " + std::string(3000, 'y'));
    std::string body;
    for (int i = 0; i < 40; ++i) {
        // The entry repeats every 3 lines and the line end every 4, so each of the three entries
        // occurs with both CRLF and LF.
        body += (i % 3 == 0 ? a : i % 3 == 1 ? b : c) + (i % 4 == 0 ? "\r\n" : "\n");
        if (i % 9 == 2) body += "{\"type\":\"message\",\n";
        if (i % 11 == 5) body += "   \n\n";
        // These are the first two bytes of a three-byte character, so the line is not valid UTF-8.
        if (i % 13 == 7) body += "\"\xe4\xb8\"\n";
    }
    // The contents end in a line feed, in a whole entry without one, in a torn entry and in blank
    // lines, because the last range has to deal with each of these.
    const std::string contents[] = {kHeader + "\n" + body, kHeader + "\n" + body + b, kHeader + "\n" + body + "{torn",
                                    kHeader + "\n\n\n" + body + "\n\n",
                                    // short enough for a cut at every byte
                                    kHeader + "\nx\n\n{\r\n\n \n\"\xe4\"\n]\n1\r\n\n"};
    for (const auto& content : contents) {
        const auto expected = load(content, {.workers = 1});
        ASSERT_EQ(expected.error, "");
        // Without a bad line, the comparison of corrupted entries below would only compare empty
        // lists.
        ASSERT_FALSE(expected.corrupted.empty());
        // A range of 1 byte puts a cut at each byte, while 4096 is longer than any single line
        // here.
        for (std::size_t range : {1, 7, 100, 997, 4096}) {
            for (std::size_t workers : {2, 3, 8}) {
                const auto got = load(content, {.workers = workers, .range_bytes = range});
                const auto what = fmt::format("range {} workers {} size {}", range, workers, content.size());
                EXPECT_EQ(got.ids, expected.ids) << what;
                EXPECT_TRUE(got.entries == expected.entries) << what;
                EXPECT_EQ(got.sources, expected.sources) << what;
                EXPECT_EQ(got.corrupted, expected.corrupted) << what;
                EXPECT_EQ(got.orphans, expected.orphans) << what;
                // Each load reads its own copy of the file, so only the length compares.
                ASSERT_TRUE(got.disk && expected.disk) << what;
                EXPECT_EQ(got.disk->length, expected.disk->length) << what;
            }
        }
    }
}

TEST(OpenJsonl, LinesLongerThanManyRangesGiveTheOneWorkerLoad) {
    // Lines far longer than a range, and than the chunks a range scans for its first
    // line start in: many ranges begin inside one line and must pass it over, and the
    // range it starts in parses it. A long bad line and a long last line without a
    // line feed are numbered and kept alike.
    const std::string long_text(300000, 'z');
    // The entries form the chain a, b, c, d, e, with the blank line and the bad one between b and
    // c.
    std::string body = user_entry("a", "none", "short") + "\n";
    body += user_entry("b", "a", long_text) + "\n\n";
    // The object is never closed, so the line is bad only at its very end, after 150000 spaces
    // that span several of the smaller ranges.
    body += "{\"type\":\"message\"" + std::string(150000, ' ') + "\n";
    body += user_entry("c", "b", "short") + "\n";
    body += user_entry("d", "c", long_text + "\\n") + "\r\n";
    body += user_entry("e", "d", long_text);
    // The third content loses its last 1000 bytes, which tears entry e. It then has four entries
    // where the others have five, hence the lower bound of 4 below.
    const std::string contents[] = {kHeader + "\n" + body, kHeader + "\n" + body + "\n",
                                    kHeader + "\n" + body.substr(0, body.size() - 1000)};
    for (const auto& content : contents) {
        const auto expected = load(content, {.workers = 1});
        ASSERT_EQ(expected.error, "");
        ASSERT_GE(expected.ids.size(), 4u);
        ASSERT_FALSE(expected.corrupted.empty());
        for (std::size_t range : {1000, 65535, 65537, 200000}) {
            // One worker is run again here with each range size, so the split is tested apart from
            // the parallel work.
            for (std::size_t workers : {1, 2, 3, 8}) {
                const auto got = load(content, {.workers = workers, .range_bytes = range});
                const auto what = fmt::format("range {} workers {} size {}", range, workers, content.size());
                EXPECT_EQ(got.ids, expected.ids) << what;
                EXPECT_TRUE(got.entries == expected.entries) << what;
                EXPECT_EQ(got.corrupted, expected.corrupted) << what;
                ASSERT_TRUE(got.disk && expected.disk) << what;
                EXPECT_EQ(got.disk->length, expected.disk->length) << what;
                // Both loads read the same bytes, so their digests must agree even when a line is
                // spread over many ranges.
                EXPECT_EQ(got.disk->digest, expected.disk->digest) << what;
            }
        }
    }
}

// Only an entry holding members it does not keep keeps its text for a rewrite.
TEST(OpenJsonl, KeepsTheTextOnlyOfEntriesWithMembersTheyDoNotKeep) {
    struct Case {
        const char* what;
        std::string line;
        bool kept;
    };
    // Order does not matter: known members in another order are not kept as text, although a
    // rewrite may arrange them differently. An unknown member counts at each depth, whether in the
    // entry, in its message or in a content block.
    const Case cases[] = {
        {"known members only", R"({"type":"label","id":"a","parentId":"p","timestamp":"t","targetId":"x","label":"l"})",
         false},
        {"known members in another order", R"({"targetId":"x","timestamp":"t","id":"a","type":"label"})", false},
        {"user message", user_entry("a", "p", "hi"), false},
        {"unknown top-level member", R"({"type":"label","id":"a","timestamp":"t","targetId":"x","future":1})", true},
        {"unknown member of the message",
         R"({"type":"message","id":"a","timestamp":"t","message":{"role":"user","content":"hi","mood":1}})", true},
        {"unknown member of a content block",
         R"({"type":"message","id":"a","timestamp":"t","message":{"role":"user","content":[{"type":"text","text":"hi","lang":"en"}]}})",
         true},
        {"shell command with members of its own",
         R"({"type":"message","id":"a","timestamp":"t","message":{"role":"bashExecution","command":"ls","output":"","exitCode":0,"cancelled":false,"truncated":false,"timestamp":1,"shell":"zsh"}})",
         true},
    };
    for (const auto& c : cases) {
        test_support::TempDir dir;
        const auto path = dir / "s.jsonl";
        test_support::write_file(path, kHeader + "\n" + c.line + "\n");
        auto r = session::open_jsonl(path);
        ASSERT_TRUE(r) << c.what << ": " << r.error().display();
        ASSERT_EQ(r->session.entries.size(), 1u) << c.what;
        // Sources run parallel to the entries, one for each, and an empty string stands for an
        // entry whose text is not kept.
        ASSERT_EQ(r->session.entry_sources.size(), 1u) << c.what;
        EXPECT_EQ(r->session.entry_sources[0], c.kept ? c.line : "") << c.what;
    }
}

// The digest of the held bytes is taken while the file is read; it must be the digest of
// those bytes read again on their own, whichever way the body is read and however the
// last line ends. A torn last line is not held, bytes appended after the load leave
// what it holds intact, and one changed byte of it does not.
TEST(OpenJsonl, TheDigestTakenWhileReadingIsThatOfTheHeldBytesReadAgain) {
    std::string body;
    for (int i = 0; i < 30; ++i) {
        // Every seventh line is about 700 bytes longer than the rest, and every fifth ends in CRLF
        // followed by a blank line, so the digest has to cover line ends and blank lines too.
        body += user_entry(fmt::format("e{}", i), i == 0 ? "none" : fmt::format("e{}", i - 1),
                           i % 7 == 3 ? std::string(700, 'w') : "short \\u00e9");
        body += i % 5 == 4 ? "\r\n\n" : "\n";
    }
    const std::string torn = R"({"type":"message","id":"t","message":{"ro)";
    const std::string whole_last = user_entry("z", "e29", "last");
    struct Case {
        const char* what;
        std::string content;
        std::size_t held;
    };
    const std::string lines = kHeader + "\n" + body;
    // held is the number of bytes from the start that the load answers for. Torn text without a
    // line feed adds nothing, since the rest of it may still come. The same text with a line feed
    // is a finished bad line and counts in full, plus 1. A whole entry or a blank line at the end
    // counts even without its line feed.
    const Case cases[] = {
        {"every line ends", lines, lines.size()},
        {"a torn last line", lines + torn, lines.size()},
        {"a whole last line without a line feed", lines + whole_last, lines.size() + whole_last.size()},
        {"a blank last line without a line feed", lines + "  ", lines.size() + 2},
        {"a bad last line with a line feed", lines + torn + "\n", lines.size() + torn.size() + 1},
        {"the header alone, without a line feed", kHeader, kHeader.size()},
    };
    for (const auto& c : cases) {
        for (std::size_t workers : {1, 3}) {
            const auto what = fmt::format("{}, {} workers", c.what, workers);
            test_support::TempDir dir;
            const auto path = dir / "s.jsonl";
            test_support::write_file(path, c.content);
            // Ranges of 97 bytes are shorter than most of the lines, so the digest is put together
            // from many pieces when there are 3 workers.
            auto r = session::open_jsonl(path, {.workers = workers, .range_bytes = 97});
            ASSERT_TRUE(r) << what << ": " << r.error().display();
            ASSERT_TRUE(r->session.disk) << what;
            const auto& mark = *r->session.disk;
            EXPECT_EQ(mark.length, c.held) << what;
            // The expected digest is computed from the text in memory, independently of any file
            // reading.
            EXPECT_EQ(mark.digest, platform::content_digest({std::string_view(c.content).substr(0, c.held)})) << what;

            // The rest of the torn line and more lines arrive after the load.
            auto grown = c.content + "\n" + whole_last + "\n";
            // The new bytes all come after the held ones, so the mark taken before the change must
            // still match.
            test_support::write_file(path, grown);
            auto file = platform::File::open(path, platform::OpenMode::Read);
            ASSERT_TRUE(file) << what;
            auto again = session::digest_of(*file, ByteRange{0, mark.length});
            ASSERT_TRUE(again && *again) << what;
            EXPECT_EQ(**again, mark.digest) << what;
            EXPECT_EQ(session::holds_marked_bytes(*file, mark), true) << what;

            // One byte of what the load holds changes, the length staying the same.
            auto changed = grown;
            // Half of held is always inside the held bytes, and flipping the lowest bit is sure to
            // change the byte. As the length stays the same, only the digest can reveal it.
            changed[c.held / 2] ^= 0x01;
            test_support::write_file(path, changed);
            auto reread = platform::File::open(path, platform::OpenMode::Read);
            ASSERT_TRUE(reread) << what;
            EXPECT_EQ(session::holds_marked_bytes(*reread, mark), false) << what;
        }
    }
}

TEST(OpenJsonl, WorkerCount) {
    // 0 gives 4 workers, 2 is taken as it is, and 32 is brought down to 8.
    EXPECT_EQ(session::jsonl_worker_count(0), 4u);
    EXPECT_EQ(session::jsonl_worker_count(2), 2u);
    EXPECT_EQ(session::jsonl_worker_count(32), 8u);
}

TEST(OpenJsonl, MissingFileIsAnIoError) {
    auto r = session::open_jsonl("/nonexistent/kivo/s.jsonl");
    ASSERT_FALSE(r);
    // Only the kind is checked, which separates a file that cannot be opened from one with a bad
    // header, a session error.
    EXPECT_EQ(r.error().kind(), error::Error::Kind::Io);
}

}  // namespace
