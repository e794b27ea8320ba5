/*
 * Checks the tree that view_agent_board draws from the profiles, session rows and drafts in the
 * app state. The fixture fills the snapshot with three profiles, a test may then change it, and
 * board_app builds an app whose open profile and starter draft are set separately. The tests read
 * texts, styles and press results out of the drawn tree. Card pointers lead into that tree, so a
 * test that uses them keeps the tree in a named variable.
 */
#include <gtest/gtest.h>

#include "agents_fixture.hpp"

namespace agent_board_test {

using namespace desktop;
using desktop::views::view_agent_board;
using test_support::AgentsElement;
using test_support::button_kind;
using test_support::card_with;
using test_support::containers_styled;
using test_support::routed_profile;
using test_support::text_count;
using ui::testing::has_text;
using ui::testing::press;

class AgentBoard : public test_support::AgentsFixture {
protected:
    // The order writer, main, review is the order in which the cards are expected. The reviewer is
    // builtin and customized at once, which must read as Customized. Its dedicated provider is a
    // single space, so its route counts as not configured although a model is given.
    AgentBoard() {
        AgentProfileSummary custom = routed_profile("writer", "Writer", "follow_main");
        custom.mode_label = "Follow main";
        AgentProfileSummary shipped = routed_profile("main", "Main", "follow_main");
        shipped.is_builtin = true;
        shipped.mode_label = "Follow main";
        AgentProfileSummary tuned = routed_profile("review", "Reviewer", "override", " ", "x");
        tuned.is_builtin = true;
        tuned.has_customizations = true;
        tuned.mode_label = "Override";
        tuned.skill_scope = "Project scope";
        tuned.skills = {"lint", "deploy"};
        tuned.description = "Reads diffs.";
        snapshot.context.agent_profiles = {custom, shipped, tuned};
    }

    // Takes both ids as they stand, even ones that no profile has, so a test can leave every card
    // closed or without a starter.
    DesktopApp board_app(std::string open, std::string starter) const {
        DesktopApp a = app();
        a.drafts.agent_profile_id = std::move(open);
        a.drafts.starter_agent_draft = std::move(starter);
        return a;
    }
};

TEST_F(AgentBoard, NoProfilesShowsOnlyTheIntro) {
    snapshot.context.agent_profiles.clear();
    const AgentsElement board = view_agent_board(app());
    EXPECT_TRUE(has_text(board, "Profiles"));
    EXPECT_TRUE(has_text(board, "No agent profiles are available yet."));
    EXPECT_FALSE(has_text(board, "Agent board"));
    // No button of any kind may remain, since there is no profile whose id a message could carry.
    EXPECT_TRUE(ui::testing::all_of<ui::Button<DesktopMessage>>(board).empty());
}

TEST_F(AgentBoard, OnlyTheOpenProfileIsLitAndEveryCardKeepsItsOwnMessages) {
    // The two drafts name different profiles, so a view that mixed them up would fail: Main is
    // open yet still Available, and Reviewer is the starter yet stays closed.
    const AgentsElement board = view_agent_board(board_app("main", "review"));
    struct Card {
        const char* name;
        const char* id;
        const char* kind;
        const char* status;
        bool open;
    };
    const std::vector<Card> cards = {{"Writer", "writer", "Custom", "Available", false},
                                     {"Main", "main", "Shipped", "Available", true},
                                     {"Reviewer", "review", "Customized", "Starter", false}};
    // The count is asserted first because the loop uses one index for both the table and the
    // containers found.
    ASSERT_EQ(containers_styled<ui::StateCardStyle>(board).size(), cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const Card& c = cards[i];
        const auto* container = containers_styled<ui::StateCardStyle>(board)[i];
        const AgentsElement& card = *container->content;
        EXPECT_TRUE(has_text(card, c.name)) << c.name << ": cards keep the profile order";
        EXPECT_TRUE(has_text(card, c.kind)) << c.name;
        EXPECT_TRUE(has_text(card, c.status)) << c.name;
        EXPECT_EQ(container->props.style, ui::ContainerStyle(ui::StateCardStyle{std::uint8_t(c.open)})) << c.name;
        EXPECT_EQ(text_count(card, "Open"), c.open ? 2u : 1u) << c.name << ": the badge and the button";
        // A card without the button would give -1, which matches neither expected kind.
        EXPECT_EQ(button_kind(card, "Open"), c.open ? 0 : 1) << c.name;
        EXPECT_EQ(press(card, "Open"), DesktopMessage(SelectAgentProfile{c.id})) << c.name;
        // Being the starter changes the button's label but not its message: pressing it still
        // sends PersistStarterAgent with the card's own id.
        const char* starter_label = std::string_view(c.status) == "Starter" ? "Starter" : "Set Starter";
        EXPECT_EQ(press(card, starter_label), DesktopMessage(PersistStarterAgent{c.id})) << c.name;
    }
    EXPECT_FALSE(has_text(*card_with<ui::StateCardStyle>(board, "Reviewer"), "Shipped"))
        << "a customized shipped profile reads Customized";
}

TEST_F(AgentBoard, MetaPillsAndSkillLines) {
    // Of these four rows only two belong to the writer card: one has no lane, and one holds the
    // name "Writer", which differs in case from the id "writer".
    add_sessions(2, "writer");
    add_sessions(1, std::nullopt);
    add_sessions(1, "Writer");
    const AgentsElement board = view_agent_board(board_app("main", ""));
    const AgentsElement& writer = *card_with<ui::StateCardStyle>(board, "Writer");
    EXPECT_TRUE(has_text(writer, "2 sessions")) << "ids match exactly, rows without a lane count nowhere";
    EXPECT_TRUE(has_text(writer, "openai / gpt-5"));
    EXPECT_TRUE(has_text(writer, "Mode · Follow main"));
    EXPECT_TRUE(has_text(writer, "No extra skills attached yet."));
    const AgentsElement& reviewer = *card_with<ui::StateCardStyle>(board, "Reviewer");
    EXPECT_TRUE(has_text(reviewer, "0 sessions"));
    EXPECT_TRUE(has_text(reviewer, "Not configured")) << "a blank dedicated provider leaves the route open";
    EXPECT_TRUE(has_text(reviewer, "Mode · Override"));
    EXPECT_TRUE(has_text(reviewer, "Project scope · lint, deploy"));
    EXPECT_TRUE(has_text(reviewer, "Reads diffs."));
}

TEST_F(AgentBoard, StarterDraftIsComparedExactly) {
    // No card is open, and none of the drafts equals an id: " main " keeps its spaces and so does
    // not pick main. All three cards therefore stay Available and offer Set Starter.
    for (const char* draft : {"", "  ", " main "}) {
        const AgentsElement board = view_agent_board(board_app("none", draft));
        EXPECT_EQ(text_count(board, "Available"), 3u) << "'" << draft << "'";
        EXPECT_EQ(text_count(board, "Set Starter"), 3u) << "'" << draft << "'";
        // has_text matches whole texts, so the three "Set Starter" labels do not count as
        // "Starter".
        EXPECT_FALSE(has_text(board, "Starter")) << "'" << draft << "'";
    }
}

TEST_F(AgentBoard, ChineseTexts) {
    DesktopApp a = board_app("main", "main");
    a.drafts.language_draft = "zh-CN";
    const AgentsElement board = view_agent_board(a);
    // Only the view's own words are translated. The mode label is profile data, so "Follow main"
    // stays in English inside the Chinese pill.
    for (std::string_view text : {"角色看板", "角色", "内置", "自定义", "已定制", "默认", "可用", "打开", "设为默认",
                                  "0 个会话", "模式 · Follow main", "当前还没有附加技能。"}) {
        EXPECT_TRUE(has_text(board, text)) << text;
    }
    snapshot.context.agent_profiles.clear();
    DesktopApp empty = app();
    // The short code "zh" must give Chinese just as "zh-CN" does above.
    empty.drafts.language_draft = "zh";
    EXPECT_TRUE(has_text(view_agent_board(empty), "当前没有可用的角色配置。"));
}

}  // namespace agent_board_test
