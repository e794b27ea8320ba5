/*
 * Follows a chat prompt from the composer to the task that sends it. SendChatPrompt goes straight
 * to send_or_queue_prompt for plain text, or first returns a ComposePromptTask whose
 * ChatPromptComposed result continues the send. send_or_queue_prompt either dispatches or appends
 * to prompt_queue, and prompt_command takes the next entry from that queue. The shared rules are
 * that a refused prompt leaves the composer alone, and that a prompt failing its check after
 * leaving the queue is kept in delivery for a retry.
 */
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "desktop/app/delivery_texts.hpp"
#include "desktop/app/prompt_dispatch.hpp"
#include "support/kivo_tree.hpp"

namespace desktop {
namespace {

using test_support::app_of;
using test_support::session_row;

constexpr const char* kQueued = "Message queued. It will send after the current run finishes.";

// Two sessions, one on a provider with a key (openai) and one without (deepseek), and
// defaults on openai.
DesktopApp chat_app() {
    DesktopSnapshot snapshot;
    snapshot.context.cwd = "/work";
    snapshot.context.defaults.default_provider = "openai";
    snapshot.context.defaults.default_model = "gpt-x";
    SessionRow keyed = session_row("/s/keyed.jsonl", "Keyed");
    keyed.provider = "openai";
    keyed.model = "gpt-x";
    SessionRow keyless = session_row("/s/keyless.jsonl", "Keyless");
    keyless.provider = "deepseek";
    keyless.model = "chat";
    snapshot.sessions = {keyed, keyless};
    DesktopApp app = app_of(std::move(snapshot));
    // Only openai is listed with a key, so a prompt for the keyless session fails its credential
    // check. The index is set after app_of so that it replaces whatever the helper put there.
    app.credentials = std::make_shared<const CredentialIndex>(
        std::vector<CredentialIndex::StoredCredential>{{"openai", true}}, std::vector<CredentialIndex::EnvCredential>{});
    return app;
}

// Matches the defaults set in chat_app, so it is also the route the app works out by itself for a
// new session.
const PromptRoute kRoute{"main", "openai", "gpt-x"};

TEST(SendOrQueue, DispatchesAtOnceWhenIdle) {
    DesktopApp app = chat_app();
    app.drafts.chat_prompt = "typed";
    app.drafts.attachments = {"/a"};
    // An existing session is named by its path and needs no route, because its own provider and
    // model are the ones checked.
    auto task = send_or_queue_prompt(app, "Hello", std::string("/s/keyed.jsonl"), std::nullopt);
    ASSERT_TRUE(task);
    EXPECT_EQ(*task, (DesktopTask{PromptTask{"Hello", "/s/keyed.jsonl", std::nullopt, "/work"}}));
    EXPECT_TRUE(app.prompt_queue.empty());
    EXPECT_TRUE(app.drafts.chat_prompt.empty());
    EXPECT_TRUE(app.drafts.attachments.empty());
    EXPECT_TRUE(app.delivery.prompt_in_flight());
    EXPECT_EQ(app.delivery.phase(), DeliveryState::Dispatching);
    EXPECT_EQ(app.delivery.awaited_prompt(), "Hello");
    // The retry copy exists from the moment of dispatch, not only after a failure. A later error
    // therefore still has the text and the session it was meant for, although the composer is
    // already empty.
    ASSERT_TRUE(app.delivery.failed_prompt());
    EXPECT_EQ(app.delivery.failed_prompt()->session, "/s/keyed.jsonl");
    EXPECT_FALSE(app.fresh_session_pending);
    EXPECT_EQ(app.selected_session, "/s/keyed.jsonl");
    // Dispatching selects the target, and selecting loads that session's name into the rename
    // field.
    EXPECT_EQ(app.drafts.session_name_draft, "Keyed");
}

TEST(SendOrQueue, QueuesWhileARunIsInFlight) {
    DesktopApp app = chat_app();
    // A running session is enough to hold the prompt back. It is stored without a session, exactly
    // as passed in, and its target is settled only when it leaves the queue.
    app.delivery.state = delivery::Running{"/s/keyed.jsonl", std::nullopt};
    EXPECT_EQ(send_or_queue_prompt(app, "Next", std::nullopt, kRoute), std::nullopt);
    EXPECT_EQ(app.prompt_queue, (std::deque<QueuedPrompt>{{"Next", std::nullopt, kRoute}}));
    EXPECT_EQ(app.status, (StatusLine{kQueued, false}));
}

TEST(SendOrQueue, RefusalsLeaveTheComposer) {
    DesktopApp app = chat_app();
    app.drafts.chat_prompt = "keep me";
    // Three refusals are tried in turn: blank text, a session whose provider has no key, and a new
    // session without a route. None of them may clear the draft or add to the queue, which the
    // last two checks confirm for all three.
    EXPECT_EQ(send_or_queue_prompt(app, "  ", std::nullopt, kRoute), std::nullopt);
    EXPECT_EQ(app.status, (StatusLine{"Message and attachments cannot both be empty", true}));
    EXPECT_EQ(send_or_queue_prompt(app, "hi", std::string("/s/keyless.jsonl"), std::nullopt), std::nullopt);
    EXPECT_EQ(app.status->text,
              "The queued session uses deepseek / chat, but that provider has no usable API key. Update the desktop "
              "credentials before continuing.");
    EXPECT_EQ(send_or_queue_prompt(app, "hi", std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(app.status->text, "Configure the default profile runtime in Settings before starting a new session");
    EXPECT_EQ(app.drafts.chat_prompt, "keep me");
    EXPECT_TRUE(app.prompt_queue.empty());
}

TEST(PromptCommand, EmptyQueueChangesNothing) {
    DesktopApp app = chat_app();
    // A full copy is taken first, so an empty queue can be shown to leave both the status line and
    // the delivery state untouched.
    const DesktopApp before = app;
    EXPECT_EQ(prompt_command(app), std::nullopt);
    EXPECT_EQ(app.status, before.status);
    EXPECT_EQ(app.delivery, before.delivery);
}

TEST(PromptCommand, APromptQueuedWithoutSessionGoesToTheSessionSelectedByNow) {
    DesktopApp app = chat_app();
    app.selected_session = "/s/keyed.jsonl";
    // The entry names no session, and the selection at the time of sending fills it in. The queued
    // route still travels with the task, and the retry copy records the resolved session, not the
    // empty one.
    app.prompt_queue.push_back({"Follow up", std::nullopt, kRoute});
    auto task = prompt_command(app);
    ASSERT_TRUE(task);
    EXPECT_EQ(*task, (DesktopTask{PromptTask{"Follow up", "/s/keyed.jsonl", kRoute, "/work"}}));
    EXPECT_FALSE(app.fresh_session_pending);
    EXPECT_EQ(app.delivery.awaited_session_path(), "/s/keyed.jsonl");
    ASSERT_TRUE(app.delivery.failed_prompt());
    EXPECT_EQ(app.delivery.failed_prompt()->session, "/s/keyed.jsonl");
    EXPECT_EQ(app.drafts.session_name_draft, "Keyed");

    // Nothing selected: a new session.
    app = chat_app();
    app.prompt_queue.push_back({"Start fresh", std::nullopt, kRoute});
    EXPECT_EQ(prompt_command(app), (DesktopTask{PromptTask{"Start fresh", std::nullopt, kRoute, "/work"}}));
    EXPECT_TRUE(app.fresh_session_pending);
    // A new session has no file yet, so there is no path to wait for. fresh_session_pending marks
    // that state instead.
    EXPECT_EQ(app.delivery.awaited_session_path(), std::nullopt);

    // The selected session's own route is checked, not the queued one.
    app = chat_app();
    app.selected_session = "/s/keyless.jsonl";
    app.prompt_queue.push_back({"Follow up", std::nullopt, kRoute});
    EXPECT_EQ(prompt_command(app), std::nullopt);
    ASSERT_TRUE(app.status);
    EXPECT_EQ(app.status->text,
              "The selected session uses deepseek / chat, but that provider has no usable API key. Use \"新会话发送\" "
              "or update the desktop credentials.");
    ASSERT_TRUE(app.delivery.failed_prompt());
    // The retry copy names the session that was tried, so the prompt is offered again there and
    // not for a new session.
    EXPECT_EQ(app.delivery.failed_prompt()->session, "/s/keyless.jsonl");
}

TEST(PromptCommand, FailedPreflightKeepsThePromptForRetry) {
    DesktopApp app = chat_app();
    // Starts from an earlier prompt still being waited for. If the failed check did not overwrite
    // this state, the app would go on waiting for "old" and the retry would be lost.
    app.delivery.state = delivery::AwaitingWrite{"old", std::nullopt, std::nullopt, 2};
    app.prompt_queue.push_back({"Needs a key", std::string("/s/keyless.jsonl"), std::nullopt});
    EXPECT_EQ(prompt_command(app), std::nullopt);
    EXPECT_EQ(app.status->text,
              "The selected session uses deepseek / chat, but that provider has no usable API key. Use \"新会话发送\" "
              "or update the desktop credentials.");
    EXPECT_TRUE(app.status->is_error);
    EXPECT_EQ(app.selected_session, "/s/keyless.jsonl") << "the target is selected before the check";
    EXPECT_EQ(app.delivery.awaited_prompt(), std::nullopt);
    EXPECT_EQ(app.delivery.phase(), DeliveryState::Idle);
    ASSERT_TRUE(app.delivery.failed_prompt());
    EXPECT_EQ(app.delivery.failed_prompt()->text, "Needs a key");
    EXPECT_EQ(app.delivery.failed_prompt()->session, "/s/keyless.jsonl");
    EXPECT_EQ(failed_prompt_text(app), "Needs a key");
    // Comparing the whole tracking state catches leftovers that the single checks above might
    // miss, such as the reload count of 2.
    EXPECT_EQ(app.delivery, (DeliveryTracking{delivery::Idle{QueuedPrompt{"Needs a key", "/s/keyless.jsonl", std::nullopt}}}))
        << "only the retry is left of the earlier wait";

    // Without this reset the next prompt would go to the keyless session selected above. With
    // nothing selected and no route, the check for a new session fails instead, and the retry copy
    // has no session.
    app.selected_session.reset();
    app.prompt_queue.push_back({"Fresh without runtime", std::nullopt, std::nullopt});
    EXPECT_EQ(prompt_command(app), std::nullopt);
    ASSERT_TRUE(app.delivery.failed_prompt());
    EXPECT_EQ(app.delivery.failed_prompt()->text, "Fresh without runtime");
    EXPECT_EQ(app.delivery.failed_prompt()->session, std::nullopt);
}

TEST(PromptCommand, BlankPromptWithATargetStillSelectsIt) {
    DesktopApp app = chat_app();
    // The target is selected before the text is checked, so the view moves to the session even
    // though nothing is sent.
    app.prompt_queue.push_back({" ", std::string("/s/keyed.jsonl"), std::nullopt});
    EXPECT_EQ(prompt_command(app), std::nullopt);
    EXPECT_EQ(app.selected_session, "/s/keyed.jsonl");
    EXPECT_EQ(app.status, (StatusLine{"Message and attachments cannot both be empty", true}));
}

TEST(SendChatPrompt, WithAttachmentsReturnsTheCompositionAndLeavesTheComposer) {
    DesktopApp app = chat_app();
    app.drafts.chat_prompt = "Just text";
    // Nothing is selected, so the task has no session and the route comes from the default
    // provider and model.
    EXPECT_EQ(app.update(SendChatPrompt{}), (DesktopTask{PromptTask{"Just text", std::nullopt, kRoute, "/work"}}))
        << "a message alone needs no composition";

    app = chat_app();
    app.drafts.chat_prompt = "  Look at these \n";
    app.drafts.attachments = {"/nowhere/a.txt", "/nowhere/dir"};
    // Kept to prove that composing leaves the drafts as typed, including the outer blanks that are
    // trimmed only in the task. If reading an attachment fails, the user still has everything.
    const DesktopDrafts typed = app.drafts;
    EXPECT_EQ(app.update(SendChatPrompt{}),
              (DesktopTask{ComposePromptTask{"Look at these", {"/nowhere/a.txt", "/nowhere/dir"}, std::nullopt, kRoute}}));
    // This flag is the only trace of the pending send: the queue, the delivery state and the
    // status line do not change until the text comes back.
    EXPECT_TRUE(app.composing_prompt);
    EXPECT_EQ(app.drafts, typed) << "the composer empties when the prompt is queued";
    EXPECT_TRUE(app.prompt_queue.empty());
    EXPECT_EQ(app.delivery, DeliveryTracking{});
    EXPECT_EQ(app.status, std::nullopt);

    // A second send while the first is composed is only a status line.
    EXPECT_EQ(app.update(SendChatPrompt{}), std::nullopt);
    EXPECT_EQ(app.status, (StatusLine{"The last message is still being prepared; try again when it is sent", true}));
    EXPECT_EQ(app.drafts, typed);
    EXPECT_TRUE(app.composing_prompt);

    // With a session selected, it is the target and keeps its own route.
    app = chat_app();
    app.update(SelectSession{"/s/keyed.jsonl"});
    app.drafts.attachments = {"/nowhere/a.txt"};
    // The typed text may be empty when there is an attachment. The route is left out because the
    // selected session brings its own.
    EXPECT_EQ(app.update(SendChatPrompt{}),
              (DesktopTask{ComposePromptTask{"", {"/nowhere/a.txt"}, "/s/keyed.jsonl", std::nullopt}}));
}

TEST(SendChatPrompt, TheComposedTextContinuesTheSend) {
    DesktopApp app = chat_app();
    app.drafts.chat_prompt = "Look";
    app.drafts.attachments = {"/nowhere/a.txt"};
    ASSERT_TRUE(app.update(SendChatPrompt{}));
    // The result carries its own session, which is used although nothing was selected when the
    // send began. From here the path is the same as for plain text: dispatch, select the session
    // and empty the composer.
    EXPECT_EQ(app.update(ChatPromptComposed{"composed", "/s/keyed.jsonl", std::nullopt}),
              (DesktopTask{PromptTask{"composed", "/s/keyed.jsonl", std::nullopt, "/work"}}));
    EXPECT_FALSE(app.composing_prompt);
    EXPECT_TRUE(app.drafts.chat_prompt.empty());
    EXPECT_TRUE(app.drafts.attachments.empty());
    EXPECT_EQ(app.delivery, (DeliveryTracking{delivery::Dispatching{QueuedPrompt{"composed", "/s/keyed.jsonl", std::nullopt}}}));
    EXPECT_EQ(app.selected_session, "/s/keyed.jsonl");
    EXPECT_EQ(app.drafts.session_name_draft, "Keyed");

    // With a prompt in flight the composed one queues behind it.
    app.drafts.chat_prompt = "More";
    app.drafts.attachments = {"/nowhere/b.txt"};
    ASSERT_TRUE(app.update(SendChatPrompt{}));
    EXPECT_EQ(app.update(ChatPromptComposed{"second", std::nullopt, kRoute}), std::nullopt);
    EXPECT_EQ(app.prompt_queue, (std::deque<QueuedPrompt>{{"second", std::nullopt, kRoute}}));
    EXPECT_EQ(app.status, (StatusLine{kQueued, false}));
    EXPECT_TRUE(app.drafts.chat_prompt.empty());
    EXPECT_TRUE(app.drafts.attachments.empty());
    EXPECT_FALSE(app.composing_prompt);
}

TEST(SendChatPrompt, WhatIsTypedWhileTheTextIsComposedStaysInTheComposer) {
    DesktopApp app = chat_app();
    app.drafts.chat_prompt = "Look";
    app.drafts.attachments = {"/nowhere/a.txt"};
    ASSERT_TRUE(app.update(SendChatPrompt{}));
    // The draft no longer equals the text that was sent, so it must survive the send. Attachments
    // are compared one by one: a.txt was sent and goes, b.txt was added later and stays.
    app.update(UpdateChatPrompt{"Look, and then"});
    app.drafts.attachments.push_back("/nowhere/b.txt");
    ASSERT_TRUE(app.update(ChatPromptComposed{"composed", std::nullopt, kRoute}));
    EXPECT_EQ(app.drafts.chat_prompt, "Look, and then");
    EXPECT_EQ(app.drafts.attachments, std::vector<std::string>{"/nowhere/b.txt"}) << "the sent attachment goes";
    EXPECT_EQ(app.delivery, (DeliveryTracking{delivery::Dispatching{QueuedPrompt{"composed", std::nullopt, kRoute}}}));
}

TEST(SendChatPrompt, AFailedCompositionIsAnErrorAndKeepsTheComposer) {
    // Composition can go wrong in two ways: an attachment cannot be read, or the text comes back
    // blank. In both cases the error becomes the status line and the composing flag is cleared, so
    // the user can send again at once.
    const std::pair<std::expected<std::string, std::string>, const char*> results[] = {
        {std::unexpected(std::string("Could not read attachment /nowhere/a.txt: gone")),
         "Could not read attachment /nowhere/a.txt: gone"},
        {" \n", "Message and attachments cannot both be empty"},
    };
    for (const auto& [text, error] : results) {
        DesktopApp app = chat_app();
        app.drafts.chat_prompt = "Look";
        app.drafts.attachments = {"/nowhere/a.txt"};
        const DesktopDrafts typed = app.drafts;
        ASSERT_TRUE(app.update(SendChatPrompt{}));
        EXPECT_EQ(app.update(ChatPromptComposed{text, std::nullopt, kRoute}), std::nullopt) << error;
        EXPECT_EQ(app.status, (StatusLine{error, true}));
        EXPECT_EQ(app.drafts, typed) << error;
        EXPECT_TRUE(app.prompt_queue.empty()) << error;
        EXPECT_EQ(app.delivery, DeliveryTracking{}) << error;
        EXPECT_FALSE(app.composing_prompt) << error;
    }
}

class ComposePrompt : public test_support::KivoTree {};

TEST_F(ComposePrompt, TheTaskReadsTheAttachmentsAndHandsBackTheSessionAndRoute) {
    test_support::write_file(tmp / "notes.txt", "remember this");
    Services services;
    // Session and route pass through the task unchanged, because the app needs them to continue
    // the send and does not store them meanwhile.
    const auto composed = run(ComposePromptTask{"Read it", {(tmp / "notes.txt").string()}, "/s/a.jsonl", kRoute}, services);
    const auto* result = std::get_if<ChatPromptComposed>(&composed);
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(result->text) << result->text.error();
    EXPECT_TRUE(result->text->starts_with("Local attachments supplied from the native desktop composer:\n- Text file: "));
    // The attachments come first and the typed message last, with a blank line between them.
    EXPECT_TRUE(result->text->ends_with("remember this\n\nRead it")) << *result->text;
    EXPECT_EQ(result->session, "/s/a.jsonl");
    EXPECT_EQ(result->route, kRoute);

    // A missing attachment comes back as an error inside the same message type, so the app handles
    // success and failure in one place and can clear its composing flag.
    const auto missing = run(ComposePromptTask{"", {(tmp / "gone.txt").string()}, std::nullopt, std::nullopt}, services);
    ASSERT_TRUE(std::holds_alternative<ChatPromptComposed>(missing));
    const auto& failed = std::get<ChatPromptComposed>(missing).text;
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().starts_with("Could not read attachment ")) << failed.error();
}

}  // namespace
}  // namespace desktop
