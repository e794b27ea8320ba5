/*
 * Renders the composer from a desktop app state and inspects the resulting element tree, without a
 * window. A test changes drafts, delivery state, queue, credentials or selection, builds the tree
 * again, and then looks for texts or asks which message a press, an Enter or typed text would
 * send. Messages are only compared and never applied, so a test moves to the next state by writing
 * to the app itself. A tree is a picture of the state at the time it was built, which is why it is
 * rebuilt after a change.
 */
#include <gtest/gtest.h>

#include "chat_fixture.hpp"
#include "desktop/common/text.hpp"
#include "desktop/views/composer.hpp"
#include "ui/testing.hpp"

namespace desktop::views {
namespace {

using namespace test_support;
using ui::testing::all_of;
using ui::testing::find_button;
using ui::testing::has_text;
using ui::testing::press;
using ui::testing::submit;

constexpr const char* PROMPT = "Message varnock…";
constexpr const char* KEY_INPUT = "Paste API key for the active provider";

class Composer : public ::testing::Test {
protected:
    // Two threads exist but none is selected, so tests start from the new-thread state unless they
    // set selected_session.
    DesktopApp app = chat_app(chat_snapshot({chat_row("/s/a.jsonl", "A", "/w", "main"), chat_row("/s/b.jsonl", "B", "/w", "main")}));
    Element view() const { return view_composer(app); }
};

// Pins how the two main buttons are labelled. A prompt in flight, awaited, running or queued for
// any thread turns Send into Queue Send. Text in the prompt or the path field gives Clear Draft.
// Otherwise an awaited prompt, a queued prompt or a selected session gives Clear View, and with
// nothing to clear the button reads Reset and is disabled.
TEST_F(Composer, ButtonsPerDeliveryState) {
    struct Case {
        const char* name;
        void (*set)(DesktopApp&);
        const char* send;
        const char* clear;
        bool clear_enabled;
    };
    const Case cases[] = {
        {"idle new thread", [](DesktopApp&) {}, "Send", "Reset", false},
        {"draft", [](DesktopApp& a) { a.drafts.chat_prompt = "hi"; }, "Send", "Clear Draft", true},
        {"blank draft", [](DesktopApp& a) { a.drafts.chat_prompt = "  \n"; }, "Send", "Reset", false},
        {"attachment typed", [](DesktopApp& a) { a.drafts.attachment_input = "/tmp/x"; }, "Send", "Clear Draft", true},
        // In flight, after a thread reset: nothing awaited.
        {"in flight", [](DesktopApp& a) { a.delivery.state = delivery::Dispatching{{"p", std::nullopt, std::nullopt}, false}; },
         "Queue Send", "Reset", false},
        {"awaited", [](DesktopApp& a) { a.delivery.state = delivery::Accepted{"p", std::nullopt, std::nullopt}; },
         "Queue Send", "Clear View", true},
        {"running", [](DesktopApp& a) { a.delivery.state = delivery::Running{"/s/a.jsonl", std::nullopt}; }, "Queue Send",
         "Reset", false},
        {"queued elsewhere", [](DesktopApp& a) { a.prompt_queue = {{"q", "/s/b.jsonl", std::nullopt}}; }, "Queue Send",
         "Clear View", true},
        {"selected idle", [](DesktopApp& a) { a.selected_session = "/s/a.jsonl"; }, "Send", "Clear View", true},
    };
    for (const Case& c : cases) {
        // Each case works on its own copy, so a state set by one case cannot leak into the next.
        // That is also why view_composer is called directly here: view() would render the
        // unchanged fixture app.
        DesktopApp probe = app;
        c.set(probe);
        Element tree = view_composer(probe);
        EXPECT_EQ(press(tree, c.send), DesktopMessage(SendChatPrompt{})) << c.name;
        // Enter in the prompt field must send the same message as the button, whichever label the
        // button carries.
        EXPECT_EQ(submit(tree, PROMPT), DesktopMessage(SendChatPrompt{})) << c.name;
        const auto* clear = find_button(tree, c.clear);
        // A missing button stops the whole test here, because the pointer is dereferenced next.
        // The case name in the output tells which row failed.
        ASSERT_NE(clear, nullptr) << c.name;
        // A disabled button is still in the tree. It is recognised by having no press message.
        EXPECT_EQ(clear->press_message.has_value(), c.clear_enabled) << c.name;
        if (c.clear_enabled) {
            EXPECT_EQ(clear->press_message, DesktopMessage(ClearChatComposer{})) << c.name;
        }
    }
}

TEST_F(Composer, QueueNoticeCountsEveryQueuedPrompt) {
    // Neither entry belongs to the selected thread: one is for b and one is for a new thread. The
    // notice still says 2, since it counts the whole queue and not the prompts of the thread on
    // screen.
    app.prompt_queue = {{"q", "/s/b.jsonl", std::nullopt}, {"r", std::nullopt, std::nullopt}};
    app.selected_session = "/s/a.jsonl";
    EXPECT_TRUE(has_text(view(), "2 queued message(s) will send automatically after the current reply completes."));
    // The language draft alone switches the wording, before anything is saved.
    app.drafts.language_draft = "zh";
    EXPECT_TRUE(has_text(view(), "还有 2 条消息在队列中，会在当前回复完成后按顺序继续发送。"));
    EXPECT_TRUE(has_text(view(), "加入队列"));
}

TEST_F(Composer, KeyNoticeRemovesSendAndEnter) {
    // Replaces the fixture app with one that has no sessions and, through the false argument, no
    // usable API key.
    app = chat_app(chat_snapshot(), false);
    Element tree = view();
    EXPECT_TRUE(has_text(tree, "The desktop auth store is missing a usable API key for openai / gpt-5 · Profile Main。"));
    const auto* send = find_button(tree, "Send");
    ASSERT_NE(send, nullptr);
    // Send stays visible but inert, and Enter in the prompt field is cut off with it. Otherwise
    // the keyboard would get round the disabled button.
    EXPECT_FALSE(send->press_message);
    EXPECT_FALSE(submit(tree, PROMPT));
    EXPECT_EQ(ui::testing::type_into(tree, PROMPT, "x"), DesktopMessage(UpdateChatPrompt{"x"})) << "typing still works";
    EXPECT_EQ(press(tree, "Save Key"), DesktopMessage(SaveChatCredential{}));
    EXPECT_EQ(press(tree, "Show key"), DesktopMessage(ToggleChatCredentialMask{}));
    EXPECT_EQ(ui::testing::find_input(tree, KEY_INPUT)->props.secure, true);
    // Enter in the key field does nothing. The key is stored only through the Save Key button.
    EXPECT_FALSE(submit(tree, KEY_INPUT));
    EXPECT_EQ(ui::testing::type_into(tree, KEY_INPUT, "sk"), DesktopMessage(UpdateChatCredential{"sk"}));
    // The Settings button beside the notice.
    EXPECT_EQ(press(tree, "Settings"), DesktopMessage(SelectTab{Tab::Settings}));

    // While the key is being saved the button is relabelled and loses its message, so a second
    // save cannot be started. Finding the button as well proves that it is inert and not merely
    // absent.
    app.credential_in_flight = true;
    app.drafts.credential_masked = false;
    tree = view();
    EXPECT_FALSE(press(tree, "Saving..."));
    EXPECT_TRUE(find_button(tree, "Saving..."));
    EXPECT_TRUE(find_button(tree, "Hide key"));
    // The mask flag drives both the toggle's label and the secure property of the input, so the
    // two must change together.
    EXPECT_EQ(ui::testing::find_input(tree, KEY_INPUT)->props.secure, false);

    app.drafts.language_draft = "zh";
    EXPECT_TRUE(has_text(view(), "桌面凭据里缺少可用 API Key： openai / gpt-5 · 当前角色 Main。"));
}

TEST_F(Composer, SessionKeyNoticeNamesTheSessionRoute) {
    DesktopSnapshot s = chat_snapshot({chat_row("/s/a.jsonl", "A", "/w", "main")});
    // The session gets a route different from the profile's openai / gpt-5. The notice has to name
    // anthropic / claude, which shows that the key check follows the selected session. The row is
    // edited before the snapshot is moved into the app.
    s.sessions[0].provider = "anthropic";
    s.sessions[0].model = "claude";
    app = chat_app(std::move(s));
    app.selected_session = "/s/a.jsonl";
    Element tree = view();
    EXPECT_TRUE(has_text(tree, "The selected session still needs a usable API key for anthropic / claude."));
    EXPECT_FALSE(press(tree, "Send"));
    EXPECT_TRUE(has_text(tree, "anthropic / claude")) << "the route pill";
    EXPECT_TRUE(has_text(tree, "Continue thread"));
}

TEST_F(Composer, InputKeepsItsKeyWhenNoticesComeAndGo) {
    // Finds the prompt field by its placeholder and returns its element key. The result stays
    // empty if no such input is in the tree.
    auto key_of_input = [](const Element& tree) {
        std::string key;
        ui::testing::for_each_element(tree, [&](const Element& e) {
            if (const auto* input = e.get_if<ui::TextInput<DesktopMessage>>(); input && input->props.placeholder == PROMPT) {
                key = e.key();
            }
        });
        return key;
    };
    EXPECT_EQ(key_of_input(view()), COMPOSER_INPUT_KEY);
    // An empty credential index and a queued prompt bring up the key notice and the queue notice.
    // The elements around the input change, yet its key has to stay the same.
    app.credentials = std::make_shared<const CredentialIndex>();
    app.prompt_queue = {{"q", std::nullopt, std::nullopt}};
    EXPECT_EQ(key_of_input(view()), COMPOSER_INPUT_KEY);
}

TEST_F(Composer, RuntimeLineAndPinnedNotice) {
    EXPECT_TRUE(has_text(view(), "Profile · Main · openai / gpt-5"));
    EXPECT_TRUE(has_text(view(), "Create thread"));
    app.selected_session = "/s/a.jsonl";
    SessionConversationPreview recorded = preview({turn("You", "q")});
    // The padding is deliberate: the expected texts show the provider trimmed to "anthropic".
    recorded.provider = " anthropic ";
    recorded.model = "claude";
    set_selected_preview(app, recorded);
    Element tree = view();
    EXPECT_TRUE(has_text(tree, "Selected session · anthropic / claude"));
    EXPECT_TRUE(has_text(tree,
                         "The selected session stays pinned to anthropic / claude. Start a fresh chat to switch to openai / "
                         "gpt-5 · Main."));
    // A provider without a model is not a usable route. The line then reports a missing runtime
    // instead of pairing anthropic with the profile's gpt-5.
    recorded.model.reset();
    set_selected_preview(app, recorded);
    tree = view();
    EXPECT_TRUE(has_text(tree, "Profile runtime is not configured"));
    // Searches every text for the fragment, so the pinned notice is caught whatever route it would
    // name.
    for (const std::string& t : ui::testing::texts(tree)) EXPECT_EQ(t.find("Start a fresh chat"), std::string::npos);
}

// Covers two separate offers. Retry Send comes from the failed prompt held in the delivery state,
// while Retry Fresh comes from an unanswered user turn in the selected transcript.
TEST_F(Composer, RetryBoxes) {
    // The failed prompt belongs to thread a, so the offer appears only while a is selected.
    app.delivery.state = delivery::NeedsRetry{QueuedPrompt{"try again", "/s/a.jsonl", std::nullopt}};
    app.selected_session = "/s/b.jsonl";
    EXPECT_FALSE(press(view(), "Retry Send")) << "another session's failure";
    app.selected_session = "/s/a.jsonl";
    Element tree = view();
    EXPECT_EQ(press(tree, "Retry Send"), DesktopMessage(RetryFailedChatPrompt{}));
    EXPECT_TRUE(has_text(tree, "Last send failed before an answer arrived. Retry the same prompt in this thread."));
    app.delivery.state = delivery::Dispatching{QueuedPrompt{"try again", "/s/a.jsonl", std::nullopt}};
    EXPECT_FALSE(find_button(view(), "Retry Send")) << "hidden while a prompt runs";

    // Without a session path the failure belongs to a new thread. Selecting any session hides the
    // offer, and clearing the selection brings it back with the "fresh thread" wording.
    app.delivery.state = delivery::NeedsRetry{QueuedPrompt{"try again", std::nullopt, std::nullopt}};
    EXPECT_FALSE(find_button(view(), "Retry Send")) << "a new-thread failure needs no selection";
    app.selected_session.reset();
    EXPECT_TRUE(has_text(view(), "Last send failed before an answer arrived. Retry the same prompt as a fresh thread."));
    // A prompt of only spaces leaves nothing to send again, so no button is offered.
    app.delivery.state = delivery::NeedsRetry{QueuedPrompt{"   ", std::nullopt, std::nullopt}};
    EXPECT_FALSE(find_button(view(), "Retry Send"));

    app.selected_session = "/s/a.jsonl";
    // The tool turn after the question does not count as an answer, so "unanswered" is still open
    // and can be retried.
    set_selected_preview(app, preview({turn("Assistant", "a"), turn("You", "unanswered"), turn("Tool", "t")}));
    tree = view();
    EXPECT_EQ(press(tree, "Retry Fresh"), DesktopMessage(RetryUnansweredChatPrompt{}));
    set_selected_preview(app, preview({turn("You", "q"), turn("Assistant", "a")}));
    EXPECT_FALSE(find_button(view(), "Retry Fresh"));
    set_selected_preview(app, preview({turn("You", "  ")}));
    EXPECT_FALSE(find_button(view(), "Retry Fresh")) << "a blank turn offers nothing";
}

TEST_F(Composer, Attachments) {
    EXPECT_EQ(press(view(), "Add Path"), DesktopMessage(AddChatAttachmentPath{}));
    EXPECT_EQ(submit(view(), "Attach file, image, folder, or path and press Enter"), DesktopMessage(AddChatAttachmentPath{}));
    // The path has 9 + 100 + 9 = 118 characters, above the limit of 84, so the row must show the
    // shortened form.
    const std::string long_path = "/home/me/" + std::string(100, 'x') + "/file.txt";
    app.drafts.attachments = {"/tmp/a.png", long_path};
    Element tree = view();
    // With attachments present the add button shows their count but keeps its message.
    EXPECT_EQ(press(tree, "2 attached"), DesktopMessage(AddChatAttachmentPath{}));
    EXPECT_TRUE(has_text(tree, desktop::truncate_middle(long_path, 84)));
    // Collects the messages of the Remove buttons in tree order. Each must carry the index of its
    // own row, 0 then 1, because the message identifies the attachment by position only.
    const auto removes = all_of<ui::Button<DesktopMessage>>(tree);
    std::vector<DesktopMessage> sent;
    for (const auto* b : removes) {
        if (ui::testing::find_text(*b->content, "Remove")) sent.push_back(*b->press_message);
    }
    EXPECT_EQ(sent, (std::vector<DesktopMessage>{RemoveChatAttachment{0}, RemoveChatAttachment{1}}));
    // Attachments alone count as a draft, even with an empty prompt.
    EXPECT_TRUE(find_button(tree, "Clear Draft"));
    app.drafts.language_draft = "zh";
    EXPECT_TRUE(find_button(view(), "已加入 2 项"));
}

}  // namespace
}  // namespace desktop::views
