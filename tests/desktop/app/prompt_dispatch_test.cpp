#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "desktop/app/delivery_texts.hpp"
#include "desktop/app/prompt_dispatch.hpp"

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
    app.credentials = std::make_shared<const CredentialIndex>(
        std::vector<CredentialIndex::StoredCredential>{{"openai", true}}, std::vector<CredentialIndex::EnvCredential>{});
    return app;
}

const PromptRoute kRoute{"main", "openai", "gpt-x"};

TEST(SendOrQueue, DispatchesAtOnceWhenIdle) {
    DesktopApp app = chat_app();
    app.drafts.chat_prompt = "typed";
    app.drafts.attachments = {"/a"};
    auto task = send_or_queue_prompt(app, "Hello", std::string("/s/keyed.jsonl"), std::nullopt);
    ASSERT_TRUE(task);
    EXPECT_EQ(*task, (DesktopTask{PromptTask{"Hello", "/s/keyed.jsonl", std::nullopt, "/work"}}));
    EXPECT_TRUE(app.prompt_queue.empty());
    EXPECT_TRUE(app.drafts.chat_prompt.empty());
    EXPECT_TRUE(app.drafts.attachments.empty());
    EXPECT_TRUE(app.delivery.prompt_in_flight());
    EXPECT_EQ(app.delivery.phase(), DeliveryState::Dispatching);
    EXPECT_EQ(app.delivery.awaited_prompt(), "Hello");
    ASSERT_TRUE(app.delivery.failed_prompt());
    EXPECT_EQ(app.delivery.failed_prompt()->session, "/s/keyed.jsonl");
    EXPECT_FALSE(app.fresh_session_pending);
    EXPECT_EQ(app.selected_session, "/s/keyed.jsonl");
    EXPECT_EQ(app.drafts.session_name_draft, "Keyed");
}

TEST(SendOrQueue, QueuesWhileARunIsInFlight) {
    DesktopApp app = chat_app();
    app.delivery.state = delivery::Running{"/s/keyed.jsonl", std::nullopt};
    EXPECT_EQ(send_or_queue_prompt(app, "Next", std::nullopt, kRoute), std::nullopt);
    EXPECT_EQ(app.prompt_queue, (std::deque<QueuedPrompt>{{"Next", std::nullopt, kRoute}}));
    EXPECT_EQ(app.status, (StatusLine{kQueued, false}));
}

TEST(SendOrQueue, RefusalsLeaveTheComposer) {
    DesktopApp app = chat_app();
    app.drafts.chat_prompt = "keep me";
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
    const DesktopApp before = app;
    EXPECT_EQ(prompt_command(app), std::nullopt);
    EXPECT_EQ(app.status, before.status);
    EXPECT_EQ(app.delivery, before.delivery);
}

TEST(PromptCommand, APromptQueuedWithoutSessionGoesToTheSessionSelectedByNow) {
    DesktopApp app = chat_app();
    app.selected_session = "/s/keyed.jsonl";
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
    EXPECT_EQ(app.delivery.failed_prompt()->session, "/s/keyless.jsonl");
}

TEST(PromptCommand, FailedPreflightKeepsThePromptForRetry) {
    DesktopApp app = chat_app();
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
    EXPECT_EQ(app.delivery, (DeliveryTracking{delivery::Idle{QueuedPrompt{"Needs a key", "/s/keyless.jsonl", std::nullopt}}}))
        << "only the retry is left of the earlier wait";

    app.selected_session.reset();
    app.prompt_queue.push_back({"Fresh without runtime", std::nullopt, std::nullopt});
    EXPECT_EQ(prompt_command(app), std::nullopt);
    ASSERT_TRUE(app.delivery.failed_prompt());
    EXPECT_EQ(app.delivery.failed_prompt()->text, "Fresh without runtime");
    EXPECT_EQ(app.delivery.failed_prompt()->session, std::nullopt);
}

TEST(PromptCommand, BlankPromptWithATargetStillSelectsIt) {
    DesktopApp app = chat_app();
    app.prompt_queue.push_back({" ", std::string("/s/keyed.jsonl"), std::nullopt});
    EXPECT_EQ(prompt_command(app), std::nullopt);
    EXPECT_EQ(app.selected_session, "/s/keyed.jsonl");
    EXPECT_EQ(app.status, (StatusLine{"Message and attachments cannot both be empty", true}));
}

}  // namespace
}  // namespace desktop
