/*
 * Renders the settings tab and inspects two cards of its side column, the knowledge setup and the
 * verification card, along with the layout around them. Data starts in the fixture's snapshot,
 * passes through idle() into an app state and from there into the element tree. A change to the
 * snapshot therefore shows up only in a state made afterwards, while changes to drafts or
 * verification fields go on the state itself. The cards are picked by position, and the first test
 * guards those positions.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/common/text.hpp"
#include "desktop/views/pages.hpp"
#include "settings_fixture.hpp"

namespace settings_tab_test {

using desktop::DesktopApp;
using desktop::DesktopMessage;
using desktop::VerifyProfileRecommendation;
using test_support::shows;
using ui::testing::find_button;
using ui::testing::press;
namespace views = desktop::views;
using M = DesktopMessage;

// This error text puts the verification card into its manual fallback with friendly wording. Other
// error texts are displayed as they are.
constexpr std::string_view NO_HELPER = "Verification helper ./verify is not available in this workspace.";

class SettingsTab : public test_support::SettingsViewTest {
protected:
    // Sets the values that the cards print or send. The three skills are default-constructed
    // because their number is what counts, and the port reappears in the bridge URLs. No system is
    // added, so the artifact and memory counts start at zero.
    SettingsTab() {
        auto& c = snapshot.context;
        c.cwd = "/work/repo";
        c.artifact_library_path = "/work/repo/.kivo/artifacts";
        c.workspace_daily_memory_root = "/work/repo/.kivo/memory/daily";
        c.global_skills_root = "/home/me/.kivo/agent/skills";
        c.project_skills_root = "/work/repo/.kivo/skills";
        c.vault_root_path = "/work/repo/.kivo/vault";
        c.local_bridge.port = 4317;
        c.discovered_skills.resize(3);
    }
    // A state with nothing loading; `change` adjusts it.
    DesktopApp idle() const {
        DesktopApp state = app();
        // A state that is loading replaces the status chip with "Analyzing workspace" and changes
        // the refresh button, so the flag is cleared for the tests of the settled card.
        state.verification_loading = false;
        return state;
    }
    static ui::Element<M> tab(const DesktopApp& app) { return views::view_settings_tab(app, {}); }
    // Relies on the root being a row whose second child is a column. A different child count makes
    // at() throw, but a different element type would dereference null. The result refers into the
    // given view, which must outlive it.
    static const ui::Column<M>& side_column(const ui::Element<M>& view) {
        return *view.get_if<ui::Row<M>>()->children.at(1).get_if<ui::Column<M>>();
    }
    // The Knowledge setup card (2) or the Verification card (3) of the side column.
    static ui::Element<M> card(const DesktopApp& app, std::size_t index) {
        // The tree needs a name here, because side_column returns a reference into it. The chosen
        // card is then copied out on return, before the tree is destroyed.
        const auto view = tab(app);
        return side_column(view).children.at(index);
    }
    static VerifyProfileRecommendation recommendation(std::string profile, std::vector<std::string> files = {}) {
        // Schema and reason are fixed, so tests vary just the profile and the trigger files and
        // can look for the same reason text.
        return {"kivo.verify.recommendation.v1", std::move(profile), std::move(files), "Only docs changed."};
    }
};

// The defaults card takes the remaining width and the side column stays at 360. The check for five
// children, with the titles at positions 2 and 3, is what makes the indexes passed to card()
// meaningful in the other tests.
TEST_F(SettingsTab, DefaultsFillTheRowBesideAFixedColumn) {
    const auto view = tab(idle());
    const auto* row = view.get_if<ui::Row<M>>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->props.spacing, 14);
    ASSERT_EQ(row->children.size(), 2u);
    const auto* defaults = row->children[0].get_if<ui::Container<M>>();
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->props.width, std::optional<ui::Length>(ui::Fill));
    EXPECT_TRUE(shows(*defaults->content, "Desktop defaults"));
    const auto& side = side_column(view);
    EXPECT_EQ(side.props.width, std::optional<ui::Length>(ui::Fixed(360)));
    EXPECT_EQ(side.props.spacing, 12);
    ASSERT_EQ(side.children.size(), 5u);
    EXPECT_TRUE(shows(side.children[2], "Knowledge setup"));
    EXPECT_TRUE(shows(side.children[3], "Verification"));
}

TEST_F(SettingsTab, SideCardButtonsKeepTheirLabelsOnOneLine) {
    for (std::size_t index : {2u, 3u}) {
        const auto view = card(idle(), index);
        const auto buttons = ui::testing::all_of<ui::Button<M>>(view);
        // Without this check, a card with no buttons would pass the loop below unexamined.
        ASSERT_FALSE(buttons.empty());
        for (const auto* button : buttons) {
            const auto* label = button->content->get_if<ui::Text>();
            ASSERT_NE(label, nullptr);
            // In a column of fixed width a long label would otherwise break onto a second line, so
            // wrapping has to be switched off on the label itself.
            EXPECT_EQ(label->props.wrapping, ui::Wrapping::None) << label->props.content;
        }
    }
}

TEST_F(SettingsTab, KnowledgeCountsComeFromTheSelectedWorkbenchSystem) {
    // With no system to select, the artifact and memory counts are zero. The skill count is still
    // 3, because it comes from the context and not from a workbench system.
    auto empty = card(idle(), 2);
    for (const char* text : {"0 artifacts", "0 memory", "3 skills", "0 frozen entries", "Bridge optional"}) {
        EXPECT_TRUE(shows(empty, text)) << text;
    }
    desktop::SystemSummary summary;
    summary.id = "sys";
    // The active summary selects the system, and its id leads to the workbench entry with the same
    // system_id. If the two ids differed, the counts below would not be found.
    summary.is_active = true;
    snapshot.context.systems = {summary};
    desktop::ControlWorkbenchSystem system;
    system.system_id = "sys";
    system.artifacts.resize(2);
    // Memory is summed over the partitions: 4 + 3 entries give "7 memory", and 1 + 2 frozen ones
    // give "3 frozen entries". The number of partitions, 2, is not what the card reports.
    system.memory_partitions.resize(2);
    system.memory_partitions[0].entries.resize(4);
    system.memory_partitions[0].frozen_count = 1;
    system.memory_partitions[1].entries.resize(3);
    system.memory_partitions[1].frozen_count = 2;
    snapshot.workbench.systems = {system};
    const auto filled = card(idle(), 2);
    for (const char* text : {"2 artifacts", "7 memory", "3 frozen entries"}) EXPECT_TRUE(shows(filled, text)) << text;
}

TEST_F(SettingsTab, KnowledgePathsAndActions) {
    const auto view = card(idle(), 2);
    EXPECT_TRUE(shows(view, "/work/repo/.kivo/artifacts"));
    EXPECT_TRUE(shows(view, "http://127.0.0.1:4317/bridge/skills/install"));
    // The two roots have 27 and 23 characters, and each is shortened to 18 on its own before the
    // line is joined. Shortening the joined line would give a different text.
    const std::string roots = desktop::truncate_middle("/home/me/.kivo/agent/skills", 18) + " global · " +
                              desktop::truncate_middle("/work/repo/.kivo/skills", 18) + " project";
    EXPECT_TRUE(shows(view, roots)) << roots;
    // Folders are opened and URLs are copied. Both URLs use the loopback host with the port from
    // the snapshot, so a changed port must reach the copied text as well.
    const std::pair<const char*, M> presses[] = {
        {"Open artifacts", desktop::OpenPath{"/work/repo/.kivo/artifacts"}},
        {"Open memory", desktop::OpenPath{"/work/repo/.kivo/memory/daily"}},
        {"Open project skills", desktop::OpenPath{"/work/repo/.kivo/skills"}},
        {"Open shared skills", desktop::OpenPath{"/home/me/.kivo/agent/skills"}},
        {"Copy install URL", desktop::CopyText{"http://127.0.0.1:4317/bridge/skills/install"}},
        {"Copy bridge RPC", desktop::CopyText{"http://127.0.0.1:4317/bridge/rpc"}},
        {"Open vault", desktop::OpenPath{"/work/repo/.kivo/vault"}},
    };
    for (const auto& [label, message] : presses) EXPECT_EQ(press(view, label), std::optional<M>(message)) << label;
}

TEST_F(SettingsTab, TheBridgeControlsFollowTheSavedSettings) {
    DesktopApp state = idle();
    state.drafts.bridge_enabled = true;  // switched on in the editor, not saved
    auto view = card(state, 2);
    EXPECT_TRUE(shows(view, "Bridge optional"));
    // The button also goes by the saved value: it still offers to enable the bridge although the
    // draft already says so.
    EXPECT_EQ(press(view, "Enable bridge"),
              std::optional<M>(desktop::ApplyLocalBridgeQuickAction{desktop::LocalBridgeQuickAction::EnableLoopback}));
    // The saved setting lives in the snapshot, so a new state has to be built from it. Enable then
    // gives way to Disable, and the two are not offered together.
    snapshot.context.local_bridge.enabled = true;
    view = card(idle(), 2);
    EXPECT_TRUE(shows(view, "Bridge ready"));
    EXPECT_EQ(find_button(view, "Enable bridge"), nullptr);
    EXPECT_EQ(press(view, "Disable bridge"),
              std::optional<M>(desktop::ApplyLocalBridgeQuickAction{desktop::LocalBridgeQuickAction::Disable}));
}

TEST_F(SettingsTab, TheLadderCopiesTheVerifyCommands) {
    const auto view = card(idle(), 3);
    // "Full" is the helper without a profile argument, and "Detect" asks it for a recommendation.
    // The repo root is copied with the same message type as the commands, not with CopyText.
    const std::pair<const char*, const char*> rungs[] = {{"Smoke", "./verify --profile smoke"},
                                                         {"Extended", "./verify --profile smoke-extended"},
                                                         {"Quick", "./verify --profile quick"},
                                                         {"Full", "./verify"},
                                                         {"Detect", "./verify --recommend-profile"},
                                                         {"Copy repo root", "/work/repo"}};
    for (const auto& [label, command] : rungs) {
        EXPECT_EQ(press(view, label), std::optional<M>(desktop::CopyVerificationCommand{command})) << label;
    }
    EXPECT_EQ(press(view, "Open repo root"), std::optional<M>(desktop::OpenPath{"/work/repo"}));
    EXPECT_EQ(press(view, "Refresh recommendation"), std::optional<M>(desktop::RequestVerificationRecommendation{}));
}

TEST_F(SettingsTab, StatusChipAndProfileTexts) {
    struct Case {
        std::string profile;
        const char* chip;
        const char* shown;
    };
    // The chip goes by the exact profile name: "smoke" is fast, "quick" and "smoke-extended" are
    // balanced, and other values count as deep, including "Smoke" with a capital and the empty
    // string. The text replaces the hyphen with a space, and an empty profile leaves the label
    // bare instead of saying "Pending".
    const Case cases[] = {
        {"smoke", "Fast path", "Recommended: smoke"},
        {"quick", "Balanced path", "Recommended: quick"},
        {"smoke-extended", "Balanced path", "Recommended: smoke extended"},
        {"full", "Deep path", "Recommended: full"},
        {"Smoke", "Deep path", "Recommended: Smoke"},
        {"", "Deep path", "Recommended: "},
    };
    for (const Case& c : cases) {
        DesktopApp state = idle();
        state.verification = recommendation(c.profile);
        const auto view = card(state, 3);
        EXPECT_TRUE(shows(view, c.chip)) << c.profile;
        EXPECT_TRUE(shows(view, c.shown)) << c.profile;
        EXPECT_TRUE(shows(view, "Only docs changed."));
        EXPECT_TRUE(shows(view, "working tree only"));
    }
    // No recommendation, no error and no loading is a state of its own, with a placeholder for
    // each part of the card.
    const auto none = card(idle(), 3);
    for (const char* text : {"Needs refresh", "Recommended: Pending",
                             "No recommendation is loaded yet. Refresh to inspect the current change surface.",
                             "No trigger files reported yet."}) {
        EXPECT_TRUE(shows(none, text)) << text;
    }
}

TEST_F(SettingsTab, TriggerFilesShowFourThenACount) {
    DesktopApp state = idle();
    state.verification = recommendation("quick", {"a.cpp", "b.cpp", "c.cpp", "d.cpp"});
    EXPECT_TRUE(shows(card(state, 3), "a.cpp · b.cpp · c.cpp · d.cpp"));
    // Six files are four names plus the remainder, 6 - 4 = 2. With exactly four, as above, no "+0
    // more" is added.
    state.verification = recommendation("quick", {"a.cpp", "b.cpp", "c.cpp", "d.cpp", "e.cpp", "f.cpp"});
    EXPECT_TRUE(shows(card(state, 3), "a.cpp · b.cpp · c.cpp · d.cpp · +2 more"));
}

TEST_F(SettingsTab, AWorkspaceWithoutTheHelperFallsBackToManual) {
    DesktopApp state = idle();
    state.verification_error = std::string(NO_HELPER);
    auto view = card(state, 3);
    for (const char* text :
         {"Recommended: Manual", "Probe unavailable",
          "This workspace does not expose the ./verify helper. You can still run or copy a profile manually.",
          "Workspace probe unavailable.",
          "No project verification helper was found here, so recommendation remains optional."}) {
        EXPECT_TRUE(shows(view, text)) << text;
    }
    // An ordinary failure still reads as an unavailable probe, but its own text takes the place of
    // both friendly explanations.
    state.verification_error = "verify exited with status 2";
    view = card(state, 3);
    const auto all = ui::testing::texts(view);
    // The text has to be counted, since shows() would be satisfied by a single occurrence and
    // could not tell that one of the two places is empty.
    EXPECT_EQ(std::count(all.begin(), all.end(), "verify exited with status 2"), 2) << "reason and note";
    EXPECT_TRUE(shows(view, "Workspace probe unavailable."));
    EXPECT_FALSE(shows(view, "No project verification helper was found here, so recommendation remains optional."));
    EXPECT_FALSE(shows(card(idle(), 3), "verify exited with status 2")) << "no note without an error";
}

TEST_F(SettingsTab, AReloadKeepsTheEarlierRecommendationInView) {
    DesktopApp state = idle();
    state.verification = recommendation("smoke", {"a.cpp"});
    // Loading takes precedence in the chip and the button, while the profile, reason and files of
    // the earlier result stay readable until a new one arrives.
    state.verification_loading = true;
    const auto view = card(state, 3);
    for (const char* text : {"Analyzing workspace", "Recommended: smoke", "Only docs changed.", "a.cpp"}) {
        EXPECT_TRUE(shows(view, text)) << text;
    }
    EXPECT_FALSE(shows(view, "Fast path"));
    // The button must be found first, because the empty result of the press is meant to show that
    // it is disabled and not that it is absent.
    ASSERT_NE(find_button(view, "Refreshing..."), nullptr);
    EXPECT_EQ(press(view, "Refreshing..."), std::nullopt);

    // Loading is still on, so with nothing to keep in view the reason says that the workspace is
    // being inspected, not that a refresh is needed.
    state.verification.reset();
    const auto first = card(state, 3);
    EXPECT_TRUE(shows(first, "Recommended: Pending"));
    EXPECT_TRUE(shows(first, "Inspecting the workspace to recommend the fastest safe verification profile."));
}

TEST_F(SettingsTab, TheLanguageDraftSwitchesBothCards) {
    DesktopApp state = idle();
    // The error brings the fallback wording onto the verification card, so its translations are
    // checked along with the ordinary labels.
    state.verification_error = std::string(NO_HELPER);
    state.drafts.language_draft = "zh";
    const auto knowledge = card(state, 2);
    for (const char* text : {"知识接入", "证据 / 记忆 / 技能", "0 个证据", "0 条记忆", "3 个技能", "bridge 可选",
                             "技能根目录", "0 条冻结记忆", "打开 Vault", "启用 bridge"}) {
        EXPECT_TRUE(shows(knowledge, text)) << text;
    }
    const auto verification = card(state, 3);
    for (const char* text : {"验证", "验证阶梯", "探测不可用", "推荐： 手动", "工作区探测当前不可用。",
                             "当前仓库没有项目级验证工具，因此推荐流程会自动退化为可选提示。", "冒烟", "刷新推荐"}) {
        EXPECT_TRUE(shows(verification, text)) << text;
    }
}

}  // namespace settings_tab_test
