/*
 * Renders the chat page, its status strip and the session header in memory, and checks their texts
 * and the messages their buttons carry. The fixture's app starts with no session selected and the
 * inspector collapsed; tests change its fields and render again, since a tree built earlier does
 * not follow the state. Messages are compared but not applied, so a test that needs the effect of
 * a press sets the field itself. The label helpers are called directly, without rendering.
 */
#include <gtest/gtest.h>

#include "chat_fixture.hpp"
#include "desktop/common/text.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/session_header.hpp"
#include "ui/testing.hpp"

namespace desktop::views {
namespace {

using namespace test_support;
using ui::testing::find_button;
using ui::testing::has_text;
using ui::testing::press;

class ChatPage : public ::testing::Test {
protected:
    // The first session has an 80-character title, long enough to be shortened, and the profile
    // "main". The second has no profile, which the header reports as a legacy session.
    DesktopApp app = chat_app(chat_snapshot({chat_row("/s/a.jsonl", std::string(80, 'T'), "/home/me/kivo", "main"),
                                             chat_row("/s/b.jsonl", "B", "/home/me/kivo")}));
    Element view() const { return view_chat_page(app, ViewContext{}); }
    // The root of the page must be a Row, as the pointer is used unchecked. The reference points
    // into `tree`, so callers keep the tree in a variable while they use it.
    const ui::Row<DesktopMessage>& page(const Element& tree) const { return *tree.get_if<ui::Row<DesktopMessage>>(); }
};

TEST_F(ChatPage, CollapsedInspectorIsARail) {
    Element tree = view();
    EXPECT_EQ(page(tree).props.spacing, 0);
    EXPECT_EQ(press(tree, ">>"), DesktopMessage(ToggleChatInspector{}));
    EXPECT_EQ(press(tree, "Inspect"), DesktopMessage(ToggleChatInspector{}));
    EXPECT_FALSE(has_text(tree, "Thread state"));
    EXPECT_FALSE(has_text(tree, "Setup"));
    // The presses above only returned their message, so the inspector is opened by hand.
    app.inspector_collapsed = false;
    tree = view();
    EXPECT_EQ(page(tree).props.spacing, 8);
    EXPECT_TRUE(has_text(tree, "Thread state"));
    EXPECT_TRUE(has_text(tree, "Setup"));
    EXPECT_EQ(press(tree, "Hide Inspector"), DesktopMessage(ToggleChatInspector{}));
    EXPECT_EQ(press(tree, "Agents"), DesktopMessage(SelectTab{Tab::Agents}));
}

// Adds one condition at a time to the same app, so each expectation shows which state takes
// precedence over those already present.
TEST_F(ChatPage, ThreadStateOrder) {
    app.inspector_collapsed = false;
    EXPECT_TRUE(has_text(view(), "Idle"));
    // A queued prompt without a session belongs to the new thread, which is what the page shows
    // while no session is selected.
    app.prompt_queue = {{"q", std::nullopt, std::nullopt}};
    EXPECT_TRUE(has_text(view(), "Queued"));
    EXPECT_TRUE(has_text(view(), "1 queued"));
    app.delivery.state = delivery::Accepted{"p", std::nullopt, std::nullopt};
    EXPECT_TRUE(has_text(view(), "Pending write")) << "wins over the queue";
    // The queue still holds its entry and the delivery is still accepted, but both lack a session
    // and so are not counted for this one.
    app.selected_session = "/s/a.jsonl";
    EXPECT_TRUE(has_text(view(), "Idle")) << "the new-session prompts belong to no selected session";
    EXPECT_TRUE(has_text(view(), "0 queued"));
}

TEST_F(ChatPage, HeaderModes) {
    Element tree = view();
    EXPECT_TRUE(has_text(tree, "Zuvozevor"));
    EXPECT_TRUE(has_text(tree, "v0.9.1"));
    EXPECT_TRUE(has_text(tree, "New thread"));
    EXPECT_FALSE(find_button(tree, "Reveal"));

    // The selection must come first: set_selected_preview uses the selected path as its key and
    // dereferences it.
    app.selected_session = "/s/a.jsonl";
    SessionConversationPreview no_model = preview({turn("You", "q")});
    no_model.model.reset();
    set_selected_preview(app, no_model);
    tree = view();
    EXPECT_TRUE(has_text(tree, desktop::truncate_middle(std::string(80, 'T'), 72)));
    // The parts are the last folder of the working directory, the route with a placeholder for the
    // missing model, the profile's name and the last activity label.
    EXPECT_TRUE(has_text(tree, "kivo · openai / unknown model · Main · 3 分钟前"));
    EXPECT_EQ(press(tree, "Reveal"), DesktopMessage(OpenPath{"/s/a.jsonl"}));

    // Without a preview both halves of the route are unknown, and without a profile the session is
    // called legacy.
    app.selected_session = "/s/b.jsonl";
    set_selected_preview(app, std::nullopt);
    app.drafts.language_draft = "zh";
    EXPECT_TRUE(has_text(view(), "kivo · 未知 provider / 未知 model · 遗留会话 · 3 分钟前"));

    // This path has no row in the snapshot, so the header falls back to the new-thread title and
    // offers nothing to reveal.
    app.selected_session = "/s/created-just-now.jsonl";
    tree = view();
    EXPECT_TRUE(has_text(tree, "新线程"));
    EXPECT_FALSE(find_button(tree, "定位"));
}

TEST_F(ChatPage, RuntimeBadge) {
    app.inspector_collapsed = false;
    EXPECT_TRUE(has_text(view(), "Default runtime"));
    app.selected_session = "/s/a.jsonl";
    SessionConversationPreview recorded = preview({});
    // Only the provider differs from the defaults, as the model stays gpt-5; that alone makes it a
    // session runtime. Setting the provider back to openai below restores the default badge.
    recorded.provider = "anthropic";
    set_selected_preview(app, recorded);
    EXPECT_TRUE(has_text(view(), "Session runtime"));
    recorded.provider = "openai";
    set_selected_preview(app, recorded);
    EXPECT_TRUE(has_text(view(), "Default runtime"));
}

TEST_F(ChatPage, StatusStrip) {
    // Without a status the strip is an empty Space element, so callers can place it
    // unconditionally.
    EXPECT_EQ(view_connection_report(app, ViewContext{}).kind(), ui::Kind::Space);
    app.status = StatusLine{"Saved the defaults", false};
    Element strip = view_connection_report(app, ViewContext{});
    EXPECT_TRUE(has_text(strip, "Saved"));
    EXPECT_TRUE(has_text(strip, "Saved the defaults"));
    app.status = StatusLine{"It broke", true};
    app.drafts.language_draft = "zh";
    EXPECT_TRUE(has_text(view_connection_report(app, ViewContext{}), "需要处理"));
}

TEST_F(ChatPage, SessionHeaderInSessionMode) {
    DesktopSnapshot s = chat_snapshot({chat_row("/s/a.jsonl", "A", "/home/me/kivo", "main")});
    // Sixteen characters, of which the header shows the last eight: "89abcdef".
    s.sessions[0].id = "0123456789abcdef";
    app = chat_app(std::move(s));
    app.selected_session = "/s/a.jsonl";
    app.drafts.session_name_draft = "A";
    Element tree = view_session_header(app);
    EXPECT_TRUE(has_text(tree, "89abcdef"));
    EXPECT_TRUE(has_text(tree, "主线会话"));
    EXPECT_TRUE(has_text(tree, "openai / gpt-5")) << "the effective route when the session has none";
    EXPECT_EQ(press(tree, "Save Title"), DesktopMessage(SaveSessionName{}));
    EXPECT_EQ(press(tree, "New Branch"), DesktopMessage(CreateFreshSession{}));
    EXPECT_EQ(press(tree, "Open Folder"), DesktopMessage(OpenPath{"/home/me/kivo"}));
    EXPECT_EQ(press(tree, "Reveal File"), DesktopMessage(OpenPath{"/s/a.jsonl"}));
    EXPECT_EQ(ui::testing::type_into(tree, "Enter a new title for this session", "B"), DesktopMessage(UpdateSessionName{"B"}));
    // Enter in the title field sends nothing; saving goes through the button.
    EXPECT_FALSE(ui::testing::submit(tree, "Enter a new title for this session"));
    // While a command runs, the buttons stay in place with a progress label but carry no message,
    // so a second press cannot start another command.
    app.session_command_in_flight = true;
    tree = view_session_header(app);
    EXPECT_TRUE(find_button(tree, "Saving..."));
    EXPECT_FALSE(press(tree, "Saving..."));
    EXPECT_FALSE(press(tree, "Working..."));
    EXPECT_TRUE(find_button(tree, "Working..."));
}

TEST_F(ChatPage, SessionHeaderInSetupMode) {
    app.drafts.starter_agent_draft = " ";
    Element tree = view_session_header(app);
    EXPECT_TRUE(has_text(tree, "Setup"));
    const auto* main = find_button(tree, "Main");
    const auto* ops = find_button(tree, "Operator");
    // Both pointers are dereferenced below, so a missing button has to end the test here.
    ASSERT_TRUE(main && ops);
    EXPECT_EQ(main->props.style, ui::ButtonStyle{0}) << "the saved starter agent when the draft is blank";
    EXPECT_EQ(ops->props.style, ui::ButtonStyle{1});
    EXPECT_EQ(ops->press_message, DesktopMessage(PersistStarterAgent{"ops"}));
    EXPECT_EQ(press(tree, "Library"), DesktopMessage(SelectTab{Tab::Sessions}));
}

TEST_F(ChatPage, LaneAndRouteLabels) {
    EXPECT_EQ(current_lane_label(app), "Main");
    app.drafts.selected_agent_lane = "ops";
    EXPECT_EQ(current_lane_label(app), "Operator");
    DesktopSnapshot none = chat_snapshot();
    // Only the profiles are removed. The label is then a built-in text and not a profile's name,
    // which is why it changes with the language below.
    none.context.agent_profiles.clear();
    DesktopApp bare = chat_app(std::move(none));
    EXPECT_EQ(current_lane_label(bare), "Main");
    bare.drafts.language_draft = "zh";
    EXPECT_EQ(current_lane_label(bare), "主角色");

    // A session can name a profile that is not in the snapshot; its raw id is then shown behind
    // the legacy prefix.
    SessionRow row = chat_row("/s/x", "x", "/w", "deleted");
    EXPECT_EQ(session_lane_label(app, row), "Legacy · deleted");
    row.agent_profile_id = "ops";
    EXPECT_EQ(session_lane_label(app, row), "Operator");

    // A draft of only spaces counts as unset, so the saved provider is used.
    app.drafts.provider_draft = "   ";
    EXPECT_EQ(default_route_label(app), "openai / gpt-5");
    app.drafts.model_draft = " ";
    DesktopSnapshot nomodel = chat_snapshot();
    // With the model draft blank and no saved model, nothing supplies a model, and the saved
    // provider alone does not make a route.
    nomodel.context.defaults.default_model.clear();
    app.snapshot = std::make_shared<const DesktopSnapshot>(std::move(nomodel));
    EXPECT_EQ(default_route_label(app), "Not configured");
}

}  // namespace
}  // namespace desktop::views
