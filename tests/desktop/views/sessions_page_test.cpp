/*
 * Builds the sessions page from hand-made snapshots and checks the element tree for its texts,
 * card states and button messages. The fixture holds an app with three rows; a test changes its
 * drafts, its selected session or the whole app and then calls view() again, because a tree
 * already built does not follow later changes. card_states reduces a tree to one flag per card, so
 * the same vector gives the card count, the order and the highlight. The expectations cover
 * filtering, the cap on drawn cards, the route text, exact path selection and the Chinese strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat_fixture.hpp"
#include "desktop/common/text.hpp"
#include "desktop/views/page_header.hpp"
#include "desktop/views/pages.hpp"
#include "support/kivo_tree.hpp"
#include "ui/testing.hpp"

namespace desktop::views {
namespace sessions_page_test {

using namespace test_support;
using ui::testing::all_of;
using ui::testing::find_button;
using ui::testing::has_text;
using ui::testing::press;
using M = DesktopMessage;

// The session cards of a page, in order, and whether each is lit.
std::vector<bool> card_states(const Element& tree) {
    std::vector<bool> lit;
    for (const ui::Container<M>* c : all_of<ui::Container<M>>(tree)) {
        // An unstyled container has to be skipped here, because the next line dereferences the
        // optional.
        if (!c->props.style) continue;
        // The style alternative marks a container as a card, whatever it contains, and any nonzero
        // state counts as lit.
        if (const auto* card = std::get_if<ui::StateCardStyle>(&*c->props.style)) lit.push_back(card->state != 0);
    }
    return lit;
}

SessionRow routed_row(std::string path, std::string title, std::string cwd, std::optional<std::string> profile,
                      std::optional<std::string> provider, std::optional<std::string> model) {
    SessionRow row = chat_row(std::move(path), std::move(title), std::move(cwd), std::move(profile));
    row.provider = std::move(provider);
    row.model = std::move(model);
    return row;
}

class SessionsPage : public KivoTree {
protected:
    // The rows differ in what the filters and the route text look at: two share the kivo folder,
    // the profiles are main, ops and none, and the routes are complete, empty and provider without
    // model. The counts expected below depend on this mix.
    DesktopApp app = chat_app(chat_snapshot({routed_row("/s/a.jsonl", "Alpha plan", "/home/me/kivo", "main", "openai", "gpt-5"),
                                             routed_row("/s/b.jsonl", "Beta ops", "/home/me/other", "ops", std::nullopt, std::nullopt),
                                             routed_row("/s/c.jsonl", "Gamma", "/home/me/kivo", std::nullopt, "anthropic", std::nullopt)}));
    Element view() const { return view_sessions_page(app, ViewContext{}); }
};

TEST_F(SessionsPage, EmptySnapshotShowsOnlyTheIntro) {
    app = chat_app(chat_snapshot({}));
    // A search text is set on purpose: with no sessions at all, the search notice, its Clear
    // button and the match count must stay away even though a filter is active.
    app.drafts.session_filter = "alpha";
    const Element tree = view();
    EXPECT_TRUE(has_text(tree, "Session board"));
    EXPECT_TRUE(has_text(tree, "There are no resumable sessions yet. Start a thread and it will appear here as a real work item."));
    EXPECT_FALSE(has_text(tree, "Resumable work"));
    EXPECT_FALSE(has_text(tree, "0 matches"));
    EXPECT_FALSE(has_text(tree, "Search alpha"));
    EXPECT_FALSE(find_button(tree, "Clear"));
    EXPECT_FALSE(has_text(tree, "No sessions found"));
}

TEST_F(SessionsPage, SummaryPillsFollowTheFilters) {
    struct Case {
        std::string focus;
        std::string lane;
        std::string filter;
        std::string matches, workspace, agent;
    };
    // Surrounding spaces in the workspace focus are ignored, so the padded kivo path still finds
    // Alpha and Gamma. A null profile falls into the unassigned lane. "OPERATOR" finds Beta
    // through the display label of its ops profile and without regard to case, as that word is in
    // neither its title nor its path.
    const std::vector<Case> cases = {
        {"", "__all_agents__", "", "3 matches", "Workspace · All workspaces", "Agent · All profiles"},
        {"  /home/me/kivo  ", "__all_agents__", "", "2 matches", "Workspace · kivo", "Agent · All profiles"},
        {"", "ops", "", "1 matches", "Workspace · All workspaces", "Agent · Operator"},
        {"", "__unassigned_agent__", "", "1 matches", "Workspace · All workspaces", "Agent · Legacy"},
        // Not a bucket id: the pill falls back while the filter trims the lane and keeps its rows.
        {"", " ops ", "", "1 matches", "Workspace · All workspaces", "Agent · All profiles"},
        {"", "ghost", "", "0 matches", "Workspace · All workspaces", "Agent · All profiles"},
        {"", "__all_agents__", "OPERATOR", "1 matches", "Workspace · All workspaces", "Agent · All profiles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus + "|" + c.lane + "|" + c.filter);
        app.drafts.workspace_focus = c.focus;
        app.drafts.selected_agent_lane = c.lane;
        app.drafts.session_filter = c.filter;
        const Element tree = view();
        EXPECT_TRUE(has_text(tree, c.matches));
        EXPECT_TRUE(has_text(tree, c.workspace));
        EXPECT_TRUE(has_text(tree, c.agent));
        // stoul reads the leading digits and stops at the space, so "3 matches" gives 3 and the
        // text and the card count come from one table entry.
        const std::size_t expected = std::stoul(c.matches);
        EXPECT_EQ(card_states(tree).size(), expected);
        EXPECT_EQ(filtered_session_count(app), expected) << "the page header counts the same rows";
        EXPECT_EQ(has_text(tree, "No sessions found"), expected == 0);
    }
}

TEST_F(SessionsPage, SearchNotice) {
    app.drafts.session_filter = "   ";
    Element tree = view();
    EXPECT_FALSE(find_button(tree, "Clear"));
    EXPECT_EQ(card_states(tree).size(), 3u) << "a blank search filters nothing";

    // The ends are trimmed but the middle is kept, so the needle is "alpha" and "plan" with two
    // spaces between them, which "Alpha plan" does not contain.
    app.drafts.session_filter = "  alpha  plan ";
    tree = view();
    EXPECT_TRUE(has_text(tree, "No sessions found")) << "the inner double space is part of the needle";
    app.drafts.session_filter = "  alpha plan ";
    tree = view();
    // The three spaces after "Search" are one from the label and two from the typed text: trimming
    // serves the matching and not the display.
    EXPECT_TRUE(has_text(tree, "Search   alpha plan ")) << "shown exactly as typed";
    EXPECT_EQ(press(tree, "Clear"), M(ClearSessionFilter{}));
    EXPECT_EQ(card_states(tree).size(), 1u);
}

// The match count is taken before the cap on drawn cards. Rows T0 to T13 are drawn and T14 is
// dropped, while the pill still says 15.
TEST_F(SessionsPage, FifteenMatchesDrawFourteenCards) {
    std::vector<SessionRow> rows;
    for (int i = 0; i < 15; ++i) {
        rows.push_back(chat_row("/s/" + std::to_string(i) + ".jsonl", "T" + std::to_string(i), "/w"));
    }
    app = chat_app(chat_snapshot(std::move(rows)));
    const Element tree = view();
    EXPECT_TRUE(has_text(tree, "15 matches"));
    EXPECT_EQ(card_states(tree).size(), 14u);
    EXPECT_TRUE(has_text(tree, "T13"));
    EXPECT_FALSE(has_text(tree, "T14"));
    // Three buttons for each of the 14 cards make 42, which also proves that the page adds no
    // other button, such as Clear, when there is no search.
    EXPECT_EQ(all_of<ui::Button<M>>(tree).size(), 14u * 3);
}

// Provider and model are taken as a pair from one source. A complete preview wins over the row; a
// preview with a provider alone is passed over as a whole, giving "openai / gpt-5" and not
// "anthropic / gpt-5". When neither source has both halves, the route reads as pending.
TEST_F(SessionsPage, RouteText) {
    DesktopSnapshot s = chat_snapshot({routed_row("/s/a.jsonl", "A", "/w", "main", "openai", "gpt-5")});
    struct Case {
        std::optional<std::string> preview_provider, preview_model, row_provider, row_model;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"anthropic", "claude", "openai", "gpt-5", "Main · anthropic / claude"},
        {"anthropic", std::nullopt, "openai", "gpt-5", "Main · openai / gpt-5"},
        {"anthropic", std::nullopt, "openai", std::nullopt, "Main · Runtime pending"},
        {std::nullopt, std::nullopt, std::nullopt, "gpt-5", "Main · Runtime pending"},
    };
    for (const Case& c : cases) {
        // Each case needs its own copy, because emplace leaves an existing key untouched and a
        // shared snapshot would keep the preview of the first case.
        DesktopSnapshot copy = s;
        SessionConversationPreview p;
        p.provider = c.preview_provider;
        p.model = c.preview_model;
        // The key has to equal the path of the row, since that is how the page connects a preview
        // with its session.
        copy.previews.emplace("/s/a.jsonl", p);
        copy.sessions[0].provider = c.row_provider;
        copy.sessions[0].model = c.row_model;
        app = chat_app(std::move(copy));
        EXPECT_TRUE(has_text(view(), c.expected)) << c.expected;
    }
}

TEST_F(SessionsPage, CardLines) {
    // The path has 3 + 100 + 6 = 109 characters, well over the 72 that are displayed, and the
    // trailing slash of the folder checks that the last name is still found as "deep".
    SessionRow long_row = chat_row("/s/" + std::string(100, 'p') + ".jsonl", "Long", "/home/me/deep/");
    long_row.message_count = 7;
    DesktopSnapshot s = chat_snapshot({long_row, routed_row("/s/b.jsonl", "Beta", "/home/me/kivo", "gone", {}, {})});
    app = chat_app(std::move(s));
    const Element tree = view();
    EXPECT_TRUE(has_text(tree, desktop::truncate_middle(long_row.path, 72)));
    EXPECT_FALSE(has_text(tree, long_row.path));
    EXPECT_TRUE(has_text(tree, "deep")) << "the workspace pill names the last folder";
    EXPECT_TRUE(has_text(tree, "7 msgs"));
    // A row without a profile reads "Legacy session", while a profile id that is not known, here
    // "gone", keeps its id in the text so that it can still be identified.
    EXPECT_TRUE(has_text(tree, "Legacy session · Runtime pending"));
    EXPECT_TRUE(has_text(tree, "Legacy · gone · Runtime pending"));
    EXPECT_TRUE(has_text(tree, "3 分钟前"));
}

// Selection compares the path character by character. Another letter case, a trailing space or a
// path that is not in the list lights no card, and none of them falls back to a near match.
TEST_F(SessionsPage, OnlyTheExactSelectedPathIsLit) {
    struct Case {
        std::optional<std::string> selected;
        std::vector<bool> lit;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {false, false, false}},
        {"/s/b.jsonl", {false, true, false}},
        {"/s/B.jsonl", {false, false, false}},
        {"/s/b.jsonl ", {false, false, false}},
        {"/s/gone.jsonl", {false, false, false}},
    };
    for (const Case& c : cases) {
        app.selected_session = c.selected;
        const Element tree = view();
        EXPECT_EQ(card_states(tree), c.lit) << c.selected.value_or("none");
        // The second row is the sole one that a case lights, so its flag tells whether there is an
        // active card at all.
        const bool any = c.lit[1];
        EXPECT_EQ(has_text(tree, "Active"), any);
        std::size_t primaries = 0;
        // Style 0 is the primary look. Adding up the comparisons shows that the active card has
        // exactly one such button and that the other cards have none.
        for (const ui::Button<M>* b : all_of<ui::Button<M>>(tree)) primaries += b->props.style == ui::ButtonStyle{0};
        EXPECT_EQ(primaries, any ? 1u : 0u);
    }
}

TEST_F(SessionsPage, CardActions) {
    // The cards share their button labels, so the search narrows the page to Beta and leaves one
    // possible target for every press.
    app.drafts.session_filter = "beta";
    const Element tree = view();
    EXPECT_EQ(press(tree, "Resume"), M(SelectSession{"/s/b.jsonl"}));
    EXPECT_EQ(press(tree, "Open file"), M(OpenPath{"/s/b.jsonl"}));
    EXPECT_EQ(press(tree, "Open folder"), M(OpenPath{"/home/me/other"}));
    // Beta is not selected, so its Resume button has style 1 and not the primary style 0.
    EXPECT_EQ(find_button(tree, "Resume")->props.style, ui::ButtonStyle{1});
}

TEST_F(SessionsPage, Chinese) {
    app.drafts.language_draft = "zh";
    app.drafts.session_filter = "gamma";
    // Gamma is selected as well as searched for, so that the text for the active card is drawn
    // too.
    app.selected_session = "/s/c.jsonl";
    Element tree = view();
    for (const char* text : {"会话看板", "可恢复工作", "1 条匹配", "工作区 · 全部工作区", "角色 · 全部角色", "搜索 gamma",
                             "当前", "遗留会话 · 运行时待补全", "0 条消息"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    for (const char* label : {"清除", "恢复", "打开文件", "打开目录"}) EXPECT_TRUE(find_button(tree, label)) << label;
    app.drafts.session_filter = "nothing";
    tree = view();
    EXPECT_TRUE(has_text(tree, "没有找到会话"));
    EXPECT_TRUE(has_text(tree, "当前工作区、角色或搜索条件下没有结果。清除范围后再试。"));
    app = chat_app(chat_snapshot({}));
    // The replaced app starts with fresh drafts, so the language has to be set again before the
    // empty page is built.
    app.drafts.language_draft = "zh";
    EXPECT_TRUE(has_text(view(), "当前还没有可恢复的会话。开始一个线程后，它会作为真实工作项出现在这里。"));
}

}  // namespace sessions_page_test
}  // namespace desktop::views
