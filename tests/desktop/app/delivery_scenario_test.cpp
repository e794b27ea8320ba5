// Scenarios of a prompt's road through update, without Qt and without threads: the tasks
// update returns are compared, and the reloads they stand for are played by hand.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "app_fixture.hpp"
#include "desktop/app/delivery_texts.hpp"
#include "desktop/app/session_file_stamp.hpp"
#include "desktop/app/snapshot_loaded_steps.hpp"
#include "desktop/common/text.hpp"
#include "support/kivo_tree.hpp"

namespace desktop {
namespace {

// Marks the turn chat_visible, because these scenarios depend on the prompt and its reply being
// found in the visible timeline.
ConversationTurnPreview turn(std::string role, std::vector<TurnBlock> blocks, std::string body = {}) {
    ConversationTurnPreview t;
    t.role_label = std::move(role);
    t.blocks = std::move(blocks);
    t.body = std::move(body);
    t.chat_visible = true;
    return t;
}
ConversationTurnPreview user(std::string text) { return turn("You", {TurnParagraph{text}}, text); }
ConversationTurnPreview assistant(std::string text) { return turn("Assistant", {TurnParagraph{text}}, text); }
// The error travels as a note block and the body stays empty, which sets this turn apart from an
// ordinary assistant reply.
ConversationTurnPreview assistant_error(std::string error) {
    return turn("Assistant", {TurnNote{"Assistant error", std::move(error)}});
}
ConversationTurnPreview tool_turn() { return turn("Tool", {TurnCode{std::nullopt, "ls"}}); }

// The sessions on disk as a reload would list them.
class ChatWorld : public test_support::KivoTree {
protected:
    std::string path_a = (tmp / "a.jsonl").string();
    std::string path_b = (tmp / "b.jsonl").string();
    // Tests edit this map to play what the agent has written so far. A change reaches an app only
    // through the next snapshot, so edit first and then call reload or idle_app.
    std::map<std::string, std::vector<ConversationTurnPreview>> transcripts;

    void SetUp() override {
        touch(path_a, "{}\n");
        touch(path_b, "{}\n");
    }
    // Opens in append mode, so the first call creates the file and later ones make it longer. That
    // lets a test show a session file changing between two reloads.
    static void touch(const std::string& path, std::string_view bytes) {
        std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
    }

    DesktopSnapshot snapshot() const {
        DesktopSnapshot s;
        s.context.cwd = "/work";
        s.context.agent_profiles = {test_support::agent_profile("main", "Main")};
        s.context.defaults.default_provider = "anthropic";
        s.context.defaults.default_model = "claude";
        // Both sessions are listed whether or not they have a transcript; one without an entry
        // gets an empty preview.
        for (const std::string& path : {path_a, path_b}) {
            s.sessions.push_back(test_support::session_row(path, path == path_a ? "A" : "B"));
            SessionConversationPreview preview;
            if (auto it = transcripts.find(path); it != transcripts.end()) preview.turns = it->second;
            s.previews.emplace(path, std::move(preview));
        }
        return s;
    }
    // Builds the message a finished reload would deliver. The live argument names the sessions
    // reported as having a running agent, and leaving it out means there are none. File facts are
    // taken during this call, so any touch has to come before it.
    SnapshotLoaded reload(std::vector<std::string> live = {}) const {
        auto message = test_support::loaded(snapshot());
        message.credentials = credentials();
        message.live_sessions = std::move(live);
        // What the reload task looks at on its worker.
        message.files = reload_file_facts(*message.snapshot, {});
        return message;
    }
    // Holds a usable credential for "anthropic", the snapshot's default provider, and no
    // environment entries, so the result does not depend on the machine running the tests.
    static std::shared_ptr<const CredentialIndex> credentials() {
        return std::make_shared<const CredentialIndex>(
            std::vector<CredentialIndex::StoredCredential>{{"anthropic", true}},
            std::vector<CredentialIndex::EnvCredential>{});
    }
    DesktopApp idle_app() const {
        auto created = DesktopApp::create(std::make_shared<const DesktopSnapshot>(snapshot()), credentials());
        DesktopApp app = std::move(created.app);
        // With the flag still set, a reload would merge its verification request into the one
        // thought to be running and return no task. Clearing it lets an otherwise idle reload
        // return WorkspaceTrustTask.
        app.verification_loading = false;
        return app;
    }
    // Types the text and sends it as the composer would. The result is a PromptTask when the
    // prompt goes out at once and empty when it was queued.
    UpdateResult send(DesktopApp& app, std::string text) {
        app.update(UpdateChatPrompt{std::move(text)});
        return app.update(SendChatPrompt{});
    }
    static ChatPromptFinished accepted(std::string prompt, std::string path, std::optional<std::string> id = {}) {
        return ChatPromptFinished{RpcPromptAccepted{std::move(prompt), false, std::move(path), std::move(id)}};
    }
    static bool is_delayed(const UpdateResult& task) {
        return task && std::holds_alternative<DelayedReloadTask>(task->as_variant());
    }
};

// Walks one prompt through the phases Dispatching, Accepted, AwaitingWrite, Running and Idle, one
// message at a time.
TEST_F(ChatWorld, AcceptedPromptIsFollowedByDelayedReloadsUntilTheReplyShows) {
    DesktopApp app = idle_app();
    app.update(SelectSession{path_a});
    EXPECT_EQ(send(app, "hello"), DesktopTask(PromptTask{"hello", path_a, std::nullopt, "/work"}));
    EXPECT_EQ(app.delivery.phase(), DeliveryState::Dispatching);
    EXPECT_TRUE(app.drafts.chat_prompt.empty());

    EXPECT_EQ(app.update(accepted("hello", path_a, "sid")), DesktopTask(ReloadSnapshotTask{}));
    EXPECT_EQ(app.delivery.phase(), DeliveryState::Accepted);
    EXPECT_EQ(app.status, (StatusLine{"Prompt accepted. The selected session is now running and you can keep sending.",
                                      false}));

    // The transcript is still empty, so the prompt has not been found although the run is live.
    // This reload counts as the first one awaited.
    EXPECT_TRUE(is_delayed(app.update(reload({path_a}))));
    EXPECT_EQ(app.delivery.phase(), DeliveryState::AwaitingWrite);
    EXPECT_EQ(app.delivery.awaited_reloads(), 1);

    // The prompt now shows without a reply. The wait for the write is over, so awaited_prompt
    // empties and the session is tracked as running instead.
    transcripts[path_a] = {user("hello")};
    EXPECT_TRUE(is_delayed(app.update(reload({path_a}))));
    EXPECT_EQ(app.delivery.phase(), DeliveryState::Running);
    EXPECT_EQ(app.delivery.running_session(), path_a);
    EXPECT_FALSE(app.delivery.awaited_prompt());

    transcripts[path_a] = {user("hello"), assistant("hi")};
    // The reply is there and no run is live, so polling ends. With no prompt queued, the reload
    // goes on to the verification load, which begins with the trust task.
    EXPECT_EQ(app.update(reload()), DesktopTask(WorkspaceTrustTask{"/work"}));
    EXPECT_EQ(app.delivery.phase(), DeliveryState::Idle);
    EXPECT_FALSE(app.delivery.running_session());
    EXPECT_FALSE(app.refreshing);
}

TEST_F(ChatWorld, AnAcceptedPromptThatNeverShowsIsGivenUpWithTheNoticeAndCanBeRetried) {
    DesktopApp app = idle_app();
    app.update(SelectSession{path_a});
    send(app, "hello");
    // The id has 33 characters; the notice keeps the first eight and the last eight around an
    // ellipsis.
    const std::string id = "0123456789abcdef-0123456789abcdef";
    app.update(accepted("hello", path_a, id));
    // Six reloads without the prompt are each answered by another delayed one. The seventh, after
    // the loop, gives up and turns the awaited prompt into a failed one that keeps its text and
    // session.
    for (int i = 1; i <= 6; ++i) {
        ASSERT_TRUE(is_delayed(app.update(reload()))) << "reload " << i;
        EXPECT_EQ(app.delivery.awaited_reloads(), i);
    }
    app.update(reload());
    EXPECT_EQ(app.delivery.phase(), DeliveryState::NeedsRetry);
    EXPECT_FALSE(app.delivery.awaited_prompt());
    ASSERT_TRUE(app.delivery.failed_prompt());
    EXPECT_EQ(app.delivery.failed_prompt()->text, "hello");
    EXPECT_EQ(app.delivery.failed_prompt()->session, path_a);
    ASSERT_TRUE(app.status);
    EXPECT_TRUE(app.status->is_error);
    EXPECT_EQ(app.status->text,
              "Prompt dispatch was acknowledged, but the message never appeared in the visible session timeline. The "
              "run likely failed before persistence or switched threads. Session ID: 01234567…89abcdef");

    EXPECT_EQ(app.update(RetryFailedChatPrompt{}), DesktopTask(PromptTask{"hello", path_a, std::nullopt, "/work"}));
}

TEST_F(ChatWorld, TheGiveUpNoticeFollowsTheLanguageDraft) {
    DesktopApp app = idle_app();
    app.update(SelectSession{path_a});
    send(app, "hello");
    app.update(accepted("hello", path_a));
    // Six reloads use up the wait, so the next one brings the notice. The copy is taken at that
    // point and differs just in its language draft. No session id was accepted, so the text ends
    // without one.
    for (int i = 0; i < 6; ++i) app.update(reload());
    DesktopApp zh = app;
    zh.drafts.language_draft = "zh";
    auto message = reload();
    zh.update(message);
    EXPECT_EQ(zh.status->text, "消息已被接受，但始终没有出现在当前可见会话时间线中。运行很可能在落盘前失败，或切换到了别的线程。");
}

TEST_F(ChatWorld, QueuedPromptsGoOutInOrderAfterEachRun) {
    DesktopApp app = idle_app();
    app.update(SelectSession{path_a});
    send(app, "first");
    // An empty result means nothing was started: a prompt is already in flight, so this one and
    // the next are put in the queue.
    EXPECT_FALSE(send(app, "second"));
    EXPECT_FALSE(send(app, "third"));
    EXPECT_EQ(app.status, (StatusLine{"Message queued. It will send after the current run finishes.", false}));
    EXPECT_EQ(app.prompt_queue.size(), 2u);

    app.update(accepted("first", path_a));
    transcripts[path_a] = {user("first"), assistant("one")};
    // One reload does two things here: it sees the reply that ends the first run and hands over
    // the head of the queue. The queued prompt takes the place of the verification task.
    EXPECT_EQ(app.update(reload()), DesktopTask(PromptTask{"second", path_a, std::nullopt, "/work"}));

    app.update(accepted("second", path_a));
    transcripts[path_a].push_back(user("second"));
    transcripts[path_a].push_back(assistant("two"));
    EXPECT_EQ(app.update(reload()), DesktopTask(PromptTask{"third", path_a, std::nullopt, "/work"}));
    EXPECT_TRUE(app.prompt_queue.empty());
}

TEST_F(ChatWorld, AFailedPromptStaysRetryableWhileTheQueueWaits) {
    DesktopApp app = idle_app();
    app.update(SelectSession{path_a});
    send(app, "first");
    send(app, "second");
    // The failure returns no task, so the waiting prompt is not sent on the heels of a failed one.
    // The failed text is held apart from the queue, which still has its single entry.
    EXPECT_FALSE(app.update(ChatPromptFinished{std::unexpected("Prompt failed: RPC prompt failed")}));
    EXPECT_EQ(app.delivery.phase(), DeliveryState::NeedsRetry);
    EXPECT_EQ(app.status, (StatusLine{"Prompt failed: RPC prompt failed", true}));
    EXPECT_FALSE(app.delivery.prompt_in_flight());
    EXPECT_FALSE(app.refreshing);
    EXPECT_EQ(failed_prompt_text(app), "first");
    EXPECT_EQ(app.prompt_queue.size(), 1u);

    // The retry joins the queue behind the prompt that waited; both go out in turn.
    EXPECT_EQ(app.update(RetryFailedChatPrompt{}), DesktopTask(PromptTask{"second", path_a, std::nullopt, "/work"}));
    ASSERT_EQ(app.prompt_queue.size(), 1u);
    EXPECT_EQ(app.prompt_queue.front().text, "first");
    app.update(accepted("second", path_a));
    transcripts[path_a] = {user("second"), assistant("two")};
    // The retried text has been through the queue and is sent to the session it first failed in.
    EXPECT_EQ(app.update(reload()), DesktopTask(PromptTask{"first", path_a, std::nullopt, "/work"}));
}

TEST_F(ChatWorld, AFailedPromptWithNothingQueuedStartsNothingAndKeepsTheRetry) {
    DesktopApp app = idle_app();
    app.update(SelectSession{path_a});
    send(app, "only");
    EXPECT_FALSE(app.update(ChatPromptFinished{std::unexpected("Prompt failed: x")}));
    // Nothing waits ahead of the retried prompt, so it goes out at once rather than staying
    // queued.
    EXPECT_EQ(app.update(RetryFailedChatPrompt{}), DesktopTask(PromptTask{"only", path_a, std::nullopt, "/work"}));
}

TEST_F(ChatWorld, RetryFreshSendsTheUnansweredTurnToANewSessionOnTheSessionsRoute) {
    // A tool turn after the user's message does not count as an answer, so "please" can still be
    // retried.
    transcripts[path_a] = {user("please"), tool_turn()};
    DesktopApp app = idle_app();
    app.update(SelectSession{path_a});
    auto task = app.update(RetryUnansweredChatPrompt{});
    // The task names no session, which makes it start a new one, and so it has to carry a route.
    // The selection is dropped in the same step, with fresh_session_pending marking that the new
    // session is still to come.
    EXPECT_EQ(task, DesktopTask(PromptTask{"please", std::nullopt, PromptRoute{"main", "anthropic", "claude"}, "/work"}));
    EXPECT_FALSE(app.selected_session);
    EXPECT_TRUE(app.fresh_session_pending);

    DesktopApp answered = idle_app();
    transcripts[path_b] = {user("q"), assistant("a")};
    // Rebuilt because an app keeps the snapshot it was created from; the one made before path_b
    // got its turns would not know the answer.
    answered = idle_app();
    answered.update(SelectSession{path_b});
    EXPECT_FALSE(answered.update(RetryUnansweredChatPrompt{}));
    EXPECT_EQ(answered.status,
              (StatusLine{"The selected thread has no unanswered user turn to retry", true}));
}

TEST_F(ChatWorld, RetrySendOffersNothingForAnotherSession) {
    DesktopApp app = idle_app();
    app.update(SelectSession{path_a});
    send(app, "x");
    app.update(ChatPromptFinished{std::unexpected("boom")});
    // The failed prompt belongs to path_a. Retrying from path_b must not send it into the wrong
    // conversation, so the request ends in an error status.
    app.update(SelectSession{path_b});
    EXPECT_FALSE(app.update(RetryFailedChatPrompt{}));
    EXPECT_EQ(app.status, (StatusLine{"There is no failed prompt ready to retry", true}));
}

TEST_F(ChatWorld, AnUnansweredLookingSessionWithoutALiveRunStopsPollingAndServesTheQueue) {
    transcripts[path_a] = {user("left behind")};
    DesktopApp app = idle_app();
    app.update(SelectSession{path_a});
    // Pushed straight into the queue, because the point is how a reload serves it once polling
    // stops.
    app.prompt_queue.push_back(QueuedPrompt{"next", path_a, std::nullopt});
    int polls = 0;
    UpdateResult task = app.update(reload());
    // The cap of 20 ends the loop if polling never stops; the count below would then fail instead
    // of the test hanging.
    while (is_delayed(task) && polls < 20) {
        ++polls;
        task = app.update(reload());
    }
    // The first reload also asks for a delayed one, and each pass answers the previous request. So
    // the limit is the number of delayed results, and the reload after them drops the running
    // session and sends "next".
    EXPECT_EQ(polls, RUNNING_POLL_UNCHANGED_LIMIT);
    EXPECT_FALSE(app.delivery.running_session());
    EXPECT_EQ(app.delivery.phase(), DeliveryState::Dispatching);
    EXPECT_EQ(task, DesktopTask(PromptTask{"next", path_a, std::nullopt, "/work"}));
}

TEST_F(ChatWorld, ARunningSessionIsPolledWhileALiveRunOrItsFileChanges) {
    transcripts[path_a] = {user("working")};
    DesktopApp app = idle_app();
    app.update(SelectSession{path_a});
    // The file does not change during these reloads; the live run alone keeps the polling going.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(is_delayed(app.update(reload({path_a})))) << i;
    // Now no run is reported live, but the file grows before each reload, which is enough to keep
    // polling.
    for (int i = 0; i < 10; ++i) {
        touch(path_a, "x\n");
        ASSERT_TRUE(is_delayed(app.update(reload()))) << i;
    }
    int polls = 0;
    while (is_delayed(app.update(reload()))) ASSERT_LT(++polls, 10);
    // One less than in the test above: the last reload of the loop had already seen the file in
    // its present state, so the first unchanged reload here is the second look at it.
    EXPECT_EQ(polls, RUNNING_POLL_UNCHANGED_LIMIT - 1);
    EXPECT_EQ(app.delivery.phase(), DeliveryState::Idle);
    // A later reload of the same unchanged file does not start the polling again.
    EXPECT_FALSE(is_delayed(app.update(reload())));
}

// Every way back to Idle from a prompt being waited for (its session, id and reloads set)
// leaves exactly the same state: nothing awaited, nothing running, no retry.
TEST_F(ChatWorld, EveryPathToIdleLeavesTheSameState) {
    // A route from the awaited state back to Idle; the name is printed when its checks fail.
    struct Path {
        const char* name;
        std::function<void(DesktopApp&)> walk;
    };
    const Path paths[] = {
        {"the reply shows",
         [&](DesktopApp& app) {
             transcripts[path_a] = {user("hello"), assistant("hi")};
             app.update(reload());
         }},
        {"the thread is reset", [](DesktopApp& app) { app.update(ClearChatComposer{}); }},
        {"nothing writes the unanswered session any more",
         [&](DesktopApp& app) {
             // The prompt shows but no reply follows and no run is live, so the session is polled
             // until the unchanged limit ends it. The bound of 10 stops a loop that would not end.
             transcripts[path_a] = {user("hello")};
             for (int polls = 0; is_delayed(app.update(reload())); ++polls) ASSERT_LT(polls, 10);
         }},
    };
    const DeliveryTracking idle{delivery::Idle{}};
    for (const Path& path : paths) {
        // The walks write into the shared transcripts, so without this the next route would start
        // with the prompt already visible and never reach AwaitingWrite.
        transcripts.clear();
        DesktopApp app = idle_app();
        app.update(SelectSession{path_a});
        send(app, "hello");
        app.update(accepted("hello", path_a, "sid"));
        ASSERT_TRUE(is_delayed(app.update(reload())));
        // Prompt, session, id and reload count are all set at this point, so a field that a route
        // forgets to reset shows up in the comparison with idle.
        ASSERT_EQ(app.delivery, (DeliveryTracking{delivery::AwaitingWrite{"hello", path_a, "sid", 1}})) << path.name;

        path.walk(app);
        EXPECT_EQ(app.delivery, idle) << path.name;
        EXPECT_FALSE(app.delivery.awaited_session_path()) << path.name;
        EXPECT_FALSE(app.delivery.running_session()) << path.name;
        EXPECT_EQ(app.delivery.failed_prompt(), nullptr) << path.name;
    }
}

TEST_F(ChatWorld, OnlyAnAssistantErrorAfterTheLastUserTurnAsksForARetry) {
    // The error in path_a comes before the later user turn "b", which got a reply, so it no longer
    // matters. In path_b the error follows the last user turn, and the partial reply between them
    // does not cancel it.
    transcripts[path_a] = {user("a"), assistant_error("old"), user("b"), assistant("fine")};
    transcripts[path_b] = {user("a"), assistant("partial"), assistant_error("529 overloaded")};
    DesktopApp app = idle_app();
    app.update(SelectSession{path_a});
    app.update(reload());
    EXPECT_EQ(app.delivery.phase(), DeliveryState::Idle);
    app.update(SelectSession{path_b});
    app.update(reload());
    EXPECT_EQ(app.delivery.phase(), DeliveryState::NeedsRetry);
}

TEST_F(ChatWorld, APromptQueuedBehindANewThreadFollowsItInsteadOfStartingAnother) {
    DesktopApp app = idle_app();
    const PromptRoute route{"main", "anthropic", "claude"};
    // No session is selected, so the task carries a route in place of a path.
    EXPECT_EQ(send(app, "first"), DesktopTask(PromptTask{"first", std::nullopt, route, "/work"}));
    EXPECT_FALSE(send(app, "second"));
    // The agent named no session file; the reload finds the new thread by its prompt.
    app.update(ChatPromptFinished{RpcPromptAccepted{"first", true, std::nullopt, std::nullopt}});
    transcripts[path_b] = {user("first"), assistant("one")};
    // The queued prompt was written before the thread had a path. The reload matches the thread by
    // the text "first", selects it and gives its path to "second", which keeps the route it was
    // queued with.
    EXPECT_EQ(app.update(reload()), DesktopTask(PromptTask{"second", path_b, route, "/work"}));
    EXPECT_EQ(app.selected_session, path_b);
    EXPECT_FALSE(app.fresh_session_pending);
    EXPECT_EQ(app.delivery.awaited_session_path(), path_b);
}

TEST_F(ChatWorld, ARunThatEndsInAnAssistantErrorKeepsTheQueueWaitingOneReload) {
    transcripts[path_a] = {user("q")};
    DesktopApp app = idle_app();
    app.update(SelectSession{path_a});
    // The live run puts the session into Running, so the reload below sees a run end rather than
    // an old error.
    ASSERT_TRUE(is_delayed(app.update(reload({path_a}))));
    ASSERT_EQ(app.delivery.running_session(), path_a);
    app.prompt_queue.push_back(QueuedPrompt{"next", path_a, std::nullopt});

    // The next reload sees the run's error.
    transcripts[path_a] = {user("q"), assistant_error("529 overloaded")};
    // The error ends the run, but this reload returns the verification task instead of the queued
    // prompt, so the user sees the failure before anything else is sent.
    EXPECT_EQ(app.update(reload()), DesktopTask(WorkspaceTrustTask{"/work"}));
    EXPECT_EQ(app.delivery.phase(), DeliveryState::NeedsRetry);
    EXPECT_FALSE(app.delivery.running_session());
    EXPECT_EQ(app.prompt_queue.size(), 1u);
    // The phase asks for a retry without a failed prompt to offer: the turn came from the
    // transcript and was not sent through this app.
    EXPECT_EQ(app.delivery.failed_prompt(), nullptr);

    // The next reload, with nothing running, serves it.
    app.verification_loading = false;
    EXPECT_EQ(app.update(reload()), DesktopTask(PromptTask{"next", path_a, std::nullopt, "/work"}));
}

TEST_F(ChatWorld, AReloadWhileThePromptIsBeingHandedOverDoesNotSpendTheWait) {
    DesktopApp app = idle_app();
    app.update(SelectSession{path_a});
    send(app, "hello");
    EXPECT_FALSE(is_delayed(app.update(reload())));
    // The agent has not accepted the prompt yet, so its absence from the timeline proves nothing.
    // Counting such reloads would bring the give-up notice closer before the wait has begun.
    EXPECT_EQ(app.delivery.awaited_reloads(), 0);
    EXPECT_EQ(app.delivery.phase(), DeliveryState::Dispatching);
    EXPECT_EQ(app.delivery.awaited_prompt(), "hello");
}

TEST_F(ChatWorld, VerificationLoadsAreCoalescedToOneRunningAndOnePending) {
    DesktopApp app = idle_app();
    EXPECT_EQ(app.update(reload()), DesktopTask(WorkspaceTrustTask{"/work"}));
    // This reload, the next one and the explicit request all arrive during the first load and
    // merge into a single pending one.
    EXPECT_FALSE(app.update(reload()));
    EXPECT_FALSE(app.update(reload()));
    EXPECT_FALSE(app.update(RequestVerificationRecommendation{}));
    // Finishing the first load starts the pending one at once, so the loading flag stays set while
    // the first error is already stored. The second result finds nothing pending and clears the
    // flag.
    EXPECT_EQ(app.update(VerificationRecommendationLoaded{std::unexpected("first")}),
              DesktopTask(WorkspaceTrustTask{"/work"}));
    EXPECT_TRUE(app.verification_loading);
    EXPECT_EQ(app.verification_error, "first");
    EXPECT_FALSE(app.update(VerificationRecommendationLoaded{std::unexpected("second")}));
    EXPECT_FALSE(app.verification_loading);
    EXPECT_EQ(app.verification_error, "second");
}

TEST_F(ChatWorld, AnAcceptedNewSessionIsSelectedAndGivenToQueuedPromptsWithoutOne) {
    DesktopApp app = idle_app();
    EXPECT_EQ(send(app, "start"),
              DesktopTask(PromptTask{"start", std::nullopt, PromptRoute{"main", "anthropic", "claude"}, "/work"}));
    // Has neither session nor route, as the new thread has no path to give it yet.
    app.prompt_queue.push_back(QueuedPrompt{"later", std::nullopt, std::nullopt});
    app.update(ChatPromptFinished{RpcPromptAccepted{"start", true, path_b, std::nullopt}});
    EXPECT_EQ(app.selected_session, path_b);
    // The acceptance names the session file, so the selection and the waiting prompt take that
    // path at once, with no reload needed. Otherwise "later" would open another new thread.
    EXPECT_EQ(app.prompt_queue.front().session, path_b);
    EXPECT_EQ(app.status->text, "Prompt accepted. The new session is now selected and running.");
}

}  // namespace
}  // namespace desktop
