#pragma once

// Worker lanes: one per agent profile (the first eight), reconciled with what the previous
// build stored in workers.json, which is then rewritten.

#include <vector>

#include "desktop/control_plane/environment.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop::control_plane {

inline constexpr std::size_t kMaxWorkerLanes = 8;

// Returns the lanes sorted by agent name and rewrites the index at
// `context.control_plane_workers_path` (nothing is written when that path is empty).
std::vector<ControlWorker> sync_worker_runtime(const std::vector<ControlTask>& tasks, const DesktopContext& context,
                                               RuntimeHeartbeat heartbeat, const BuildEnvironment& env);

}  // namespace desktop::control_plane
