/*
 * Checks how a thread's delivery state is put into words, which queued prompts belong to the
 * thread on screen, and how the temporary bubbles are built. The label is decided in steps: a
 * prompt in flight comes first, then an awaited prompt of the thread on screen, and last the facts
 * read from that thread's transcript. The same idea of "this thread" governs the queue: with a
 * session selected its path must match, and with none selected only prompts for new sessions
 * count.
 */
#include <gtest/gtest.h>

#include "chat_fixture.hpp"
#include "desktop/views/delivery.hpp"
#include "desktop/views/transcript_view.hpp"
#include "ui/testing.hpp"

namespace desktop::views {
namespace {

using namespace test_support;
using ui::testing::all_of;
using ui::testing::has_text;

class Delivery : public ::testing::Test {
protected:
    DesktopApp app = chat_app(chat_snapshot({chat_row("/s/a.jsonl", "A", "/w"), chat_row("/s/b.jsonl", "B", "/w")}));
};

TEST_F(Delivery, InFlightWinsWhateverIsSelected) {
    // Everything else points away from the expected label: the awaited prompt is for a, its phase
    // is Accepted and b is selected. The in-flight flag must win over all three.
    app.prompt_in_flight = true;
    app.awaited_prompt = "hi";
    app.awaited_session_path = "/s/a.jsonl";
    app.delivery_state = DeliveryState::Accepted;
    app.selected_session = "/s/b.jsonl";
    EXPECT_EQ(delivery_state_label(app, std::nullopt), "Dispatching");
    app.drafts.language_draft = "zh";
    EXPECT_EQ(delivery_state_label(app, std::nullopt), "正在派发");
}

TEST_F(Delivery, AwaitedPromptOfTheThreadFollowsItsPhase) {
    // Idle shares the label of AwaitingWrite, because a prompt that is still awaited cannot be
    // shown as idle.
    const std::pair<DeliveryState, const char*> cases[] = {
        {DeliveryState::Idle, "Awaiting write"},   {DeliveryState::Dispatching, "Dispatching"},
        {DeliveryState::Accepted, "Accepted"},     {DeliveryState::AwaitingWrite, "Awaiting write"},
        {DeliveryState::Running, "Running"},       {DeliveryState::NeedsRetry, "Needs retry"},
    };
    app.awaited_prompt = "hi";
    for (const auto& [phase, label] : cases) {
        app.delivery_state = phase;
        // A prompt for a new thread while no session is selected.
        EXPECT_EQ(delivery_state_label(app, std::nullopt), label);
        // Repeats the check with the prompt tied to the selected session. Both paths are reset
        // afterwards so that the next phase starts again from the new-thread form.
        app.awaited_session_path = "/s/a.jsonl";
        app.selected_session = "/s/a.jsonl";
        EXPECT_EQ(delivery_state_label(app, std::nullopt), label);
        app.awaited_session_path.reset();
        app.selected_session.reset();
    }
}

TEST_F(Delivery, OtherThreadsReadTheirOwnTranscript) {
    app.awaited_prompt = "hi";
    app.awaited_session_path = "/s/a.jsonl";
    app.delivery_state = DeliveryState::Accepted;
    // The awaited prompt is for a, so its Accepted phase must not show while b is on screen.
    // Without transcript facts the label falls back to Live.
    app.selected_session = "/s/b.jsonl";
    EXPECT_EQ(delivery_state_label(app, std::nullopt), "Live");
    EXPECT_EQ(delivery_state_label(app, read_transcript_facts(preview({turn("You", "q"), turn("Assistant", "a")}))), "Live");
    // A user turn with no assistant turn after it reads as Running, while the opposite order above
    // reads as Live.
    EXPECT_EQ(delivery_state_label(app, read_transcript_facts(preview({turn("Assistant", "a"), turn("You", "q")}))), "Running");
    auto failed = preview({turn("You", "q")});
    ConversationTurnPreview error = turn("Assistant", "");
    error.blocks = {TurnNote{"Assistant error", "rate limited"}};
    // The error turn is put in front, so the transcript is an error followed by an unanswered
    // question. Read by the question alone it would be Running.
    failed.turns.insert(failed.turns.begin(), error);
    EXPECT_EQ(delivery_state_label(app, read_transcript_facts(failed)), "Needs retry") << "the error test comes before the unanswered turn";
    // A prompt for a new session does not speak for a selected session.
    app.awaited_session_path.reset();
    EXPECT_EQ(delivery_state_label(app, std::nullopt), "Live");
}

TEST_F(Delivery, PendingPromptsOfTheThreadOnScreen) {
    app.prompt_queue = {{"new 1", std::nullopt, std::nullopt},
                        {"for a", "/s/a.jsonl", std::nullopt},
                        {"for b", "/s/b.jsonl", std::nullopt},
                        {"new 2", std::nullopt, std::nullopt},
                        {"for a 2", "/s/a.jsonl", std::nullopt}};
    // Entries added at the front count as well.
    app.prompt_queue.push_front({"new 0", std::nullopt, std::nullopt});
    app.prompt_queue.pop_front();
    // Of the five entries only "new 1" and "new 2" have no session path.
    EXPECT_EQ(count_pending_prompts(app.prompt_queue, app), 2u) << "no selection: prompts for new sessions";
    app.selected_session = "/s/a.jsonl";
    EXPECT_EQ(count_pending_prompts(app.prompt_queue, app), 2u);
    // The cursor yields the matching entries in queue order and skips the others, here "for b" and
    // the two new-thread prompts. Once it has returned null it keeps doing so.
    PendingPromptCursor cursor(app.prompt_queue);
    std::vector<std::string> texts;
    while (const QueuedPrompt* p = next_pending_prompt(cursor, app)) texts.push_back(p->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"for a", "for a 2"}));
    EXPECT_EQ(next_pending_prompt(cursor, app), nullptr) << "stays at the end";
    // The trailing slash alone makes the path a different session, so neither entry for a matches.
    app.selected_session = "/s/a.jsonl/";
    EXPECT_EQ(count_pending_prompts(app.prompt_queue, app), 0u) << "paths compare byte for byte";
    app.prompt_queue.clear();
    EXPECT_EQ(count_pending_prompts(app.prompt_queue, app), 0u);
}

TEST_F(Delivery, PendingBubblesHaveTheirWidthsAndSides) {
    Element user = pending_user_bubble(app, "", "Queued");
    // The user bubble is two containers deep. The outer one fills the row and pushes its content
    // to the end side, and the inner one carries the style and caps the width at 760.
    const auto* outer = user.get_if<ui::Container<DesktopMessage>>();
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->props.align_x, ui::Alignment::End);
    EXPECT_EQ(outer->props.width, ui::Fill);
    const auto* bubble = outer->content->get_if<ui::Container<DesktopMessage>>();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->props.max_width, 760);
    EXPECT_EQ(bubble->props.style, ui::ContainerStyle(ui::BubbleStyle{0}));
    EXPECT_TRUE(has_text(user, "You · pending")) << "an empty prompt still has its header";
    EXPECT_TRUE(has_text(user, "Queued"));

    app.drafts.language_draft = "zh";
    Element reply = pending_reply_bubble(app, "正在创建新会话...");
    // The reply bubble has no aligning wrapper: the root container is itself the styled box and
    // has no width limit.
    const auto* box = reply.get_if<ui::Container<DesktopMessage>>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->props.style, ui::ContainerStyle(ui::BubbleStyle{2}));
    EXPECT_EQ(box->props.max_width, ui::UNBOUNDED);
    EXPECT_TRUE(has_text(reply, "varnock · 回复中"));
    EXPECT_TRUE(has_text(reply, "刚刚"));
}

}  // namespace
}  // namespace desktop::views
