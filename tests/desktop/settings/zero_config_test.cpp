/*
 * Applies zero-config presets end to end and checks the returned text, the drafts and the files
 * left behind. A preset fills the four draft structs, then the editors save in the order defaults,
 * skills, security, bridge and stop at the first failure. The fixture owns the drafts, so a second
 * apply in the same test starts from what the first one left. The last test covers the runtime
 * provider presets, which work on a defaults draft alone.
 */
#include "desktop/settings/zero_config.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "config/auth_storage.hpp"
#include "desktop/settings/provider_presets.hpp"
#include "settings_fixture.hpp"

namespace desktop::settings {
namespace {

class ZeroConfig : public settings_test::SettingsFixture {
protected:
    DesktopContext context() const {
        DesktopContext c;
        // A folder below the workspace root held in paths: project files are written under the
        // root, while the sandbox scope is this folder and the expected default device label is
        // its name, alpha.
        c.cwd = (tmp / "alpha").string();
        c.global_skills_root = (paths.agent_dir / "skills").string();
        c.project_skills_root = (tmp / ".kivo" / "skills").string();
        c.security.machine_preset = "workstation";
        return c;
    }
    // Hands over the fixture's own drafts, so the tests can read afterwards what the preset put in
    // them.
    SaveOutcome apply(ZeroConfigPreset preset) {
        return apply_zero_config_preset(paths, context(), {defaults, skills, security, bridge}, preset);
    }

    DefaultsDrafts defaults;
    // Starts with old paths so that a preset which must clear or replace them cannot pass by
    // leaving them alone.
    SkillDrafts skills{true, "old", "old"};
    SecurityDrafts security;
    BridgeDrafts bridge;
};

TEST_F(ZeroConfig, BalancedOperatorReportsEveryEditorsTextInOrder) {
    seed(paths.models_json(), R"({"providers": {"openai": {"baseUrl": "https://custom"}}})");
    seed(paths.auth_json(), R"({"openai": {"type": "api_key", "key": "sk-kept"}})");
    defaults.base_url_draft = "https://custom";
    defaults.api_key_draft = "typed";
    const auto outcome = apply(ZeroConfigPreset::BalancedOperator);
    const auto global = global_file().string();
    const auto project = project_file().string();
    EXPECT_EQ(outcome,
              SaveOutcome::ok(fmt::format(
                  "Balanced operator applied. Desktop defaults saved for openai / gpt-5. Route: "
                  "https://api.openai.com/v1. Skill settings saved (1 global, 1 project paths). Saved security "
                  "settings in {}. Saved local bridge settings in {}.",
                  global, project)));
    EXPECT_EQ(json_of(paths.models_json()), nlohmann::json::object());  // the custom baseUrl is gone
    auto store = config::AuthStorage::load(paths.auth_json());
    ASSERT_TRUE(store.has_value());
    EXPECT_EQ(store->api_key("openai"), "sk-kept");
    EXPECT_EQ(json_of(global_file())["skills"], nlohmann::json::array({context().global_skills_root}));
    EXPECT_EQ(json_of(global_file())["desktopSecurity"]["gateway"]["preset"], "local_only");
    EXPECT_EQ(json_of(project_file())["bridge"]["enabled"], false);
}

TEST_F(ZeroConfig, SafeLocalTurnsSkillsOffAndClearsThePaths) {
    ASSERT_TRUE(apply(ZeroConfigPreset::SafeLocal).is_ok());
    EXPECT_EQ(skills, (SkillDrafts{false, "", ""}));
    const auto global = json_of(global_file());
    EXPECT_EQ(global["enable_skill_commands"], false);
    EXPECT_EQ(global["skills"], nlohmann::json::array());
    EXPECT_EQ(global["desktopSecurity"]["sandboxMode"], "workspace_scoped");
    EXPECT_EQ(global["desktopSecurity"]["scopedDirectories"], nlohmann::json::array({context().cwd}));
    EXPECT_EQ(global["desktopSecurity"]["gateway"]["preset"], "disabled");
}

TEST_F(ZeroConfig, ResearchDeskUsesTheAnthropicPresetsFirstModel) {
    ASSERT_TRUE(apply(ZeroConfigPreset::ResearchDesk).is_ok());
    EXPECT_EQ(defaults.provider_draft, "anthropic");
    // The runtime preset for Claude, tested below, gives claude-sonnet-4-5 instead, so the two
    // expectations cannot share one constant.
    EXPECT_EQ(defaults.model_draft, "claude-sonnet-4-6");
    EXPECT_EQ(json_of(global_file())["defaultModel"], "claude-sonnet-4-6");
}

TEST_F(ZeroConfig, RemoteBridgeFillsOnlyBlankPortAndLabel) {
    ASSERT_TRUE(apply(ZeroConfigPreset::RemoteBridge).is_ok());
    // A first save has no stored bridge to delete the URL from, so the writer keeps its null.
    EXPECT_EQ(json_of(project_file())["bridge"],
              (nlohmann::json{
                  {"control_plane_url", nullptr}, {"device_label", "alpha"}, {"enabled", true}, {"port", 43115}}));
    // The first apply has filled both drafts, so they are overwritten here to stand for typed
    // values. The port is text in the draft and a number in the file, and the null URL key is gone
    // because a stored bridge now exists to delete it from.
    bridge.bridge_port = "50000";
    bridge.bridge_device_label = "desk";
    ASSERT_TRUE(apply(ZeroConfigPreset::RemoteBridge).is_ok());
    EXPECT_EQ(json_of(project_file())["bridge"],
              (nlohmann::json{{"device_label", "desk"}, {"enabled", true}, {"port", 50000}}));
    EXPECT_EQ(bridge.bridge_port, "50000");
}

TEST_F(ZeroConfig, TheFirstFailureIsReturnedUnchangedAndLaterSavesDoNotRun) {
    // An array root in the project file lets the defaults and the global skills save pass and
    // makes the project skills save fail, in the middle of the sequence.
    seed(project_file(), "[]");
    const auto outcome = apply(ZeroConfigPreset::BalancedOperator);
    ASSERT_TRUE(outcome.is_err());
    EXPECT_TRUE(outcome.text.starts_with("Failed to save project skill settings: ")) << outcome.text;
    const auto global = json_of(global_file());
    EXPECT_EQ(global["defaultProvider"], "openai");    // the defaults were saved
    EXPECT_FALSE(global.contains("desktopSecurity"));  // security did not run
    EXPECT_EQ(text_of(project_file()), "[]");          // nor did the bridge
    EXPECT_EQ(security.security_profile, "balanced");  // the drafts stay filled
}

TEST(ProviderPresets, RuntimePresetsFillTheRouteAndKeepACompatibleGatewayUrl) {
    DefaultsDrafts d;
    d.base_url_draft = "https://gw.example.com/v1";
    d.api_key_draft = "k";
    d.api_key_masked = false;
    // The compatible gateway preset keeps the drafted URL and the model, trimming the model's
    // blanks; a blank model becomes gpt-4.1. The key draft is emptied and masked again.
    d.model_draft = " my-model ";
    apply_runtime_preset(d, ProviderPreset::OpenAiCompatible);
    EXPECT_EQ(d.provider_preset_draft, "compatible-gateway");
    EXPECT_EQ(d.provider_draft, "openai");
    EXPECT_EQ(d.model_draft, "my-model");
    EXPECT_EQ(d.base_url_draft, "https://gw.example.com/v1");
    EXPECT_EQ(d.api_key_draft, "");
    EXPECT_TRUE(d.api_key_masked);

    d.model_draft = "  ";
    apply_runtime_preset(d, ProviderPreset::OpenAiCompatible);
    EXPECT_EQ(d.model_draft, "gpt-4.1");

    struct Row {
        ProviderPreset preset;
        std::string_view key, provider, model;
    };
    for (const auto& row : {Row{ProviderPreset::Claude, "anthropic", "anthropic", "claude-sonnet-4-5"},
                            Row{ProviderPreset::Gpt5, "openai", "openai", "gpt-5"},
                            Row{ProviderPreset::Gemini, "google", "google", "gemini-2.5-pro"}}) {
        // Set again for each row because the preset before it blanked the URL; otherwise the later
        // rows would check a field that was already empty.
        d.base_url_draft = "https://x";
        apply_runtime_preset(d, row.preset);
        EXPECT_EQ(d.provider_preset_draft, row.key);
        EXPECT_EQ(d.provider_draft, row.provider);
        EXPECT_EQ(d.model_draft, row.model);
        EXPECT_EQ(d.base_url_draft, "");
    }
}

}  // namespace
}  // namespace desktop::settings
