/*
 * Checks how the list of pending approvals is derived from tasks, the desktop context and a set of
 * skill counts. The tests run build_approvals on hand-made inputs and compare the ids, their order
 * and the wording shown to the user. The last test drives next_approval_from_tasks by itself,
 * which walks the caller's iterator through the task list. The helpers give a task a title made
 * from its id and reduce a result to its ids, so one comparison covers both membership and order.
 */
#include "desktop/control_plane/approvals.hpp"

#include <gtest/gtest.h>
#include "support/kivo_tree.hpp"

namespace desktop::control_plane {
namespace {

// The suites run in a scratch working directory with their own agent and sessions folders.
class Approvals : public test_support::KivoTree {};

ControlTask task(std::string id, ControlTaskStatus status, std::optional<std::string> reason = std::nullopt) {
    ControlTask t;
    t.id = id;
    t.title = "Title " + id;
    t.status = status;
    t.blocked_reason = std::move(reason);
    return t;
}

std::vector<std::string> ids(const std::vector<ControlApproval>& list) {
    std::vector<std::string> out;
    for (const auto& a : list) out.push_back(a.id);
    return out;
}

TEST_F(Approvals, NothingWaiting) {
    DesktopContext ctx;
    // A message alone must not ask for approval: this channel is left disabled, the task is merely
    // Running, and the counts hold no risky or review-needed skills.
    ctx.channel_bindings.resize(1);
    ctx.channel_bindings[0].validation_message = "missing";  // disabled
    EXPECT_TRUE(build_approvals({task("a", ControlTaskStatus::Running)}, ctx, {4, 0, 0, 4}).empty());
}

TEST_F(Approvals, TasksFirstThenFixedOnes) {
    DesktopContext ctx;
    ctx.security.allow_dangerous = true;
    ctx.channel_bindings.resize(2);
    // Both channels qualify, yet the expected list has a single approval-channel-setup: the entry
    // stands for channel setup as a whole, not for one channel.
    ctx.channel_bindings[0].enabled = ctx.channel_bindings[1].enabled = true;
    ctx.channel_bindings[0].validation_message = ctx.channel_bindings[1].validation_message = "missing";
    const std::vector<ControlTask> tasks{
        task("task-1", ControlTaskStatus::AwaitingApproval, "A user or operator confirmation is referenced in the live thread."),
        task("task-2", ControlTaskStatus::Failed), task("task-3", ControlTaskStatus::AwaitingApproval)};
    // The counts read trusted, review-needed, risky and total, so {0, 2, 1, 3} gives "1 risky and
    // 2 review-needed" below.
    const auto list = build_approvals(tasks, ctx, {0, 2, 1, 3});
    EXPECT_EQ(ids(list), (std::vector<std::string>{"approval-task-1", "approval-task-3", "approval-security-override",
                                                   "approval-channel-setup", "approval-skills-provenance"}));
    EXPECT_EQ(list[0].title, "Approval needed for Title task-1");
    EXPECT_EQ(list[0].reason, "A user or operator confirmation is referenced in the live thread.");
    EXPECT_EQ(list[0].task_title, "Title task-1");
    EXPECT_EQ(list[0].action_tab, Tab::Chat);
    // task-3 was built without a blocked_reason, so the standard text takes its place.
    EXPECT_EQ(list[1].reason, "Human approval is required before the next write/send step");
    EXPECT_EQ(list[2].action_tab, Tab::Security);
    EXPECT_EQ(list[3].task_title, "Channel entry");
    EXPECT_EQ(list[4].reason, "1 risky and 2 review-needed skills are loaded outside managed catalogs.");
    EXPECT_EQ(list[4].action_tab, Tab::Skills);

    // With no risky skill the wording switches to the trusted and review-needed counts. The
    // default context adds no entry of its own, which leaves one.
    const auto trusted = build_approvals({}, DesktopContext{}, {4, 1, 0, 5});
    ASSERT_EQ(trusted.size(), 1u);
    EXPECT_EQ(trusted[0].reason,
              "4 trusted and 1 review-needed skills are loaded. Confirm the imported ones before sharing this desktop.");
}

TEST_F(Approvals, NextFromTasksWalksToTheEnd) {
    const std::vector<ControlTask> tasks{task("a", ControlTaskStatus::AwaitingApproval),
                                         task("b", ControlTaskStatus::Running)};
    // The iterator is advanced in place. The first call stops just past "a"; the second skips the
    // running "b", finds nothing and leaves it at the end.
    auto it = tasks.begin();
    EXPECT_EQ(next_approval_from_tasks(it, tasks.end())->id, "approval-a");
    EXPECT_FALSE(next_approval_from_tasks(it, tasks.end()).has_value());
    EXPECT_EQ(it, tasks.end());
}

}  // namespace
}  // namespace desktop::control_plane
