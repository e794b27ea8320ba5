/*
 * Runs the profile, language and theme editors on a settings file on disk and checks the returned
 * text together with the file's exact bytes. One parameterized suite walks inputs that must be
 * stored; the other runs the editors on a file whose root is an array, which they must refuse.
 * Both seed the global file first, call the editor through a function pointer and then read the
 * file back.
 */
#include "desktop/settings/simple_editors.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "settings_fixture.hpp"

namespace desktop::settings {
namespace {

using Editor = SaveOutcome (*)(const SettingsPaths&, std::string_view);

struct Case {
    Editor editor;
    std::string_view input;
    std::string_view camel;
    std::string_view snake;
    std::string_view stored;
    // Has two slots, filled in order with the global file's path and the stored value.
    std::string_view saved_text;
};

class SimpleEditors : public settings_test::SettingsFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(SimpleEditors, StoreTheMappedValueUnderBothKeysAndKeepOtherKeys) {
    const auto& c = GetParam();
    seed(global_file(), R"({"unknownKey": {"kept": [1, 2]}, "zeta": "z"})");
    const auto outcome = c.editor(paths, c.input);
    ASSERT_TRUE(outcome.is_ok()) << outcome.text;
    // The pattern comes from the table and is not a compile-time constant, so fmt takes it only
    // through runtime().
    EXPECT_EQ(outcome.text, fmt::format(fmt::runtime(c.saved_text), global_file().string(), c.stored));
    // nlohmann::json writes object keys in sorted order, and 'A' sorts before '_', so starterAgent
    // comes ahead of starter_agent; min and max follow that order for any pair. The seeded keys
    // must sort after both, as unknownKey and zeta do, or this layout would not match.
    const auto expected = fmt::format(
        "{{\n  \"{}\": \"{}\",\n  \"{}\": \"{}\",\n  \"unknownKey\": {{\n    \"kept\": [\n      1,\n      2\n    ]\n"
        "  }},\n  \"zeta\": \"z\"\n}}\n",
        std::min(c.camel, c.snake), c.stored, std::max(c.camel, c.snake), c.stored);
    EXPECT_EQ(text_of(global_file()), expected);
}

constexpr std::string_view kProfileSaved = "Default profile saved to {} ({})";
constexpr std::string_view kLanguageSaved = "Desktop language saved to {} ({})";
constexpr std::string_view kThemeSaved = "Desktop theme saved to {} ({})";

// Blank input falls back to main, en or dark. An unknown language or theme falls back too, so
// zh_CN with an underscore is stored as en while ZH-Hans becomes zh; a profile id is just trimmed.
INSTANTIATE_TEST_SUITE_P(
    Table, SimpleEditors,
    ::testing::Values(
        Case{save_default_profile, "", "starterAgent", "starter_agent", "main", kProfileSaved},
        Case{save_default_profile, "  \t ", "starterAgent", "starter_agent", "main", kProfileSaved},
        Case{save_default_profile, "  research-lead ", "starterAgent", "starter_agent", "research-lead", kProfileSaved},
        Case{save_desktop_language, "  ZH-Hans ", "desktopLanguage", "desktop_language", "zh", kLanguageSaved},
        Case{save_desktop_language, "Chinese", "desktopLanguage", "desktop_language", "zh", kLanguageSaved},
        Case{save_desktop_language, "zh_CN", "desktopLanguage", "desktop_language", "en", kLanguageSaved},
        Case{save_desktop_language, "ja", "desktopLanguage", "desktop_language", "en", kLanguageSaved},
        Case{save_desktop_language, "", "desktopLanguage", "desktop_language", "en", kLanguageSaved},
        Case{save_desktop_theme, "Night", "desktopTheme", "desktop_theme", "dark", kThemeSaved},
        Case{save_desktop_theme, "black", "desktopTheme", "desktop_theme", "dark", kThemeSaved},
        Case{save_desktop_theme, "day", "desktopTheme", "desktop_theme", "light", kThemeSaved},
        Case{save_desktop_theme, " White ", "desktopTheme", "desktop_theme", "light", kThemeSaved},
        Case{save_desktop_theme, "system", "desktopTheme", "desktop_theme", "dark", kThemeSaved},
        Case{save_desktop_theme, "", "desktopTheme", "desktop_theme", "dark", kThemeSaved}));

struct FailureCase {
    Editor editor;
    std::string_view prefix;
};

class SimpleEditorFailures : public settings_test::SettingsFixture,
                             public ::testing::WithParamInterface<FailureCase> {};

// The refusal must leave the bytes alone: the seed has no indentation or final newline, so even
// rewriting the same array in the editors' layout would show in the last check.
TEST_P(SimpleEditorFailures, ASettingsArrayFailsWithTheEditorsTextAndStaysAsItWas) {
    seed(global_file(), "[1, 2]");
    const auto outcome = GetParam().editor(paths, "anything");
    ASSERT_TRUE(outcome.is_err());
    EXPECT_EQ(outcome.text, fmt::format("{}Configuration error: Settings file is not a JSON object: {}",
                                        GetParam().prefix, global_file().string()));
    EXPECT_EQ(text_of(global_file()), "[1, 2]");
}

INSTANTIATE_TEST_SUITE_P(Table, SimpleEditorFailures,
                         ::testing::Values(FailureCase{save_default_profile, "Failed to save default profile: "},
                                           FailureCase{save_desktop_language, "Failed to save desktop language: "},
                                           FailureCase{save_desktop_theme, "Failed to save desktop theme: "}));

TEST(SuccessNotice, IsNeverAnError) {
    EXPECT_EQ(success_notice("Channel editor reset"), (StatusNotice{"Channel editor reset", false}));
}

}  // namespace
}  // namespace desktop::settings
