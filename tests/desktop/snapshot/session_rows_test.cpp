/*
 * Follows index rows through the session list of the desktop snapshot. Totals and workspace groups
 * are computed from the index rows alone, build_session_rows adds the route found in JSONL
 * headers, and collect_previews reads the messages behind the rows it built. Tests that need files
 * write them into the fixture's tree first, and kNow is passed in as the current time so that
 * labels do not depend on the clock. Files that are broken, missing or not regular leave fields
 * empty or yield no preview, and the load goes on.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "desktop/snapshot/session_rows.hpp"
#include "desktop/snapshot/usage_telemetry.hpp"
#include "session_lines.hpp"
#include "session_sqlite/session_file.hpp"
#include "support/kivo_tree.hpp"

// Named rather than anonymous: the suite is compiled in batches with its neighbours.
namespace session_rows_test {

using namespace snapshot_test;

constexpr std::int64_t kNow = 1767226200000;  // 2026-01-01T00:10:00Z

class SessionRows : public test_support::KivoTree {};

TEST_F(SessionRows, TotalsOverNoRowsAndSomeRows) {
    const auto none = desktop::session_totals({});
    EXPECT_EQ(none, desktop::SnapshotStats{});
    // Without rows there is no last activity at all, which differs from a time of 0.
    EXPECT_FALSE(none.last_activity_ms);

    // The third row makes the message sum overflow: 5 + 7 + the maximum must stay at the maximum
    // and not wrap to 11. Its time of -5 comes last but does not replace 300, as the largest time
    // wins.
    const std::vector rows{index_row("a", "/w", 5, 100, 10), index_row("b", "/w", 7, 300, 20),
                           index_row("c", "/v", std::numeric_limits<std::uint64_t>::max(), -5, 1)};
    const auto stats = desktop::session_totals(rows);
    EXPECT_EQ(stats.total_sessions, 3u);
    EXPECT_EQ(stats.total_messages, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(stats.total_storage_bytes, 31u);
    EXPECT_EQ(stats.last_activity_ms, 300);
}

TEST_F(SessionRows, WorkspaceAggregatesGroupByExactCwdLatestFirst) {
    const std::vector rows{index_row("a", "/w", 5, 100), index_row("b", "/x", 1, 200), index_row("c", "/w", 7, 300),
                           index_row("d", "/w/", 1, 200), index_row("e", "", 2, 50)};
    const auto aggs = desktop::workspace_aggregates(rows);
    ASSERT_EQ(aggs.size(), 4u);
    // Rows a and c share "/w": 5 + 7 = 12 messages over two sessions, with the later time, 300.
    // "/w/" stays apart because paths are compared as they stand, and an empty cwd forms a group
    // too.
    EXPECT_EQ(aggs[0], (desktop::WorkspaceAggregate{"/w", 2, 12, 300}));
    // Equal times keep the order in which the groups first appeared.
    EXPECT_EQ(aggs[1].cwd, "/x");
    EXPECT_EQ(aggs[2].cwd, "/w/");
    EXPECT_EQ(aggs[3], (desktop::WorkspaceAggregate{"", 1, 2, 50}));
    EXPECT_TRUE(desktop::workspace_aggregates({}).empty());
}

TEST_F(SessionRows, TitlesFallBackFromNameToFolderToId) {
    auto row = index_row("p", "/home/me/project");
    row.id = "sid";
    EXPECT_EQ(desktop::session_title(row), "project");
    // Blanks alone count as no name, while a usable name keeps its outer spaces, as the next case
    // shows.
    row.name = "   ";
    EXPECT_EQ(desktop::session_title(row), "project");
    row.name = " My chat ";
    EXPECT_EQ(desktop::session_title(row), " My chat ");
    row.name.reset();
    // The root path has no last folder to show, so only the id is left.
    row.cwd = "/";
    EXPECT_EQ(desktop::session_title(row), "sid");
}

TEST_F(SessionRows, RowsTakeTheRouteFromJsonlHeadersOnly) {
    const auto jsonl = tmp / "a.jsonl";
    test_support::write_file(jsonl, header_line("a", R"(,"provider":"anthropic","modelId":"m1","agentProfile":"architect")") + "\n");
    const auto broken = tmp / "b.jsonl";
    test_support::write_file(broken, "{oops\n");
    const auto sqlite = tmp / "c.sqlite";
    // This header does hold a provider and a profile, so the empty fields checked below mean that
    // they were not taken from it, not that they were absent.
    ASSERT_TRUE(session_sqlite::save_full(
        sqlite, *session::SessionHeader::from_json_str(header_line("c", R"(,"provider":"p","agentProfile":"x")")), {}));

    const std::vector rows{index_row(jsonl.string(), "/w", 3, kNow - 120'000), index_row(broken.string(), "/w"),
                           index_row(sqlite.string(), "/w")};
    const auto out = desktop::build_session_rows(rows, kNow);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].provider, "anthropic");
    EXPECT_EQ(out[0].model, "m1");
    EXPECT_EQ(out[0].agent_profile_id, "architect");
    EXPECT_EQ(out[0].message_count, 3u);
    EXPECT_EQ(out[0].last_active_ms, kNow - 120'000);
    // 120'000 ms before kNow is exactly two minutes.
    EXPECT_EQ(out[0].last_active_label, "2 分钟前");
    EXPECT_EQ(out[0].title, "w");
    // Rows without a route still appear, in index order, so out[i] and rows[i] belong together.
    for (int i : {1, 2}) {
        EXPECT_FALSE(out[i].provider);
        EXPECT_FALSE(out[i].model);
        EXPECT_FALSE(out[i].agent_profile_id);
        EXPECT_EQ(out[i].path, rows[i].path);
    }
}

TEST_F(SessionRows, OnlyTheFirst12RowsAreTriedForPreviews) {
    std::vector<session_index::SessionIndexRow> index;
    for (int i = 0; i < 14; ++i) {
        const auto path = tmp / fmt::format("s{}.jsonl", i);
        // The second row's file is missing: it has no preview, and the 13th row still gets none.
        if (i != 1) test_support::write_file(path, header_line() + "\n" + message_line("a", "", user_text("hi")) + "\n");
        index.push_back(index_row(path.string(), "/w"));
    }
    const auto rows = desktop::build_session_rows(index, kNow);
    const auto previews = desktop::collect_previews(rows, kNow);
    // Twelve rows are tried and one file is missing, which leaves 11. rows[11] is the last one
    // tried.
    EXPECT_EQ(previews.size(), 11u);
    EXPECT_FALSE(previews.contains(rows[1].path));
    EXPECT_FALSE(previews.contains(rows[12].path));
    ASSERT_TRUE(previews.contains(rows[11].path));
    EXPECT_EQ(previews.at(rows[11].path).user_turns, 1u);
}

TEST_F(SessionRows, FollowedSessionsOutsideTheFirstRowsArePreviewedToo) {
    std::vector<session_index::SessionIndexRow> index;
    for (int i = 0; i < 14; ++i) {
        const auto path = tmp / fmt::format("s{}.jsonl", i);
        // Each session asks a different question, so a preview can be matched to the file it came
        // from.
        test_support::write_file(path, header_line() + "\n" + message_line("a", "", user_text(fmt::format("q{}", i))) + "\n");
        index.push_back(index_row(path.string(), "/w"));
    }
    const auto unlisted = tmp / "unlisted.jsonl";
    test_support::write_file(unlisted, header_line() + "\n" + message_line("a", "", user_text("new")) + "\n");
    const auto rows = desktop::build_session_rows(index, kNow);
    const auto plain = desktop::collect_previews(rows, kNow);

    // Covers the ways a followed path can relate to the rows: past the limit, already previewed,
    // in no row, without a file, empty, and repeated. Only rows[13] and the unlisted file add a
    // preview, hence the 2 below; the second mention of rows[13] adds none.
    const std::vector<std::string> also{rows[13].path, rows[3].path, unlisted.string(), (tmp / "gone.jsonl").string(),
                                        "", rows[13].path};
    const auto previews = desktop::collect_previews(rows, kNow, {}, also);
    // The first rows keep what they had; the 13th row is still not read, the followed ones are.
    EXPECT_EQ(previews.size(), plain.size() + 2);
    for (const auto& [path, preview] : plain) EXPECT_EQ(previews.at(path), preview) << path;
    EXPECT_FALSE(previews.contains(rows[12].path));
    ASSERT_TRUE(previews.contains(rows[13].path));
    EXPECT_EQ(previews.at(rows[13].path).turns.at(0).body, "q13");
    ASSERT_TRUE(previews.contains(unlisted.string()));
    EXPECT_EQ(previews.at(unlisted.string()).turns.at(0).body, "new");
}

#ifndef _WIN32
TEST_F(SessionRows, AFifoInPlaceOfASessionFileNeverBlocksTheLoad) {
    const auto fifo = tmp / "f.jsonl";
    // Opening a fifo for reading normally waits until a writer opens it, and none ever does here,
    // so a reader that opened it the plain way would hang the test run.
    ASSERT_EQ(std::system(("mkfifo '" + fifo.string() + "'").c_str()), 0);
    const std::vector index{index_row(fifo.string(), "/w")};
    const auto rows = desktop::build_session_rows(index, kNow);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].provider);
    EXPECT_TRUE(desktop::collect_previews(rows, kNow).empty());
    // The telemetry reader meets the same fifo and must count it as skipped, not wait on it.
    EXPECT_EQ(desktop::collect_usage_telemetry(index).skipped_sessions, 1u);
}
#endif

}  // namespace session_rows_test
