/*
 * Builds desktop snapshots from temporary session, memory, vault and artifact files and checks the
 * sections that come out. The helpers write single records with the varying fields as parameters;
 * the fixture supplies a load environment with a fixed clock, probe and process list, and contexts
 * with chosen system ids. The first tests read single workbench systems, the later ones run the
 * whole collection over index rows and compare counts, limits and labels with numbers worked out
 * from the seeded files. Rows and files must agree on their paths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "desktop/snapshot/collect_sections.hpp"
#include "desktop/snapshot/workbench.hpp"
#include "session_lines.hpp"
#include "support/kivo_tree.hpp"

namespace {

using namespace snapshot_test;

// Doubled braces are literal braces to fmt, which leaves two slots: the id and the creation time.
std::string snapshot_record(std::string_view id, std::string_view created_at) {
    return fmt::format(
        R"({{"id":"{}","system_id":"sys","kind":"manual","created_at":"{}","system":{{"id":"sys"}},)"
        R"("scopes":{{"system_config":true,"team_blueprint":true,"prompt_assignments":true,"memory_stores":true,)"
        R"("permissions":true,"bindings":true,"automations":true,"artifact_index":true}}}})",
        id, created_at);
}

std::string memory_line(std::string_view id, std::string_view created_at, bool frozen) {
    return fmt::format(
        R"({{"id":"{}","system_id":"sys","partition":"tool_usage","summary":"s","value":"v","provenance":"p","created_at":"{}","frozen":{}}})",
        id, created_at, frozen ? "true" : "false");
}

std::string artifact_record(std::string_view id, std::string_view created_at) {
    return fmt::format(
        R"({{"id":"{}","system_id":"sys","task_summary":"t","status":"draft","created_at":"{}","updated_at":"u"}})", id,
        created_at);
}

// Gives the load a fixed process list, so results do not depend on what runs on the test machine.
class FixedLister final : public desktop::ProcessLister {
public:
    std::optional<std::string> list() const override { return std::string("kivo_desktop\n"); }
};

class CollectSections : public test_support::KivoTree {
protected:
    // Starts from the real environment and replaces the clock, the TCP probe and the process list;
    // the rest, such as local time formatting, stays real unless a test replaces it. The clock
    // stands at 2026-01-01T00:10:00Z.
    desktop::LoadEnvironment env = [] {
        auto e = desktop::LoadEnvironment::real();
        e.now_ms = [] { return std::int64_t{1767226200000}; };
        e.tcp_probe = [](std::string_view, std::uint16_t, std::chrono::milliseconds) { return true; };
        e.processes = std::make_shared<FixedLister>();
        return e;
    }();

    desktop::DesktopContext context_with(std::vector<std::string> systems, std::string active = "") const {
        desktop::DesktopContext c;
        c.cwd = tmp.path().string();
        c.active_system_id = std::move(active);
        for (auto& id : systems) {
            desktop::SystemSummary s;
            // Moves the id out of the by-value parameter, which is not read again after the loop.
            s.id = std::move(id);
            c.systems.push_back(std::move(s));
        }
        return c;
    }
};

// The active id counts only when the context lists no systems: with a and b listed, z is ignored.
// An id of blanks yields no system at all.
TEST_F(CollectSections, WorkbenchSystemsComeFromTheContextOrTheActiveId) {
    EXPECT_EQ(desktop::workbench_system_ids(context_with({"a", "b"}, "z")), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(desktop::workbench_system_ids(context_with({}, "z")), (std::vector<std::string>{"z"}));
    EXPECT_TRUE(desktop::workbench_system_ids(context_with({}, "  ")).empty());

    // A system with nothing under .kivo still has seven empty partitions.
    const auto empty = desktop::read_workbench_system(tmp.path(), "sys");
    EXPECT_EQ(empty.system_id, "sys");
    ASSERT_EQ(empty.memory_partitions.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        // Partitions come in the order of kAllMemoryKinds, which lets the next test reach
        // ToolUsage by index 3.
        EXPECT_EQ(empty.memory_partitions[i].partition, workspace::kAllMemoryKinds[i]);
        EXPECT_TRUE(empty.memory_partitions[i].entries.empty());
        EXPECT_EQ(empty.memory_partitions[i].frozen_count, 0u);
        EXPECT_FALSE(empty.memory_partitions[i].last_ingest_at);
    }
    EXPECT_TRUE(empty.vault_snapshots.empty() && empty.vault_branches.empty() && empty.artifacts.empty() &&
                empty.automations.empty());
}

TEST_F(CollectSections, WorkbenchReadsEachSystemsRecords) {
    // The second line is older than the first and the third is not JSON. The reader passes over
    // the broken one, leaving two entries, one of them frozen.
    put("memory/sys/tool_usage.jsonl", memory_line("m1", "2026-03-02", true) + "\n" +
                                           memory_line("m2", "2026-03-01", false) + "\n{bad\n");
    put("vault/sys/snapshots/jan.json", snapshot_record("jan", "2026-01-15T00:00:00Z"));
    put("vault/sys/snapshots/feb.json", snapshot_record("feb", "2026-02-15T00:00:00Z"));
    // Lies outside the system's own folder and, like the artifact under other, must not show up in
    // the results for sys.
    put("vault/snapshots/loose.json", snapshot_record("loose", "2026-03-15T00:00:00Z"));
    put("artifacts/sys/a.json", artifact_record("a", "2026-01-01"));
    put("artifacts/other/b.json", artifact_record("b", "2026-01-01"));

    const auto system = desktop::read_workbench_system(tmp.path(), "sys");
    const auto& tools = system.memory_partitions[3];
    EXPECT_EQ(tools.partition, workspace::MemoryEntryKind::ToolUsage);
    ASSERT_EQ(tools.entries.size(), 2u);
    EXPECT_EQ(tools.frozen_count, 1u);
    EXPECT_EQ(tools.last_ingest_at, "2026-03-01");  // the last line, not the latest time
    ASSERT_EQ(system.vault_snapshots.size(), 2u);
    // The newer snapshot leads, so February comes ahead of January.
    EXPECT_EQ(system.vault_snapshots[0].id, "feb");
    EXPECT_EQ(system.vault_snapshots[1].id, "jan");
    ASSERT_EQ(system.artifacts.size(), 1u);
    EXPECT_EQ(system.artifacts[0].id, "a");

    // An id that is not a plain folder name reads nothing outside its root.
    const auto escaped = desktop::read_workbench_system(tmp.path(), "../.kivo/vault/sys");
    EXPECT_TRUE(escaped.vault_snapshots.empty());
}

TEST_F(CollectSections, NoSessionsGiveEmptySectionsButTheWorkbenchIsRead) {
    auto context = context_with({}, "sys");
    // Without rows the stats equal their defaults, with last activity absent and not zero, and the
    // heartbeat is idle. The workbench takes its ids from the context, so it is filled all the
    // same.
    const auto snapshot = desktop::DesktopSnapshot::collect_sections({}, context, env);
    EXPECT_TRUE(snapshot.sessions.empty());
    EXPECT_TRUE(snapshot.previews.empty());
    EXPECT_TRUE(snapshot.workspaces.empty());
    EXPECT_EQ(snapshot.stats, desktop::SnapshotStats{});
    EXPECT_FALSE(snapshot.stats.last_activity_ms);
    ASSERT_EQ(snapshot.workbench.systems.size(), 1u);
    EXPECT_EQ(snapshot.workbench.systems[0].system_id, "sys");
    EXPECT_EQ(snapshot.runtime.heartbeat, desktop::RuntimeHeartbeat::Idle);
    EXPECT_EQ(snapshot.collected_at_ms, 1767226200000);
    EXPECT_EQ(snapshot.context, context);
}

// Thirty sessions exceed the limits under test: the totals come from all rows, giving 30 times 2
// messages, while usage samples 24 sessions and previews stop at 12.
TEST_F(CollectSections, OneLoadFillsEverySectionAndTimesItsSteps) {
    std::vector<session_index::SessionIndexRow> rows;
    for (int i = 0; i < 30; ++i) {
        const auto path = tmp / "sessions" / fmt::format("s{:02}.jsonl", i);
        test_support::write_file(
            path, lines({header_line(fmt::format("id{}", i), R"(,"provider":"openai","agentProfile":"main")"),
                         message_line("a", "", user_text("q")),
                         message_line("b", "a", assistant(R"([{"type":"text","text":"r"}])", 3, 4, 0.5))}));
        // Each row is one second older than the one before, so the rows run newest first. Even
        // rows belong to /w/two and odd ones to /w/one, 15 each.
        auto row = index_row(path.string(), i % 2 ? "/w/one" : "/w/two", 2, 1767226200000 - i * 1000, 100);
        row.id = fmt::format("id{}", i);
        rows.push_back(row);
    }
    desktop::SectionTimings timings;
    const auto snapshot = desktop::collect_snapshot_sections(rows, context_with({"sys"}), env, &timings);
    EXPECT_EQ(snapshot.stats.total_sessions, 30u);
    EXPECT_EQ(snapshot.stats.total_messages, 60u);
    EXPECT_EQ(snapshot.stats.usage.sampled_sessions, 24u);
    // 24 sampled sessions times 3 input tokens; reading all 30 would give 90.
    EXPECT_EQ(snapshot.stats.usage.input_tokens, 72u);
    EXPECT_EQ(snapshot.sessions.size(), 30u);
    EXPECT_EQ(snapshot.sessions[0].provider, "openai");
    EXPECT_EQ(snapshot.previews.size(), 12u);
    // Rows 0 to 11 are the twelve most recent, so row 12 is the first without a preview.
    EXPECT_TRUE(snapshot.previews.contains(rows[11].path));
    EXPECT_FALSE(snapshot.previews.contains(rows[12].path));
    ASSERT_EQ(snapshot.workspaces.size(), 2u);
    // Row 0 has the latest activity and lies in /w/two, which puts that workspace first although
    // both hold 15 sessions.
    EXPECT_EQ(snapshot.workspaces[0].cwd, "/w/two");
    EXPECT_EQ(snapshot.workspaces[0].session_count, 15u);
    EXPECT_EQ(snapshot.runtime.active_agent_count, 1u);
    EXPECT_EQ(snapshot.runtime.total_provider_count, 1u);
    EXPECT_EQ(snapshot.runtime.network_state, desktop::NetworkState::Online);
    EXPECT_EQ(snapshot.workbench.systems.size(), 1u);
    // The environment's clock is constant and would give a difference of zero, so these durations
    // have to come from another clock.
    EXPECT_GT(timings[desktop::SectionStep::Telemetry].count(), 0);
    EXPECT_GT(timings[desktop::SectionStep::Previews].count(), 0);
    EXPECT_EQ(desktop::section_step_name(desktop::SectionStep::ControlPlane), "control_plane");
}

TEST_F(CollectSections, LocalDatesOfTheLoadAreWrittenByItsEnvironment) {
    // Ten days before the load's clock: old enough for a local date in both labels.
    const std::int64_t old = 1767226200000 - 10 * 86'400'000LL;
    // Echoes the time and the pattern, so a label shows that this hook was called and with which
    // arguments.
    env.format_local_time = [](std::int64_t ms, std::string_view pattern) {
        return std::optional(fmt::format("zone:{}:{}", ms, pattern));
    };
    const auto path = tmp / "sessions" / "old.jsonl";
    // The message time is the same instant as old, so the session label from the index row and the
    // turn label from the file must come out equal.
    test_support::write_file(path, lines({header_line("old"), message_line("a", "", user_text("q"), "2025-12-22T00:10:00Z")}));
    const std::vector<session_index::SessionIndexRow> rows{index_row(path.string(), "/w", 1, old, 10)};
    const auto snapshot = desktop::collect_snapshot_sections(rows, context_with({"sys"}), env);
    ASSERT_EQ(snapshot.sessions.size(), 1u);
    EXPECT_EQ(snapshot.sessions[0].last_active_label, fmt::format("zone:{}:%m-%d %H:%M", old));
    const auto& preview = snapshot.previews.at(path.string());
    ASSERT_EQ(preview.turns.size(), 1u);
    EXPECT_EQ(preview.turns[0].timestamp_label, fmt::format("zone:{}:%m-%d %H:%M", old));
}

TEST_F(CollectSections, TheRuntimeAndTheControlPlaneAnswerFromTheLoadsOneReadOfAuthJson) {
    const auto auth = tmp / "agent" / "auth.json";
    test_support::write_file(auth, R"({"my-llm": {"type": "api_key", "key": "sk-1"}})");
    auto context = context_with({});
    // There are no sessions here, so the default provider is the one that gives the provider count
    // of 1.
    context.defaults.default_provider = "my-llm";
    context.defaults.default_model = "m1";
    auto credentials = std::make_shared<desktop::CredentialLookup>(env);
    // Has to stay above the removal: the shared lookup must have read auth.json while the file
    // still exists.
    ASSERT_TRUE(credentials->has_credential("my-llm"));
    // Gone after the load's read: every section must still answer from that read.
    std::filesystem::remove(auth);
    const auto snapshot = desktop::collect_snapshot_sections({}, context, env, credentials);
    EXPECT_EQ(snapshot.runtime.total_provider_count, 1u);
    EXPECT_EQ(snapshot.runtime.auth_ready_provider_count, 1u);
    const auto& checks = snapshot.control.readiness;
    const auto route = std::find_if(checks.begin(), checks.end(),
                                    [](const desktop::ReadinessCheck& c) { return c.title == "Runtime route"; });
    // Must end the test on failure, because the next check dereferences route, which would be the
    // end iterator if no check had that title.
    ASSERT_NE(route, checks.end());
    EXPECT_EQ(route->state, desktop::ReadinessState::Ready) << route->detail;
    // A load without the shared read sees the file as it is now.
    EXPECT_EQ(desktop::collect_snapshot_sections({}, context, env).runtime.auth_ready_provider_count, 0u);
}

}  // namespace
