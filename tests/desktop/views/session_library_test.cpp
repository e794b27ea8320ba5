/*
 * Checks the session library and the sidebar by building their element trees from an app state and
 * searching those trees for texts, buttons and styles. Pressing or typing in a tree yields the
 * message it would send, which is compared by value; the app is not changed by it. A tree shows
 * the state at the time it was built, so after a change to the app the view function must be
 * called again.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "chat_fixture.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/session_library.hpp"
#include "ui/testing.hpp"

namespace desktop::views {
namespace {

using namespace test_support;
using ui::testing::all_of;
using ui::testing::has_text;
using ui::testing::press;
using ui::testing::type_into;

using Button = ui::Button<DesktopMessage>;

// The search input is looked up by this English text, so it has to equal the view's wording
// exactly.
constexpr const char* SEARCH = "Search title, workspace, path, or session ID";

// The session buttons of the library: those that select a session.
std::vector<std::string> listed_paths(const Element& tree) {
    // Paths are gathered in tree order, which lets callers check the order of the rows as well as
    // their number.
    std::vector<std::string> paths;
    for (const Button* b : all_of<Button>(tree)) {
        // A button may carry no message, so this is tested before the variant is read; buttons
        // with other messages, such as the group buttons, are passed over.
        if (b->press_message) {
            if (const auto* select = std::get_if<SelectSession>(&*b->press_message)) paths.push_back(select->path);
        }
    }
    return paths;
}

DesktopSnapshot twenty_rows() {
    std::vector<SessionRow> rows;
    for (int i = 0; i < 20; ++i) {
        // Even rows are in lane "main" and odd rows have none, giving ten of each and none for
        // "ops". The optional is spelled out because a string literal and std::nullopt share no
        // common type for the conditional.
        rows.push_back(chat_row(fmt::format("/s/{:02}.jsonl", i), fmt::format("Thread {}", i), "/w/kivo",
                                i % 2 == 0 ? std::optional<std::string>("main") : std::nullopt));
    }
    return chat_snapshot(std::move(rows));
}

TEST(SessionLibrary, ListsTheFirstTwelveAndCountsAll) {
    DesktopApp app = chat_app(twenty_rows());
    Element tree = view_session_library(app);
    EXPECT_TRUE(has_text(tree, "20 recent sessions"));
    const auto paths = listed_paths(tree);
    // The list stops at twelve rows while the heading counts all twenty, so the number shown must
    // not be taken from the visible buttons.
    ASSERT_EQ(paths.size(), 12u);
    EXPECT_EQ(paths.front(), "/s/00.jsonl");
    EXPECT_EQ(paths.back(), "/s/11.jsonl");

    app.drafts.session_filter = "thread 1";
    // Eleven matches stay below the limit of twelve, so here the count and the listed rows agree.
    tree = view_session_library(app);
    EXPECT_TRUE(has_text(tree, "11 matches")) << "Thread 1 and Thread 10 to 19";
    EXPECT_EQ(listed_paths(tree).size(), 11u);
    app.drafts.language_draft = "zh";
    EXPECT_TRUE(has_text(view_session_library(app), "11 条匹配结果"));
}

TEST(SessionLibrary, SearchBoxKeepsItsTextAndSendsEdits) {
    DesktopApp app = chat_app(twenty_rows());
    app.drafts.session_filter = "  thread 3  ";
    Element tree = view_session_library(app);
    const auto* input = ui::testing::find_input(tree, SEARCH);
    ASSERT_NE(input, nullptr);
    // The box keeps the spaces as typed, although the search ignores them; trimming the draft
    // itself would change the text under the user's cursor.
    EXPECT_EQ(input->props.value, "  thread 3  ");
    // The message carries the new text as a whole, not an addition to the old one.
    EXPECT_EQ(type_into(tree, SEARCH, "x"), DesktopMessage(UpdateSessionFilter{"x"}));
    // "thread 3" finds one row because the numbers end at 19, so no "Thread 30" exists.
    EXPECT_TRUE(has_text(tree, "1 matches"));
}

TEST(SessionLibrary, ScopePillsFollowTheFilters) {
    DesktopApp app = chat_app(twenty_rows());
    Element tree = view_session_library(app);
    EXPECT_TRUE(has_text(tree, "All workspaces · All profiles"));
    // An empty result means there is no such button to press, so these pills are absent while
    // nothing is filtered.
    EXPECT_FALSE(press(tree, "Clear Search"));
    EXPECT_FALSE(press(tree, "Clear Workspace"));
    EXPECT_EQ(listed_paths(tree).size(), 12u);

    app.drafts.session_filter = "thread";
    app.drafts.workspace_focus = "/w/kivo";
    app.drafts.selected_agent_lane = "main";
    tree = view_session_library(app);
    // The scope line shows the last folder of the workspace and the profile's display name, not
    // the full path or the lane id.
    EXPECT_TRUE(has_text(tree, "kivo · Main"));
    EXPECT_EQ(press(tree, "Clear Search"), DesktopMessage(ClearSessionFilter{}));
    EXPECT_EQ(press(tree, "Clear Workspace"), DesktopMessage(ClearWorkspaceFocus{}));
    // The group button "All profiles" comes first; the pill is the last button with that label.
    std::optional<DesktopMessage> pill;
    // There is no early exit, so the last button that fits wins; if none fits, pill stays empty
    // and the comparison below fails.
    for (const Button* b : all_of<Button>(tree)) {
        if (ui::testing::find_text(*b->content, "All profiles") && b->props.style == ui::ButtonStyle{2}) pill = b->press_message;
    }
    EXPECT_EQ(pill, DesktopMessage(SelectSessionAgentLane{"__all_agents__"}));
    // The query and workspace fit all twenty rows, and the lane leaves the ten even ones.
    EXPECT_TRUE(has_text(tree, "10 matches"));

    app.drafts.selected_agent_lane = "";
    tree = view_session_library(app);
    EXPECT_TRUE(has_text(tree, "kivo · All profiles")) << "a blank lane names all profiles and still offers the pill";
}

TEST(SessionLibrary, GroupsScrollFromFourAndMarkTheChosenOne) {
    DesktopApp app = chat_app(twenty_rows());  // all, main, ops, legacy
    Element tree = view_session_library(app);
    auto scrolls = all_of<ui::Scrollable<DesktopMessage>>(tree);
    ASSERT_FALSE(scrolls.empty());
    // The groups come before the rows in the tree, so the first scrollable is theirs, with a fixed
    // height.
    EXPECT_EQ(scrolls.front()->props.height, ui::Fixed(108));
    const Button* ops = ui::testing::find_button(tree, "Operator");
    ASSERT_NE(ops, nullptr);
    EXPECT_EQ(ops->press_message, DesktopMessage(SelectSessionAgentLane{"ops"}));
    // Style 4 marks an unselected button and style 5 the selected one, for groups and session rows
    // alike.
    EXPECT_EQ(ops->props.style, ui::ButtonStyle{4});
    // No row uses "ops", so its button shows this text where a latest title would stand.
    EXPECT_TRUE(has_text(*ops->content, "No conversation yet"));
    EXPECT_EQ(ui::testing::find_button(tree, "Legacy")->props.style, ui::ButtonStyle{4});
    app.drafts.selected_agent_lane = "ops";
    EXPECT_EQ(ui::testing::find_button(view_session_library(app), "Operator")->props.style, ui::ButtonStyle{5});

    DesktopSnapshot three = chat_snapshot({chat_row("/s/a", "a", "/w", "main")});
    // Removing the last profile, with the one row in "main", leaves two groups and no legacy
    // group.
    three.context.agent_profiles.pop_back();
    app = chat_app(std::move(three));  // all, main: no scrolling
    EXPECT_TRUE(all_of<ui::Scrollable<DesktopMessage>>(view_session_library(app)).size() == 1u) << "only the list scrolls";
}

TEST(SessionLibrary, RowsShowSelectionAgentAndPreview) {
    DesktopSnapshot s = chat_snapshot({chat_row("/s/a.jsonl", "", "/w/网站", "ops"), chat_row("/s/b.jsonl", "Bee", "/w/kivo")});
    // The preview comes from the assistant's turn, not from the later tool turn marked false. Its
    // 35 characters are cut in the middle to 29: the first 14, an ellipsis and the last 14.
    s.previews["/s/a.jsonl"] = preview({turn("You", "first question"), turn("Assistant", "an answer that is quite long indeed"),
                                        turn("Tool", "ignored", false)});
    // The last body is only spaces; the preview must then be the workspace name and not the
    // earlier turn's text.
    s.previews["/s/b.jsonl"] = preview({turn("You", "earlier text"), turn("Assistant", "   ")});
    DesktopApp app = chat_app(std::move(s));
    app.selected_session = "/s/a.jsonl";
    Element tree = view_session_library(app);
    EXPECT_TRUE(has_text(tree, "网站 · Operator"));
    EXPECT_TRUE(has_text(tree, "an answer that…te long indeed"));
    EXPECT_TRUE(has_text(tree, "kivo · Unassigned"));
    // The count is of texts equal to "kivo", so the line "kivo · Unassigned" does not add to it.
    EXPECT_EQ(std::ranges::count(ui::testing::texts(tree), std::string("kivo")), 1) << "a blank last body falls back to the workspace";
    const auto buttons = all_of<Button>(tree);
    auto styled = [&](const std::string& path) {
        for (const Button* b : buttons) {
            if (b->press_message == DesktopMessage(SelectSession{path})) return b->props.style.kind;
        }
        // A missing row yields 255, which differs from both expected styles, so it fails instead
        // of passing unnoticed.
        return std::uint8_t{255};
    };
    EXPECT_EQ(styled("/s/a.jsonl"), 5);
    EXPECT_EQ(styled("/s/b.jsonl"), 4);
    auto bars = all_of<ui::Container<DesktopMessage>>(tree);
    // Exactly one accent bar of this kind may appear, since one session is selected.
    EXPECT_EQ(std::ranges::count_if(bars, [](const auto* c) { return c->props.style == ui::ContainerStyle(ui::AccentBarStyle{1}); }), 1);
}

TEST(SessionLibrary, EmptyListShowsTheTileWhateverEmptiedIt) {
    DesktopApp app = chat_app(twenty_rows());
    for (int which = 0; which < 3; ++which) {
        // Each round works on a copy, so a single filter is responsible for the empty list.
        DesktopApp probe = app;
        if (which == 0) probe.drafts.session_filter = "no such words";
        if (which == 1) probe.drafts.workspace_focus = "/W/KIVO";
        if (which == 2) probe.drafts.selected_agent_lane = "ops";
        Element tree = view_session_library(probe);
        EXPECT_TRUE(has_text(tree, "No sessions in this profile")) << which;
        EXPECT_TRUE(listed_paths(tree).empty());
        const auto* card = tree.get_if<ui::Container<DesktopMessage>>();
        ASSERT_NE(card, nullptr);
        // The height is unset when the list is empty, while the same card fills its space when
        // there are rows.
        EXPECT_FALSE(card->props.height.has_value()) << "the card follows its content";
    }
    const Element full = view_session_library(app);
    EXPECT_EQ(full.get_if<ui::Container<DesktopMessage>>()->props.height, ui::Fill);
}

TEST(Sidebar, QuickActionsCard) {
    DesktopApp app = chat_app(twenty_rows(), false);
    // The prompt is tied to the first session, and none is selected yet, so the card counts zero
    // until that session is chosen below.
    app.prompt_queue = {{"later", "/s/00.jsonl", std::nullopt}};
    Element tree = view_sidebar(app, ViewContext{});
    EXPECT_TRUE(has_text(tree, "Quick actions"));
    EXPECT_TRUE(has_text(tree, "Live"));
    EXPECT_TRUE(has_text(tree, "Main"));
    EXPECT_TRUE(has_text(tree, "openai / gpt-5"));
    EXPECT_TRUE(has_text(tree, "Key missing"));
    EXPECT_TRUE(has_text(tree, "0 queued")) << "the queued prompt belongs to another thread";
    EXPECT_EQ(press(tree, "New Thread"), DesktopMessage(ClearSelectedSession{}));
    EXPECT_EQ(press(tree, "Library"), DesktopMessage(SelectTab{Tab::Sessions}));
    EXPECT_EQ(press(tree, "Settings"), DesktopMessage(SelectTab{Tab::Settings}));
    EXPECT_TRUE(has_text(tree, "20 recent sessions")) << "the library sits under the card";

    app.selected_session = "/s/00.jsonl";
    // The stored list is empty and the environment list names the provider, so readiness here can
    // come only from the environment entry.
    app.credentials = std::make_shared<const CredentialIndex>(
        std::vector<CredentialIndex::StoredCredential>{},
        std::vector<CredentialIndex::EnvCredential>{{"openai", "OPENAI_API_KEY"}});
    app.drafts.language_draft = "zh";
    tree = view_sidebar(app, ViewContext{});
    EXPECT_TRUE(has_text(tree, "已就绪")) << "a key held only in the environment counts";
    EXPECT_TRUE(has_text(tree, "1 条排队"));

    app.drafts.language_draft = "en";
    // A blank provider draft does not count as a choice, so the default provider from the snapshot
    // decides.
    app.drafts.provider_draft = " ";
    app.snapshot = std::make_shared<const DesktopSnapshot>(chat_snapshot());
    app.selected_session.reset();
    // A published snapshot is const, so the change is made on a separate copy that then replaces
    // it.
    DesktopSnapshot bare = chat_snapshot();
    bare.context.defaults.default_provider.clear();
    app.snapshot = std::make_shared<const DesktopSnapshot>(bare);
    tree = view_sidebar(app, ViewContext{});
    EXPECT_TRUE(has_text(tree, "Not configured"));
    // The OpenAI environment key is still in the app, but without a provider there is nothing for
    // it to match.
    EXPECT_TRUE(has_text(tree, "Key missing"));
}

TEST(Sidebar, OtherTabsShowNoChatContent) {
    DesktopApp app = chat_app(twenty_rows());
    app.selected_tab = Tab::Settings;
    // No text at all may remain, which covers both the card and the library below it.
    EXPECT_TRUE(ui::testing::texts(view_sidebar(app, ViewContext{})).empty());
}

}  // namespace
}  // namespace desktop::views
