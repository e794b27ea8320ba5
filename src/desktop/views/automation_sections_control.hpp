#pragma once

#include <string>

#include "desktop/app/desktop_app.hpp"
#include "desktop/model/control_plane.hpp"
#include "desktop/views/view_context.hpp"

// The control-plane cards of the Automations tab: tasks, workers, approvals, escalations,
// dispatch readiness, the capability map, the evidence board and the management plane. Each
// reads only the state (and, where it says so, the pass's clock or folder check) and emits
// navigation and open-path messages.

namespace desktop::views {

// "Intake" … "Archived", or "接入中" … "已归档".
std::string task_status_label(const DesktopApp& app, ControlTaskStatus status);
// "Running", "Healthy", "Idle", "Needs attention", "Blocked" in the interface language.
std::string worker_status_label(const DesktopApp& app, ControlWorkerStatus status);
// "Transcript" … "Handoff", and "Verified", "Pending", "Failed", in the interface language.
std::string evidence_kind_label(const DesktopApp& app, ControlArtifactKind kind);
std::string evidence_state_label(const DesktopApp& app, ControlArtifactState state);

// The newest six tasks with their status, owner, next step and thread / folder buttons; the
// pass's clock dates them.
Element view_task_board(const DesktopApp& app, const ViewContext& context);
// Worker counts, the queue posture and the first six workers.
Element view_worker_lanes(const DesktopApp& app);
// Every approval with a button to the tab that resolves it.
Element view_approval_inbox(const DesktopApp& app);
// What waits on a human or blocks delivery, one item per finding; the pass's folder check
// tells whether the daily memory folder exists.
Element view_review_board(const DesktopApp& app, const ViewContext& context);
// The capability map: ingress, brain, execution and evidence, then the actual surfaces; the
// pass's clock dates the runtime probe.
Element view_control_plane_stack(const DesktopApp& app, const ViewContext& context);
// Verified, pending and failed evidence and the first six records.
Element view_evidence_board(const DesktopApp& app);
// Staffing, route governance, escalation load and learning capital of the whole fleet.
Element view_management_plane(const DesktopApp& app);
// Dispatch pressure, reserve capacity, one recommended intervention and the readiness checks.
Element view_posture_readiness(const DesktopApp& app);

}  // namespace desktop::views
