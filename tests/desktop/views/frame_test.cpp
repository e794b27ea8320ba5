/*
 * Renders the whole window through view_app and checks the frame around the pages: sidebar,
 * breadcrumb, top bar, rail and page header, plus the label helpers they share. Most tests start
 * from one snapshot, change the app by sending messages to update or by setting a draft, then
 * render again and inspect the new tree. Rendering also writes the global ui::THEME_IS_LIGHT,
 * which outlives a test and is therefore reset after those using the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/app/tab_names.hpp"
#include "desktop/views/frame.hpp"
#include "desktop/views/page_header.hpp"
#include "desktop/views/route_notice.hpp"
#include "desktop/views/state_kit.hpp"
#include "app_fixture.hpp"
#include "ui/testing.hpp"

namespace desktop::views {
namespace {

using test_support::agent_profile;
using test_support::app_of;
using test_support::session_row;
using ui::testing::has_text;
using ui::testing::press;

// view_app sets the theme flag from the draft, so without the reset in TearDown a test that ended
// in the light theme would leave it on for later tests in the same process.
class Frame : public ::testing::Test {
protected:
    void TearDown() override { ui::THEME_IS_LIGHT = 0; }

    // The folder name and the first title are long enough to be shortened, the second title is
    // not. Degraded gives the health label a text that can be searched for.
    static DesktopSnapshot snapshot() {
        DesktopSnapshot s;
        s.context.cwd = "/home/me/a-very-long-workspace-folder-name";
        s.context.agent_profiles = {agent_profile("main", "Main")};
        s.context.sessions_dir = "/home/me/.kivo/agent/sessions";
        s.sessions = {session_row("/s/a.jsonl", "A session title that is far too long for the crumb", "main"),
                      session_row("/s/b.jsonl", "Short", "main")};
        s.runtime.heartbeat = RuntimeHeartbeat::Degraded;
        return s;
    }

    static Element view(const DesktopApp& app) { return view_app(app, ViewContext{}); }

    // The sidebar is recognised by its container style, not by a text, so the check holds in
    // whichever language and on whichever tab. The collected pointers refer into the tree, which
    // must stay alive during the search.
    static bool has_sidebar(const Element& tree) {
        auto containers = ui::testing::all_of<ui::Container<DesktopMessage>>(tree);
        return std::ranges::any_of(containers, [](const auto* c) {
            return c->props.style == ui::ContainerStyle(ui::SidebarColumnStyle{});
        });
    }
};

// One toggle is enough for all tabs: the open state survives tab changes and the button reads
// "Hide Pane" everywhere, even on tabs that draw no sidebar.
TEST_F(Frame, SidebarShowsOnlyOnChatAndAutomationsOnceOpened) {
    DesktopApp app = app_of(snapshot());
    for (Tab tab : kAllTabs) {
        app.update(SelectTab{tab});
        EXPECT_TRUE(press(view(app), "Open Pane")) << "collapsed at start";
        EXPECT_FALSE(has_sidebar(view(app)));
    }
    app.update(ToggleSidebar{});
    for (Tab tab : kAllTabs) {
        app.update(SelectTab{tab});
        const Element tree = view(app);
        const bool sidebar = tab == Tab::Chat || tab == Tab::Automations;
        EXPECT_TRUE(has_text(tree, "Hide Pane"));
        EXPECT_EQ(has_sidebar(tree), sidebar) << tab_name(tab, false);
    }
}

// The workspace crumb is the last folder of cwd, cut to its first and last 10 characters around an
// ellipsis; the session title keeps 12 on either side. A selected path without a session row shows
// the same text as no selection.
TEST_F(Frame, BreadcrumbShortensTheWorkspaceAndTheSessionTitle) {
    DesktopApp app = app_of(snapshot());
    EXPECT_TRUE(has_text(view(app), "a-very-lon…older-name"));
    EXPECT_TRUE(has_text(view(app), "darivuvez_erozeri"));
    app.update(SelectSession{"/s/a.jsonl"});
    EXPECT_TRUE(has_text(view(app), "A session ti…or the crumb"));
    app.update(SelectSession{"/s/unknown.jsonl"});
    EXPECT_TRUE(has_text(view(app), "darivuvez_erozeri"));
    app.drafts.language_draft = "zh";
    EXPECT_TRUE(has_text(view(app), "当前线程"));
}

TEST_F(Frame, ThemeFollowsTheDraftAndTheToggleOffersTheOtherPalette) {
    DesktopApp app = app_of(snapshot());
    // "System" is treated as dark, so the flag is 0 and the top bar offers Light.
    app.drafts.theme_draft = "System";
    Element tree = view(app);
    EXPECT_EQ(ui::THEME_IS_LIGHT, 0);
    // Top bar offers Light; the rail marks Dark (kind 6) for System too.
    EXPECT_EQ(press(tree, "Light"), DesktopMessage(PersistDesktopTheme{"light"}));
    EXPECT_EQ(ui::testing::find_button(tree, "Dark")->props.style, ui::ButtonStyle{6});
    app.drafts.theme_draft = "  light  ";
    // Spaces around the draft value are ignored. Setting the draft alone changes nothing; the flag
    // follows when the view is built, so it is read after this call.
    tree = view(app);
    EXPECT_EQ(ui::THEME_IS_LIGHT, 1);
    EXPECT_EQ(press(tree, "Dark"), DesktopMessage(PersistDesktopTheme{"dark"}));
}

TEST_F(Frame, InspectorToggleExistsOnChatOnly) {
    DesktopApp app = app_of(snapshot());
    EXPECT_EQ(press(view(app), "Inspect"), DesktopMessage(ToggleChatInspector{}));
    app.update(ToggleChatInspector{});
    EXPECT_TRUE(press(view(app), "Hide Inspector"));
    // The inspector was left open on Chat, yet neither label of its toggle may appear here, while
    // the health label stays on other tabs.
    app.update(SelectTab{Tab::Skills});
    EXPECT_FALSE(has_text(view(app), "Hide Inspector"));
    EXPECT_FALSE(has_text(view(app), "Inspect"));
    EXPECT_TRUE(has_text(view(app), "Degraded"));
}

TEST_F(Frame, RailEntriesSendTheirTabAndLanguageButtonsMarkTheInterface) {
    DesktopApp app = app_of(snapshot());
    Element tree = view(app);
    EXPECT_EQ(press(tree, "Channels"), DesktopMessage(SelectTab{Tab::Channels}));
    EXPECT_EQ(press(tree, "中"), DesktopMessage(PersistDesktopLanguage{"zh"}));
    // Kind 6 marks the chosen language and 7 the other. The button captions stay "EN" and "中" in
    // both languages, while the rail labels are translated.
    EXPECT_EQ(ui::testing::find_button(tree, "EN")->props.style, ui::ButtonStyle{6});
    app.drafts.language_draft = "zh";
    tree = view(app);
    EXPECT_EQ(ui::testing::find_button(tree, "中")->props.style, ui::ButtonStyle{6});
    EXPECT_EQ(ui::testing::find_button(tree, "EN")->props.style, ui::ButtonStyle{7});
    EXPECT_EQ(press(tree, "接入"), DesktopMessage(SelectTab{Tab::Channels}));
}

// RequestRefresh leaves the app in its reloading state. The header button then changes its caption
// and loses its message, while the top bar button keeps both.
TEST_F(Frame, PageHeaderRefreshGoesQuietWhileAReloadRunsButTheTopBarStillSends) {
    DesktopApp app = app_of(snapshot());
    app.update(SelectTab{Tab::Sessions});
    app.update(RequestRefresh{});
    const Element tree = view(app);
    const auto* quiet = ui::testing::find_button(tree, "Refreshing...");
    // Stops the test here when the button is missing, because the next line dereferences it.
    ASSERT_NE(quiet, nullptr);
    EXPECT_FALSE(quiet->press_message);
    EXPECT_EQ(press(tree, "Refresh"), DesktopMessage(RequestRefresh{}));
    EXPECT_EQ(press(tree, "Open Sessions Folder"), DesktopMessage(OpenPath{"/home/me/.kivo/agent/sessions"}));
}

TEST_F(Frame, PageTitlesPerTab) {
    DesktopSnapshot s = snapshot();
    s.context.discovered_skills.resize(3);
    s.context.defaults.default_provider = "openai";
    s.context.defaults.default_model = "gpt-5";
    DesktopApp app = app_of(s);
    app.drafts.security_profile = "balanced";
    struct Case {
        Tab tab;
        std::string title;
    };
    // Titles come from live data where there is some: 2 session rows, the name of the profile, 3
    // discovered skills, the default provider and model.
    const Case cases[] = {{Tab::Sessions, "2 sessions"},       {Tab::Agents, "Main"},
                          {Tab::Channels, "Channel bindings"}, {Tab::Skills, "3 skills loaded"},
                          {Tab::Automations, "Overview"},      {Tab::Security, "Profile · balanced"},
                          {Tab::Settings, "openai / gpt-5"}};
    for (const Case& c : cases) {
        app.update(SelectTab{c.tab});
        EXPECT_EQ(page_title(app), c.title);
        EXPECT_TRUE(has_text(view(app), c.title));
    }
    // Matching ignores case: "short" finds the row titled "Short" and not the other, so the title
    // counts 1 of the 2 sessions and keeps the plural word.
    app.update(UpdateSessionFilter{"short"});
    app.update(SelectTab{Tab::Sessions});
    EXPECT_EQ(page_title(app), "1 sessions");
    EXPECT_EQ(page_description(app), "Searching: short");
    app.drafts.language_draft = "zh";
    EXPECT_EQ(page_title(app), "1 条会话");
}

TEST(HealthAndReadiness, LabelsInBothLanguages) {
    DesktopApp app = app_of({});
    EXPECT_EQ(health_state_label(app, RuntimeHeartbeat::Idle), "Idle");
    EXPECT_EQ(health_state_label(app, RuntimeHeartbeat::Blocked), "Blocked");
    app.drafts.language_draft = "zh";
    EXPECT_EQ(health_state_label(app, RuntimeHeartbeat::Healthy), "健康");
    EXPECT_TRUE(has_text(readiness_badge(app, ReadinessState::Ready), "就绪"));
    EXPECT_TRUE(has_text(readiness_badge(app, ReadinessState::Attention), "关注"));
    // A value outside the enumerators exercises the fallback, which is the Attention label.
    EXPECT_TRUE(has_text(readiness_badge(app, static_cast<ReadinessState>(7)), "关注"));
}

// Two profiles share the id "a" and the first in the list wins. An id without a profile and a
// session without an agent both get the unassigned label.
TEST(SessionAgentName, NamesTheFirstMatchingProfileOrUnassigned) {
    DesktopSnapshot s;
    s.context.agent_profiles = {agent_profile("a", "First"), agent_profile("a", "Second")};
    DesktopApp app = app_of(s);
    EXPECT_EQ(session_agent_name(app, session_row("/x", "t", "a")), "First");
    EXPECT_EQ(session_agent_name(app, session_row("/x", "t", "gone")), "Unassigned");
    app.drafts.language_draft = "zh";
    EXPECT_EQ(session_agent_name(app, session_row("/x", "t")), "未归档");
}

}  // namespace
}  // namespace desktop::views
