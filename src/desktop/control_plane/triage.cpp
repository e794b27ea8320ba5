/*
 * Turns the state of the desktop into one verdict. gather_triage_inputs boils the results of a
 * build down to a flat set of counts and flags, and derive_triage works from those alone. The
 * conditions are tested twice in different orders: a first-match cascade picks the severity,
 * primary driver and target, and an ordered table lists the other drivers that hold. A new
 * condition belongs in both, or it can never lead the verdict or never appear behind another
 * driver.
 */
#include "desktop/control_plane/triage.hpp"

#include <algorithm>
#include <array>
#include <filesystem>

#include "desktop/lanes/route_checks.hpp"
#include "desktop/posture/binding_counts.hpp"
#include "platform/environment.hpp"

namespace desktop::control_plane {
namespace {

using D = TriageDriver;
using S = TriageSeverity;

struct Verdict {
    S severity;
    D driver;
    ControlActionTarget target;
};

// Being offline counts only when there is activity, so a desktop with no ready provider, task or
// active agent is not reported as critical for it.
bool network_offline(const TriageInputs& in) { return in.activity && in.network == NetworkState::Offline; }

// First match wins, so the order of the lines is the priority. Gaps in keys, routes or channels
// are tested twice: with a blocked task they are critical, without one only blocked. One blocked
// task and one route gap give Critical with RouteGaps, while the route gap alone gives Blocked
// with the same driver and tab.
Verdict cascade(const TriageInputs& in) {
    const bool blocked = in.blocked_tasks > 0;
    if (in.heartbeat == RuntimeHeartbeat::Blocked) return {S::Critical, D::HeartbeatBlocked, Tab::Security};
    if (in.gateway_health == GatewayHealth::Invalid) return {S::Critical, D::GatewayInvalid, Tab::Security};
    if (network_offline(in)) return {S::Critical, D::NetworkOffline, Tab::Security};
    if (blocked && in.auth_gaps > 0) return {S::Critical, D::AuthGaps, Tab::Settings};
    if (blocked && in.route_gaps > 0) return {S::Critical, D::RouteGaps, Tab::Settings};
    if (blocked && in.channel_blockers > 0) return {S::Critical, D::ChannelBlockers, Tab::Channels};
    if (blocked) return {S::Blocked, D::BlockedTasks, ControlSection::Automations};
    if (in.first_blocked_check_tab) return {S::Blocked, D::ReadinessBlocked, *in.first_blocked_check_tab};
    if (in.auth_gaps > 0) return {S::Blocked, D::AuthGaps, Tab::Settings};
    if (in.route_gaps > 0) return {S::Blocked, D::RouteGaps, Tab::Settings};
    if (in.channel_blockers > 0) return {S::Blocked, D::ChannelBlockers, Tab::Channels};
    if (in.approvals > 0) return {S::Strained, D::ApprovalsWaiting, ControlSection::Automations};
    if (in.workers_needing_attention > 0) return {S::Strained, D::WorkersNeedAttention, ControlSection::Overview};
    if (in.doctrine_files < 3) return {S::Strained, D::DoctrineIncomplete, ControlSection::Memory};
    if (!in.daily_learning) return {S::Strained, D::DailyLearningMissing, ControlSection::Memory};
    if (in.heartbeat == RuntimeHeartbeat::Degraded) return {S::Strained, D::HeartbeatDegraded, Tab::Security};
    if (in.first_attention_check_tab) return {S::Strained, D::ReadinessAttention, *in.first_attention_check_tab};
    return {S::Healthy, D::Nominal, ControlSection::Overview};
}

// Drivers that hold, in the order they follow the primary one.
std::vector<D> active_drivers(const TriageInputs& in) {
    // BlockedTasks stands ahead of the gaps here, although a gap outranks it as primary driver
    // when both hold.
    const std::array<std::pair<bool, D>, 14> order{{
        {in.heartbeat == RuntimeHeartbeat::Blocked, D::HeartbeatBlocked},
        {in.gateway_health == GatewayHealth::Invalid, D::GatewayInvalid},
        {network_offline(in), D::NetworkOffline},
        {in.blocked_tasks > 0, D::BlockedTasks},
        {in.first_blocked_check_tab.has_value(), D::ReadinessBlocked},
        {in.auth_gaps > 0, D::AuthGaps},
        {in.route_gaps > 0, D::RouteGaps},
        {in.channel_blockers > 0, D::ChannelBlockers},
        {in.approvals > 0, D::ApprovalsWaiting},
        {in.workers_needing_attention > 0, D::WorkersNeedAttention},
        {in.doctrine_files < 3, D::DoctrineIncomplete},
        {!in.daily_learning, D::DailyLearningMissing},
        {in.heartbeat == RuntimeHeartbeat::Degraded, D::HeartbeatDegraded},
        {in.first_attention_check_tab.has_value(), D::ReadinessAttention},
    }};
    std::vector<D> out;
    for (const auto& [holds, driver] : order)
        if (holds) out.push_back(driver);
    return out;
}

// Takes the tab of the first check in list order with this state, so the order of the readiness
// list decides where the user is sent.
std::optional<Tab> first_check_tab(const std::vector<ReadinessCheck>& readiness, ReadinessState state) {
    auto it = std::ranges::find(readiness, state, &ReadinessCheck::state);
    return it == readiness.end() ? std::nullopt : std::optional(it->action_tab);
}

// The error code overload reports a missing or unreadable path as false instead of throwing.
bool is_folder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(platform::path_from_utf8(path), ec);
}

}  // namespace

ControlPlaneTriage derive_triage(const TriageInputs& in) {
    const Verdict verdict = cascade(in);
    ControlPlaneTriage out{verdict.severity, verdict.driver, {verdict.driver}, verdict.target};
    if (verdict.severity != S::Healthy) {
        for (D driver : active_drivers(in)) {
            // The primary driver already fills one of the four places. With a blocked task, an
            // auth gap, a route gap, a channel blocker and an approval, the list is AuthGaps,
            // BlockedTasks, RouteGaps, ChannelBlockers, and ApprovalsWaiting is dropped.
            if (out.drivers.size() == kMaxTriageDrivers) break;
            // The primary driver holds too, so the table yields it again and it must be skipped.
            if (std::ranges::find(out.drivers, driver) == out.drivers.end()) out.drivers.push_back(driver);
        }
    }
    return out;
}

TriageInputs gather_triage_inputs(const std::vector<ReadinessCheck>& readiness, const std::vector<ControlTask>& tasks,
                                  const std::vector<ControlApproval>& approvals,
                                  const std::vector<ControlWorker>& workers, const DesktopContext& context,
                                  const RuntimeStatus& runtime, const BuildEnvironment& env) {
    TriageInputs in;
    in.heartbeat = runtime.heartbeat;
    in.gateway_health = context.security.gateway.health;
    in.network = runtime.network_state;
    in.activity = runtime.auth_ready_provider_count > 0 || !tasks.empty() || runtime.active_agent_count > 0;
    in.blocked_tasks = static_cast<std::uint64_t>(std::ranges::count(tasks, ControlTaskStatus::Blocked, &ControlTask::status));
    for (const auto& profile : context.agent_profiles) {
        // The key check is false for an incomplete route, so one profile raises at most one of the
        // two counts.
        if (lanes::route_lacks_usable_key(context, profile, env.has_credential)) ++in.auth_gaps;
        if (lanes::route_provider_missing(context, profile)) ++in.route_gaps;
    }
    in.channel_blockers = posture::count_bindings_by_state(context.channel_bindings).needs_setup;
    in.first_blocked_check_tab = first_check_tab(readiness, ReadinessState::Blocked);
    in.first_attention_check_tab = first_check_tab(readiness, ReadinessState::Attention);
    in.approvals = approvals.size();
    in.workers_needing_attention = static_cast<std::uint64_t>(std::ranges::count_if(workers, [](const ControlWorker& w) {
        return w.status == ControlWorkerStatus::NeedsAttention || w.status == ControlWorkerStatus::Blocked;
    }));
    // Each flag adds 0 or 1, so the sum reaches the 3 the cascade asks for only when all three
    // files exist.
    in.doctrine_files = unsigned(context.workspace_agents_exists) + unsigned(context.workspace_memory_exists) +
                        unsigned(context.workspace_heartbeat_exists);
    // The folder is looked up only when the note count is above zero, and both must hold.
    in.daily_learning = context.workspace_daily_memory_note_count > 0 && is_folder(context.workspace_daily_memory_root);
    return in;
}

}  // namespace desktop::control_plane
