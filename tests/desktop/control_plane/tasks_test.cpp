#include "desktop/control_plane/tasks.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "support/kivo_tree.hpp"

namespace desktop::control_plane {
namespace {

// The suites run in a scratch working directory with their own agent and sessions folders.
class TaskStatus : public test_support::KivoTree {};

class Tasks : public test_support::KivoTree {};

using namespace cp_test;
using S = ControlTaskStatus;

const SessionConversationPreview kTalk = preview({turn("You", "build it"), turn("Assistant", "ok")});
const SessionConversationPreview kTools =
    preview({turn("You", "build it"), turn("Assistant", "ok"), turn("Tool · bash", "done")});
const SessionConversationPreview kUserOnly = preview({turn("You", "hello")});
const SessionConversationPreview kNoUser = preview({turn("Assistant", "hi")});

struct StatusCase {
    const char* name;
    std::int64_t age;
    bool lacks_key;
    std::string thread;
    const SessionConversationPreview* preview;
    std::uint64_t messages;
    S expected;
};

TEST_F(TaskStatus, CascadeTable) {
    const std::int64_t week = 7 * kDay;
    const std::vector<StatusCase> cases{
        {"eight days, everything else", 8 * kDay, true, "approve error", &kTools, 9, S::Archived},
        {"just over a week", week + 1, false, "", &kTools, 9, S::Archived},
        {"exactly a week", week, false, "", &kTools, 9, S::Completed},
        {"no key beats approval", kDay, true, "please approve", &kTools, 9, S::Blocked},
        {"approval word", kDay, false, "you approve", &kTools, 9, S::AwaitingApproval},
        {"non-human", kDay, false, "non-human reviewer", &kTools, 9, S::AwaitingApproval},
        {"approval before failure", kDay, false, "error: confirm", &kTools, 9, S::AwaitingApproval},
        {"errors is a failure", kDay, false, "two errors", &kTools, 9, S::Failed},
        {"denied", kDay, false, "access denied", &kTools, 9, S::Failed},
        {"invalid", kDay, false, "invalid input", &kTools, 9, S::Failed},
        {"no preview", kDay, false, "", nullptr, 9, S::Intake},
        {"no user turn", kDay, false, "", &kNoUser, 9, S::Intake},
        {"no assistant turn", kDay, false, "", &kUserOnly, 9, S::Clarifying},
        {"talk, four messages", 20 * kMinute, false, "", &kTalk, 4, S::Planned},
        {"talk, five messages, 20 minutes", 20 * kMinute, false, "", &kTalk, 5, S::Ready},
        {"talk, five messages, 10 minutes", 10 * kMinute, false, "", &kTalk, 5, S::Running},
        {"tools, exactly 15 minutes", 15 * kMinute, false, "", &kTools, 9, S::Running},
        {"tools, 15 minutes and 1 ms", 15 * kMinute + 1, false, "", &kTools, 9, S::Verifying},
        {"tools, 2 hours", 2 * kHour, false, "", &kTools, 9, S::Verifying},
        {"tools, exactly 3 hours", 3 * kHour, false, "", &kTools, 9, S::Verifying},
        {"tools, 3 hours and 1 ms", 3 * kHour + 1, false, "", &kTools, 9, S::Completed},
        {"tools, 4 hours", 4 * kHour, false, "", &kTools, 9, S::Completed},
        {"future activity", -kHour, false, "", &kTools, 9, S::Running},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StatusSignals s{c.age, c.lacks_key, c.thread, c.preview, c.messages};
        EXPECT_EQ(derive_task_status(s), c.expected);
    }
}

TEST_F(TaskStatus, PriorityBoundaries) {
    EXPECT_EQ(task_priority(-kDay), "High");
    EXPECT_EQ(task_priority(30 * kMinute), "High");
    EXPECT_EQ(task_priority(kHour), "High");
    EXPECT_EQ(task_priority(kHour + 1), "Active");
    EXPECT_EQ(task_priority(2 * kHour), "Active");
    EXPECT_EQ(task_priority(8 * kHour), "Active");
    EXPECT_EQ(task_priority(8 * kHour + 1), "Normal");
    EXPECT_EQ(task_priority(9 * kHour), "Normal");
}

TEST_F(Tasks, ElevenRowsGiveTenNewestFirst) {
    std::vector<SessionRow> rows;
    for (int i = 0; i < 11; ++i) rows.push_back(row("session-" + std::to_string(i), kNow - (i % 3) * kHour));
    const auto tasks = build_tasks(rows, {}, {"openai", "gpt"}, fixed_env());
    ASSERT_EQ(tasks.size(), 10u);
    EXPECT_TRUE(std::ranges::none_of(tasks, [](const ControlTask& t) { return t.session_id == "session-10"; }));
    // Equal times keep row order.
    EXPECT_EQ(tasks[0].session_id, "session-0");
    EXPECT_EQ(tasks[1].session_id, "session-3");
    EXPECT_EQ(tasks[9].session_id, "session-8");
}

TEST_F(Tasks, FieldsOfOneTask) {
    auto r = row("0123456789abcdef", kNow - 2 * kHour, "anthropic", "");
    r.cwd = "/work/proj/";
    PreviewMap previews{{r.path, preview({turn("You", "Please APPROVE the plan")})}};
    previews[r.path].provider = "anthropic";
    previews[r.path].model = "claude";
    const auto tasks = build_tasks({r}, previews, {"openai", "gpt"}, fixed_env({"anthropic"}));
    ASSERT_EQ(tasks.size(), 1u);
    const auto& t = tasks[0];
    EXPECT_EQ(t.id, "task-89abcdef");
    EXPECT_EQ(t.workspace, "proj");
    EXPECT_EQ(t.owner, "main");
    EXPECT_EQ(t.runtime_label, "anthropic / claude");  // the row has no model
    EXPECT_EQ(t.status, S::AwaitingApproval);
    EXPECT_EQ(t.priority, "Active");
    EXPECT_EQ(t.next_action, "Collect the pending human approval");
    EXPECT_EQ(t.blocked_reason, "A user or operator confirmation is referenced in the live thread.");
    EXPECT_EQ(t.acceptance_criteria, "Every task should leave an artifact, a next action, and a recoverable run state.");
    EXPECT_EQ(t.artifact_count, 0u);
    EXPECT_EQ(t.updated_at_ms, r.last_active_ms);
}

TEST_F(Tasks, ProviderWithoutKeyBlocksWhateverTheThreadSays) {
    auto r = row("abc", kNow - kDay, "mistral", "large");
    r.agent_profile_id = "";
    PreviewMap previews{{r.path, preview({turn("You", "approve")})}};
    const auto t = build_tasks({r}, previews, {}, fixed_env({"openai"})).at(0);
    EXPECT_EQ(t.id, "task-abc");
    EXPECT_EQ(t.owner, "");
    EXPECT_EQ(t.status, S::Blocked);
    EXPECT_EQ(t.blocked_reason, "The routed provider is missing a usable API key.");
    EXPECT_EQ(t.next_action, "Repair the route, policy, or environment blocker");
}

TEST_F(Tasks, NoProviderAnywhereIsNotBlocked) {
    auto r = row("abc", kNow - kDay, "", "");
    const auto t = build_tasks({r}, {}, {"  ", ""}, fixed_env({})).at(0);
    EXPECT_EQ(t.status, S::Intake);
    EXPECT_EQ(t.runtime_label, "Route unresolved");
    EXPECT_FALSE(t.blocked_reason.has_value());
}

TEST_F(Tasks, EvidenceCountAndAcceptance) {
    auto r = row("abc", kNow - 4 * kHour);
    PreviewMap previews{{r.path, preview({turn("You", "go"), turn("Assistant", "plan"), turn("Tool · read", "x"),
                                          turn("Bash", "ls"), turn("Summary", "s"), turn("Custom · x", "c")})}};
    auto t = build_tasks({r}, previews, {}, fixed_env()).at(0);
    EXPECT_EQ(t.status, S::Completed);
    EXPECT_EQ(t.artifact_count, 4u);
    EXPECT_EQ(t.acceptance_criteria, "Completion is acceptable because the thread already has retained evidence.");
    EXPECT_EQ(t.priority, "Active");

    auto running = row("def", kNow - 5 * kMinute);
    PreviewMap p2{{running.path, previews.begin()->second}};
    t = build_tasks({running}, p2, {}, fixed_env()).at(0);
    EXPECT_EQ(t.status, S::Running);
    EXPECT_EQ(t.acceptance_criteria, "Keep a tool log, decision note, or test result attached to the active run.");
}

TEST_F(Tasks, AgeSaturatesInsteadOfWrapping) {
    auto r = row("abc", std::numeric_limits<std::int64_t>::min());
    const auto t = build_tasks({r}, {}, {}, fixed_env()).at(0);
    EXPECT_EQ(t.status, S::Archived);
    EXPECT_EQ(t.priority, "Normal");
    auto future = row("def", std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(build_tasks({future}, {}, {}, fixed_env()).at(0).priority, "High");
}

TEST_F(Tasks, SortIsStableNewestFirst) {
    std::vector<ControlTask> tasks(4);
    const std::int64_t times[] = {5, 9, 5, -3};
    for (int i = 0; i < 4; ++i) {
        tasks[i].id = std::to_string(i);
        tasks[i].updated_at_ms = times[i];
    }
    sort_tasks_by_recency(tasks);
    std::string order;
    for (const auto& t : tasks) order += t.id;
    EXPECT_EQ(order, "1023");
}

}  // namespace
}  // namespace desktop::control_plane
