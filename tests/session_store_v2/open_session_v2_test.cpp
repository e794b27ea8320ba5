/*
 * Checks how a session is opened from its segment store, from the choice of open mode down to the
 * entries that come back. The table tests feed the mode and threshold parsers and the size rule
 * directly. The fixture tests write a header file and a neighbouring store, set the two
 * environment variables, and call open_session_v2, which joins the header from the first with the
 * entries from the second. The last tests call read_active_path on a store object filled in by
 * hand, which reaches states that a normal open would refuse or rebuild. Frames must be added
 * before write_index, because the load follows the index and not the end of the segment.
 */
#include <gtest/gtest.h>

#include <functional>

#include "session_store_v2/open_session_v2.hpp"
#include "store_writer.hpp"
#include "support/temp_dir.hpp"

using namespace session_store_v2;

namespace {

using session_store_v2::choose_open_mode;
using session_store_v2::open_session_v2;
using session_store_v2::parse_lazy_threshold;
using store_test::FrameSpec;
using store_test::StoreWriter;
using test_support::ScopedEnv;
using test_support::TempDir;
using test_support::write_file;

// Mode text is matched without regard to case or surrounding blanks, and "active" is accepted with
// or without "path". The number after "tail:" may carry a plus sign but no minus, blank or
// trailing letter. It must fit in 64 bits: 18446744073709551615 is UINT64_MAX and passes, while
// one more gives nullopt instead of wrapping to 0. A bare "tail" means 256, yet "tail:" with
// nothing after the colon is refused.
TEST(V2OpenModeParse, Table) {
    struct Case {
        const char* text;
        std::optional<session::V2OpenMode> mode;
    } cases[] = {
        {"full", session::V2OpenMode::full()},
        {" Active-Path ", session::V2OpenMode::active_path()},
        {"active", session::V2OpenMode::active_path()},
        {"ACTIVE_PATH", session::V2OpenMode::active_path()},
        {"TAIL", session::V2OpenMode::tail(256)},
        {"tail:0", session::V2OpenMode::tail(0)},
        {"Tail:+7", session::V2OpenMode::tail(7)},
        {"tail:18446744073709551615", session::V2OpenMode::tail(UINT64_MAX)},
        {"tail:18446744073709551616", std::nullopt},
        {"tail:", std::nullopt},
        {"tail:-5", std::nullopt},
        {"tail: 5", std::nullopt},
        {"tail:5x", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"lazy", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(session::V2OpenMode::parse(c.text), c.mode) << c.text;
}

// The threshold parser has no failure result: unset, empty, negative, non-decimal or overflowing
// text gives 10000. Zero is a real value and must not be confused with a failed parse, since it
// switches the size rule off.
TEST(LazyThreshold, Table) {
    struct Case {
        std::optional<std::string_view> text;
        std::uint64_t threshold;
    } cases[] = {
        {std::nullopt, 10000}, {"+500", 500}, {" 42 ", 42}, {"0", 0},  {"1e4", 10000},
        {"-1", 10000},         {"", 10000},   {"+", 10000}, {"-", 10000}, {"99999999999999999999", 10000},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_lazy_threshold(c.text), c.threshold) << c.text.value_or("<unset>");
}

TEST(OpenModeChoice, SizeRuleAndItsExceptions) {
    // The size rule is strict: 10000 entries at a threshold of 10000 still load in full, and the
    // 10001st tips the choice to the active path.
    EXPECT_EQ(choose_open_mode(std::nullopt, 10000, 10000, true), session::V2OpenMode::full());
    EXPECT_EQ(choose_open_mode(std::nullopt, 10000, 10001, true), session::V2OpenMode::active_path());
    // A threshold of 0 means no limit, so even a million entries load in full.
    EXPECT_EQ(choose_open_mode(std::nullopt, 0, 1000000, true), session::V2OpenMode::full());
    EXPECT_EQ(choose_open_mode("tail:3", 10000, 10001, true), session::V2OpenMode::tail(3));
    // Text that does not parse counts as unset and does not fail the open. The size rule then
    // decides, and 10001 > 10000 gives the active path.
    EXPECT_EQ(choose_open_mode("tail:", 10000, 10001, true), session::V2OpenMode::active_path());
    // With the last argument false, a requested active path turns into a full load when there are
    // entries to read. With 0 entries the request stands, as the next line shows.
    EXPECT_EQ(choose_open_mode("active", 10000, 5, false), session::V2OpenMode::full());
    EXPECT_EQ(choose_open_mode("active", 10000, 0, false), session::V2OpenMode::active_path());
}

const char* kHeader = R"({"type":"session","version":3,"id":"s1","timestamp":"2025-01-01T00:00:00.000Z","cwd":"/w"})";

// Gives each test its own directory with the header file s.jsonl and the store s.v2 side by side.
// The directory is declared first because the two paths below are built from it, and members are
// destroyed in reverse order, so it outlives them.
class OpenSessionV2 : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path session_file = dir / "s.jsonl";
    StoreWriter writer{dir / "s.v2"};
    // Both variables start at nullopt, so that a value set in the shell running the tests cannot
    // change which mode is chosen.
    ScopedEnv mode{"KIVO_SESSION_V2_OPEN_MODE", std::nullopt};
    ScopedEnv threshold{"KIVO_SESSION_V2_LAZY_THRESHOLD", std::nullopt};

    // The JSONL file holds nothing but a header, so entries that show up in a loaded session can
    // only have come from the store.
    void SetUp() override { write_file(session_file, std::string(kHeader) + "\n"); }

    static std::vector<std::string> ids(const session::Session& s) {
        std::vector<std::string> out;
        // An entry without an id shows up as "?" and is not dropped, so a comparison against a
        // list of ids still notices it.
        for (const auto& e : s.entries) out.push_back(e.base().id.value_or("?"));
        return out;
    }

    // Opens the fixture's session under the given variables. The two guards live until the
    // function returns, so they cover the whole open and then give way to the fixture's own
    // values. A test can therefore call this several times without one case reaching the next.
    error::Result<session::LoadedSession> open_with(std::optional<std::string> mode_text,
                                    std::optional<std::string> threshold_text = std::nullopt) {
        ScopedEnv m("KIVO_SESSION_V2_OPEN_MODE", std::move(mode_text));
        ScopedEnv t("KIVO_SESSION_V2_LAZY_THRESHOLD", std::move(threshold_text));
        return open_session_v2(session_file);
    }

    // a <- b, a <- c (the newest), and a message d under c in tail fixtures.
    void two_branches() {
        writer.add("a");
        writer.add("b", "a");
        writer.add("c", "a");
        writer.write_index();
    }
};

TEST_F(OpenSessionV2, FullLoadGivesEveryEntryInIndexOrder) {
    two_branches();
    auto loaded = open_with(std::nullopt);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
    const auto& s = loaded->session;
    // Index order is the order in which the frames were added, so both branches appear and b comes
    // before c even though they are siblings.
    EXPECT_EQ(ids(s), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(s.v2_open_mode, session::V2OpenMode::full());
    EXPECT_FALSE(s.v2_partial);
    EXPECT_EQ(s.path, session_file);
    EXPECT_EQ(s.v2_store_dir, writer.root());
    EXPECT_EQ(s.header.id, "s1");
    EXPECT_EQ(s.last_entry_id, "c");
    // The entries b and c share the parent a, so the loaded list forks and must not be treated as
    // one parent-to-child chain.
    EXPECT_FALSE(s.single_chain);
    EXPECT_EQ(s.persisted(), 3u);
    EXPECT_EQ(s.omitted_messages, 0u);
    EXPECT_TRUE(loaded->corrupted_entries.empty());
    EXPECT_TRUE(loaded->orphaned_links.empty());
}

// The walk starts at the head c and follows parent links up to a, and the result is then in
// root-first order. Since c hangs under a and not under b, b is left out, which is what makes the
// session partial.
TEST_F(OpenSessionV2, ActivePathGivesOnlyTheNewestBranchRootFirst) {
    two_branches();
    auto loaded = open_with("active-path");
    ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
    EXPECT_EQ(ids(loaded->session), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(loaded->session.v2_open_mode, session::V2OpenMode::active_path());
    EXPECT_TRUE(loaded->session.v2_partial);
    // A cut-down load need not leave orphans: the path runs all the way to the root, so the parent
    // of each loaded entry is loaded too.
    EXPECT_TRUE(loaded->orphaned_links.empty());
    EXPECT_TRUE(loaded->session.single_chain);
}

// The newest entry r has no parent, so the walk ends at once. The older tree of a and b must not
// be pulled in merely because it precedes r in the index.
TEST_F(OpenSessionV2, ActivePathOfARootHeadIsThatEntry) {
    writer.add("a");
    writer.add("b", "a");
    writer.add("r");
    writer.write_index();
    auto loaded = open_with("active");
    ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
    EXPECT_EQ(ids(loaded->session), (std::vector<std::string>{"r"}));
}

// The store holds three entries. A threshold of 2 is exceeded, giving the active path a, c with
// two entries. A threshold of 3 is only met, 0 turns the rule off, and unset means 10000, so these
// three cases load in full.
TEST_F(OpenSessionV2, ThresholdChoosesTheActivePathAboveIt) {
    two_branches();
    struct Case {
        std::optional<std::string> threshold;
        session::V2OpenMode mode;
        std::size_t entries;
    } cases[] = {
        {"2", session::V2OpenMode::active_path(), 2},
        {"3", session::V2OpenMode::full(), 3},
        {"0", session::V2OpenMode::full(), 3},
        {std::nullopt, session::V2OpenMode::full(), 3},
    };
    for (const auto& c : cases) {
        auto loaded = open_with(std::nullopt, c.threshold);
        ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
        EXPECT_EQ(loaded->session.v2_open_mode, c.mode) << c.threshold.value_or("<unset>");
        EXPECT_EQ(loaded->session.entries.size(), c.entries) << c.threshold.value_or("<unset>");
    }
}

TEST_F(OpenSessionV2, DefaultThresholdIsTenThousandEntries) {
    writer.add("e1");
    // Each entry hangs under the one before it, which makes a single chain of exactly 10000
    // entries, the largest size that still loads in full.
    for (int i = 2; i <= 10000; ++i) writer.add(fmt::format("e{}", i), fmt::format("e{}", i - 1));
    writer.write_index();
    auto at = open_with(std::nullopt);
    ASSERT_TRUE(at.has_value()) << at.error().display();
    EXPECT_EQ(at->session.v2_open_mode, session::V2OpenMode::full());
    writer.add("e10001", "e10000");
    // The index has to be written again, otherwise the new frame lies beyond the last indexed one
    // and the count stays at 10000.
    writer.write_index();
    auto above = open_with(std::nullopt);
    ASSERT_TRUE(above.has_value()) << above.error().display();
    EXPECT_EQ(above->session.v2_open_mode, session::V2OpenMode::active_path());
    // On one unbranched chain the active path covers the whole store, so the mode changes while no
    // entry is lost.
    EXPECT_EQ(above->session.entries.size(), 10001u);
}

// Adds three messages and one custom entry, so that the number of loaded entries differs from the
// number of loaded messages. The omitted count depends on that difference.
class TailLoad : public OpenSessionV2 {
protected:
    void SetUp() override {
        // The base version must still run, since it writes the header without which the open
        // fails.
        OpenSessionV2::SetUp();
        // m1 <- m2 <- m3 (messages), then custom x under m3.
        for (auto [id, parent] : std::vector<std::pair<std::string, std::optional<std::string>>>{
                 {"m1", std::nullopt}, {"m2", "m1"}, {"m3", "m2"}})
            writer.add(FrameSpec{.entry_id = id, .parent = parent, .payload = store_test::message_payload(id, parent)});
        writer.add("x", "m3");
        writer.write_index();
    }
    // Writes a manifest whose message total is free to disagree with the store, while the other
    // fields stay fixed. That lets a test set the omitted count without building the messages.
    // Doubled braces in the text are literal braces to fmt, and the one "{}" takes the total.
    void manifest_with_messages(std::uint64_t total) {
        write_file(writer.root() / "manifest.json",
                   fmt::format(R"({{"schema":"m","storeVersion":1,"sessionId":"s1","sourceFormat":"jsonl","createdAt":"t","updatedAt":"t",
"head":{{"segmentSeq":1,"entrySeq":4,"entryId":"x"}},
"counters":{{"entriesTotal":4,"messagesTotal":{},"branchesTotal":0,"compactionsTotal":0,"bytesTotal":0}},
"files":{{"segmentDir":"segments","segmentCount":1,"indexPath":"index/offsets.jsonl","checkpointDir":"checkpoints","migrationLedgerPath":"m"}},
"integrity":{{"chainHash":"h","manifestHash":"h","lastCrc32c":"0"}},
"invariants":{{"parentLinksClosed":true,"monotonicEntrySeq":true,"monotonicSegmentSeq":true,"indexWithinSegmentBounds":true,"branchHeadsIndexed":true,"checkpointsMonotonic":true,"hashChainValid":true}}}})",
                               total));
    }
};

TEST_F(TailLoad, TailTakesTheLastIndexLinesAndCountsOmittedMessages) {
    manifest_with_messages(10);
    auto loaded = open_with("tail:2");
    ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
    const auto& s = loaded->session;
    // The tail is cut by index lines, not by messages: the last two of m1, m2, m3, x are m3 and x.
    EXPECT_EQ(ids(s), (std::vector<std::string>{"m3", "x"}));
    EXPECT_EQ(s.v2_open_mode, session::V2OpenMode::tail(2));
    EXPECT_TRUE(s.v2_partial);
    // The manifest counts 10 messages and the tail holds just one, m3, since x is a custom entry:
    // 10 - 1 = 9. The message count still reports the 10 of the whole session.
    EXPECT_EQ(s.omitted_messages, 9u);
    EXPECT_EQ(s.message_count, 10u);
    // The parent m2 lies before the cut, so the link from m3 is reported as orphaned and the load
    // still succeeds.
    EXPECT_EQ(loaded->orphaned_links, (std::vector<session::OrphanedLink>{{"m3", "m2"}}));
}

TEST_F(TailLoad, TailCounts) {
    // The omitted count is the manifest's message total less the messages loaded, held at 0 from
    // below. With "tail" the 256 exceeds the four index lines, so all three messages load and 5 -
    // 3 = 2. With "tail:4" the sum 1 - 3 would wrap round in an unsigned type if it were not
    // clamped.
    struct Case {
        const char* mode;
        std::optional<std::uint64_t> manifest_messages;
        std::size_t entries;
        std::uint64_t omitted;
    } cases[] = {
        {"tail:10", 3, 4, 0},       // more than the index holds: all of it
        {"tail:0", 7, 0, 7},        // nothing loaded, every message omitted
        {"tail:4", 1, 4, 0},        // fewer messages in the manifest than loaded: never negative
        {"tail:1", std::nullopt, 1, 0},  // no manifest
        {"tail", 5, 4, 2},          // the default tail of 256
    };
    for (const auto& c : cases) {
        // Clears the manifest of the previous case first, so that the case without one really runs
        // without one.
        std::filesystem::remove(writer.root() / "manifest.json");
        if (c.manifest_messages) manifest_with_messages(*c.manifest_messages);
        auto loaded = open_with(c.mode);
        ASSERT_TRUE(loaded.has_value()) << c.mode << ": " << loaded.error().display();
        EXPECT_EQ(loaded->session.entries.size(), c.entries) << c.mode;
        EXPECT_EQ(loaded->session.omitted_messages, c.omitted) << c.mode;
    }
}

// A payload that is sound by its digest but is not a usable entry costs only that entry: it goes
// into corrupted_entries and the load goes on. The frames are a, n, m, d, e, so the bad ones carry
// the numbers 2, 3 and 4.
TEST_F(OpenSessionV2, PayloadsThatAreNotTheFramesEntryAreRecordedAndSkipped) {
    writer.add("a");
    writer.add(FrameSpec{.entry_id = "n", .parent = "a", .payload = "null"});
    writer.add(FrameSpec{.entry_id = "m", .parent = "a", .payload = R"({"type":"nope"})"});
    // The frame says d while its payload says zz. Both parse, so only comparing the two ids
    // reveals the mismatch.
    writer.add(FrameSpec{.entry_id = "d", .parent = "a", .payload = store_test::entry_payload("zz", "a")});
    writer.add(FrameSpec{.entry_id = "e",
                         .parent = "a",
                         .payload = R"({"type":"custom","parentId":"a","timestamp":"t","customType":"note"})"});
    writer.write_index();
    auto loaded = open_with("full");
    ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
    const auto& corrupted = loaded->corrupted_entries;
    ASSERT_EQ(corrupted.size(), 3u);
    EXPECT_EQ(corrupted[0].line, 2u);
    EXPECT_TRUE(corrupted[0].message.starts_with(
        "Session error: failed to deserialize SessionEntry from frame entry_id=n: invalid type: null"))
        << corrupted[0].message;
    EXPECT_EQ(corrupted[1].line, 3u);
    EXPECT_TRUE(corrupted[1].message.starts_with(
        "Session error: failed to deserialize SessionEntry from frame entry_id=m: unknown variant `nope`"))
        << corrupted[1].message;
    EXPECT_EQ(corrupted[2], (session::CorruptedEntry{"Session error: frame entry_id mismatch: frame=d entry=zz", 4}));
    // The entry without an id is kept and given a fresh one.
    const auto& s = loaded->session;
    ASSERT_EQ(s.entries.size(), 2u);
    EXPECT_EQ(s.entries[0].base().id, "a");
    ASSERT_TRUE(s.entries[1].base().id);
    // The length is checked and not the value, because the id is made up during the load.
    EXPECT_EQ(s.entries[1].base().id->size(), 8u);
}

// The header is read from the JSONL file even though the entries come from the store, so a bad
// first line fails the open. An object with only a type is refused as well, since it lacks the
// other header fields.
TEST_F(OpenSessionV2, HeaderProblemsFailTheOpen) {
    for (const char* text : {"", "\n", "{\"type\":\"session\"}\n", "not json\n"}) {
        write_file(session_file, text);
        auto loaded = open_session_v2(session_file);
        ASSERT_FALSE(loaded.has_value()) << text;
        EXPECT_TRUE(loaded.error().display().starts_with("Session error: Invalid header in JSONL: "))
            << loaded.error().display();
    }
    auto missing = open_session_v2(dir / "none.jsonl");
    ASSERT_FALSE(missing.has_value());
    // A file that is not there stays an I/O error and is not reported as an invalid header, so a
    // caller can tell the two apart.
    EXPECT_EQ(missing.error().kind(), error::Error::Kind::Io);
}

// The digest declared for b does not match its payload. Unlike a payload that merely fails to
// parse, this fails the whole open, and the caller gets an error in place of a session with b left
// out.
TEST_F(OpenSessionV2, StoreThatCannotBeReadFailsSoTheCallerFallsBack) {
    writer.add("a");
    writer.add(FrameSpec{.entry_id = "b", .parent = "a", .payload = store_test::entry_payload("b", "a"),
                         .payload_sha256 = std::string(64, '0')});
    writer.write_index();
    auto loaded = open_session_v2(session_file);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error().display(), "Session error: payload integrity mismatch at entry_seq=2");
}

TEST_F(OpenSessionV2, WithoutRepairTheSegmentsStayByteIdentical) {
    writer.add("a");
    writer.add("b", "a");
    writer.write_index();
    writer.add("c", "b");                   // appended after the index
    writer.append_raw(1, "{\"schema\":\"");  // and a frame still being written
    // Taken after both appends, so the comparison at the end covers the whole frame c as well as
    // the torn one. The session ends at b because that is where the index ends.
    const auto before = store_test::snapshot_files(writer.root() / "segments");
    auto loaded = open_session_v2(session_file);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
    EXPECT_EQ(ids(loaded->session), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(store_test::snapshot_files(writer.root() / "segments"), before);
}

// The last indexed frame damaged (cut short, or overwritten with bytes that do not
// parse): the rebuilt index leaves it out, and the load reports it as a corrupted
// entry numbered by its entrySeq rather than dropping it silently.
TEST_F(OpenSessionV2, ADamagedLastIndexedFrameIsReportedAsCorrupted) {
    struct Case {
        const char* name;
        const char* cause;
        // Takes the segment path, then the byte offset and byte length of the frame to damage.
        std::function<void(const std::filesystem::path&, std::uint64_t, std::uint64_t)> damage;
    };
    const Case cases[] = {
        {"cut short", "index out of bounds",
         [](const std::filesystem::path& seg, std::uint64_t offset, std::uint64_t) {
             // Keeps ten bytes of frame c, so the range stored in the index now runs past the end
             // of the file.
             std::filesystem::resize_file(seg, offset + 10);
         }},
        {"overwritten", "JSON error: ",
         [](const std::filesystem::path& seg, std::uint64_t offset, std::uint64_t length) {
             auto bytes = test_support::read_file(seg);
             // Replaces length - 1 bytes and so spares the closing newline. The file keeps its
             // size and the range stays in bounds, which leaves the JSON parse as the step that
             // fails.
             bytes.replace(offset, length - 1, std::string(length - 1, '#'));
             write_file(seg, bytes);
         }},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(writer.root());
        // The writer remembers the frames it has written, so a fresh one is needed along with the
        // emptied directory. Otherwise the second case would go on from the numbers of the first.
        writer = StoreWriter(writer.root());
        writer.add("a");
        writer.add("b", "a");
        const auto last = writer.add("c", "b");
        writer.write_index();
        c.damage(writer.segment(1), last.byte_offset, last.byte_length);
        auto loaded = open_with("full");
        ASSERT_TRUE(loaded.has_value()) << c.name << ": " << loaded.error().display();
        EXPECT_EQ(ids(loaded->session), (std::vector<std::string>{"a", "b"})) << c.name;
        ASSERT_EQ(loaded->corrupted_entries.size(), 1u) << c.name;
        EXPECT_EQ(loaded->corrupted_entries[0].line, 3u);
        const auto& message = loaded->corrupted_entries[0].message;
        EXPECT_TRUE(message.starts_with("Session error: damaged frame left out of the store index: entry_id=c: "))
            << message;
        EXPECT_NE(message.find(c.cause), std::string::npos) << message;
    }
}

// The two modes read differently: the full load passes over the frame numbered 0 and returns only
// a, while a tail of 2 takes the last two index lines whatever their numbers. The store is set up
// by hand because an open would treat entry number 0 as damage.
TEST(ReadActivePath, EntrySeqZeroIsSkippedInFullAndReadInTail) {
    TempDir dir;
    StoreWriter writer(dir / "s.v2");
    writer.add(FrameSpec{.entry_id = "z", .parent = std::nullopt, .payload = store_test::entry_payload("z", {}),
                         .entry_seq = 0});
    writer.add("a");
    writer.write_index();
    SessionStoreV2 store;
    store.root = writer.root();
    store.last_entry_id = "a";
    session::SessionHeader header;
    header.id = "s";
    auto full = store.read_active_path(header, session::V2OpenMode::full());
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->session.entries.size(), 1u);
    auto tail = store.read_active_path(header, session::V2OpenMode::tail(2));
    ASSERT_TRUE(tail.has_value());
    EXPECT_EQ(tail->session.entries.size(), 2u);
}

// The walk from the head fails on a chain it cannot follow to a root. In the cycle case it goes
// from b to a and back to b, so the error names b. A missing parent is named by the id that was
// looked for, zz, not by the child. A head that is not in the index gives an empty session and no
// error.
TEST(ReadActivePath, BrokenChainsFailTheActivePath) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::optional<std::string>>> frames;
        std::string head;
        std::optional<std::string> error;  // nullopt: empty session
    } cases[] = {
        {"duplicate id", {{"a", std::nullopt}, {"a", std::nullopt}}, "a",
         "Session error: duplicate entry_id detected while reading active path: a"},
        {"cycle", {{"a", "b"}, {"b", "a"}}, "b",
         "Session error: cyclic parent chain detected while reading active path at entry_id=b"},
        {"missing parent", {{"b", "zz"}}, "b",
         "Session error: missing parent entry detected while reading active path at entry_id=zz"},
        {"head not indexed", {{"a", std::nullopt}}, "nothere", std::nullopt},
    };
    for (const auto& c : cases) {
        TempDir dir;
        StoreWriter writer(dir / "s.v2");
        for (const auto& [id, parent] : c.frames) writer.add(id, parent);
        writer.write_index();
        SessionStoreV2 store;
        store.root = writer.root();
        store.last_entry_id = c.head;
        auto loaded = store.read_active_path(session::SessionHeader{}, session::V2OpenMode::active_path());
        if (c.error) {
            ASSERT_FALSE(loaded.has_value()) << c.what;
            EXPECT_EQ(loaded.error().display(), *c.error) << c.what;
        } else {
            ASSERT_TRUE(loaded.has_value()) << c.what;
            EXPECT_TRUE(loaded->session.entries.empty()) << c.what;
        }
    }
}

}  // namespace
