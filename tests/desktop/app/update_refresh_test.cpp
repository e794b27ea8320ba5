/*
 * Checks how DesktopApp takes in a reloaded snapshot. RequestRefresh returns the reload task, and
 * SnapshotLoaded brings a result, built by hand here, so no reload runs. On arrival the app swaps
 * the snapshot, settles the selection against the new rows and brings the drafts up to date. An
 * automatic reload keeps edited drafts, while an explicit one derives them anew but holds on to
 * the chosen profile and lane.
 */
#include <gtest/gtest.h>

#include "app_fixture.hpp"

namespace desktop {
namespace {

using test_support::agent_profile;
using test_support::app_of;
using test_support::loaded;
using test_support::session_row;

// Everything except the rows is fixed, so two calls differ just in their sessions unless a test
// edits the result. The model "gpt-5" is the saved value that the draft tests compare against.
DesktopSnapshot listed(std::vector<SessionRow> rows) {
    DesktopSnapshot snapshot;
    snapshot.context.cwd = "/work";
    snapshot.context.agent_profiles = {agent_profile("main", "Main"), agent_profile("review", "Reviewer")};
    snapshot.context.defaults.default_model = "gpt-5";
    snapshot.sessions = std::move(rows);
    return snapshot;
}

TEST(RequestRefresh, StartsAnExplicitReloadUnlessOneRuns) {
    DesktopApp app = app_of(listed({}));
    EXPECT_EQ(app.update(RequestRefresh{}), DesktopTask(ReloadSnapshotTask{.explicit_refresh = true, .also_preview = {}}));
    EXPECT_TRUE(app.refreshing);
    // A copy taken while the first reload is under way, to show that the second request leaves
    // refreshing and the drafts as they were.
    const DesktopApp before = app;
    EXPECT_FALSE(app.update(RequestRefresh{}));
    EXPECT_EQ(app.refreshing, before.refreshing);
    EXPECT_EQ(app.drafts, before.drafts);
}

TEST(SnapshotLoaded, ReplacesTheSnapshotClearsRefreshingAndReloadsTheVerification) {
    DesktopApp app = app_of(listed({}));
    app.update(RequestRefresh{});
    // Cleared by hand, so that the true value checked below can come from nothing but the load.
    app.verification_loading = false;
    auto task = app.update(loaded(listed({session_row("/s/a.jsonl", "A")})));
    EXPECT_FALSE(app.refreshing);
    EXPECT_EQ(app.snapshot->sessions.size(), 1u);
    EXPECT_TRUE(app.verification_loading);
    EXPECT_EQ(task, DesktopTask(WorkspaceTrustTask{"/work"}));
}

// The selected session is second in both lists, so keeping it can't be mistaken for picking the
// first row. Its title changes from B to B2, and the name draft follows the new row.
TEST(SnapshotLoaded, KeepsTheSelectedSessionWhileItIsListedInTheLane) {
    DesktopApp app = app_of(listed({session_row("/s/a.jsonl", "A", "main"), session_row("/s/b.jsonl", "B", "main")}));
    app.update(SelectSession{"/s/b.jsonl"});
    app.update(loaded(listed({session_row("/s/new.jsonl", "N", "main"), session_row("/s/b.jsonl", "B2", "main")})));
    EXPECT_EQ(app.selected_session, "/s/b.jsonl");
    EXPECT_EQ(app.drafts.session_name_draft, "B2");
}

TEST(SnapshotLoaded, ReselectsTheLanesFirstSessionWhenTheSelectedOneIsGone) {
    DesktopApp app = app_of(listed({session_row("/s/a.jsonl", "A", "main"), session_row("/s/b.jsonl", "B", "review")}));
    app.update(SelectSessionAgentLane{"review"});
    ASSERT_EQ(app.selected_session, "/s/b.jsonl");
    // Session b is gone. A is the first row overall but sits in the main lane; within review the
    // first row is C, so C is taken. The fallback respects the lane instead of jumping to the top
    // of the list.
    app.update(loaded(listed({session_row("/s/a.jsonl", "A", "main"), session_row("/s/c.jsonl", "C", "review"),
                              session_row("/s/d.jsonl", "D", "review")})));
    EXPECT_EQ(app.selected_session, "/s/c.jsonl");
    EXPECT_EQ(app.drafts.selected_agent_lane, "review");
}

// A cleared selection is a choice that a reload must respect, even though a row is there to pick.
TEST(SnapshotLoaded, ClearedSelectionStaysEmptyAndAPendingFreshSessionTakesTheNewest) {
    DesktopApp app = app_of(listed({session_row("/s/a.jsonl", "A", "main")}));
    app.update(ClearSelectedSession{});
    app.update(loaded(listed({session_row("/s/a.jsonl", "A", "main")})));
    EXPECT_FALSE(app.selected_session);

    // This flag overrides the earlier clear: the next load selects the first row and resets the
    // flag, so one pending session causes a single jump.
    app.fresh_session_pending = true;
    app.update(loaded(listed({session_row("/s/new.jsonl", "New", "main"), session_row("/s/a.jsonl", "A", "main")})));
    EXPECT_EQ(app.selected_session, "/s/new.jsonl");
    EXPECT_FALSE(app.fresh_session_pending);
}

TEST(SnapshotLoaded, AnAwaitedSessionThatIsListedIsSelected) {
    DesktopApp app = app_of(listed({session_row("/s/a.jsonl", "A", "main")}));
    // The accepted delivery names the session path it waits for. Once that path is listed it is
    // selected, although it is second in the list and belongs to another lane than the first row.
    app.delivery.state = delivery::Accepted{std::nullopt, "/s/b.jsonl", std::nullopt};
    app.update(loaded(listed({session_row("/s/a.jsonl", "A", "main"), session_row("/s/b.jsonl", "B", "review")})));
    EXPECT_EQ(app.selected_session, "/s/b.jsonl");
}

// A draft that differs from the value it was derived from counts as edited and stays; an untouched
// one follows the saved value. So "my-model" survives the change from "gpt-5" to "gpt-5.1", while
// the provider draft, not edited, becomes "openai".
TEST(SnapshotLoaded, AutomaticReloadKeepsWhatTheUserIsTyping) {
    DesktopApp app = app_of(listed({}));
    app.update(UpdateSessionFilter{"alp"});
    app.drafts.chat_prompt = "half a sentence";
    app.drafts.attachments = {"/tmp/a.txt"};
    app.drafts.model_draft = "my-model";  // edited, not saved

    DesktopSnapshot changed = listed({});
    changed.context.defaults.default_model = "gpt-5.1";
    changed.context.defaults.default_provider = "openai";  // saved elsewhere meanwhile
    app.update(loaded(changed));
    EXPECT_EQ(app.drafts.session_filter, "alp");
    EXPECT_EQ(app.drafts.chat_prompt, "half a sentence");
    EXPECT_EQ(app.drafts.attachments, std::vector<std::string>{"/tmp/a.txt"});
    EXPECT_EQ(app.drafts.model_draft, "my-model");
    EXPECT_EQ(app.drafts.provider_draft, "openai");
}

// The explicit flag on the message makes the difference from the test before: the typed prompt is
// emptied and the model goes back to the saved "gpt-5".
TEST(SnapshotLoaded, ExplicitRefreshRederivesEveryDraftButKeepsTheEditorsAndTheLane) {
    DesktopApp app = app_of(listed({}));
    app.update(SelectAgentProfile{"review"});
    app.update(SelectSessionAgentLane{"review"});
    app.drafts.chat_prompt = "typed";
    app.drafts.model_draft = "my-model";
    app.drafts.agent_display_name = "Unsaved name";
    app.update(RequestRefresh{});
    app.update(loaded(listed({}), /*explicit_refresh=*/true));
    EXPECT_EQ(app.drafts.chat_prompt, "");
    EXPECT_EQ(app.drafts.model_draft, "gpt-5");
    // The editor keeps its profile, but its fields are loaded again from it, so the unsaved name
    // gives way to "Reviewer".
    EXPECT_EQ(app.drafts.agent_profile_id, "review");
    EXPECT_EQ(app.drafts.agent_display_name, "Reviewer");
    EXPECT_EQ(app.drafts.selected_agent_lane, "review");
}

TEST(SnapshotLoaded, AnEditorWhoseProfileVanishedFallsBackToTheStarter) {
    DesktopApp app = app_of(listed({}));
    app.update(SelectAgentProfile{"review"});
    DesktopSnapshot fewer = listed({});
    // Removes the review profile, the last in the list, which the editor has open. The editor then
    // moves to "main" and loads that profile's fields too, so no text of the vanished profile is
    // left under another id.
    fewer.context.agent_profiles.pop_back();
    app.update(loaded(fewer));
    EXPECT_EQ(app.drafts.agent_profile_id, "main");
    EXPECT_EQ(app.drafts.agent_display_name, "Main");
}

}  // namespace
}  // namespace desktop
