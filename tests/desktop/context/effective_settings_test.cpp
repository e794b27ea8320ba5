/*
 * Checks how the desktop's settings are put together from a global file, a project file and an
 * override file named by KIVO_CONFIG_PATH. Each test writes JSON through the fixture, resolves it
 * with load() and compares the resulting config::Config. Files and variables stay in the fixture
 * until the test ends, so a test that runs several cases has to overwrite or clear what the case
 * before it left. Two rules run through the expectations: a source that fails unsets the result
 * instead of being skipped, and most values are replaced whole while the bridge record is merged
 * by field.
 */
#include <fmt/format.h>

#include "context_fixture.hpp"
#include "desktop/context/effective_settings.hpp"

namespace desktop::testing {
namespace {

class EffectiveSettings : public ContextTest {
protected:
    // Resolves everything anew on each call, so a test may change files or vars between two loads
    // and see the effect.
    config::Config load() const { return effective_settings(env(), tmp.path(), global_settings(), project_settings()); }
};

TEST_F(EffectiveSettings, OverlayTable) {
    struct Case {
        std::string_view name;
        std::optional<std::string_view> global;
        std::optional<std::string_view> project;
        std::optional<std::string_view> override_file;  // KIVO_CONFIG_PATH, relative to the workspace
        std::optional<std::string> provider;
        std::optional<std::string> language;
    };
    // Absent and failing sources differ. With no project file the global values stand, but a
    // truncated project file also takes away the valid global "openai", and a truncated global
    // file keeps the project's provider from counting. An override replaces both files: the
    // custom.json row yields "anthropic" and no language, although the project sets "en". Keys are
    // accepted in camelCase and snake_case.
    const Case cases[] = {
        {"nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"global only", R"({"defaultProvider": "openai", "desktopLanguage": "zh"})", std::nullopt, std::nullopt,
         "openai", "zh"},
        {"project over global", R"({"defaultProvider": "openai", "desktopLanguage": "zh"})",
         R"({"desktop_language": "en"})", std::nullopt, "openai", "en"},
        {"failing project unsets everything", R"({"defaultProvider": "openai"})", R"({"defaultProvider": )",
         std::nullopt, std::nullopt, std::nullopt},
        {"failing global ignores the project", R"({"defaultProvider": )", R"({"defaultProvider": "openai"})",
         std::nullopt, std::nullopt, std::nullopt},
        {"override is the sole source", R"({"defaultProvider": "openai"})", R"({"desktopLanguage": "en"})",
         "custom.json", "anthropic", std::nullopt},
        {"broken override unsets everything", R"({"defaultProvider": "openai"})", std::nullopt, "broken.json",
         std::nullopt, std::nullopt},
        {"missing override unsets everything", R"({"defaultProvider": "openai"})", std::nullopt, "nowhere.json",
         std::nullopt, std::nullopt},
    };
    // Both override files serve all rows. The file nowhere.json must not be created, since its row
    // needs a path that leads to nothing.
    test_support::write_file(tmp / "custom.json", R"({"default_provider": "anthropic"})");
    test_support::write_file(tmp / "broken.json", R"({"default_provider": )");
    for (const auto& c : cases) {
        // Removing a file that is not there is no error, so the first row passes here too. Without
        // the removal, a row with no global or project text would read the previous row's files.
        std::filesystem::remove(global_settings());
        std::filesystem::remove(project_settings());
        if (c.global) put_global(*c.global);
        if (c.project) put_project(*c.project);
        // Clears the override of the previous row; otherwise a later row without one would still
        // resolve from that file.
        vars.erase("KIVO_CONFIG_PATH");
        if (c.override_file) vars["KIVO_CONFIG_PATH"] = std::string(*c.override_file);
        const config::Config settings = load();
        EXPECT_EQ(settings.default_provider, c.provider) << c.name;
        EXPECT_EQ(settings.desktop_language, c.language) << c.name;
    }
}

TEST_F(EffectiveSettings, AnAbsoluteOverridePathIsUsedAsItStands) {
    // No other file sets starterAgent, so finding "debugger" proves that this very file was read
    // and its path was not hung below the workspace a second time.
    test_support::write_file(tmp / "elsewhere" / "s.json", R"({"starterAgent": "debugger"})");
    vars["KIVO_CONFIG_PATH"] = (tmp / "elsewhere" / "s.json").string();
    EXPECT_EQ(load().starter_agent, "debugger");
}

TEST_F(EffectiveSettings, ListsAndMapsOfTheProjectReplaceTheGlobalOnesWhole) {
    put_global(R"({"agentProfiles": {"main": {"displayName": "G"}, "extra": {}},
                   "skills": ["a", "b"], "bindings": [{"id": "x", "platform": "qq"}],
                   "onboarding": {"completed": true, "chosenModel": "m"}})");
    put_project(R"({"agentProfiles": {"debugger": {}}, "skills": [], "onboarding": {"chosenProvider": "p"}})");
    const config::Config settings = load();
    ASSERT_TRUE(settings.agent_profiles);
    EXPECT_EQ(settings.agent_profiles->size(), 1u);
    EXPECT_TRUE(settings.agent_profiles->contains("debugger"));
    // An empty list is a value, not an absence: the project's [] replaces ["a", "b"].
    EXPECT_EQ(settings.skills, std::vector<std::string>{});
    ASSERT_TRUE(settings.bindings);  // the project leaves it unset
    EXPECT_EQ(settings.bindings->size(), 1u);
    ASSERT_TRUE(settings.onboarding);
    // The global record had completed = true. The project's record names only chosenProvider, so
    // completed ends up unset rather than inherited.
    EXPECT_EQ(settings.onboarding->completed, std::nullopt);  // replaced whole
    EXPECT_EQ(settings.onboarding->chosen_provider, "p");
}

TEST_F(EffectiveSettings, TheBridgeIsMergedFieldByField) {
    struct Case {
        std::string_view global;
        std::string_view project;
        bool enabled;
        std::uint16_t port;
        std::optional<std::string> url;
        std::size_t scopes;
    };
    // In the first row the project's port 43115 equals the default, seen in the third row where
    // neither side names a port, so it does not displace the global 5000. In the second row 6000
    // is no default and wins. The bridge is enabled when either side enables it, and a URL or
    // scope list missing from the project is kept from the global record.
    const Case cases[] = {
        {R"({"enabled": true, "port": 5000, "control_plane_url": "g", "allowed_scopes": ["systems_read"]})",
         R"({"enabled": false, "port": 43115})", true, 5000, "g", 1},
        {R"({"port": 5000})", R"({"port": 6000, "control_plane_url": "p", "allowed_scopes": ["artifact_sync",
         "remote_launch"]})", false, 6000, "p", 2},
        {R"({"enabled": false})", R"({"enabled": true})", true, 43115, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        // Doubled braces are fmt's escape for literal ones; the single pair takes the case's
        // record, giving {"bridge": {...}}.
        put_global(fmt::format(R"({{"bridge": {}}})", c.global));
        put_project(fmt::format(R"({{"bridge": {}}})", c.project));
        const config::Config settings = load();
        ASSERT_TRUE(settings.bridge) << c.global;
        EXPECT_EQ(settings.bridge->enabled, c.enabled) << c.global;
        EXPECT_EQ(settings.bridge->port, c.port) << c.global;
        EXPECT_EQ(settings.bridge->control_plane_url, c.url) << c.global;
        EXPECT_EQ(settings.bridge->allowed_scopes.size(), c.scopes) << c.global;
    }
    put_global("{}");
    put_project(R"({"bridge": {"port": 7000}})");
    EXPECT_EQ(load().bridge->port, 7000);  // only one record: taken as it is
}

TEST_F(EffectiveSettings, ASettingsPathThatIsNoFileFailsWithoutBeingOpened) {
    // A folder at the settings path counts as a failing global source, not as a missing one. That
    // is why the project's valid "openai" is not used either.
    std::filesystem::create_directories(global_settings());
    put_project(R"({"defaultProvider": "openai"})");
    EXPECT_EQ(load().default_provider, std::nullopt);
}

}  // namespace
}  // namespace desktop::testing
