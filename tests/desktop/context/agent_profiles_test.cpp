#include "context_fixture.hpp"
#include "desktop/context/agent_profiles.hpp"
#include "desktop/context/effective_settings.hpp"

namespace desktop::testing {
namespace {

class AgentProfiles : public ContextTest {
protected:
    std::vector<AgentProfileSummary> load() const {
        return build_agent_profiles(effective_settings(env(), tmp.path(), global_settings(), project_settings()));
    }
    static std::vector<std::string> ids(const std::vector<AgentProfileSummary>& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows) out.push_back(row.id);
        return out;
    }
};

TEST_F(AgentProfiles, TheFiveBuiltInsFollowTheMainSettings) {
    const auto rows = load();
    EXPECT_EQ(ids(rows), (std::vector<std::string>{"main", "architect", "implementer", "debugger", "operator"}));
    for (const auto& row : rows) {
        EXPECT_EQ(row.mode_id, "follow_main") << row.id;
        EXPECT_EQ(row.mode_label, "Follows main settings") << row.id;
        EXPECT_FALSE(row.provider || row.model) << row.id;
        EXPECT_TRUE(row.is_builtin) << row.id;
        EXPECT_FALSE(row.has_customizations) << row.id;
        EXPECT_EQ(row.base_display_name, row.display_name) << row.id;
        EXPECT_EQ(row.base_mode_id, "follow_main") << row.id;
        EXPECT_EQ(row.skill_scope, row.id == "architect" ? "Shipped profile bundle" : "Global-only") << row.id;
    }
    EXPECT_EQ(rows[1].display_name, "Zuvozevor");
    EXPECT_EQ(rows[1].builtin_skills, std::vector<std::string>{"senior-architect"});
    const auto choices = agent_choices(rows);
    ASSERT_EQ(choices.size(), 5u);
    EXPECT_EQ(choices[1].id, "architect");
    EXPECT_EQ(choices[1].display_name, "Zuvozevor");
}

TEST_F(AgentProfiles, OverridesAndCustomProfiles) {
    put_global(R"({"agentProfiles": {
        "zeta": {"display_name": "Zeta", "mode": "override", "provider": "openai", "model": "gpt"},
        "Main": {},
        "custom": {"mode": "Override", "provider": "anthropic"},
        "architect": {"skills": []},
        "main": {"provider": "openai", "model": "gpt"},
        "debugger": {"mode": "OVERRIDE", "model": "m", "skills": ["trace"], "prompts": ["p"]}}})");
    const auto rows = load();
    EXPECT_EQ(ids(rows), (std::vector<std::string>{"main", "architect", "implementer", "debugger", "operator", "Main",
                                                   "custom", "zeta"}));
    const auto& main = rows[0];
    EXPECT_EQ(main.mode_id, "follow_main");
    EXPECT_FALSE(main.provider || main.model);
    EXPECT_TRUE(main.has_customizations);

    const auto& architect = rows[1];
    EXPECT_TRUE(architect.skills.empty());
    EXPECT_EQ(architect.builtin_skills, std::vector<std::string>{"senior-architect"});
    EXPECT_EQ(architect.skill_scope, "Per-agent bundle disabled");

    const auto& debugger = rows[3];
    EXPECT_EQ(debugger.mode_id, "override");
    EXPECT_EQ(debugger.mode_label, "Override: ?/m");
    EXPECT_EQ(debugger.model, "m");
    EXPECT_EQ(debugger.provider, std::nullopt);
    EXPECT_EQ(debugger.skill_scope, "Per-agent custom bundle");
    EXPECT_EQ(debugger.prompts, std::vector<std::string>{"p"});
    EXPECT_EQ(debugger.base_prompts, std::vector<std::string>{});

    const auto& custom = rows[6];
    EXPECT_EQ(custom.display_name, "custom");
    EXPECT_EQ(custom.mode_label, "Override: anthropic/?");
    EXPECT_EQ(custom.provider, "anthropic");
    EXPECT_FALSE(custom.is_builtin);
    EXPECT_TRUE(custom.has_customizations);
    EXPECT_FALSE(custom.base_display_name || custom.base_description || custom.base_mode_id);
    EXPECT_TRUE(custom.builtin_skills.empty());
    EXPECT_EQ(custom.skill_scope, "Global-only");
    EXPECT_FALSE(rows[5].is_builtin);  // "Main" differs from "main" in case only
    EXPECT_EQ(rows[7].display_name, "Zeta");
    EXPECT_EQ(rows[7].mode_label, "Override: openai/gpt");
}

TEST_F(AgentProfiles, AProjectProfileMapHidesTheGlobalOne) {
    put_global(R"({"agentProfiles": {"reviewer": {}}})");
    put_project(R"({"agentProfiles": {"writer": {}}})");
    const auto rows = load();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows.back().id, "writer");
}

}  // namespace
}  // namespace desktop::testing
