#pragma once

// The one-line verdict: severity, the driver that decided it, the other active drivers
// (at most four in all) and where to act.

#include <cstdint>
#include <optional>
#include <vector>

#include "desktop/control_plane/environment.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop::control_plane {

struct TriageInputs {
    RuntimeHeartbeat heartbeat = RuntimeHeartbeat::Healthy;
    GatewayHealth gateway_health = GatewayHealth::Disabled;
    NetworkState network = NetworkState::Unknown;
    bool activity = false;
    std::uint64_t blocked_tasks = 0;
    std::uint64_t auth_gaps = 0;
    std::uint64_t route_gaps = 0;
    std::uint64_t channel_blockers = 0;
    std::optional<Tab> first_blocked_check_tab;    // set when a readiness check is blocked
    std::optional<Tab> first_attention_check_tab;  // set when a readiness check needs attention
    std::uint64_t approvals = 0;
    std::uint64_t workers_needing_attention = 0;
    unsigned doctrine_files = 0;  // 0 to 3
    bool daily_learning = false;
};

inline constexpr std::size_t kMaxTriageDrivers = 4;

ControlPlaneTriage derive_triage(const TriageInputs& in);

// Collects the inputs from the other results of the build; reads the daily memory folder.
TriageInputs gather_triage_inputs(const std::vector<ReadinessCheck>& readiness, const std::vector<ControlTask>& tasks,
                                  const std::vector<ControlApproval>& approvals,
                                  const std::vector<ControlWorker>& workers, const DesktopContext& context,
                                  const RuntimeStatus& runtime, const BuildEnvironment& env);

}  // namespace desktop::control_plane
