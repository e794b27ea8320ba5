/*
 * Checks the summary rows built for systems, either stored in the settings or made up as a
 * fallback when there are none, and the reading of a workspace's doctrine files. load() runs the
 * chain the rows depend on: settings are resolved first, then defaults, profiles and bindings are
 * derived from them, and the security state is read from the global file. Counts of snapshots,
 * branches and artifacts come from folders named after the system's id, so tests place files there
 * before loading. The sort and doctrine tests call their functions directly.
 */
#include <fmt/format.h>

#include "context_fixture.hpp"
#include "desktop/context/agent_profiles.hpp"
#include "desktop/context/channel_bindings.hpp"
#include "desktop/context/context_defaults.hpp"
#include "desktop/context/effective_settings.hpp"
#include "desktop/context/security_state.hpp"
#include "desktop/context/systems.hpp"

namespace desktop::testing {
namespace {

// The folder a record lies in and its system_id are set separately, so a caller has to keep the
// two in step.
std::string artifact_record(std::string_view id, std::string_view system) {
    return fmt::format(
        R"({{"id":"{}","system_id":"{}","task_summary":"t","status":"draft","created_at":"c","updated_at":"u"}})", id,
        system);
}

class Systems : public ContextTest {
protected:
    // The security state is read from the global file alone, not from the merged settings, so a
    // project file would not change it here. The last four values are passed on as inputs for the
    // fallback row.
    std::vector<SystemSummary> load() const {
        const auto settings = effective_settings(env(), tmp.path(), global_settings(), project_settings());
        const auto defaults = load_defaults(settings, global_settings(), agent() / "models.json", env());
        const auto profiles = build_agent_profiles(settings);
        const auto bindings = build_channel_bindings(settings);
        const auto security = load_security_state(global_settings(), env());
        return build_system_summaries(settings, active_system_id(settings), kivo(),
                                      FallbackInputs{defaults, profiles, bindings, security});
    }
    static std::vector<std::string> names(const std::vector<SystemSummary>& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows) out.push_back(row.name);
        return out;
    }
};

TEST_F(Systems, WithoutStoredSystemsOneFallbackSystemStandsIn) {
    // Blanks are trimmed: " openai " becomes "openai", and a model made only of blanks counts as
    // not set. The first binding names no platform, yet both are counted.
    put_global(R"({"defaultProvider": " openai ", "defaultModel": "  ", "starterAgent": " debugger ",
                   "bindings": [{"id": "qq_main", "enabled": true}, {"id": "x", "platform": "y", "enabled": true}],
                   "desktopSecurity": {"sandboxMode": "read_only", "browserAutomation": true, "gatewayMode": "local"}})");
    // Snapshots and branches are counted by file, with "{}" as sufficient content. The folder name
    // must equal the fallback system's id.
    put("vault/varnock-desktop/snapshots/s1.json", "{}");
    put("vault/varnock-desktop/branches/b1.json", "{}");
    put("vault/varnock-desktop/branches/b2.json", "{}");
    put("artifacts/varnock-desktop/a.json", artifact_record("a", "varnock-desktop"));
    const auto rows = load();
    ASSERT_EQ(rows.size(), 1u);
    const auto& row = rows[0];
    EXPECT_EQ(row.id, "varnock-desktop");
    EXPECT_EQ(row.name, "varnock Desktop Runtime");
    EXPECT_EQ(row.template_type, "desktop_runtime");
    EXPECT_EQ(row.status, "active");
    EXPECT_EQ(row.description,
              "Fallback system synthesized from desktop defaults until a persisted workspace::SystemProfile is saved.");
    EXPECT_EQ(row.provider, "openai");
    EXPECT_EQ(row.model, std::nullopt);
    EXPECT_EQ(row.default_role, "debugger");
    EXPECT_EQ(row.role_count, 5u);
    // The row names at most four roles although role_count is five, so the length of this list is
    // not the number of roles.
    EXPECT_EQ(row.top_roles, (std::vector<std::string>{"Main", "Zuvozevor", "Implementer", "Debugger"}));
    EXPECT_EQ(row.enabled_memory_count, 4u);
    EXPECT_EQ(row.total_memory_count, 7u);
    EXPECT_EQ(row.binding_count, 2u);
    // Sandbox and browser come from desktopSecurity above. A fallback row words its permissions
    // differently from a stored system, which lists bash, write, network and browser.
    EXPECT_EQ(row.permission_summary, "desktop sandbox=read_only · network=on · browser=on");
    EXPECT_EQ(row.artifact_count, 1u);
    EXPECT_EQ(row.snapshot_count, 1u);
    EXPECT_EQ(row.branch_count, 2u);
    EXPECT_FALSE(row.has_baseline);
    EXPECT_FALSE(row.updated_at);
    EXPECT_TRUE(row.is_active);
    EXPECT_TRUE(row.is_fallback);
}

TEST_F(Systems, StoredSystemsAreSummarisedAndSortedActiveFirst) {
    // The three names differ only in case and are stored in the reverse of the expected order. A
    // comparison that ignored case would see ties and leave "beta" ahead of "Beta"; byte order
    // puts capitals first.
    put_global(R"({"activeSystemId": "third", "systems": [
        {"id": "first", "name": "beta", "template_type": "custom", "created_at": "c1", "updated_at": null,
         "permission_policy": {"allow_bash": true, "allow_file_write": false},
         "team_blueprint": {"id": "t", "roles": [
            {"id": "1", "name": "R1", "description": "d"}, {"id": "2", "name": "R2", "description": "d"},
            {"id": "3", "name": "R3", "description": "d"}, {"id": "4", "name": "R4", "description": "d"},
            {"id": "5", "name": "R5", "description": "d"}, {"id": "6", "name": "R6", "description": "d"}]},
         "routing_policy": {"default_role": "R1", "task_role_map": {"a": "R1", "b": "R2"}},
         "bindings": ["qq_main"], "skills": ["s1", "s2"], "prompts": ["p"], "baseline_snapshot_id": "snap",
         "automations": [{"id": "a1", "name": "A", "trigger": {"type": "manual"}},
                         {"id": "a2", "name": "B", "trigger": {"type": "manual"}, "enabled": false}]},
        {"id": "second", "name": "Beta", "status": "draft", "updated_at": "", "created_at": "c2",
         "memory_strategy": {"buckets": [{"kind": "user_profile", "enabled": true}]}},
        {"id": "third", "name": "BETA", "status": "archived", "description": "third one"}]})");
    put("vault/first/snapshots/a.json", "{}");
    const auto rows = load();
    EXPECT_EQ(names(rows), (std::vector<std::string>{"BETA", "Beta", "beta"}));
    EXPECT_TRUE(rows[0].is_active);
    EXPECT_FALSE(rows[1].is_active || rows[2].is_active);
    EXPECT_EQ(rows[0].status, "archived");
    EXPECT_EQ(rows[0].description, "third one");
    EXPECT_EQ(rows[0].total_memory_count, 7u);  // the default strategy
    EXPECT_EQ(rows[0].enabled_memory_count, 4u);
    // A system without a permission policy shows "inherit" throughout, so an unset permission
    // stays distinct from one that is switched off.
    EXPECT_EQ(rows[0].permission_summary, "bash=inherit · write=inherit · network=inherit · browser=inherit");
    EXPECT_FALSE(rows[0].is_fallback);

    const auto& beta = rows[2];
    EXPECT_EQ(beta.role_count, 6u);
    EXPECT_EQ(beta.top_roles, (std::vector<std::string>{"R1", "R2", "R3", "R4"}));
    // The policy sets only two of the four permissions: true reads "on", false reads "off", and
    // the absent ones read "inherit".
    EXPECT_EQ(beta.permission_summary, "bash=on · write=off · network=inherit · browser=inherit");
    EXPECT_EQ(beta.default_role, "R1");
    EXPECT_EQ(beta.task_route_count, 2u);
    EXPECT_EQ(beta.binding_count, 1u);
    // Two automations are stored, but the one with enabled = false is left out. The other has no
    // such key and counts as enabled.
    EXPECT_EQ(beta.automation_count, 1u);
    EXPECT_EQ(beta.skill_count, 2u);
    EXPECT_EQ(beta.prompt_count, 1u);
    EXPECT_TRUE(beta.has_baseline);
    EXPECT_EQ(beta.baseline_snapshot_id, "snap");
    EXPECT_EQ(beta.updated_at, "c1");  // no update time: the creation time
    EXPECT_EQ(beta.snapshot_count, 1u);

    EXPECT_EQ(rows[1].updated_at, "");  // an empty update time still counts
    // Its own list of buckets replaces the default strategy of seven instead of adding to it.
    EXPECT_EQ(rows[1].total_memory_count, 1u);
    EXPECT_EQ(rows[1].status, "draft");
}

TEST_F(Systems, WithoutAValidActiveIdTheFirstStoredSystemLeads) {
    // The id "none" belongs to no system, so the first one stored becomes active. "Zed" therefore
    // leads although it would be last by name, and the other two follow alphabetically.
    put_global(R"({"activeSystemId": "none", "systems": [{"id": "z", "name": "Zed"}, {"id": "a", "name": "Alpha"},
                                                          {"id": "m", "name": "Mid"}]})");
    const auto rows = load();
    EXPECT_EQ(names(rows), (std::vector<std::string>{"Zed", "Alpha", "Mid"}));
    EXPECT_TRUE(rows[0].is_active);
}

TEST_F(Systems, ASystemIdThatIsNoPlainNameReadsNoFolder) {
    // Joined to the vault folder, this id would lead out of it to .kivo/outside. The files below
    // lie where such a join could end up, so a count above zero would show that the id had been
    // used as a path. The system itself is still listed.
    put_global(R"({"systems": [{"id": "../outside", "name": "Hostile"}]})");
    test_support::write_file(tmp / "outside" / "snapshots" / "s.json", "{}");  // .kivo/vault/../outside
    test_support::write_file(kivo() / "outside" / "snapshots" / "s.json", "{}");
    test_support::write_file(kivo() / "vault" / ".." / "outside" / "snapshots" / "t.json", "{}");
    const auto rows = load();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].snapshot_count, 0u);
    EXPECT_EQ(rows[0].artifact_count, 0u);
}

TEST_F(Systems, SortIsStableOnActiveAndName) {
    // "b" must come before "a" because it is active. The two rows named "c" are equal to the sort
    // and differ only in id, which shows whether their original order survives.
    std::vector<SystemSummary> rows(4);
    rows[0].name = "b";
    rows[0].is_active = true;
    rows[1].name = "c";
    rows[1].id = "first c";
    rows[2].name = "a";
    rows[3].name = "c";
    rows[3].id = "second c";
    sort_system_summaries(rows);
    EXPECT_EQ(names(rows), (std::vector<std::string>{"b", "a", "c", "c"}));
    EXPECT_EQ(rows[2].id, "first c");
}

TEST_F(Systems, DoctrineFilesAndDailyNotes) {
    // The same context is passed to both calls, so the second has to overwrite what the first one
    // set.
    DesktopContext context;
    read_workspace_doctrine(tmp.path(), context);
    EXPECT_FALSE(context.workspace_agents_exists || context.workspace_memory_exists || context.workspace_heartbeat_exists);
    EXPECT_EQ(context.workspace_daily_memory_note_count, 0u);
    // The paths are filled in even when nothing exists there.
    EXPECT_EQ(context.workspace_agents_path, (tmp / "AGENTS.md").string());
    EXPECT_EQ(context.workspace_daily_memory_root, (tmp / "memory").string());

    // A folder with the right name is not taken for the doctrine file, so the flag stays false.
    fs::create_directories(tmp / "AGENTS.md");
    test_support::write_file(tmp / "MEMORY.md", "m");
    test_support::write_file(tmp / "HEARTBEAT.md", "h");
    // Of the five entries made in this folder, two count as notes. The name ".md" is an edge case:
    // std::filesystem takes it as a stem with no extension. The entry "folder.md" has the right
    // ending but is a directory.
    test_support::write_file(tmp / "memory" / "2026-01-02.md", "n");
    test_support::write_file(tmp / "memory" / "notes.txt", "n");
    test_support::write_file(tmp / "memory" / "LOUD.MD", "n");
    test_support::write_file(tmp / "memory" / ".md", "n");
    fs::create_directories(tmp / "memory" / "folder.md");
    read_workspace_doctrine(tmp.path(), context);
    EXPECT_FALSE(context.workspace_agents_exists);
    EXPECT_TRUE(context.workspace_memory_exists);
    EXPECT_TRUE(context.workspace_heartbeat_exists);
    EXPECT_EQ(context.workspace_daily_memory_note_count, 2u);
}

}  // namespace
}  // namespace desktop::testing
