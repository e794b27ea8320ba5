#include <fmt/format.h>

#include "context_fixture.hpp"
#include "desktop/common/path_text.hpp"
#include "desktop/context/context_loader.hpp"

namespace desktop::testing {
namespace {

std::string skill_text(std::string_view name) { return fmt::format("---\nname: {}\ndescription: d\n---\n", name); }

class ContextLoader : public ContextTest {
protected:
    std::string text(const fs::path& path) const { return path_text(path); }
};

TEST_F(ContextLoader, AWholeWorkspaceLoadsFieldByField) {
    put_global(R"({"defaultProvider": "gemini", "defaultModel": "g-1", "desktopLanguage": "zh", "theme": "night",
        "skills": ["global:house", "  "], "checkForUpdates": false,
        "bindings": [{"id": "telegram_main", "enabled": true, "config": {"bot_token": "t"}}],
        "agentProfiles": {"reviewer": {"display_name": "Reviewer"}},
        "activeSystemId": "ops", "systems": [{"id": "ops", "name": "Ops"}, {"id": "lab", "name": "Lab"}],
        "onboarding": {"completed": true, "chosenProvider": "gemini"},
        "bridge": {"enabled": true, "port": 5000, "device_label": "desk"},
        "desktopSecurity": {"sandboxMode": "read_only"}})");
    put_project(R"({"skills": ["./tools"], "starterAgent": "debugger"})");
    put_agent("models.json", R"({"providers": {"google": {"baseUrl": "https://g.example"}}})");
    put_agent("skills/house/SKILL.md", skill_text("house"));
    put("skills/review/SKILL.md", skill_text("review"));
    test_support::write_file(tmp / "tools" / "lint" / "SKILL.md", skill_text("lint"));
    test_support::write_file(tmp / "AGENTS.md", "a");
    test_support::write_file(tmp / "memory" / "2026-01-01.md", "n");
    put("vault/ops/snapshots/s.json", "{}");

    const DesktopContext context = load_desktop_context(env());
    const auto ws = fs::canonical(tmp.path());
    EXPECT_EQ(context.cwd, text(ws));
    EXPECT_EQ(context.active_system_id, "ops");
    ASSERT_EQ(context.systems.size(), 2u);
    EXPECT_EQ(context.systems[0].id, "ops");
    EXPECT_EQ(context.systems[0].snapshot_count, 1u);
    EXPECT_EQ(context.systems[1].id, "lab");
    EXPECT_TRUE(context.onboarding.completed);
    EXPECT_EQ(context.onboarding.chosen_provider, "gemini");
    EXPECT_TRUE(context.local_bridge.enabled);
    EXPECT_EQ(context.local_bridge.port, 5000);
    EXPECT_EQ(context.local_bridge.device_label, "desk");
    EXPECT_EQ(context.global_settings_path, text(agent() / "settings.json"));
    EXPECT_EQ(context.global_models_path, text(agent() / "models.json"));
    EXPECT_EQ(context.project_settings_path, text(ws / ".kivo" / "settings.json"));
    EXPECT_EQ(context.sessions_dir, text(tmp / "sessions"));
    EXPECT_EQ(context.artifact_library_path, text(ws / ".kivo" / "artifacts" / "ops"));
    EXPECT_EQ(context.vault_root_path, text(ws / ".kivo" / "vault"));
    EXPECT_EQ(context.control_plane_state_path, text(ws / ".kivo" / "control-plane" / "operator-console.json"));
    EXPECT_EQ(context.control_plane_workers_path, text(ws / ".kivo" / "control-plane" / "workers.json"));
    EXPECT_EQ(context.workspace_agents_path, text(ws / "AGENTS.md"));
    EXPECT_EQ(context.workspace_memory_path, text(ws / "MEMORY.md"));
    EXPECT_EQ(context.workspace_heartbeat_path, text(ws / "HEARTBEAT.md"));
    EXPECT_EQ(context.workspace_daily_memory_root, text(ws / "memory"));
    EXPECT_TRUE(context.workspace_agents_exists);
    EXPECT_FALSE(context.workspace_memory_exists);
    EXPECT_FALSE(context.workspace_heartbeat_exists);
    EXPECT_EQ(context.workspace_daily_memory_note_count, 1u);
    EXPECT_EQ(context.global_skills_root, text(agent() / "skills"));
    EXPECT_EQ(context.project_skills_root, text(ws / ".kivo" / "skills"));
    EXPECT_TRUE(context.bundled_skill_catalog_roots.empty());
    ASSERT_EQ(context.agent_choices.size(), 6u);
    EXPECT_EQ(context.agent_choices.back().display_name, "Reviewer");
    ASSERT_EQ(context.agent_profiles.size(), 6u);
    ASSERT_EQ(context.channel_bindings.size(), 4u);
    EXPECT_EQ(context.channel_bindings[3].status, "ready");
    EXPECT_EQ(context.security.sandbox_mode, "read_only");
    EXPECT_EQ(context.security.gateway.checked_at_ms, now);
    std::vector<std::string> skills;
    for (const auto& skill : context.discovered_skills) skills.push_back(skill.name + "/" + skill.source);
    // The project's skill list replaces the global one, so "global:house" is not an explicit path.
    EXPECT_EQ(skills, (std::vector<std::string>{"house/user", "lint/path", "review/project"}));
    EXPECT_TRUE(context.skill_diagnostics.empty());
    const auto& d = context.defaults;
    EXPECT_EQ(d.default_provider_preset, "google");
    EXPECT_EQ(d.default_provider, "gemini");
    EXPECT_EQ(d.default_model, "g-1");
    EXPECT_EQ(d.default_base_url, "https://g.example");
    EXPECT_EQ(d.starter_agent, "debugger");
    EXPECT_EQ(d.desktop_language, "zh");
    EXPECT_EQ(d.desktop_theme, "dark");
    EXPECT_FALSE(d.check_for_updates);
    EXPECT_TRUE(d.enable_skill_commands);
    EXPECT_EQ(context.global_skill_paths, (std::vector<std::string>{"global:house"}));
    EXPECT_EQ(context.project_skill_paths, (std::vector<std::string>{"./tools"}));
}

TEST_F(ContextLoader, NothingReadableGivesTheDefaults) {
    executable.reset();
    home.reset();
    const DesktopContext missing = load_desktop_context(env());
    // Every input is there but unusable: folders where files belong, a file where a folder belongs.
    for (auto name : {"settings.json", "models.json", "auth.json", "extension-permissions.json"})
        fs::create_directories(agent() / name);
    fs::create_directories(project_settings());
    test_support::write_file(kivo() / "skills", "not a folder");
    test_support::write_file(tmp / "memory", "not a folder");

    const DesktopContext context = load_desktop_context(env());
    EXPECT_EQ(context, missing);  // unreadable inputs read exactly as missing ones
    EXPECT_EQ(context.active_system_id, "varnock-desktop");
    ASSERT_EQ(context.systems.size(), 1u);
    EXPECT_TRUE(context.systems[0].is_fallback);
    EXPECT_EQ(context.agent_profiles.size(), 5u);
    EXPECT_EQ(context.channel_bindings.size(), 4u);
    EXPECT_EQ(context.local_bridge.port, 43115);
    EXPECT_FALSE(context.onboarding.completed);
    EXPECT_EQ(context.defaults.starter_agent, "main");
    EXPECT_EQ(context.defaults.desktop_theme, "light");
    EXPECT_EQ(context.defaults.desktop_language, "en");
    EXPECT_EQ(context.defaults.default_base_url, "");
    EXPECT_TRUE(context.defaults.check_for_updates);
    EXPECT_EQ(context.security.gateway.health, GatewayHealth::Disabled);
    EXPECT_EQ(context.security.auth_provider_count, 0u);
    EXPECT_TRUE(context.security.permission_decisions.empty());
    EXPECT_TRUE(context.discovered_skills.empty());
    EXPECT_TRUE(context.skill_diagnostics.empty());
    EXPECT_TRUE(context.global_skill_paths.empty());
    EXPECT_EQ(context.workspace_daily_memory_note_count, 0u);
}

TEST_F(ContextLoader, AnUnreadableWorkingDirectoryAndNoAgentVariableStillLoad) {
    vars.erase("KIVO_CODING_AGENT_DIR");
    vars.erase("KIVO_SESSIONS_DIR");
    auto e = env();
    e.current_dir = [] { return std::optional<fs::path>{}; };
    const DesktopContext context = load_desktop_context(e);
    EXPECT_EQ(context.cwd, ".");
    EXPECT_EQ(context.global_settings_path, text(home.value() / ".kivo" / "agent" / "settings.json"));
    EXPECT_EQ(context.sessions_dir, text(home.value() / ".kivo" / "agent" / "sessions"));
    EXPECT_EQ(context.project_settings_path, text(fs::path(".") / ".kivo" / "settings.json"));
}

TEST_F(ContextLoader, AHostileActiveSystemIdNamesNoArtifactFolder) {
    put_global(R"({"activeSystemId": "../../etc", "systems": [{"id": "../../etc", "name": "Bad"}]})");
    const DesktopContext context = load_desktop_context(env());
    EXPECT_EQ(context.active_system_id, "../../etc");
    EXPECT_EQ(context.artifact_library_path, "");
}

TEST_F(ContextLoader, ASystemStoredWithoutIdIsMarkedSynthesized) {
    struct Case {
        std::string_view global;
        std::string_view project;
        std::vector<bool> synthesized;  // in stored order of the winning file
    };
    const std::vector<Case> cases = {
        {R"({"systems": [{"id": "a", "name": "A"}, {"name": "B"}]})", "{}", {false, true}},
        {R"({"systems": [{"name": "G"}]})", R"({"systems": [{"id": "p", "name": "P"}]})", {false}},
        {R"({"systems": [{"id": "g", "name": "G"}]})", R"({"systems": null})", {false}},
    };
    for (const auto& c : cases) {
        put_global(c.global);
        put_project(c.project);
        const DesktopContext context = load_desktop_context(env());
        std::vector<bool> flags;
        for (const auto& name : {"A", "B", "G", "P"})
            for (const auto& row : context.systems)
                if (row.name == name) flags.push_back(row.id_synthesized);
        EXPECT_EQ(flags, c.synthesized) << c.global << " / " << c.project;
    }
}

TEST_F(ContextLoader, ASystemWithoutIdOrTimesTakesThemFromTheLoadsClock) {
    now = 1'234'567'890'123;
    put_global(R"({"systems": [{"name": "Clocked"}, {"id": "kept", "name": "Kept", "created_at": "c", "updated_at": "u"}]})");
    const DesktopContext first = load_desktop_context(env());
    const DesktopContext second = load_desktop_context(env());
    EXPECT_EQ(first.active_system_id, "sys_1234567890123");
    EXPECT_EQ(first.systems, second.systems) << "a fixed clock gives the same systems on every load";
    bool clocked = false;
    for (const SystemSummary& row : first.systems) {
        if (row.name == "Clocked") {
            clocked = true;
            EXPECT_EQ(row.id, "sys_1234567890123");
            EXPECT_EQ(row.updated_at, "2009-02-13T23:31:30Z");
            EXPECT_TRUE(row.id_synthesized);
        } else {
            EXPECT_EQ(row.id, "kept");
            EXPECT_EQ(row.updated_at, "u");
        }
    }
    EXPECT_TRUE(clocked);
}

}  // namespace
}  // namespace desktop::testing
