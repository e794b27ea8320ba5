/*
 * Checks the wording and the transcript lookups that tell a user how a sent prompt is faring. The
 * lookups take just a list of turns, so hand-made turns drive them, while the session line and the
 * failed prompt read their inputs from a whole DesktopApp. TranscriptFacts is tested through
 * DesktopApp::update, because selecting, reloading and clearing must keep it in step with the
 * selected preview. Where only the reading side matters, the tests set the app's fields directly.
 */
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "desktop/app/delivery_texts.hpp"

namespace desktop {
namespace {

ConversationTurnPreview turn(std::string role, bool visible = true, std::vector<TurnBlock> blocks = {}) {
    ConversationTurnPreview t;
    t.role_label = std::move(role);
    t.chat_visible = visible;
    t.blocks = std::move(blocks);
    return t;
}

TEST(DeliveryTexts, AcceptedTexts) {
    EXPECT_EQ(prompt_accepted_text(true), "Prompt accepted. The new session is now selected and running.");
    EXPECT_EQ(prompt_accepted_text(false),
              "Prompt accepted. The selected session is now running and you can keep sending.");
}

TEST(DeliveryTexts, SessionIdLineInBothLanguages) {
    DesktopApp app = test_support::app_of(DesktopSnapshot{});
    // The 26-character ID is cut to its first eight and last eight characters around an ellipsis.
    // "short" further down is printed whole, and the label follows language_draft as it stands at
    // the time of the call.
    EXPECT_EQ(session_id_line(app, "0123456789abcdef0123456789"), " Session ID: 01234567…23456789");
    app.drafts.language_draft = "zh";
    EXPECT_EQ(session_id_line(app, "short"), " 会话 ID： short");
}

TEST(LastUserTurn, Cases) {
    const auto user = turn("You");
    // The vectors are named because last_user_turn returns a pointer into its argument, and the
    // test compares addresses. A tool turn after the user's does not count as an answer, so index
    // 0 is still the result.
    const std::vector<ConversationTurnPreview> tool_after_user{user, turn("Tool")};
    EXPECT_EQ(last_user_turn(tool_after_user), &tool_after_user[0]);
    const std::vector<ConversationTurnPreview> answered{user, turn("助手")};
    EXPECT_EQ(last_user_turn(answered), nullptr);
    // An assistant turn with chat_visible false does not answer the user either. The pair also
    // mixes languages: "你" is recognised as the user just as "You" is.
    const std::vector<ConversationTurnPreview> hidden_answer{turn("你"), turn("Assistant", false)};
    EXPECT_EQ(last_user_turn(hidden_answer), &hidden_answer[0]);
    EXPECT_EQ(last_user_turn({}), nullptr);
}

TEST(AssistantErrorText, FindsOlderErrorsToo) {
    // The error sits in the first assistant turn, and a later assistant turn has only a paragraph
    // and a "Thinking" note, so the search must go on past a turn without an error.
    const std::vector<ConversationTurnPreview> turns{
        turn("Assistant", true, {TurnNote{"Assistant error", "rate limited"}}),
        turn("You"),
        turn("Assistant", true, {TurnParagraph{"fine"}, TurnNote{"Thinking", "hmm"}}),
    };
    EXPECT_EQ(assistant_error_text(turns), "rate limited");
    // The same note under a user turn is ignored: both the turn's role and the note's label have
    // to match.
    EXPECT_EQ(assistant_error_text({turn("You", true, {TurnNote{"Assistant error", "x"}})}), std::nullopt);
}

// The facts the Chat page reads each pass follow the selected transcript through every update
// that changes it: a selection, a reload that rewrites the preview, a cleared selection.
TEST(TranscriptFacts, FollowTheSelectedTranscript) {
    const auto error = turn("Assistant", true, {TurnNote{"Assistant error", "rate limited"}});
    const auto user = turn("You", true, {TurnParagraph{"q"}});
    const auto blank = turn("You", true, {TurnParagraph{"  "}});
    const auto reply = turn("Assistant", true, {TurnParagraph{"a"}});
    auto snapshot_of = [](std::vector<std::pair<std::string, std::vector<ConversationTurnPreview>>> rows) {
        DesktopSnapshot s;
        for (auto& [path, turns] : rows) {
            s.sessions.push_back(test_support::session_row(path, path));
            SessionConversationPreview preview;
            preview.turns = std::move(turns);
            s.previews.emplace(path, std::move(preview));
        }
        return s;
    };
    DesktopApp app = test_support::app_of(snapshot_of({{"/s/a.jsonl", {reply, user}},
                                                       {"/s/b.jsonl", {error, user, reply}},
                                                       {"/s/c.jsonl", {reply, blank, turn("Tool")}}}));
    using F = TranscriptFacts;
    app.update(SelectSession{"/s/a.jsonl"});
    EXPECT_EQ(app.transcript_facts(), (F{.awaits_reply = true, .unanswered_text = true, .assistant_error = false}));
    app.update(SelectSession{"/s/b.jsonl"});
    EXPECT_EQ(app.transcript_facts(), (F{.awaits_reply = false, .unanswered_text = false, .assistant_error = true}));
    app.update(SelectSession{"/s/c.jsonl"});
    // The last user turn of c is blank and only a tool turn follows it. A reply is still awaited,
    // but two spaces are not text that could be offered again, so unanswered_text is false.
    EXPECT_EQ(app.transcript_facts(), (F{.awaits_reply = true, .unanswered_text = false, .assistant_error = false}));
    app.update(SelectSession{"/s/a.jsonl"});
    // The reload keeps the path of a but swaps its turns, so facts cached at selection time would
    // be stale here. The failed assistant turn counts as an answer and as an error at once.
    app.update(test_support::loaded(snapshot_of({{"/s/a.jsonl", {user, error}}})));
    ASSERT_EQ(app.selected_session, "/s/a.jsonl");
    EXPECT_EQ(app.transcript_facts(), (F{.awaits_reply = false, .unanswered_text = false, .assistant_error = true}));
    app.update(ClearSelectedSession{});
    EXPECT_EQ(app.transcript_facts(), std::nullopt);
}

TEST(FailedPromptText, OnlyForTheSelectionItWentTo) {
    DesktopApp app = test_support::app_of(DesktopSnapshot{});
    // Idle with a prompt inside means the last delivery failed. No session in the prompt matches
    // no selection in the app, and the text disappears as soon as another session is selected.
    app.delivery.state = delivery::Idle{QueuedPrompt{"retry me", std::nullopt, std::nullopt}};
    EXPECT_EQ(failed_prompt_text(app), "retry me");
    app.selected_session = "/s/other.jsonl";
    EXPECT_EQ(failed_prompt_text(app), std::nullopt);
    app.delivery.state = delivery::Idle{QueuedPrompt{"retry me", "/s/other.jsonl", std::nullopt}};
    EXPECT_EQ(failed_prompt_text(app), "retry me");
    app.delivery.state = delivery::Idle{QueuedPrompt{"  ", "/s/other.jsonl", std::nullopt}};
    EXPECT_EQ(failed_prompt_text(app), std::nullopt);
}

}  // namespace
}  // namespace desktop
