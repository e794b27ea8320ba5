#pragma once

// The control plane of one snapshot load, derived from scratch: readiness checks, tasks,
// evidence, approvals, worker lanes and triage. Besides returning it, the build writes the
// task artifact records, workers.json and operator-console.json. It never fails.

#include <memory>
#include <vector>

#include "desktop/control_plane/environment.hpp"
#include "desktop/control_plane/tasks.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop::control_plane {

// Reads the artifact library under `context.cwd`/.kivo/artifacts and writes the files named
// by `context.control_plane_workers_path` and `context.control_plane_state_path`. Holds a
// SnapshotLoadGuard for its whole length.
ControlPlaneSnapshot build(const std::vector<SessionRow>& rows, const PreviewMap& previews,
                           const DesktopContext& context, const RuntimeStatus& runtime,
                           const BuildEnvironment& env = BuildEnvironment::process());

// The same with the clock and credential lookup of a snapshot load's environment.
ControlPlaneSnapshot build(const std::vector<SessionRow>& rows, const PreviewMap& previews,
                           const DesktopContext& context, const RuntimeStatus& runtime, const LoadEnvironment& load);

// The same, answering credential questions from the load's shared lookup.
ControlPlaneSnapshot build(const std::vector<SessionRow>& rows, const PreviewMap& previews,
                           const DesktopContext& context, const RuntimeStatus& runtime, const LoadEnvironment& load,
                           std::shared_ptr<CredentialLookup> credentials);

}  // namespace desktop::control_plane
