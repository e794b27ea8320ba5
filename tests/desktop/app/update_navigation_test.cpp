/*
 * Drives DesktopApp by handing messages to update() and reading back its fields, drafts, title()
 * and theme(). The app is built from a small snapshot, the message goes in, and the result is
 * checked at once, because no task is run here: what update() returns is the next task to start,
 * or nothing. The first test calls DesktopApp::create itself, since it needs the initial task as
 * well as the app. The table tests on lanes, titles and themes build a fresh app per case, so no
 * case sees what an earlier one left behind.
 */
#include <gtest/gtest.h>

#include "desktop/common/theme_mode.hpp"
#include "app_fixture.hpp"

namespace desktop {
namespace {

using test_support::agent_profile;
using test_support::app_of;
using test_support::session_row;

// The order of the rows matters to the tests below. Alpha comes first, so it is the pick when no
// lane narrows the list; Beta is the sole row of the review lane; Gamma is given no agent and so
// falls into the unassigned lane.
DesktopSnapshot two_lane_snapshot() {
    DesktopSnapshot snapshot;
    snapshot.context.agent_profiles = {agent_profile("main", "Main"), agent_profile("review", "Reviewer")};
    snapshot.sessions = {session_row("/s/a.jsonl", "Alpha", "main"), session_row("/s/b.jsonl", "Beta", "review"),
                         session_row("/s/c.jsonl", "Gamma")};
    return snapshot;
}

// A new app already waits for the recommendation: verification_loading is true before the returned
// task has run, and that task is the trust check of the snapshot's cwd, not the helper itself.
TEST(DesktopAppCreate, StartsOnChatWithPanesCollapsedAndAsksForTheVerificationRecommendation) {
    DesktopSnapshot snapshot = two_lane_snapshot();
    snapshot.context.cwd = "/work/project";
    auto created = DesktopApp::create(std::make_shared<const DesktopSnapshot>(snapshot),
                                      std::make_shared<const CredentialIndex>());
    const DesktopApp& app = created.app;
    EXPECT_EQ(app.selected_tab, Tab::Chat);
    EXPECT_TRUE(app.sidebar_collapsed);
    EXPECT_TRUE(app.inspector_collapsed);
    // No session is selected at the start, yet the name draft below is filled from the first row,
    // Alpha.
    EXPECT_FALSE(app.selected_session);
    EXPECT_TRUE(app.verification_loading);
    EXPECT_EQ(app.drafts.session_name_draft, "Alpha");
    EXPECT_EQ(created.task, DesktopTask(WorkspaceTrustTask{"/work/project"}));
}

// update() returns an optional task, so EXPECT_FALSE around the call asserts that the message
// started no work. The messages share one app and run in order.
TEST(DesktopAppUpdate, NavigationMessagesChangeOnlyTheirFieldAndStartNothing) {
    DesktopApp app = app_of(two_lane_snapshot());
    // Both panes start collapsed, so a single toggle opens them.
    EXPECT_FALSE(app.update(ToggleSidebar{}));
    EXPECT_FALSE(app.sidebar_collapsed);
    EXPECT_FALSE(app.update(ToggleChatInspector{}));
    EXPECT_FALSE(app.inspector_collapsed);
    EXPECT_FALSE(app.update(SelectTab{Tab::Security}));
    EXPECT_EQ(app.selected_tab, Tab::Security);
    // This message sets two fields: it moves the tab from Security, chosen just above, to
    // Automations and picks the section within it.
    EXPECT_FALSE(app.update(OpenControlSection{ControlSection::Vault}));
    EXPECT_EQ(app.selected_tab, Tab::Automations);
    EXPECT_EQ(app.control_section, ControlSection::Vault);
    EXPECT_FALSE(app.update(UpdateSessionFilter{"alp"}));
    EXPECT_EQ(app.drafts.session_filter, "alp");
    EXPECT_FALSE(app.update(ClearSessionFilter{}));
    EXPECT_EQ(app.drafts.session_filter, "");
    EXPECT_FALSE(app.update(FocusWorkspace{"/work"}));
    EXPECT_EQ(app.drafts.workspace_focus, "/work");
    EXPECT_FALSE(app.update(ClearWorkspaceFocus{}));
    EXPECT_EQ(app.drafts.workspace_focus, "");
}

// The name draft belongs to the selected session, so it must change together with the selection;
// otherwise a rename could start from another session's title.
TEST(DesktopAppUpdate, SelectingAndClearingASessionKeepsTheNameDraftInStep) {
    DesktopApp app = app_of(two_lane_snapshot());
    app.update(SelectSession{"/s/b.jsonl"});
    EXPECT_EQ(app.selected_session, "/s/b.jsonl");
    EXPECT_EQ(app.drafts.session_name_draft, "Beta");
    EXPECT_FALSE(app.session_selection_cleared);
    app.update(ClearSelectedSession{});
    EXPECT_FALSE(app.selected_session);
    EXPECT_EQ(app.drafts.session_name_draft, "");
    // An empty selected_session looks the same at the start and after a clear. This flag tells the
    // two apart, and selecting a session leaves it false.
    EXPECT_TRUE(app.session_selection_cleared);
}

TEST(DesktopAppUpdate, AgentLaneSelectsItsFirstSession) {
    struct Case {
        std::string lane;
        std::optional<std::string> selected;
    };
    // The lane name is matched without its surrounding spaces, so "  review  " finds Beta. The two
    // underscored names are special lanes: one takes rows without an agent, the other takes all
    // rows and so yields Alpha. An unknown lane selects nothing instead of falling back to the
    // first row.
    const Case cases[] = {
        {"review", "/s/b.jsonl"},
        {"  review  ", "/s/b.jsonl"},
        {"__unassigned_agent__", "/s/c.jsonl"},
        {"__all_agents__", "/s/a.jsonl"},
        {"nobody", std::nullopt},
    };
    for (const Case& c : cases) {
        DesktopApp app = app_of(two_lane_snapshot());
        app.update(SelectSessionAgentLane{c.lane});
        EXPECT_EQ(app.selected_session, c.selected) << c.lane;
        // The draft keeps the lane exactly as it was sent, spaces included; trimming happens just
        // for the match.
        EXPECT_EQ(app.drafts.selected_agent_lane, c.lane);
    }
}

TEST(DesktopAppUpdate, EditorPickersLoadTheChosenProfileAndIgnoreUnknownIds) {
    DesktopSnapshot snapshot = two_lane_snapshot();
    // Index 1 is the review profile in two_lane_snapshot, so reordering the profiles there would
    // break this test.
    snapshot.context.agent_profiles[1].mode_id = "override";
    snapshot.context.agent_profiles[1].provider = "anthropic";
    snapshot.context.agent_profiles[1].skills = {"lint", "review"};
    DesktopApp app = app_of(snapshot);
    EXPECT_EQ(app.drafts.agent_profile_id, "main");
    app.update(SelectAgentProfile{"review"});
    EXPECT_EQ(app.drafts.agent_profile_id, "review");
    EXPECT_EQ(app.drafts.agent_display_name, "Reviewer");
    EXPECT_EQ(app.drafts.agent_mode, "override");
    EXPECT_EQ(app.drafts.agent_provider, "anthropic");
    // A list is edited as one line of text, its entries joined by a semicolon and a space.
    EXPECT_EQ(app.drafts.agent_skills, "lint; review");
    // The proposed id for a copy is the chosen id plus "-custom", so it changes with each valid
    // pick.
    EXPECT_EQ(app.drafts.custom_agent_id, "review-custom");
    // An id that no profile has leaves the editor on the review profile.
    app.update(SelectAgentProfile{"ghost"});
    EXPECT_EQ(app.drafts.agent_profile_id, "review");
}

// The bare "main-custom" is tried first, then numbers from 2 upwards. Here the bare id and "-2"
// are both taken, so the result is "-3"; a "-1" is not tried, or it would have won.
TEST(DesktopAppDrafts, ProposedCustomIdSkipsTakenIds) {
    DesktopSnapshot snapshot;
    snapshot.context.agent_profiles = {agent_profile("main", "Main"), agent_profile("main-custom", "A"),
                                       agent_profile("main-custom-2", "B")};
    DesktopApp app = app_of(snapshot);
    EXPECT_EQ(app.drafts.custom_agent_id, "main-custom-3");
}

// With no profiles at all the editor still gets the id "main", while a missing binding or session
// gives empty text. A port of 0 is written as "0", not left blank, and the Custom preset opens the
// advanced gateway fields.
TEST(DesktopAppDrafts, EmptySnapshotGivesMainAndNoBinding) {
    DesktopSnapshot snapshot;
    snapshot.context.local_bridge.port = 0;
    snapshot.context.security.gateway.preset = GatewayPreset::Custom;
    DesktopApp app = app_of(snapshot);
    EXPECT_EQ(app.drafts.agent_profile_id, "main");
    EXPECT_EQ(app.drafts.channel_binding_id, "");
    EXPECT_EQ(app.drafts.session_name_draft, "");
    EXPECT_EQ(app.drafts.bridge_port, "0");
    EXPECT_TRUE(app.drafts.gateway_advanced);
}

TEST(DesktopAppTitle, FollowsTheTabAndTheLanguageDraftBeforeTheSavedLanguage) {
    struct Case {
        Tab tab;
        std::string draft;
        std::string saved;
        std::string title;
    };
    // A blank draft, spaces included, defers to the saved language: "   " over "zh" gives a
    // Chinese title. A draft with text wins, so "en" over "zh" stays English. Both "zh-CN " with
    // its trailing space and the word "chinese" count as Chinese, and with nothing set the title
    // is English.
    const Case cases[] = {
        {Tab::Settings, "", "en", "varnock · Settings"},
        {Tab::Settings, "zh-CN ", "en", "varnock · 设置"},
        {Tab::Automations, "   ", "zh", "varnock · 控制台"},
        {Tab::Agents, "en", "zh", "varnock · Agents"},
        {Tab::Chat, "", "", "varnock · Chat"},
        {Tab::Channels, "chinese", "", "varnock · 接入"},
    };
    for (const Case& c : cases) {
        DesktopSnapshot snapshot;
        snapshot.context.defaults.desktop_language = c.saved;
        DesktopApp app = app_of(snapshot);
        // Set after the app is built, so the case's draft stands whatever the app derived from the
        // snapshot.
        app.drafts.language_draft = c.draft;
        app.update(SelectTab{c.tab});
        EXPECT_EQ(app.title(), c.title);
    }
}

// Case and surrounding spaces don't count, so "  Night " is Dark. Several words map to one mode,
// and blank or unknown text gives System instead of an error.
TEST(ThemeMode, ParsesTheKnownWordsAndFallsBackToSystem) {
    struct Case {
        std::string text;
        ThemeMode mode;
    };
    const Case cases[] = {{"  Night ", ThemeMode::Dark}, {"DAY", ThemeMode::Light}, {"Black", ThemeMode::Dark},
                          {"", ThemeMode::System},       {"   ", ThemeMode::System}, {"solarized", ThemeMode::System},
                          {"white", ThemeMode::Light},   {"dark", ThemeMode::Dark}};
    for (const Case& c : cases) EXPECT_EQ(parse_theme_mode(c.text), c.mode) << c.text;
}

TEST(DesktopAppTheme, BlankDraftDefersToSavedThemeAndOnlyLightIsLight) {
    struct Case {
        std::string draft;
        std::string saved;
        Palette palette;
    };
    // "System" over a saved "light" gives Dark: the draft isn't blank, so the saved theme is not
    // consulted, and System itself resolves to the dark palette. The blank draft "   " over the
    // same saved value gives Light.
    const Case cases[] = {{"", "light", Palette::Light},      {"   ", "light", Palette::Light},
                          {"  light  ", "dark", Palette::Light}, {"System", "light", Palette::Dark},
                          {"", "", Palette::Dark},             {"dark", "light", Palette::Dark}};
    for (const Case& c : cases) {
        DesktopSnapshot snapshot;
        snapshot.context.defaults.desktop_theme = c.saved;
        DesktopApp app = app_of(snapshot);
        app.drafts.theme_draft = c.draft;
        EXPECT_EQ(app.theme(), c.palette) << '"' << c.draft << "\" over \"" << c.saved << '"';
    }
}

}  // namespace
}  // namespace desktop
