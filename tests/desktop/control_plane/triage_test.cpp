/*
 * Checks how a desktop's state becomes one triage verdict. gather_triage_inputs counts conditions
 * out of checks, tasks, approvals, workers and the context; derive_triage turns such counts into a
 * severity, an ordered driver list and an action target. The cascade test skips the gathering and
 * feeds hand-made inputs, one altered healthy value per table row. The second test builds a
 * context, gathers from it, then changes that context and the scratch folder and gathers again, so
 * the order of its statements matters.
 */
#include "desktop/control_plane/triage.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "fixtures.hpp"
#include "support/kivo_tree.hpp"

namespace desktop::control_plane {
namespace {

// The suites run in a scratch working directory with their own agent and sessions folders.
class Triage : public test_support::KivoTree {};

using D = TriageDriver;
using S = TriageSeverity;

// A healthy desktop: every doctrine file, daily notes, nothing blocked.
TriageInputs healthy() {
    // Fields not set here keep their TriageInputs defaults, and those must count as healthy too:
    // the "nothing" row passes this value on unchanged and expects Nominal.
    TriageInputs in;
    in.doctrine_files = 3;
    in.daily_learning = true;
    in.network = NetworkState::Online;
    return in;
}

// One row of the table. change edits a healthy input in place; drivers is the exact expected order
// and must not be empty, because its front is also the expected primary driver.
struct Case {
    const char* name;
    std::function<void(TriageInputs&)> change;
    S severity;
    std::vector<D> drivers;
    ControlActionTarget target;
};

TEST_F(Triage, CascadeAndDriverOrder) {
    const std::vector<Case> cases{
        {"nothing", [](TriageInputs&) {}, S::Healthy, {D::Nominal}, ControlSection::Overview},
        {"blocked heartbeat, blocked tasks, doctrine gap",
         [](TriageInputs& in) {
             // Two blocked tasks still add only one driver, and 2 doctrine files already fall
             // short of the healthy 3. The blocked heartbeat leads, so the target is Security and
             // not Automations or Memory.
             in.heartbeat = RuntimeHeartbeat::Blocked;
             in.blocked_tasks = 2;
             in.doctrine_files = 2;
         },
         S::Critical, {D::HeartbeatBlocked, D::BlockedTasks, D::DoctrineIncomplete}, Tab::Security},
        {"gateway invalid", [](TriageInputs& in) { in.gateway_health = GatewayHealth::Invalid; }, S::Critical,
         {D::GatewayInvalid}, Tab::Security},
        {"offline while active",
         [](TriageInputs& in) {
             // Being offline matters only together with activity: the next row keeps the network
             // state, drops the activity and expects Nominal.
             in.network = NetworkState::Offline;
             in.activity = true;
         },
         S::Critical, {D::NetworkOffline}, Tab::Security},
        {"offline while idle", [](TriageInputs& in) { in.network = NetworkState::Offline; }, S::Healthy,
         {D::Nominal}, ControlSection::Overview},
        {"blocked tasks with an auth gap",
         [](TriageInputs& in) {
             // Blocked tasks and an auth gap are each only Blocked alone, as later rows show;
             // together they rise to Critical. The gap leads, so the target is its Settings tab
             // and not Automations.
             in.blocked_tasks = 1;
             in.auth_gaps = 1;
         },
         S::Critical, {D::AuthGaps, D::BlockedTasks}, Tab::Settings},
        {"blocked tasks with a route gap",
         [](TriageInputs& in) {
             in.blocked_tasks = 1;
             in.route_gaps = 1;
         },
         S::Critical, {D::RouteGaps, D::BlockedTasks}, Tab::Settings},
        {"blocked tasks with a channel blocker",
         [](TriageInputs& in) {
             // Same rise to Critical as with the other gaps, but the leading channel blocker sends
             // the user to Channels.
             in.blocked_tasks = 1;
             in.channel_blockers = 1;
         },
         S::Critical, {D::ChannelBlockers, D::BlockedTasks}, Tab::Channels},
        {"blocked tasks alone", [](TriageInputs& in) { in.blocked_tasks = 3; }, S::Blocked, {D::BlockedTasks},
         ControlSection::Automations},
        {"readiness blocked uses the first blocked check",
         [](TriageInputs& in) { in.first_blocked_check_tab = Tab::Settings; }, S::Blocked, {D::ReadinessBlocked},
         Tab::Settings},
        {"auth gap", [](TriageInputs& in) { in.auth_gaps = 1; }, S::Blocked, {D::AuthGaps}, Tab::Settings},
        {"route gap", [](TriageInputs& in) { in.route_gaps = 2; }, S::Blocked, {D::RouteGaps}, Tab::Settings},
        {"channel blocker", [](TriageInputs& in) { in.channel_blockers = 1; }, S::Blocked, {D::ChannelBlockers},
         Tab::Channels},
        {"approvals", [](TriageInputs& in) { in.approvals = 1; }, S::Strained, {D::ApprovalsWaiting},
         ControlSection::Automations},
        {"workers", [](TriageInputs& in) { in.workers_needing_attention = 1; }, S::Strained,
         {D::WorkersNeedAttention}, ControlSection::Overview},
        {"doctrine", [](TriageInputs& in) { in.doctrine_files = 0; }, S::Strained, {D::DoctrineIncomplete},
         ControlSection::Memory},
        {"no daily learning", [](TriageInputs& in) { in.daily_learning = false; }, S::Strained,
         {D::DailyLearningMissing}, ControlSection::Memory},
        {"degraded heartbeat and one attention check",
         [](TriageInputs& in) {
             // The heartbeat comes before the readiness check, so the Skills tab goes unused. When
             // the attention check leads, as in the next row, its own tab is the target.
             in.heartbeat = RuntimeHeartbeat::Degraded;
             in.first_attention_check_tab = Tab::Skills;
         },
         S::Strained, {D::HeartbeatDegraded, D::ReadinessAttention}, Tab::Security},
        {"attention check alone", [](TriageInputs& in) { in.first_attention_check_tab = Tab::Channels; },
         S::Strained, {D::ReadinessAttention}, Tab::Channels},
        {"more than four conditions are cut to four",
         [](TriageInputs& in) {
             // Seven conditions hold and four are kept: route gap, approvals, workers and
             // doctrine. The missing daily learning, the degraded heartbeat and the attention
             // check fall off the end.
             in.heartbeat = RuntimeHeartbeat::Degraded;
             in.first_attention_check_tab = Tab::Skills;
             in.approvals = 1;
             in.workers_needing_attention = 1;
             in.doctrine_files = 1;
             in.daily_learning = false;
             in.route_gaps = 1;
         },
         S::Blocked, {D::RouteGaps, D::ApprovalsWaiting, D::WorkersNeedAttention, D::DoctrineIncomplete},
         Tab::Settings},
        {"readiness blocked follows blocked tasks, gaps follow it",
         [](TriageInputs& in) {
             // The channel blocker leads because a task is blocked as well; the blocked check
             // comes behind both and the degraded heartbeat last. That makes exactly four drivers,
             // so none is cut.
             in.heartbeat = RuntimeHeartbeat::Degraded;
             in.channel_blockers = 1;
             in.first_blocked_check_tab = Tab::Channels;
             in.blocked_tasks = 1;
         },
         S::Critical, {D::ChannelBlockers, D::BlockedTasks, D::ReadinessBlocked, D::HeartbeatDegraded},
         Tab::Channels},
    };
    for (const auto& c : cases) {
        // Puts the row's name into a failure message, since all rows share the same EXPECT lines.
        SCOPED_TRACE(c.name);
        // A new healthy value for each row keeps one row's change out of the next.
        TriageInputs in = healthy();
        c.change(in);
        const auto t = derive_triage(in);
        EXPECT_EQ(t.severity, c.severity);
        EXPECT_EQ(t.drivers, c.drivers);
        EXPECT_EQ(t.primary_driver, c.drivers.front());
        EXPECT_EQ(t.action_target, c.target);
    }
}

// Needs the scratch tree for tmp, where the daily memory root is first a file and later a folder.
class TriageInputsFromBuild : public test_support::KivoTree {};

TEST_F(TriageInputsFromBuild, CountsAndDailyLearningFolder) {
    DesktopContext ctx;
    ctx.defaults.default_provider = "openai";
    ctx.defaults.default_model = "gpt";
    ctx.agent_profiles = {cp_test::profile("main", "Main"), cp_test::profile("x", "X"), cp_test::profile("y", "Y")};
    // The model comes from the defaults, so the route is complete, but the environment passed
    // below lists only openai. This is the one expected auth gap.
    ctx.agent_profiles[1].mode_id = "override";
    ctx.agent_profiles[1].provider = "mistral";  // complete, no key
    ctx.agent_profiles[2].mode_id = "override";
    // A blank override model does not fall back to the default. The profile counts as a route gap
    // and not also as an auth gap.
    ctx.agent_profiles[2].model = " ";  // incomplete
    ctx.channel_bindings.resize(2);
    ctx.channel_bindings[0].status = "needs_setup";  // disabled, still a blocker
    ctx.channel_bindings[1].status = "ready";
    // These two flags give the doctrine count of 2 expected below.
    ctx.workspace_agents_exists = ctx.workspace_memory_exists = true;
    ctx.workspace_daily_memory_note_count = 2;
    ctx.workspace_daily_memory_root = (tmp / "memory").string();
    test_support::write_file(tmp / "memory", "a file, not a folder");

    // The two untouched checks keep their default state, which must be neither blocked nor
    // attention for the tab expectations to hold.
    std::vector<ReadinessCheck> checks(3);
    checks[1].state = ReadinessState::Attention;
    checks[1].action_tab = Tab::Skills;
    std::vector<ControlTask> tasks(2);
    tasks[0].status = ControlTaskStatus::Blocked;
    std::vector<ControlWorker> workers(3);
    // Blocked and NeedsAttention both count as needing attention and Idle does not, hence 2 of 3.
    workers[0].status = ControlWorkerStatus::Blocked;
    workers[1].status = ControlWorkerStatus::NeedsAttention;
    workers[2].status = ControlWorkerStatus::Idle;
    RuntimeStatus runtime;

    const auto in = gather_triage_inputs(checks, tasks, std::vector<ControlApproval>(1), workers, ctx, runtime,
                                         cp_test::fixed_env({"openai"}));
    EXPECT_TRUE(in.activity);  // tasks exist
    EXPECT_EQ(in.blocked_tasks, 1u);
    EXPECT_EQ(in.auth_gaps, 1u);
    EXPECT_EQ(in.route_gaps, 1u);
    EXPECT_EQ(in.channel_blockers, 1u);
    EXPECT_FALSE(in.first_blocked_check_tab.has_value());
    EXPECT_EQ(in.first_attention_check_tab, Tab::Skills);
    EXPECT_EQ(in.approvals, 1u);
    EXPECT_EQ(in.workers_needing_attention, 2u);
    EXPECT_EQ(in.doctrine_files, 2u);
    EXPECT_FALSE(in.daily_learning);  // the root is a file

    // The file has to go first, because create_directory cannot make a folder where a file of that
    // name stands.
    std::filesystem::remove(tmp / "memory");
    std::filesystem::create_directory(tmp / "memory");
    // The note count of 2 was there before; only the root's change from file to folder turns
    // daily_learning true.
    EXPECT_TRUE(gather_triage_inputs(checks, {}, {}, {}, ctx, runtime, cp_test::fixed_env()).daily_learning);
    ctx.agent_profiles.clear();
    const auto none = gather_triage_inputs(checks, {}, {}, {}, ctx, runtime, cp_test::fixed_env());
    EXPECT_EQ(none.auth_gaps + none.route_gaps, 0u);
    // An attention check and two channel bindings are still present, yet without tasks, approvals
    // and workers they do not amount to activity.
    EXPECT_FALSE(none.activity);
}

}  // namespace
}  // namespace desktop::control_plane
