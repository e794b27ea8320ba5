#include "context_fixture.hpp"
#include "desktop/common/provider_id.hpp"
#include "desktop/context/context_defaults.hpp"
#include "desktop/context/effective_settings.hpp"

namespace desktop::testing {
namespace {

class ContextDefaults : public ContextTest {
protected:
    DesktopDefaultsState load() const {
        const auto settings = effective_settings(env(), tmp.path(), global_settings(), project_settings());
        return load_defaults(settings, global_settings(), agent() / "models.json", env());
    }
};

TEST_F(ContextDefaults, NoSettingsGiveTheDefaults) {
    const auto defaults = load();
    EXPECT_EQ(defaults.default_provider_preset, "");
    EXPECT_EQ(defaults.default_provider, "");
    EXPECT_EQ(defaults.default_model, "");
    EXPECT_EQ(defaults.default_base_url, "");
    EXPECT_EQ(defaults.starter_agent, "main");
    EXPECT_EQ(defaults.desktop_language, "en");
    EXPECT_EQ(defaults.desktop_theme, "light");
    EXPECT_TRUE(defaults.check_for_updates);
    EXPECT_TRUE(defaults.enable_skill_commands);
    vars["LC_ALL"] = "zh_CN.UTF-8";
    EXPECT_EQ(load().desktop_language, "zh");
}

TEST_F(ContextDefaults, LanguageTable) {
    struct Case {
        std::string_view global;
        std::optional<std::string_view> project;
        std::string_view expected;
    };
    const Case cases[] = {
        {R"({"desktopLanguage": "zh"})", R"({"desktopLanguage": "en"})", "en"},
        {R"({"desktop_language": "  ", "desktopLanguage": "zh"})", std::nullopt, "en"},  // detected
        {R"({"desktopLanguage": " zh "})", std::nullopt, " zh "},                          // typed, as written
        {R"({"desktopLanguage": 5})", std::nullopt, "en"},  // the typed read fails: raw keys skip a number
        {R"({"desktopLanguage": "  "})", std::nullopt, "en"},
    };
    for (const auto& c : cases) {
        put_global(c.global);
        std::filesystem::remove(project_settings());
        if (c.project) put_project(*c.project);
        EXPECT_EQ(load().desktop_language, c.expected) << c.global;
    }
}

TEST_F(ContextDefaults, RawKeysOfTheGlobalFileStillApplyUnderABrokenOverride) {
    put_global(R"({"providerPreset": " openrouter ", "desktopTheme": " dark ", "desktop_language": "zh",
                   "defaultProvider": "openai"})");
    test_support::write_file(tmp / "broken.json", "{");
    vars["KIVO_CONFIG_PATH"] = "broken.json";
    const auto defaults = load();
    EXPECT_EQ(defaults.default_provider, "");
    EXPECT_EQ(defaults.default_provider_preset, "openrouter");
    EXPECT_EQ(defaults.desktop_theme, "dark");
    EXPECT_EQ(defaults.desktop_language, "zh");
}

TEST_F(ContextDefaults, ThemeTable) {
    struct Case {
        std::string_view global;
        std::string_view expected;
    };
    const Case cases[] = {
        {R"({"theme": "night"})", "dark"},
        {R"({"theme": " BLACK "})", "dark"},
        {R"({"theme": "day"})", "light"},
        {R"({"theme": "solarized"})", "light"},
        {R"({"theme": "night", "desktop_theme": "  ", "desktopTheme": "dark"})", "dark"},  // blank raw: typed theme
        {R"({"desktopTheme": " Sepia "})", "Sepia"},
    };
    for (const auto& c : cases) {
        put_global(c.global);
        EXPECT_EQ(load().desktop_theme, c.expected) << c.global;
    }
}

TEST_F(ContextDefaults, ProviderPresetTable) {
    struct Case {
        std::string_view provider;
        std::optional<std::string> preset;
        std::string_view expected;
    };
    const Case cases[] = {
        {"anthropic", std::nullopt, "anthropic"},
        {" Claude ", std::nullopt, "anthropic"},
        {"gemini", std::nullopt, "google"},
        {"deepinfra", std::nullopt, "deepinfra"},  // catalogued, no first-run preset
        {"my-own-llm", std::nullopt, "custom"},
        {"", std::nullopt, ""},
        {"anthropic", "  ", "anthropic"},
        {"anthropic", " ollama ", "ollama"},
    };
    for (const auto& c : cases) EXPECT_EQ(preset_key_of(ProviderId(c.provider), c.preset.value_or("")), c.expected) << c.provider;
}

TEST_F(ContextDefaults, BaseUrlComesFromTheGlobalModelsFile) {
    put_global(R"({"defaultProvider": "gemini", "defaultModel": "g-1", "starterAgent": "", "checkForUpdates": false,
                   "enableSkillCommands": false})");
    put_agent("models.json", R"({"providers": {"google": {"baseUrl": " https://proxy.example/v1 "}}})");
    const auto defaults = load();
    EXPECT_EQ(defaults.default_provider, "gemini");
    EXPECT_EQ(defaults.default_model, "g-1");
    EXPECT_EQ(defaults.default_base_url, "https://proxy.example/v1");
    EXPECT_EQ(defaults.default_provider_preset, "google");
    EXPECT_EQ(defaults.starter_agent, "");
    EXPECT_FALSE(defaults.check_for_updates);
    EXPECT_FALSE(defaults.enable_skill_commands);
}

TEST_F(ContextDefaults, OnboardingBridgeAndActiveSystem) {
    put_global(R"({"onboarding": {"completed": true, "version": 3, "chosenModel": "m"},
                   "bridge": {"enabled": true, "device_id": "dev", "allowed_scopes": ["remote_launch", "systems_read"]},
                   "activeSystemId": "zzz",
                   "systems": [{"id": "one", "name": "One"}, {"id": "two", "name": "Two"}]})");
    const auto settings = effective_settings(env(), tmp.path(), global_settings(), project_settings());
    const auto onboarding = onboarding_state(settings);
    EXPECT_TRUE(onboarding.completed);
    EXPECT_EQ(onboarding.version, 3u);
    EXPECT_EQ(onboarding.chosen_model, "m");
    EXPECT_EQ(onboarding.chosen_provider, "");
    const auto bridge = local_bridge_state(settings);
    EXPECT_TRUE(bridge.enabled);
    EXPECT_EQ(bridge.port, 43115);
    EXPECT_EQ(bridge.device_id, "dev");
    EXPECT_EQ(bridge.allowed_scopes, (std::vector<std::string>{"remote_launch", "systems_read"}));
    EXPECT_EQ(active_system_id(settings), "one");  // the configured id names no stored system

    EXPECT_EQ(local_bridge_state(config::Config{}).port, 43115);
    EXPECT_EQ(active_system_id(config::Config{}), "varnock-desktop");
    config::Config chosen = settings;
    chosen.active_system_id = "two";
    EXPECT_EQ(active_system_id(chosen), "two");
}

}  // namespace
}  // namespace desktop::testing
