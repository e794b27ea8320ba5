/*
 * Builds the lane portfolio view from a snapshot and reads the result back by its visible texts
 * and by the messages its buttons send. A test first fills the fixture's snapshot with lanes and
 * sessions, then makes an app with portfolio_app and passes it to view_lane_portfolio. Lane cards
 * are recognised by their PanelStyle container, and checks on a single lane search inside its
 * card, since labels such as "Open lane" occur on several cards. Unsaved edits are simulated by
 * writing to the drafts of the app, after which the view is built again.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "agents_fixture.hpp"

namespace lane_portfolio_test {

using namespace desktop;
using desktop::views::view_lane_portfolio;
using test_support::AgentsElement;
using test_support::button_kind;
using test_support::card_with;
using test_support::containers_styled;
using test_support::routed_profile;
using test_support::text_count;
using ui::testing::has_text;
using ui::testing::press;

// The lane names of the cards, top to bottom.
std::vector<std::string> card_names(const AgentsElement& portfolio) {
    std::vector<std::string> names;
    for (const auto* card : containers_styled<ui::PanelStyle>(portfolio)) {
        for (const ui::Text* text : ui::testing::all_of<ui::Text>(*card->content)) {
            if (text->props.size == 14.0f) names.push_back(text->props.content);
        }
    }
    return names;
}

class LanePortfolio : public test_support::AgentsFixture {
protected:
    // Returns a new app per call, with the ids of the selected lane and of the starter lane as
    // drafts. An empty string stands for no choice, which for the starter lets the saved default
    // apply.
    DesktopApp portfolio_app(std::string selected = "", std::string starter = "") const {
        DesktopApp a = app();
        a.drafts.agent_profile_id = std::move(selected);
        a.drafts.starter_agent_draft = std::move(starter);
        return a;
    }
};

TEST_F(LanePortfolio, NoLanesShowsOnlyTheIntro) {
    const AgentsElement view = view_lane_portfolio(portfolio_app());
    EXPECT_TRUE(has_text(view, "Lane portfolio"));
    EXPECT_TRUE(has_text(view, "No lanes are available yet."));
    // With no lanes the count chips are left out altogether instead of showing zeros.
    EXPECT_FALSE(has_text(view, "0 lanes"));
    EXPECT_FALSE(ui::testing::find_button(view, "Sessions"));
}

// The lanes are added out of order on purpose. "Picked" leads by selection and "Starter lane"
// follows by its role, although it has 1 session against the 3 of "Busy". The rest have no
// sessions and sort by the bytes of their names, which puts "beta" seventh and off the view.
TEST_F(LanePortfolio, SelectedThenStarterThenBusiestThenByteOrderAndSixCardsAtMost) {
    for (const char* name : {"beta", "Beta", "Alpha", "Al", "Busy", "Starter lane", "Picked"}) {
        snapshot.context.agent_profiles.push_back(routed_profile(std::string("id-") + name, name, "follow_main"));
    }
    // One lane gets a skill and another a prompt, and either is enough to count as having packs:
    // 2. The first of them is "beta", which has no card, so the chips count all seven lanes and
    // not just the six drawn.
    snapshot.context.agent_profiles[0].skills = {"x"};
    snapshot.context.agent_profiles[1].prompts = {"y"};
    add_sessions(3, "id-Busy");
    add_sessions(1, "id-Starter lane");
    // The spaces around the starter id must be ignored when it is matched with a lane.
    const AgentsElement view = view_lane_portfolio(portfolio_app("id-Picked", " id-Starter lane "));
    EXPECT_EQ(card_names(view), (std::vector<std::string>{"Picked", "Starter lane", "Busy", "Al", "Alpha", "Beta"}))
        << "upper case before lower case, a prefix before the longer name, the seventh lane not drawn";
    // Active counts lanes with sessions, not sessions: four sessions on two lanes give "2 active",
    // and the other five lanes are idle.
    for (std::string_view chip : {"7 lanes", "2 active", "7 ready", "0 need keys", "2 with packs"}) {
        EXPECT_TRUE(has_text(view, chip)) << chip;
    }
    EXPECT_TRUE(has_text(view, "2 active · 5 idle · 0 dedicated runtime lanes"));
    EXPECT_TRUE(has_text(view, "0 auth gaps · 7 lanes still follow main"));
    EXPECT_EQ(text_count(view, "Selected"), 1u);
    EXPECT_EQ(button_kind(view, "Open lane"), 0) << "the selected lane's open button is the accent one";
    // Searches inside one card, because the same label is on the other cards too and the message
    // has to carry the id of this lane.
    EXPECT_EQ(press(*card_with<ui::PanelStyle>(view, "Busy"), "Open lane"), DesktopMessage(SelectAgentProfile{"id-Busy"}));
    EXPECT_EQ(button_kind(*card_with<ui::PanelStyle>(view, "Busy"), "Open lane"), 1);
    EXPECT_EQ(press(*card_with<ui::PanelStyle>(view, "Starter lane"), "Starter"),
              DesktopMessage(PersistStarterAgent{"id-Starter lane"}))
        << "the starter's button saves the same id again";
    EXPECT_EQ(press(*card_with<ui::PanelStyle>(view, "Busy"), "Set starter"), DesktopMessage(PersistStarterAgent{"id-Busy"}));
}

// One lane per outcome, all in one view. A missing key outranks running sessions: the gap lane has
// 2 sessions and still shows "Auth gap". A blank provider is a route gap, while an absent one
// falls back to the default provider. The mode is compared exactly, so "Override" with a capital
// follows the main route.
TEST_F(LanePortfolio, EachLaneShowsOneRouteState) {
    struct Case {
        AgentProfileSummary lane;
        std::size_t sessions;
        const char* role;
        const char* state;
        const char* route;
    };
    const std::vector<Case> cases = {
        {routed_profile("live", "Live lane", "follow_main"), 1, "Follow main", "Live", "openai / gpt-5"},
        {routed_profile("spare", "Spare lane", "follow_main"), 0, "Follow main", "Reserve", "openai / gpt-5"},
        {routed_profile("gap", "Gap lane", "override", "deepseek", "chat"), 2, "Dedicated", "Auth gap", "deepseek / chat"},
        {routed_profile("blank", "Blank lane", "override", "  ", "chat"), 0, "Dedicated", "Needs route", "Not configured"},
        {routed_profile("fallback", "Fallback lane", "override", std::nullopt, "gpt-4"), 0, "Dedicated", "Reserve",
         "openai / gpt-4"},
        {routed_profile("odd", "Odd lane", "Override", "deepseek", "chat"), 0, "Follow main", "Reserve", "openai / gpt-5"},
    };
    for (const Case& c : cases) {
        snapshot.context.agent_profiles.push_back(c.lane);
        // The session title contains the lane id, so finding it on a card also shows that sessions
        // are assigned to the right lane.
        add_sessions(c.sessions, c.lane.id, "work of " + c.lane.id);
    }
    const AgentsElement view = view_lane_portfolio(portfolio_app());
    for (const Case& c : cases) {
        const AgentsElement* card = card_with<ui::PanelStyle>(view, c.lane.display_name);
        ASSERT_NE(card, nullptr) << c.lane.id;
        EXPECT_TRUE(has_text(*card, c.role)) << c.lane.id;
        EXPECT_TRUE(has_text(*card, c.state)) << c.lane.id;
        EXPECT_TRUE(has_text(*card, c.route)) << c.lane.id;
        EXPECT_TRUE(has_text(*card, fmt::format("{} sessions", c.sessions))) << c.lane.id;
        EXPECT_TRUE(has_text(*card, c.sessions > 0 ? "work of " + c.lane.id : "No live thread yet")) << c.lane.id;
        if (std::string_view(c.state) != "Live") {
            EXPECT_FALSE(has_text(*card, "Live")) << c.lane.id;
        }
    }
    // Active are live and gap, 2. Ready are live, spare, fallback and odd, 4. Gap is the one that
    // needs a key, and blank, which has no route, is in neither of the last two counts, so 4 + 1
    // falls one short of 6.
    for (std::string_view chip : {"6 lanes", "2 active", "4 ready", "1 need keys", "0 with packs"}) {
        EXPECT_TRUE(has_text(view, chip)) << chip;
    }
    EXPECT_TRUE(has_text(view, "2 active · 4 idle · 3 dedicated runtime lanes")) << "\"Override\" is not dedicated";
    EXPECT_TRUE(has_text(view, "1 auth gaps · 3 lanes still follow main"));
}

// An edited default provider reaches just the lanes that follow the main route. "Main" moves to
// deepseek, for which there is no key, and keeps the saved model gpt-5; "Own" names its own
// provider and stays in reserve.
TEST_F(LanePortfolio, EditedDefaultProviderWinsOverTheSavedOneWhenNotBlank) {
    snapshot.context.agent_profiles = {routed_profile("main", "Main", "follow_main"),
                                       routed_profile("own", "Own", "override", "openai", "gpt-4")};
    add_sessions(1, "main");
    DesktopApp a = portfolio_app();
    a.drafts.provider_draft = "deepseek";
    AgentsElement view = view_lane_portfolio(a);
    EXPECT_TRUE(has_text(*card_with<ui::PanelStyle>(view, "Main"), "Main blocked"));
    EXPECT_TRUE(has_text(*card_with<ui::PanelStyle>(view, "Main"), "deepseek / gpt-5"));
    EXPECT_TRUE(has_text(*card_with<ui::PanelStyle>(view, "Own"), "Reserve"));
    EXPECT_TRUE(has_text(view, "1 need keys"));
    // A draft of white space counts as no edit, so the saved provider applies again and "Main",
    // with its one session, is live.
    a.drafts.provider_draft = " \t";
    view = view_lane_portfolio(a);
    EXPECT_TRUE(has_text(*card_with<ui::PanelStyle>(view, "Main"), "Live"));
    EXPECT_TRUE(has_text(view, "0 need keys"));
}

// A blank starter draft gives way to the saved starter.
TEST_F(LanePortfolio, StarterFallsBackToTheSavedOneAndNeverToADefault) {
    snapshot.context.agent_profiles = {routed_profile("main", "Main", "follow_main"),
                                       routed_profile("aux", "Aux", "follow_main")};
    snapshot.context.defaults.starter_agent = "aux";
    AgentsElement view = view_lane_portfolio(portfolio_app("", "  "));
    EXPECT_EQ(card_names(view), (std::vector<std::string>{"Aux", "Main"}));
    EXPECT_TRUE(has_text(*card_with<ui::PanelStyle>(view, "Aux"), "Starter"));
    // With both the draft and the saved value blank no lane becomes the starter, so both cards
    // offer to set one.
    snapshot.context.defaults.starter_agent = " ";
    view = view_lane_portfolio(portfolio_app("", ""));
    EXPECT_FALSE(has_text(view, "Starter"));
    EXPECT_EQ(text_count(view, "Set starter"), 2u);
}

TEST_F(LanePortfolio, ShortcutsAndChineseCounts) {
    snapshot.context.agent_profiles = {routed_profile("main", "Main", "follow_main")};
    DesktopApp a = portfolio_app("main", "main");
    AgentsElement view = view_lane_portfolio(a);
    EXPECT_EQ(press(view, "Sessions"), DesktopMessage(SelectTab{Tab::Sessions}));
    EXPECT_EQ(press(view, "Skills"), DesktopMessage(SelectTab{Tab::Skills}));
    EXPECT_EQ(press(view, "Settings"), DesktopMessage(SelectTab{Tab::Settings}));
    // Changing the language draft is enough to translate the view on the next build. The single
    // lane is both selected and starter, which brings the texts for those two states into the
    // list.
    a.drafts.language_draft = "zh-CN";
    view = view_lane_portfolio(a);
    for (std::string_view text : {"分工组合", "1 条分工", "0 条活跃", "1 条就绪", "0 条缺少密钥", "0 条带扩展包",
                                  "0 条活跃 · 1 条待命 · 0 条独立运行时分工", "0 条鉴权缺口 · 1 条仍跟随主路由", "已选中",
                                  "默认", "待命", "0 个会话", "0 个技能", "0 个提示", "还没有活跃线程", "打开分工"}) {
        EXPECT_TRUE(has_text(view, text)) << text;
    }
}

}  // namespace lane_portfolio_test
