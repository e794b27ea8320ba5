/*
 * Checks how skill drafts become stored settings: text is split into entries, the entries are
 * resolved to paths, and the lists are written to the global file and then the project file. Most
 * tests go through save_skill_settings and read the JSON back, so splitting, resolving and writing
 * are covered together; the splitter and the catalog presets also have tests of their own. What
 * exists in the temp folder affects how a bare name resolves.
 */
#include "desktop/settings/skill_settings.hpp"

#include <gtest/gtest.h>

#include "desktop/common/settings_readers.hpp"
#include "desktop/settings/list_entries.hpp"
#include "platform/environment.hpp"
#include "settings_fixture.hpp"

namespace desktop::settings {
namespace {

using Entries = std::vector<std::string>;

TEST(SplitListEntries, CutsAtNewlinesCommasAndSemicolonsAndDropsBlanks) {
    EXPECT_EQ(split_list_entries("a, b;c"), (Entries{"a", "b", "c"}));
    // The carriage return of a CRLF line end must not stay on the entry: "a\r\nb" gives a and b.
    EXPECT_EQ(split_list_entries("a\r\nb\n c \n"), (Entries{"a", "b", "c"}));
    EXPECT_EQ(split_list_entries(" ;, \n ;"), Entries{});
    // Repeated entries are kept; the splitter does not make the list unique.
    EXPECT_EQ(split_list_entries("x;x"), (Entries{"x", "x"}));
    EXPECT_EQ(split_list_entries(""), Entries{});
}

class SkillSettings : public settings_test::SettingsFixture {
protected:
    std::string in_workspace(const std::filesystem::path& rest) const { return platform::path_to_utf8(tmp.path() / rest); }
    std::string in_agent_skills(std::string_view rest) const {
        return platform::path_to_utf8(paths.agent_dir / "skills" / rest);
    }
};

// Neither skills-a nor skills-b exists on disk, so they fall back to workspace paths. The newline
// splits the project draft in two: project:ops lands under .kivo/skills and ./tools stays relative
// to the workspace. Keys the editor does not own, such as other and bindings, must survive.
TEST_F(SkillSettings, WritesBothFilesWithResolvedEntriesAndDropsTheCamelCaseTwin) {
    seed(global_file(), R"({"enableSkillCommands": false, "skills": ["old"], "other": 1})");
    seed(project_file(), R"({"bindings": [], "skills": "old"})");
    SkillDrafts drafts{true, "skills-a, skills-b", "project:ops\n./tools"};

    const auto outcome = save_skill_settings(paths, drafts);

    EXPECT_EQ(outcome, SaveOutcome::ok("Skill settings saved (2 global, 2 project paths)"));
    const auto global = json_of(global_file());
    EXPECT_EQ(global, (nlohmann::json{{"enable_skill_commands", true},
                                      {"other", 1},
                                      {"skills", {in_workspace("skills-a"), in_workspace("skills-b")}}}));
    EXPECT_EQ(json_of(project_file()),
              (nlohmann::json{{"bindings", nlohmann::json::array()},
                              {"skills", {in_workspace(std::filesystem::path(".kivo") / "skills" / "ops"), in_workspace("./tools")}}}));
}

// No project file is seeded here, so the last check also shows that the save creates it. The old
// global entries are replaced and not merged, leaving [].
TEST_F(SkillSettings, AnEmptyGlobalTextStoresAnEmptyArrayAndStillWritesTheProjectFile) {
    seed(global_file(), R"({"skills": ["a", "b"]})");
    const auto outcome = save_skill_settings(paths, SkillDrafts{false, "  ", ""});
    EXPECT_EQ(outcome, SaveOutcome::ok("Skill settings saved (0 global, 0 project paths)"));
    EXPECT_EQ(json_of(global_file())["skills"], nlohmann::json::array());
    EXPECT_EQ(json_of(global_file())["enable_skill_commands"], false);
    EXPECT_EQ(json_of(project_file())["skills"], nlohmann::json::array());
}

// The global save runs first and is not rolled back. With [] as the global file the call stops
// before the project write, so keep survives; with 7 as the project file the global list is
// already stored when the second write fails.
TEST_F(SkillSettings, AGlobalFailureTouchesNeitherFileAndAProjectFailureKeepsTheGlobalSave) {
    seed(global_file(), "[]");
    seed(project_file(), R"({"skills": ["keep"]})");
    auto outcome = save_skill_settings(paths, SkillDrafts{true, "a", "b"});
    ASSERT_TRUE(outcome.is_err());
    EXPECT_TRUE(outcome.text.starts_with("Failed to save global skill settings: Configuration error: "))
        << outcome.text;
    EXPECT_EQ(json_of(project_file())["skills"], nlohmann::json::array({"keep"}));

    seed(global_file(), "{}");
    seed(project_file(), "7");
    outcome = save_skill_settings(paths, SkillDrafts{true, "a", "b"});
    ASSERT_TRUE(outcome.is_err());
    EXPECT_TRUE(outcome.text.starts_with("Failed to save project skill settings: ")) << outcome.text;
    EXPECT_EQ(json_of(global_file())["skills"], nlohmann::json::array({in_workspace("a")}));
    EXPECT_EQ(text_of(project_file()), "7");
}

// The entry rules, as the editor stores them.
TEST_F(SkillSettings, EntriesResolveByTheirPrefixAndWhatExists) {
    // At this point tools exists under the agent's skills folder and not in the workspace, which
    // is what sends the bare name there in the table. Creating the workspace folder before the
    // loop would change that row.
    std::filesystem::create_directories(paths.agent_dir / "skills" / "tools");
    struct Row {
        std::string entry;
        std::string resolved;
    };
    const std::vector<Row> rows = {
        {"global:  team ", in_agent_skills("team")},
        {"global:", platform::path_to_utf8(paths.agent_dir / "skills" / "")},
        {"project:ops", in_workspace(std::filesystem::path(".kivo") / "skills" / "ops")},
        {"tools", in_agent_skills("tools")},     // only the agent's skills/tools exists
        {"./tools", in_workspace("./tools")},    // never searched elsewhere
        {"Global:x", in_workspace("Global:x")},  // prefixes are case-sensitive
#ifdef _WIN32
        {"C:/abs/skills", "C:/abs/skills"},
        {"/abs/skills", platform::path_to_utf8(tmp.path().root_name() / "/abs/skills")},  // the workspace's drive
#else
        {"/abs/skills", "/abs/skills"},
#endif
    };
    // Each save replaces the whole list, so the file holds just the current row's path and rows do
    // not affect one another.
    for (const auto& row : rows) {
        const auto outcome = save_skill_settings(paths, SkillDrafts{true, row.entry, ""});
        ASSERT_TRUE(outcome.is_ok()) << outcome.text;
        EXPECT_EQ(json_of(global_file())["skills"], nlohmann::json::array({row.resolved})) << row.entry;
    }
    std::filesystem::create_directories(tmp / "tools");
    ASSERT_TRUE(save_skill_settings(paths, SkillDrafts{true, "tools", ""}).is_ok());
    EXPECT_EQ(json_of(global_file())["skills"], nlohmann::json::array({in_workspace("tools")}));  // workspace wins
}

TEST_F(SkillSettings, AWorkspacePathThatIsNotUnicodeIsStoredWithReplacementCharacters) {
#ifdef _WIN32
    // The counterpart of a stray byte in a UTF-16 name: an unpaired surrogate.
    SettingsPaths odd{tmp.path() / std::wstring(L"ws-\xD800"), paths.agent_dir};
    const std::string expected = platform::path_to_utf8(tmp.path()) + "\\ws-\uFFFD\\skills-a";
    // NTFS holds such a name; Wine's host file system does not.
    if (std::error_code made; !std::filesystem::create_directories(odd.workspace_dir, made))
        GTEST_SKIP() << "this file system cannot hold a name with an unpaired surrogate: " << made.message();
#else
    // The byte 0xFF never occurs in valid UTF-8, so the name cannot go into JSON as it is and is
    // expected back as U+FFFD. The folder need not exist, since a bare name found nowhere still
    // resolves to the workspace.
    SettingsPaths odd{tmp / "ws-\xff", paths.agent_dir};
    const std::string expected = (tmp / "ws-\uFFFD/skills-a").string();
#endif
    const auto outcome = save_skill_settings(odd, SkillDrafts{true, "skills-a", ""});
    ASSERT_TRUE(outcome.is_ok()) << outcome.text;
    EXPECT_EQ(json_of(global_file())["skills"], nlohmann::json::array({expected}));
}

TEST(SkillCatalogPresets, FillTheDraftsFromTheRoots) {
    struct Row {
        SkillCatalogPreset preset;
        SkillDrafts expected;
    };
    for (const auto& row : {Row{SkillCatalogPreset::ShippedOnly, {false, "", ""}},
                            Row{SkillCatalogPreset::GlobalCatalog, {true, "/g", ""}},
                            Row{SkillCatalogPreset::ProjectCatalog, {true, "", "/p"}},
                            Row{SkillCatalogPreset::HybridCatalog, {true, "/g", "/p"}}}) {
        // Old text in both fields shows that a preset also clears what it does not fill:
        // GlobalCatalog must leave the project text empty.
        SkillDrafts drafts{false, "old", "old"};
        apply_skill_catalog_preset(drafts, row.preset, "/g", "/p");
        EXPECT_EQ(drafts, row.expected);
    }
}

}  // namespace
}  // namespace desktop::settings
