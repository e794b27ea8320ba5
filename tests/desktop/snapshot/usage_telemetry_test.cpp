/*
 * Checks how messages, tokens, tool calls and costs are summed for sessions kept as JSONL, as
 * SQLite or in a v2 store. A test describes a session as a list of Line values, the fixture writes
 * it to the chosen back end, and a tally function reads it back. JSONL is summed line by line over
 * the whole file, while an opened session is walked from its leaf through the parents, so branches
 * and compactions make the two differ. collect_usage_telemetry adds up the sessions behind the
 * index rows and counts those it could not read.
 */
#include <gtest/gtest.h>

#include <limits>

#include "desktop/snapshot/usage_telemetry.hpp"
#include "session_lines.hpp"
#include "session_sqlite/session_file.hpp"
#include "session_store_v2/store_layout.hpp"
#include "store_writer.hpp"
#include "support/kivo_tree.hpp"

namespace {

using namespace snapshot_test;
namespace fs = std::filesystem;

// One entry of a test session. With raw set, text() ignores id and parent, though store_v2 still
// passes them to its frame.
struct Line {
    std::string id;
    std::string parent;
    std::string message;  // a message object, or a whole entry line when `raw`
    bool raw = false;

    std::string text() const { return raw ? message : message_line(id, parent, message); }
};

// A text block sits between the calls and one call has null arguments: the expected count of 2
// leaves the text out and keeps the null one.
const std::string kTwoCalls =
    R"([{"type":"toolCall","id":"1","name":"a","arguments":{}},{"type":"text","text":"t"},{"type":"toolCall","id":"2","name":"b","arguments":null}])";

// user, assistant (two tool calls), tool result, assistant: one chain.
std::vector<Line> linear_session() {
    return {{"a", "", user_text("go")},
            {"b", "a", assistant(kTwoCalls, 10, 20, 0.5)},
            {"c", "b", tool_result("a")},
            {"d", "c", assistant(R"([{"type":"text","text":"done"}])", 1, 2, 0.25)}};
}

// Worked out by hand from linear_session: input 10 + 1, output 20 + 2, cost 0.5 + 0.25, and twice
// the fixed cache figures 1 and 2. These costs are exact in binary, so comparing with == holds.
desktop::UsageTally expected_linear() {
    desktop::UsageTally t;
    t.assistant_messages = 2;
    t.tool_calls = 2;
    t.tool_results = 1;
    t.input_tokens = 11;
    t.output_tokens = 22;
    t.cache_read_tokens = 2;
    t.cache_write_tokens = 4;
    t.total_cost = 0.75;
    return t;
}

// A line that does not parse fails the test but is left out, so the rest are still returned and an
// empty result is never dereferenced.
std::vector<session::SessionEntry> entries_of(const std::vector<Line>& session) {
    std::vector<session::SessionEntry> out;
    for (const auto& l : session) {
        auto e = session::SessionEntry::from_json_str(l.text());
        EXPECT_TRUE(e) << l.text();
        if (e) out.push_back(std::move(*e));
    }
    return out;
}

class UsageTelemetry : public test_support::KivoTree {
protected:
    // Writes the lines without parsing them, so a broken one reaches the file as it is.
    fs::path jsonl(std::string_view name, const std::vector<Line>& session) const {
        std::string bytes = header_line() + "\n";
        for (const auto& l : session) bytes += l.text() + "\n";
        const auto path = tmp / name;
        test_support::write_file(path, bytes);
        return path;
    }
    // Goes through entries_of, so unlike jsonl it can store only lines that parse.
    fs::path sqlite(std::string_view name, const std::vector<Line>& session) const {
        const auto path = tmp / name;
        auto header = session::SessionHeader::from_json_str(header_line());
        EXPECT_TRUE(header);
        EXPECT_TRUE(session_sqlite::save_full(path, *header, entries_of(session)));
        return path;
    }
    // A store v2 beside a stale file whose name does not end in ".jsonl".
    fs::path store_v2(std::string_view name, const std::vector<Line>& session) const {
        const auto path = tmp / name;
        // Holds the header alone, so a reader that used this file and not the store would find no
        // messages.
        test_support::write_file(path, header_line() + "\n");
        store_test::StoreWriter store(session_store_v2::store_dir_for(path));
        for (const auto& l : session) {
            store.add(store_test::FrameSpec{
                .entry_id = l.id, .parent = l.parent.empty() ? std::nullopt : std::optional(l.parent), .payload = l.text()});
        }
        store.write_index();
        // Puts the file a minute into the past, so it is older than the store even where file
        // times are coarse.
        fs::last_write_time(path, fs::last_write_time(path) - std::chrono::seconds(60));
        return path;
    }
};

TEST_F(UsageTelemetry, EveryBackEndGivesTheSameFiguresForTheSameContent) {
    const auto session = linear_session();
    // One chain without a compaction leaves nothing off the path, so the line-by-line sum and the
    // walk must agree.
    EXPECT_EQ(desktop::tally_jsonl_session(jsonl("s.jsonl", session)), expected_linear());
    EXPECT_EQ(desktop::tally_stored_session(sqlite("s.sqlite", session)), expected_linear());
    EXPECT_EQ(desktop::tally_stored_session(store_v2("s.session", session)), expected_linear());

    const std::vector<session_index::SessionIndexRow> rows{index_row((tmp / "s.jsonl").string()),
                                            index_row((tmp / "s.sqlite").string()),
                                            index_row((tmp / "s.session").string())};
    auto totals = desktop::collect_usage_telemetry(rows);
    EXPECT_EQ(totals.sampled_sessions, 3u);
    EXPECT_EQ(totals.skipped_sessions, 0u);
    // Three copies of the same session: 3 x 2 messages and, further down, 3 x 0.75 = 2.25 in cost.
    EXPECT_EQ(totals.assistant_messages, 6u);
    EXPECT_EQ(totals.tool_calls, 6u);
    EXPECT_DOUBLE_EQ(totals.total_cost, 2.25);
}

TEST_F(UsageTelemetry, ABadLineSkipsTheWholeSessionAndLeavesTheTotalsAlone) {
    auto session = linear_session();
    // Stands after a valid assistant message, so figures have already been gathered when the read
    // fails and must be dropped as a whole.
    session.insert(session.begin() + 2, Line{"", "", "{not json", true});
    const auto bad = jsonl("bad.jsonl", session);
    EXPECT_FALSE(desktop::tally_jsonl_session(bad));

    // The byte 0xff never occurs in UTF-8, so this line is rejected although its JSON structure is
    // sound.
    test_support::write_file(tmp / "utf8.jsonl", header_line() + "\n" + message_line("a", "", user_text("\xff")) + "\n");
    EXPECT_FALSE(desktop::tally_jsonl_session(tmp / "utf8.jsonl"));

    const std::vector<session_index::SessionIndexRow> rows{index_row(bad.string()),
                                            index_row(jsonl("good.jsonl", linear_session()).string()),
                                            index_row((tmp / "missing.jsonl").string()),
                                            index_row((tmp / "missing.sqlite").string())};
    auto totals = desktop::collect_usage_telemetry(rows);
    EXPECT_EQ(totals.sampled_sessions, 1u);
    EXPECT_EQ(totals.skipped_sessions, 3u);
    // Just the two messages of good.jsonl: the one read from the bad session before its broken
    // line is not in the sum.
    EXPECT_EQ(totals.assistant_messages, 2u);
}

TEST_F(UsageTelemetry, JsonlEdgesHeaderBlankLinesAndEmptyFiles) {
    // An empty file, or a header without a closing newline, is a session with no figures and not a
    // failure.
    test_support::write_file(tmp / "empty.jsonl", "");
    EXPECT_EQ(desktop::tally_jsonl_session(tmp / "empty.jsonl"), desktop::UsageTally{});
    test_support::write_file(tmp / "header.jsonl", header_line());
    EXPECT_EQ(desktop::tally_jsonl_session(tmp / "header.jsonl"), desktop::UsageTally{});

    // The first line is never examined, even when it is a message; blank lines and
    // CRLF endings are fine.
    const auto first = message_line("x", "", assistant("[]", 100));
    test_support::write_file(tmp / "first.jsonl", first + "\r\n\r\n  \t\n" + message_line("y", "x", tool_result("t")) + "\r\n");
    auto t = desktop::tally_jsonl_session(tmp / "first.jsonl");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->assistant_messages, 0u);
    EXPECT_EQ(t->tool_results, 1u);
}

TEST_F(UsageTelemetry, BranchesCountInJsonlButOnlyThePathToTheLeafWhenOpened) {
    // b and c both answer a; the leaf is c, so b's branch is off the path.
    const std::vector<Line> branched{{"a", "", user_text("go")},
                                     {"b", "a", assistant("[]", 5)},
                                     {"c", "a", assistant("[]", 7)}};
    // The whole file gives 5 + 7 = 12; the walk from c to a below meets only the 7.
    EXPECT_EQ(desktop::tally_jsonl_session(jsonl("b.jsonl", branched))->input_tokens, 12u);
    auto opened = desktop::tally_stored_session(sqlite("b.sqlite", branched));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->input_tokens, 7u);
    EXPECT_EQ(opened->assistant_messages, 1u);
}

TEST_F(UsageTelemetry, CompactionKeepsTheRangeFromTheFirstKeptEntry) {
    // The parent stands in the JSON text only, and the parent field of the Line stays empty. That
    // suits jsonl and sqlite, whereas store_v2 would write the entry's frame without a parent.
    const auto compaction = [](std::string_view id, std::string_view parent, std::string_view first_kept) {
        return Line{std::string(id), "",
                    fmt::format(R"({{"type":"compaction","id":"{}","parentId":"{}","timestamp":"t","summary":"s","firstKeptEntryId":"{}","tokensBefore":9}})",
                                id, parent, first_kept),
                    true};
    };
    // a1 (1) - a2 (2) - compaction keeping a2 - a3 (4): a2 and a3 count.
    std::vector<Line> kept{{"a1", "", assistant("[]", 1)}, {"a2", "a1", assistant("[]", 2)},
                           compaction("k", "a2", "a2"), {"a3", "k", assistant("[]", 4)}};
    // The path is a1, a2, k, a3 and counting begins at a2, so 2 + 4 = 6.
    EXPECT_EQ(desktop::tally_stored_session(sqlite("kept.sqlite", kept))->input_tokens, 6u);
    // Every message counts in JSONL, on both sides of the compaction.
    EXPECT_EQ(desktop::tally_jsonl_session(jsonl("kept.jsonl", kept))->input_tokens, 7u);

    // A first kept entry that is not on the path: only what follows the compaction.
    kept[2] = compaction("k", "a2", "gone");
    // The unknown id is no error: a1 and a2 drop out and only the 4 of a3 remains.
    EXPECT_EQ(desktop::tally_stored_session(sqlite("gone.sqlite", kept))->input_tokens, 4u);

    // The last of two compactions decides.
    std::vector<Line> twice{{"a1", "", assistant("[]", 1)}, compaction("k1", "a1", "a1"),
                            {"a2", "k1", assistant("[]", 2)}, compaction("k2", "a2", "gone"),
                            {"a3", "k2", assistant("[]", 4)}};
    // k1 would keep everything from a1 on, giving 7. k2 comes later and keeps an id that does not
    // exist, so only a3 counts.
    EXPECT_EQ(desktop::tally_stored_session(sqlite("twice.sqlite", twice))->input_tokens, 4u);
}

TEST_F(UsageTelemetry, TheWalkStopsAtCyclesAndAtPositionsOutOfBounds) {
    // a -> c -> b -> a is a cycle; d hangs from a and is the leaf.
    const std::vector<Line> cycle{{"a", "c", assistant("[]", 1)}, {"b", "a", assistant("[]", 2)},
                                  {"c", "b", assistant("[]", 4)}, {"d", "a", assistant("[]", 8)}};
    auto session = session::Session::from_loaded(*session::SessionHeader::from_json_str(header_line()), entries_of(cycle), {});
    // Guards the setup: the entries must not pass for a single chain, and the walk must start at
    // d.
    ASSERT_FALSE(session.single_chain);
    ASSERT_EQ(session.last_entry_id, "d");
    // The walk goes d, a, c, b and stops when it meets a again: 8 + 1 + 4 + 2 = 15, each entry
    // counted once.
    EXPECT_EQ(desktop::tally_opened_session(session).input_tokens, 15u);

    // An index that points past the entries ends the walk there: d and a only.
    session.entry_positions["c"] = 99;
    // 8 + 1 = 9: the parent of a is c, whose position 99 lies beyond the four entries.
    EXPECT_EQ(desktop::tally_opened_session(session).input_tokens, 9u);

    // Without a leaf the walk has nowhere to start, so the tally is empty although entries exist.
    session.last_entry_id.reset();
    EXPECT_EQ(desktop::tally_opened_session(session), desktop::UsageTally{});

    // The same cycle stored as a SQLite session opens and counts each entry once.
    EXPECT_EQ(desktop::tally_stored_session(sqlite("cycle.sqlite", cycle))->input_tokens, 15u);
}

TEST_F(UsageTelemetry, SumsSaturate) {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    // Fits in 64 bits on its own, while adding the same value again overflows.
    const auto huge = fmt::format("{}", kMax - 1);
    // The builder takes unsigned, which is usually too narrow for this value, so the number is put
    // into the text. The 9 characters replaced are the first "input":0, the token count; the one
    // inside cost comes later and stays.
    const auto big_assistant = assistant("[]", 0).replace(assistant("[]", 0).find("\"input\":0"), 9, "\"input\":" + huge);
    const auto path = jsonl("big.jsonl", {{"a", "", big_assistant}, {"b", "a", big_assistant}});
    auto t = desktop::tally_jsonl_session(path);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->input_tokens, kMax);
    const std::vector<session_index::SessionIndexRow> rows{index_row(path.string()), index_row(path.string())};
    // Each session already stands at the maximum, so this checks the addition across sessions too.
    EXPECT_EQ(desktop::collect_usage_telemetry(rows).input_tokens, kMax);
}

TEST_F(UsageTelemetry, OnlyTheFirst24RowsAreRead) {
    const auto path = jsonl("one.jsonl", linear_session());
    std::vector<session_index::SessionIndexRow> rows(30, index_row(path.string()));
    rows[5].path = (tmp / "missing.jsonl").string();
    auto totals = desktop::collect_usage_telemetry(rows);
    // The missing file at index 5 uses up one of the 24 places and is not made up for by a later
    // row: 24 - 1 = 23 sessions, and 23 x 2 = 46 messages.
    EXPECT_EQ(totals.sampled_sessions, 23u);
    EXPECT_EQ(totals.skipped_sessions, 1u);
    EXPECT_EQ(totals.assistant_messages, 46u);
    EXPECT_EQ(desktop::collect_usage_telemetry({}), desktop::UsageTelemetry{});
}

}  // namespace
