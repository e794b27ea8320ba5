/*
 * Renders the channel board from small hand-built snapshots and reads the resulting element tree
 * back. A test fills the fixture's snapshot, app() turns it into a DesktopApp, board() renders
 * that, and cards_of() reduces the tree to plain Card values that are easy to compare. Snapshot
 * edits come before app(), while drafts such as the language or the open binding are set on the
 * returned app, which is then rendered again. Buttons are judged by the message they carry, so no
 * press changes the state here.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "channels_fixture.hpp"
#include "desktop/views/binding_state.hpp"
#include "desktop/views/pages.hpp"

namespace channel_board_test {

using namespace desktop;
using namespace desktop::views;
using test_support::channel_binding;
using test_support::routed_profile;
using ui::testing::has_text;
using ui::testing::texts;
using M = DesktopMessage;

// The cards of a board with their texts, selection and Open button.
struct Card {
    std::vector<std::string> texts;
    bool selected = false;
    // 99 is a sentinel: it stays unless the card holds exactly one button, so a comparison with
    // kind 0 or 1 then fails.
    std::uint8_t button_kind = 99;
    std::optional<M> pressed;
};

// Recognises a card by its container style, since the tree has no card type of its own; containers
// styled otherwise are skipped. Cards come out in the order of the tree walk, which lets tests
// index them by the order of the bindings.
std::vector<Card> cards_of(const Element& tree) {
    std::vector<Card> cards;
    for (const ui::Container<M>* c : ui::testing::all_of<ui::Container<M>>(tree)) {
        // The style is optional and holds one of several style types, so presence is checked
        // before looking inside.
        const auto* state = c->props.style ? std::get_if<ui::StateCardStyle>(&*c->props.style) : nullptr;
        if (!state) continue;
        Card card;
        card.texts = texts(*c->content);
        card.selected = state->state == 1;
        const auto buttons = ui::testing::all_of<ui::Button<M>>(*c->content);
        // With no button or several, there is no single Open button to report, and the card keeps
        // its defaults.
        if (buttons.size() == 1) {
            card.button_kind = buttons.front()->props.style.kind;
            card.pressed = buttons.front()->press_message;
        }
        cards.push_back(std::move(card));
    }
    return cards;
}

// Matches a whole text, not a part of one: a card with "Lane · ghost" does not hold "Lane · ".
bool holds(const Card& card, std::string_view text) { return std::ranges::find(card.texts, text) != card.texts.end(); }

class ChannelBoard : public test_support::ChannelsFixture {
protected:
    Element board(const DesktopApp& a) const { return view_channel_board(a, ViewContext{}); }
};

TEST_F(ChannelBoard, NoBindingsShowsTheIntroOnly) {
    DesktopApp a = app();
    Element tree = board(a);
    EXPECT_TRUE(has_text(tree, "Channel board"));
    EXPECT_TRUE(has_text(tree, "There are no editable bindings yet."));
    EXPECT_FALSE(has_text(tree, "Route board"));
    a.drafts.language_draft = "zh";
    tree = board(a);
    EXPECT_TRUE(has_text(tree, "渠道看板"));
    EXPECT_TRUE(has_text(tree, "当前还没有可编辑的渠道绑定。"));
}

// Each case puts one lane and one binding on the board and expects one badge. The fixture supplies
// the background: the default route is openai / gpt-5 and only openai has a key, so a lane that
// follows the main route has both a route and a key.
TEST_F(ChannelBoard, LaneBadgeLadder) {
    struct Case {
        const char* what;
        AgentProfileSummary lane;
        bool enabled;
        const char* status;
        const char* badge;
    };
    // For the override lanes, provider "" with model "m" is an incomplete route, deepseek / chat
    // is complete but has no key, and deepseek with the blank model " " counts as incomplete, so
    // the route gap is reported before the missing key. With a healthy lane, Deployable needs both
    // an enabled binding and the status "ready".
    const std::vector<Case> cases = {
        {"healthy lane, enabled ready binding", routed_profile("l", "Lane", "follow_main"), true, "ready", "Deployable"},
        {"route gap beats deployable", routed_profile("l", "Lane", "override", "", "m"), true, "ready", "Route gap"},
        {"auth gap", routed_profile("l", "Lane", "override", "deepseek", "chat"), true, "ready", "Auth gap"},
        {"unresolved route without any key is no auth gap", routed_profile("l", "Lane", "override", "deepseek", " "),
         true, "needs_setup", "Route gap"},
        {"send-only is not deployable", routed_profile("l", "Lane", "follow_main"), true, "send_only", "Lane ready"},
        {"partial is not deployable", routed_profile("l", "Lane", "follow_main"), true, "partial", "Lane ready"},
        {"a disabled binding is not deployable", routed_profile("l", "Lane", "follow_main"), false, "ready",
         "Lane ready"},
    };
    // Every case is checked against this whole list, so a card showing a second badge beside the
    // expected one fails too.
    const std::vector<std::string> all = {"Deployable", "Route gap", "Auth gap", "Lane ready", "Lane missing"};
    for (const Case& c : cases) {
        snapshot.context.agent_profiles = {c.lane};
        snapshot.context.channel_bindings = {channel_binding("b", "telegram", c.status, "l", c.enabled)};
        const auto cards = cards_of(board(app()));
        // Stops the test on a wrong count, because the next line reads cards[0].
        ASSERT_EQ(cards.size(), 1u) << c.what;
        for (const std::string& badge : all) EXPECT_EQ(holds(cards[0], badge), badge == c.badge) << c.what << ": " << badge;
    }
}

// The fixture adds no agent profiles, so neither "ghost" nor the empty id finds a lane.
TEST_F(ChannelBoard, MissingLanesShowTheRawProfileId) {
    snapshot.context.channel_bindings = {channel_binding("a", "qq", "partial", "ghost"),
                                         channel_binding("b", "telegram", "ready", "")};
    const auto cards = cards_of(board(app()));
    ASSERT_EQ(cards.size(), 2u);
    for (const Card& card : cards) EXPECT_TRUE(holds(card, "Lane missing"));
    EXPECT_TRUE(holds(cards[0], "Lane · ghost"));
    EXPECT_TRUE(holds(cards[1], "Lane · ")) << "an empty profile id leaves the separator with nothing after it";
    EXPECT_TRUE(holds(cards[0], "Partial"));
    EXPECT_TRUE(holds(cards[0], "Platform · qq"));
}

TEST_F(ChannelBoard, CardLinesAndSetupProgress) {
    snapshot.context.agent_profiles = {routed_profile("ops", "Ops desk", "follow_main")};
    ChannelBindingSummary feishu = channel_binding("f", "feishu_chat", "disabled", "ops", false);
    // The expected 1/2 counts the fields whose last flag is true: app_id has text and is done,
    // push is configured but false and is not, and extra is left out of the total. The second
    // binding has no fields and gives 0/0.
    feishu.fields = {{"app_id", "App id", ChannelFieldKind::Text, true},
                     {"push", "Push", ChannelFieldKind::Checkbox, true},
                     {"extra", "Extra", ChannelFieldKind::Text, false}};
    feishu.config = {{"app_id", ChannelFieldValue(std::string("cli_1"))}, {"push", ChannelFieldValue(false)}};
    feishu.validation_message = "App secret is required";
    ChannelBindingSummary plain = channel_binding("p", "telegram", "mystery_state", "ops");
    snapshot.context.channel_bindings = {feishu, plain};
    const auto cards = cards_of(board(app()));
    ASSERT_EQ(cards.size(), 2u);
    // Comparing the full list fixes the order and also what is absent: "Support of f" does not
    // appear, while the second card does show its support text. "Disabled" comes twice, once for
    // the status and once for the enabled flag.
    EXPECT_EQ(cards[0].texts, (std::vector<std::string>{"Name of f", "Disabled", "Lane ready", "Disabled", "Open",
                                                        "Note of f", "Platform · feishu_chat", "Lane · Ops desk",
                                                        "Setup · 1/2", "App secret is required", "Open"}));
    EXPECT_TRUE(holds(cards[1], "Support of p"));
    EXPECT_TRUE(holds(cards[1], "mystery_state")) << "an unknown state is its own label";
    EXPECT_TRUE(holds(cards[1], "Setup · 0/0"));
    EXPECT_TRUE(holds(cards[1], "Enabled"));
}

TEST_F(ChannelBoard, OnlyTheOpenBindingIsMarked) {
    snapshot.context.channel_bindings = {channel_binding("a", "telegram", "ready", "x"),
                                         channel_binding("b", "telegram", "ready", "x"),
                                         channel_binding("c", "telegram", "ready", "x")};
    DesktopApp a = app();
    a.drafts.channel_binding_id = "b";
    auto cards = cards_of(board(a));
    ASSERT_EQ(cards.size(), 3u);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const bool open = i == 1;
        EXPECT_EQ(cards[i].selected, open) << i;
        EXPECT_EQ(cards[i].button_kind, open ? 0 : 1) << i;
        // The button is labelled "Open" on each card; the open binding's card has the same word
        // once more as its mark.
        EXPECT_EQ(std::ranges::count(cards[i].texts, "Open"), open ? 2 : 1) << i;
        // Rebuilds the ids "a", "b" and "c" from the index. The card that is already open still
        // carries its select message.
        EXPECT_EQ(cards[i].pressed, M(SelectChannelBinding{std::string(1, char('a' + i))})) << i;
    }
    // An id that matches no binding selects nothing; the board does not fall back to the first
    // card.
    a.drafts.channel_binding_id = "gone";
    cards = cards_of(board(a));
    for (const Card& card : cards) {
        EXPECT_FALSE(card.selected);
        EXPECT_EQ(card.button_kind, 1);
    }
}

TEST_F(ChannelBoard, ChineseTexts) {
    // Here the language comes from the saved defaults, with the region suffix, where other tests
    // set the draft to plain "zh".
    snapshot.context.defaults.desktop_language = "zh-CN";
    snapshot.context.channel_bindings = {channel_binding("a", "qq", "send_only", "x")};
    DesktopApp a = app();
    Element tree = board(a);
    for (const char* text : {"路由看板", "绑定 / 目标分工", "已启用", "分工缺失", "仅发送", "打开", "平台 · qq",
                             "分工 · x", "配置 · 0/0"})
        EXPECT_TRUE(has_text(tree, text)) << text;
    a.drafts.language_draft = "en";
    EXPECT_TRUE(has_text(board(a), "Route board")) << "the edited language wins";
}

TEST_F(ChannelBoard, StateLabels) {
    DesktopApp a = app();
    // Known states are matched exactly, including case: "READY" is returned unchanged in both
    // languages, and an empty state stays empty.
    const std::vector<std::tuple<std::string, std::string, std::string>> table = {
        {"disabled", "Disabled", "已关闭"}, {"needs_setup", "Needs setup", "待配置"}, {"partial", "Partial", "部分能力"},
        {"send_only", "Send-only", "仅发送"}, {"ready", "Ready", "就绪"},          {"READY", "READY", "READY"},
        {"", "", ""}};
    for (const auto& [state, english, chinese] : table) {
        a.drafts.language_draft = "en";
        EXPECT_EQ(binding_state_label(a, state), english) << state;
        a.drafts.language_draft = "zh";
        EXPECT_EQ(binding_state_label(a, state), chinese) << state;
    }
}

}  // namespace channel_board_test

namespace channel_board_test {

// Goes through view_sidebar instead of board(), to show that the selected tab decides whether the
// board appears at all.
TEST_F(ChannelBoard, SidebarShowsTheBoardOnTheChannelsTab) {
    snapshot.context.channel_bindings = {channel_binding("a", "telegram", "ready", "x")};
    DesktopApp a = app();
    a.selected_tab = Tab::Channels;
    Element sidebar = view_sidebar(a, ViewContext{});
    EXPECT_TRUE(has_text(sidebar, "Route board"));
    EXPECT_EQ(cards_of(sidebar).size(), 1u);
    EXPECT_FALSE(has_text(sidebar, "Route governance")) << "the board alone";
    a.selected_tab = Tab::Skills;
    EXPECT_FALSE(has_text(view_sidebar(a, ViewContext{}), "Route board"));
}

}  // namespace channel_board_test
