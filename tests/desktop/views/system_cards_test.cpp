/*
 * Checks the two desktop views that present systems: the blueprint of a single system and the
 * registry that lists several. Tests build SystemSummary values, wrap them with systems_snapshot
 * and the id of the active system, and pass the result to app_with together with the selected id.
 * Active and selected are separate inputs, and much of what is tested is how the views tell them
 * apart. The same strings are also checked in Chinese by passing the app through chinese.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "desktop/views/automation_sections_library.hpp"
#include "desktop/views/pages.hpp"
#include "ui/testing.hpp"
#include "workbench_fixture.hpp"

namespace system_cards_test {

using desktop::ControlSection;
using desktop::DesktopApp;
using desktop::DesktopMessage;
using desktop::OpenPath;
using desktop::SelectControlSection;
using desktop::SelectControlSystem;
using desktop::SystemSummary;
using desktop::views::Element;
using ui::testing::find_button;
using ui::testing::count_text;
using ui::testing::has_text;
using ui::testing::press;
using workbench_fixture::app_with;
using workbench_fixture::chinese;
using workbench_fixture::system;
using workbench_fixture::systems_snapshot;

// --- System cultivation ---

TEST(TeamBlueprint, EmptyListGivesOnlyTheIntro) {
    const DesktopApp app = app_with(systems_snapshot({}, ""), "");
    const Element tree = desktop::views::view_team_blueprint(app);
    EXPECT_TRUE(has_text(tree, "System cultivation"));
    EXPECT_TRUE(has_text(tree, "No visible SystemProfile is indexed yet. The desktop is still operating like a session shell."));
    // The intro offers no action at all, so the tree must not contain a single button.
    EXPECT_EQ(ui::testing::all_of<ui::Button<DesktopMessage>>(tree).size(), 0u);
    EXPECT_TRUE(has_text(desktop::views::view_team_blueprint(chinese(app)), "系统养成"));
}

TEST(TeamBlueprint, ShownSystemFallsBackToActiveThenFirst) {
    // One row of the choice table: the id the user selected, whether the second system carries the
    // active flag, and the system that should be shown.
    struct Case {
        std::string selected;
        bool second_active;
        std::string expected_name;
    };
    // Gamma is chosen because its id matches the selection. With an unknown id the flagged Beta
    // comes next, and with no flag set the first system wins. An empty selection behaves like an
    // unknown one.
    for (const Case& c : std::vector<Case>{{"sys-c", false, "Gamma"},
                                           {"missing", true, "Beta"},
                                           {"missing", false, "Alpha"},
                                           {"", false, "Alpha"}}) {
        std::vector<SystemSummary> systems{system("sys-a", "Alpha"), system("sys-b", "Beta", c.second_active),
                                           system("sys-c", "Gamma")};
        // The active id "zzz" matches no system, so Beta can be chosen only through its is_active
        // flag. Using "sys-b" here would leave unclear which of the two led to it.
        const Element tree = desktop::views::view_team_blueprint(app_with(systems_snapshot(systems, "zzz"), c.selected));
        const std::string id = c.expected_name == "Alpha" ? "sys-a" : c.expected_name == "Beta" ? "sys-b" : "sys-c";
        EXPECT_TRUE(has_text(tree, c.expected_name + " · " + id)) << c.selected;
    }
}

TEST(TeamBlueprint, ActiveRuntimeFollowsTheActiveIdNotTheFlag) {
    // The flag and the active id disagree on purpose: Alpha has the flag while the snapshots below
    // name sys-b or nothing. The labels must follow the id.
    std::vector<SystemSummary> systems{system("sys-a", "Alpha", true), system("sys-b", "Beta")};
    // sys-b is the active runtime although its flag is clear.
    Element tree = desktop::views::view_team_blueprint(app_with(systems_snapshot(systems, "sys-b"), "sys-b"));
    EXPECT_TRUE(has_text(tree, "Active runtime"));
    EXPECT_FALSE(has_text(tree, "Inspection focus"));
    EXPECT_EQ(press(tree, "Control overview"), DesktopMessage(SelectControlSection{ControlSection::Overview}));
    EXPECT_EQ(find_button(tree, "Show active system"), nullptr);

    // Same systems and same active id, but now Alpha is selected. Although Alpha carries the flag,
    // it is shown as an inspection focus, and the button leads back to sys-b. The two buttons
    // exclude each other, so the absence of the other one is checked as well.
    tree = desktop::views::view_team_blueprint(app_with(systems_snapshot(systems, "sys-b"), "sys-a"));
    EXPECT_TRUE(has_text(tree, "Inspection focus"));
    EXPECT_EQ(press(tree, "Show active system"), DesktopMessage(SelectControlSystem{"sys-b"}));
    EXPECT_EQ(find_button(tree, "Control overview"), nullptr);

    // An empty active id is still sent.
    tree = desktop::views::view_team_blueprint(app_with(systems_snapshot(systems, ""), "sys-a"));
    EXPECT_EQ(press(tree, "Show active system"), DesktopMessage(SelectControlSystem{""}));
    EXPECT_TRUE(has_text(desktop::views::view_team_blueprint(chinese(app_with(systems_snapshot(systems, ""), "sys-a"))),
                         "查看当前运行系统"));
}

TEST(TeamBlueprint, OpenButtonsCarryTheStoredPaths) {
    const Element tree = desktop::views::view_team_blueprint(
        app_with(systems_snapshot({system("sys-a", "Alpha", true)}, "sys-a"), "sys-a"));
    // The messages must hold the full stored paths, since the receiver of OpenPath gets nothing
    // else to locate the file or folder with.
    EXPECT_EQ(press(tree, "Open project settings"), DesktopMessage(OpenPath{"/work/.kivo/settings.json"}));
    EXPECT_EQ(press(tree, "Open vault"), DesktopMessage(OpenPath{"/work/.kivo/vault"}));
    EXPECT_EQ(press(tree, "Open artifacts"), DesktopMessage(OpenPath{"/work/.kivo/artifacts"}));
}

TEST(TeamBlueprint, RouteLabelRules) {
    // One row of route inputs: what the system itself stores, whether it is a fallback, and the
    // provider and model drafts of the desktop.
    struct Case {
        std::optional<std::string> provider, model;
        bool fallback;
        std::string provider_draft, model_draft;
        std::string expected;
    };
    // A stored provider and model win when both are non-blank, and they are trimmed, so " openai "
    // and " gpt-5 " give "openai / gpt-5". If either is missing or blank, the pair is dropped as a
    // whole. A persisted system then follows the desktop defaults, while a fallback shows the
    // drafts, or "Not configured" when those are empty. The last row shows this: "openai" with an
    // empty model yields "anthropic / claude".
    const std::vector<Case> cases{
        {" openai ", " gpt-5 ", false, "", "", "openai / gpt-5"},
        {"openai", "gpt-5", true, "anthropic", "claude", "openai / gpt-5"},
        {"openai", "   ", false, "", "", "Follows desktop defaults"},
        {std::nullopt, "gpt-5", false, "", "", "Follows desktop defaults"},
        {std::nullopt, std::nullopt, true, "", "", "Not configured"},
        {"openai", "", true, "anthropic", "claude", "anthropic / claude"},
    };
    for (const Case& c : cases) {
        SystemSummary s = system("sys-a", "Alpha", true);
        s.provider = c.provider;
        s.model = c.model;
        s.is_fallback = c.fallback;
        DesktopApp app = app_with(systems_snapshot({s}, "sys-a"), "sys-a");
        // The drafts are set after the app is built, so the values of the row are the ones in
        // force when the label is made.
        app.drafts.provider_draft = c.provider_draft;
        app.drafts.model_draft = c.model_draft;
        EXPECT_EQ(desktop::views::system_route_label(app, s), c.expected) << c.expected;
        // The label function and the card are checked with the same expected text, so the card
        // cannot drift to a rule of its own.
        EXPECT_TRUE(has_text(desktop::views::view_team_blueprint(app), c.expected)) << c.expected;
    }
    SystemSummary persisted = system("sys-a", "Alpha");
    EXPECT_EQ(desktop::views::system_route_label(chinese(app_with(systems_snapshot({persisted}, ""), "")), persisted),
              "跟随桌面默认");
}

TEST(TeamBlueprint, StatusLabelsAreExactMatches) {
    const DesktopApp en = app_with(systems_snapshot({}, ""), "");
    const DesktopApp zh = chinese(en);
    struct Case {
        std::string status, english, chinese;
    };
    // Just the three lowercase words are translated. "Active" with a capital and " draft" with a
    // leading space fall through and come back unchanged in both languages, as does an empty
    // status.
    for (const Case& c : std::vector<Case>{{"active", "Active", "活跃"},
                                           {"archived", "Archived", "归档"},
                                           {"draft", "Draft", "草稿"},
                                           {"Active", "Active", "Active"},
                                           {" draft", " draft", " draft"},
                                           {"", "", ""},
                                           {"paused", "paused", "paused"}}) {
        EXPECT_EQ(desktop::views::system_status_label(en, c.status), c.english) << c.status;
        EXPECT_EQ(desktop::views::system_status_label(zh, c.status), c.chinese) << c.status;
    }
}

TEST(TeamBlueprint, DescriptionPlaceholdersAndRolesFormat) {
    SystemSummary s = system("sys-a", "Alpha", true);
    // A description of nothing but spaces counts as missing and brings up the placeholder. Further
    // down, a description with real text keeps its outer spaces, so trimming is used for the test
    // of emptiness and not for display.
    s.description = "   ";
    s.role_count = 3;
    s.top_roles = {"planner", "coder", "reviewer"};
    DesktopApp app = app_with(systems_snapshot({s}, "sys-a"), "sys-a");
    Element tree = desktop::views::view_team_blueprint(app);
    EXPECT_TRUE(has_text(tree, "This system has no description yet. Add one in settings.json to clarify its operating intent."));
    EXPECT_TRUE(has_text(tree, "3 roles · planner · coder · reviewer"));
    EXPECT_TRUE(has_text(tree, "Persisted profile"));
    // The roles value keeps its English format in Chinese.
    tree = desktop::views::view_team_blueprint(chinese(app));
    EXPECT_TRUE(has_text(tree, "3 roles · planner · coder · reviewer"));
    EXPECT_TRUE(has_text(tree, "团队蓝图"));

    s.description = "  Keeps the lights on  ";
    // With no role names the list gives way to a placeholder, but the count in front of it stays,
    // giving "0 roles · No role blueprint yet".
    s.top_roles.clear();
    s.role_count = 0;
    s.is_fallback = true;
    tree = desktop::views::view_team_blueprint(app_with(systems_snapshot({s}, "sys-a"), "sys-a"));
    EXPECT_TRUE(has_text(tree, "  Keeps the lights on  "));
    EXPECT_TRUE(has_text(tree, "0 roles · No role blueprint yet"));
    EXPECT_TRUE(has_text(tree, "Fallback runtime"));
    EXPECT_TRUE(has_text(tree, "Synthesized from desktop defaults + project state"));

    // The placeholder depends on the kind of system. A persisted one asks for a description in
    // settings.json, whereas this fallback explains that it is put together from desktop defaults
    // until a profile exists.
    s.description.clear();
    tree = desktop::views::view_team_blueprint(chinese(app_with(systems_snapshot({s}, "sys-a"), "sys-a")));
    EXPECT_TRUE(has_text(tree, "当前系统由桌面默认值临时合成，等持久化 SystemProfile 创建后会替换。"));
    EXPECT_TRUE(has_text(tree, "0 roles · 当前还没有角色蓝图"));
}

TEST(TeamBlueprint, CountsPoliciesAndVaultPointers) {
    // The id has 34 characters and is shown as its first 10 and last 10 around an ellipsis,
    // "a-very-lon…ifier-0001".
    SystemSummary s = system("a-very-long-system-identifier-0001", "Alpha", true);
    // The counts are mostly different numbers, so a figure placed in the wrong tile would not
    // match the expected text.
    s.enabled_memory_count = 4;
    s.total_memory_count = 7;
    s.default_role = "planner";
    s.task_route_count = 2;
    s.skill_count = 5;
    s.prompt_count = 1;
    s.artifact_count = 12;
    s.snapshot_count = 3;
    s.branch_count = 0;
    s.binding_count = 2;
    s.automation_count = 9;
    // This id is cut to 11 + 1 + 11 = 23 characters, "snapshot-01…-abcdefghij", while the short
    // active id below it stays whole.
    s.baseline_snapshot_id = "snapshot-0123456789-abcdefghij";  // 30 characters
    s.active_snapshot_id = "snap-short";
    const std::string id = s.id;
    DesktopApp app = app_with(systems_snapshot({s}, id), id);
    Element tree = desktop::views::view_team_blueprint(app);
    for (std::string_view text :
         {"Alpha · a-very-lon…ifier-0001", "4 / 7 buckets enabled", "planner · 2 task mappings",
          "bash=on · write=off · network=inherit · browser=inherit", "5 skills · 1 prompts",
          "12 artifacts · 3 snapshots · 0 branches", "2 bindings · 9 automations", "snapshot-01…-abcdefghij", "snap-short",
          "Main branch", "Persisted in project settings systems[]"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    tree = desktop::views::view_team_blueprint(chinese(app));
    for (std::string_view text : {"4 / 7 个记忆桶启用", "planner · 2 条任务映射", "5 个技能 · 1 条提示",
                                  "12 份证据 · 3 个快照 · 0 条分支", "2 个接入 · 9 个自动化", "主分支", "当前运行系统"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    // Clearing the optionals must give a worded placeholder for each of them instead of an empty
    // value.
    s.default_role.reset();
    s.baseline_snapshot_id.reset();
    s.active_snapshot_id.reset();
    // With 24 characters this id is still shown whole, whereas the 30-character snapshot id above
    // was shortened. It also shows that a branch id other than the fixture's is printed as it is
    // instead of as "Main branch".
    s.current_branch_id = std::string(24, 'b');
    tree = desktop::views::view_team_blueprint(app_with(systems_snapshot({s}, id), id));
    for (std::string_view text : std::initializer_list<std::string_view>{"No default role · 2 task mappings", "Not snapshotted", "No active snapshot",
                                  "bbbbbbbbbbbbbbbbbbbbbbbb"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
}

// --- System registry ---

std::vector<SystemSummary> seven_systems() {
    // Seven systems are two more than the registry draws. The first is active and the last is a
    // fallback, so the fallback lies beyond the drawn cards and can show up only in the totals.
    std::vector<SystemSummary> systems;
    for (int i = 1; i <= 7; ++i) systems.push_back(system(fmt::format("sys-{}", i), fmt::format("System {}", i)));
    systems[0].is_active = true;
    systems[6].is_fallback = true;
    return systems;
}

TEST(SystemRegistry, CountsTheWholeListButDrawsFiveCards) {
    // The selected sys-6 is the first system without a card. That is why neither "Selected" nor
    // "Inspecting" may appear, and why the five drawn cards all offer "Inspect".
    DesktopApp app = app_with(systems_snapshot(seven_systems(), "sys-1"), "sys-6");
    const Element tree = desktop::views::view_system_registry(app);
    // Totals come from the full list: 7 systems less 1 fallback leaves 6 persisted.
    for (std::string_view text : {"7 total", "6 persisted", "1 fallback", "System 5"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    EXPECT_FALSE(has_text(tree, "System 6"));
    EXPECT_EQ(count_text(tree, "Inspect"), 5u);
    EXPECT_EQ(count_text(tree, "Browse"), 5u);
    EXPECT_FALSE(has_text(tree, "Selected"));
    EXPECT_EQ(find_button(tree, "Inspecting"), nullptr);
    EXPECT_EQ(count_text(tree, "Active"), 1u + 5u);  // one active badge, five "active" status pills
    // Of the five drawn cards one is active, which leaves four marked as available.
    EXPECT_EQ(count_text(tree, "Available"), 4u);
    // The page form draws the same card.
    EXPECT_EQ(desktop::views::view_system_registry(app, desktop::views::ViewContext{}), tree);
}

TEST(SystemRegistry, SelectedCardInspectsItselfAndSectionButtonsKeepTheSystem) {
    const Element tree = desktop::views::view_system_registry(app_with(systems_snapshot(seven_systems(), "sys-1"), "sys-1"));
    EXPECT_EQ(count_text(tree, "Selected"), 1u);
    const auto* inspecting = find_button(tree, "Inspecting");
    // This stops the test if the button is missing, because the lines below dereference the
    // pointer.
    ASSERT_NE(inspecting, nullptr);
    EXPECT_EQ(inspecting->props.style, ui::ButtonStyle{0});
    EXPECT_EQ(inspecting->press_message, DesktopMessage(SelectControlSystem{"sys-1"}));
    // The label has to match in full. The first card's button reads "Inspecting" and is passed
    // over, so the first "Inspect" belongs to sys-2, as the next line confirms.
    EXPECT_EQ(find_button(tree, "Inspect")->props.style, ui::ButtonStyle{1});
    EXPECT_EQ(press(tree, "Inspect"), DesktopMessage(SelectControlSystem{"sys-2"}));
    // The section messages carry no system id, so pressing them changes the section without naming
    // another system.
    EXPECT_EQ(press(tree, "Vault"), DesktopMessage(SelectControlSection{ControlSection::Vault}));
    EXPECT_EQ(press(tree, "Artifacts"), DesktopMessage(SelectControlSection{ControlSection::Artifacts}));
}

TEST(SystemRegistry, MetaLineTilesAndUpdatedTime) {
    // Thirty characters are cut to 11 + 1 + 11, giving "persisted-s…entifier-42" in the meta line.
    SystemSummary persisted = system("persisted-system-identifier-42", "Persisted");  // 30 characters
    persisted.updated_at = "";
    persisted.role_count = 2;
    persisted.enabled_memory_count = 3;
    persisted.total_memory_count = 7;
    persisted.snapshot_count = 4;
    persisted.branch_count = 1;
    persisted.artifact_count = 8;
    SystemSummary fallback = system("fallback", "Fallback");
    fallback.is_fallback = true;
    fallback.status = "draft";
    // The active id matches neither system and is still printed, shortened to 10 + 1 + 10
    // characters. The settings path below gets more room and keeps 15 characters at each end.
    auto snapshot = systems_snapshot({persisted, fallback}, "an-active-system-identifier-that-is-long");
    snapshot.context.project_settings_path = "/home/someone/projects/example/.kivo/settings.json";
    DesktopApp app = app_with(snapshot, "fallback");
    // The drafts reach just the fallback system, whose line reads "openai / gpt-5". The persisted
    // one has no complete route of its own and says that it follows the desktop defaults.
    app.drafts.provider_draft = "openai";
    app.drafts.model_draft = "gpt-5";
    Element tree = desktop::views::view_system_registry(app);
    for (std::string_view text :
         {"persisted-s…entifier-42 · Follows desktop defaults", "fallback · openai / gpt-5", "2 roles", "3/7 enabled",
          "4 snapshots · 1 branches", "8 artifacts", "Unknown", "Draft", "2 total", "1 persisted", "1 fallback",
          "active_system_id=an-active-…at-is-long · /home/someone/p…o/settings.json"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    // Present but empty shows an empty value: only the fallback system reads "Unknown".
    EXPECT_EQ(count_text(tree, "Unknown"), 1u);

    tree = desktop::views::view_system_registry(chinese(app));
    // With the fallback selected, one card reads "查看中" and the other "查看", so both button labels
    // occur in one tree. "Vault" keeps its English name.
    for (std::string_view text : {"系统注册表", "2 个系统", "1 个持久化", "1 个回退", "2 个角色", "3/7 启用",
                                  "4 快照 · 1 分支", "8 份证据", "未知", "草稿", "已选", "浏览", "查看中", "查看", "证据",
                                  "Vault"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
}

TEST(SystemRegistry, EmptyListGivesTheIntro) {
    const DesktopApp app = app_with(systems_snapshot({}, ""), "");
    const Element tree = desktop::views::view_system_registry(app);
    EXPECT_TRUE(has_text(tree, "No systems are indexed yet."));
    // An empty registry drops the totals altogether instead of showing them as zeros.
    EXPECT_FALSE(has_text(tree, "0 total"));
    EXPECT_TRUE(has_text(desktop::views::view_system_registry(chinese(app)), "当前还没有可索引的系统。"));
}

TEST(SystemRegistry, IsTheAutomationsSidebar) {
    DesktopApp app = app_with(systems_snapshot(seven_systems(), "sys-1"), "sys-1");
    // The sidebar's content depends on the selected tab, so the tab has to be set before the
    // sidebar is built for the registry to appear in it.
    app.selected_tab = desktop::Tab::Automations;
    const Element sidebar = desktop::views::view_sidebar(app, desktop::views::ViewContext{});
    EXPECT_TRUE(has_text(sidebar, "System registry"));
    EXPECT_EQ(press(sidebar, "Inspecting"), DesktopMessage(SelectControlSystem{"sys-1"}));
}

}  // namespace system_cards_test
