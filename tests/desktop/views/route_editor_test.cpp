/*
 * Checks the route editor for an agent lane: its runtime text, inherited route, pack counts,
 * default lane and the messages its controls send. The fixture saves two profiles, and editing()
 * opens one by loading it into the drafts. Most of the editor reads those drafts, while the lane
 * pills and shipped skills come from the saved profile. Tests change drafts directly or through
 * update(), then call view_route_editor again, because an element already built keeps its old
 * contents.
 */
#include <gtest/gtest.h>

#include "agents_fixture.hpp"

namespace route_editor_test {

using namespace desktop;
using desktop::views::view_route_editor;
using test_support::AgentsElement;
using test_support::button_kind;
using test_support::routed_profile;
using ui::testing::find_input;
using ui::testing::has_text;
using ui::testing::press;
using ui::testing::type_into;

// Provides one lane that follows the main route and one with a complete override, so that tests
// can open either kind.
class RouteEditor : public test_support::AgentsFixture {
protected:
    RouteEditor() {
        AgentProfileSummary main = routed_profile("main", "Main", "follow_main");
        main.mode_label = "Follow main";
        // Source of the "2 shipped" in the pack counts; the reviewer is given no such skills and
        // shows 0.
        main.builtin_skills = {"read", "write"};
        AgentProfileSummary review = routed_profile("review", "Reviewer", "override", "deepseek", "chat");
        review.mode_label = "Override";
        snapshot.context.agent_profiles = {main, review};
        // The two lanes get different numbers of sessions, so a thread count taken from the wrong
        // lane would show.
        add_sessions(2, "review");
        add_sessions(1, "main");
    }

    // The editor open on `id` with the drafts a selection loads.
    DesktopApp editing(std::string_view id) const {
        DesktopApp a = app();
        // Loads the saved profile into the drafts, as choosing it in the app would. The starter
        // draft is set afterwards, which makes main the default lane whichever one is open.
        DesktopApp::select_agent_profile(a.drafts, snapshot.context.agent_profiles, id);
        a.drafts.starter_agent_draft = "main";
        return a;
    }
};

TEST_F(RouteEditor, WithoutAnOpenLaneOnlyTheIntroShows) {
    DesktopApp a = editing("review");
    // The id matches no saved profile although the other drafts are still loaded, so the id alone
    // decides whether a lane is open. The second view has no such profile either, as its snapshot
    // is empty.
    a.drafts.agent_profile_id = "gone";
    for (const AgentsElement& view : {view_route_editor(a), view_route_editor(test_support::app_of(DesktopSnapshot{}))}) {
        EXPECT_TRUE(has_text(view, "Route editor"));
        EXPECT_TRUE(has_text(view, "Select an agent profile to tune its route, naming, skills, and prompts."));
        EXPECT_FALSE(has_text(view, "Lane setup"));
    }
}

TEST_F(RouteEditor, OverrideInputsAndResolvedRuntime) {
    DesktopApp a = editing("main");
    // The main lane has no route of its own, so switching its mode leaves both override inputs
    // empty and the route incomplete.
    a.update(SetAgentModeOverride{});
    AgentsElement view = view_route_editor(a);
    ASSERT_NE(find_input(view, "Provider override"), nullptr);
    EXPECT_EQ(find_input(view, "Provider override")->props.value, "");
    EXPECT_EQ(find_input(view, "Model override")->props.value, "");
    EXPECT_TRUE(has_text(view, "Override route is not fully configured yet"));
    EXPECT_EQ(button_kind(view, "Override"), 0);
    EXPECT_EQ(button_kind(view, "Follow main"), 1);

    // A provider alone does not complete the route: the notice has to stay until a model is
    // present too.
    a.update(UpdateAgentProvider{"anthropic"});
    EXPECT_TRUE(has_text(view_route_editor(a), "Override route is not fully configured yet"));
    a.update(UpdateAgentModel{" claude-sonnet-4-6 "});
    view = view_route_editor(a);
    // The runtime text trims the model, while the input further down still holds it with the
    // spaces as typed.
    EXPECT_TRUE(has_text(view, "anthropic · claude-sonnet-4-6"));
    EXPECT_TRUE(has_text(view, "main")) << "the lane pills keep the saved profile";
    // The saved profile keeps following openai with gpt-5, since editing drafts does not touch it
    // before a save.
    EXPECT_TRUE(has_text(view, "openai / gpt-5"));
    EXPECT_TRUE(has_text(view, "Follow main"));

    a.update(SetAgentModeFollowMain{});
    view = view_route_editor(a);
    EXPECT_EQ(find_input(view, "Provider override"), nullptr) << "following main replaces the override inputs";
    EXPECT_TRUE(has_text(view, "Inherited provider"));
    a.update(SetAgentModeOverride{});
    view = view_route_editor(a);
    EXPECT_EQ(find_input(view, "Provider override")->props.value, "anthropic") << "the drafts survive the switch";
    EXPECT_EQ(find_input(view, "Model override")->props.value, " claude-sonnet-4-6 ");
}

TEST_F(RouteEditor, FollowMainReadsOnlyTheSettingsDrafts) {
    struct Case {
        const char* mode;
        const char* provider;
        const char* model;
        const char* runtime;
        const char* inherited_provider;
        const char* inherited_model;
    };
    // The main route counts as unconfigured only when both drafts are blank. With " openai " and
    // no model the provider is trimmed and the model's place stays empty, giving "Follow main ·
    // openai · ", while the model tile says "Not configured". The last two rows show that a mode
    // other than the exact "override" is treated as following main.
    const std::vector<Case> cases = {
        {"follow_main", " openai ", "", "Follow main · openai · ", "openai", "Not configured"},
        {"follow_main", "", "gpt-5", "Follow main ·  · gpt-5", "Not configured", "gpt-5"},
        {"follow_main", " ", "", "Follow main · main route is not configured yet", "Not configured", "Not configured"},
        {"Override", "openai", "gpt-5", "Follow main · openai · gpt-5", "openai", "gpt-5"},
        {"", "openai", "gpt-5", "Follow main · openai · gpt-5", "openai", "gpt-5"},
    };
    for (const Case& c : cases) {
        DesktopApp a = editing("main");
        a.drafts.agent_mode = c.mode;
        a.drafts.provider_draft = c.provider;
        a.drafts.model_draft = c.model;
        const AgentsElement view = view_route_editor(a);
        EXPECT_TRUE(has_text(view, c.runtime)) << c.mode << " " << c.runtime;
        // Looks inside the tile that holds the label, since a value such as "openai" could also be
        // found elsewhere in the view.
        const auto* provider_row = test_support::card_with<ui::InsetTileStyle>(view, "Inherited provider");
        const auto* model_row = test_support::card_with<ui::InsetTileStyle>(view, "Inherited model");
        ASSERT_TRUE(provider_row && model_row) << c.mode;
        EXPECT_TRUE(has_text(*provider_row, c.inherited_provider)) << c.mode;
        EXPECT_TRUE(has_text(*model_row, c.inherited_model)) << c.mode;
        EXPECT_EQ(find_input(view, "Provider override"), nullptr) << c.mode;
        // For "Override" and the empty mode neither button is selected, although the lane behaves
        // as if it followed main.
        const bool follow = std::string_view(c.mode) == "follow_main";
        EXPECT_EQ(button_kind(view, "Follow main"), follow ? 0 : 1) << c.mode;
        EXPECT_EQ(button_kind(view, "Override"), 1) << c.mode;
    }
}

TEST_F(RouteEditor, PackCountsFollowTheDrafts) {
    struct Case {
        const char* skills;
        const char* prompts;
        const char* packs;
        const char* prompt_count;
    };
    // Semicolons and commas both separate entries, and blank pieces are dropped: "a;;b , " leaves
    // a and b, hence 2, and a lone newline leaves 0. The shipped number stays at 2 because it does
    // not depend on the drafts.
    const std::vector<Case> cases = {
        {"lint; review, deploy\n", "", "3 custom / 2 shipped", "0"},
        {"  ", "a;;b , ", "0 custom / 2 shipped", "2"},
        {"", "\n", "0 custom / 2 shipped", "0"},
    };
    for (const Case& c : cases) {
        DesktopApp a = editing("main");
        a.update(UpdateAgentSkills{c.skills});
        a.update(UpdateAgentPrompts{c.prompts});
        const AgentsElement view = view_route_editor(a);
        EXPECT_TRUE(has_text(view, c.packs)) << c.skills;
        EXPECT_TRUE(has_text(view, c.prompt_count)) << c.prompts;
        EXPECT_TRUE(has_text(view, "1")) << "one live thread of main";
    }
}

TEST_F(RouteEditor, DefaultLaneComparesTheStarterDraftExactly) {
    struct Case {
        const char* open;
        const char* starter;
        const char* text;
    };
    // When the starter draft names the open lane, the tile says so; when it names another, it
    // shows that lane's display name, "Main". " main " is not trimmed, so it matches no profile
    // and reads the same as an empty draft.
    const std::vector<Case> cases = {{"main", "main", "This lane launches by default"},
                                     {"review", "main", "Main"},
                                     {"review", " main ", "No default lane selected"},
                                     {"review", "", "No default lane selected"}};
    for (const Case& c : cases) {
        DesktopApp a = editing(c.open);
        // Replaces the "main" that editing() put there, so it has to come after that call.
        a.drafts.starter_agent_draft = c.starter;
        const AgentsElement view = view_route_editor(a);
        const auto* row = test_support::card_with<ui::InsetTileStyle>(view, "Default lane");
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(has_text(*row, c.text)) << c.open << " '" << c.starter << "'";
    }
}

TEST_F(RouteEditor, InputsAndActionsSendTheirMessages) {
    DesktopApp a = editing("review");
    a.drafts.custom_agent_id = "";
    const AgentsElement view = view_route_editor(a);
    EXPECT_TRUE(has_text(view, "2")) << "two live threads of review";
    EXPECT_TRUE(has_text(view, "deepseek · chat"));
    // The same short value goes into every input, so only the message type can tell them apart: a
    // handler wired to the wrong field fails on its own placeholder.
    const std::vector<std::pair<const char*, DesktopMessage>> inputs = {
        {"Display name", UpdateAgentDisplayName{"v"}},   {"Description", UpdateAgentDescription{"v"}},
        {"Provider override", UpdateAgentProvider{"v"}}, {"Model override", UpdateAgentModel{"v"}},
        {"Skills (use ; or ,)", UpdateAgentSkills{"v"}}, {"Prompts (use ; or ,)", UpdateAgentPrompts{"v"}},
        {"Custom agent id", UpdateCustomAgentId{"v"}},
    };
    for (const auto& [placeholder, message] : inputs) {
        EXPECT_EQ(type_into(view, placeholder, "v"), message) << placeholder;
    }
    // Still the saved name after all the typing above, because type_into returns the message
    // without applying it.
    EXPECT_EQ(find_input(view, "Display name")->props.value, "Reviewer");
    EXPECT_EQ(press(view, "Save profile"), DesktopMessage(SaveAgentProfile{}));
    EXPECT_EQ(press(view, "Create custom"), DesktopMessage(CreateAgentProfile{})) << "an empty id still asks";
    EXPECT_EQ(press(view, "Reset shipped"), DesktopMessage(ResetAgentProfile{}));
    // The open lane is already in override mode, yet both mode buttons send their message, so the
    // current choice can be picked again.
    EXPECT_EQ(press(view, "Follow main"), DesktopMessage(SetAgentModeFollowMain{}));
    EXPECT_EQ(press(view, "Override"), DesktopMessage(SetAgentModeOverride{}));
}

TEST_F(RouteEditor, ChineseTextsKeepEnglishPlaceholdersAndModeLabels) {
    DesktopApp a = editing("review");
    // The regional tag has to select the Chinese texts just as the plain "zh" does in the other
    // views.
    a.drafts.language_draft = "zh-CN";
    const AgentsElement view = view_route_editor(a);
    // The last two entries stay in English among the translated ones, as the test's name says of
    // mode labels.
    for (std::string_view text : {"分工设置", "身份 / 路由 / 包", "分工简报", "当前运行时", "活跃线程", "0 个自定义 / 0 个内置",
                                  "默认分工", "路由模式", "身份", "运行时覆盖", "Provider 覆盖", "行为包", "角色动作",
                                  "自定义角色 ID", "保存角色", "创建自定义角色", "恢复内置", "Follow main", "Override"}) {
        EXPECT_TRUE(has_text(view, text)) << text;
    }
    EXPECT_NE(find_input(view, "Model override"), nullptr);
    a.drafts.agent_mode = "follow_main";
    // Provider and model must both be blank here, because a single filled one would count as a
    // configured main route and hide this notice.
    a.drafts.provider_draft = "";
    a.drafts.model_draft = "";
    EXPECT_TRUE(has_text(view_route_editor(a), "跟随主路由 · 主路由尚未配置"));
}

}  // namespace route_editor_test
