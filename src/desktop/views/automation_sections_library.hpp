#pragma once

#include <string>
#include <string_view>

#include "desktop/app/desktop_app.hpp"
#include "desktop/views/view_context.hpp"
#include "workspace/memory_entry.hpp"

// The system, vault, memory, artifact and automation pieces of the Automations tab. Each reads
// the state (and, for the memory tiers, the view context's folder probe) and returns one card,
// or an intro panel when its subject is missing.

namespace desktop::views {

// The listed system the workbench shows: the one of the selected id, else the first active,
// else the first; null when none is listed.
const SystemSummary* shown_system(const DesktopApp& app);

// "{provider} / {model}" when both are non-blank; the desktop default route for the fallback
// system; else "Follows desktop defaults".
std::string system_route_label(const DesktopApp& app, const SystemSummary& system);
// "active", "archived" and "draft" in the interface language; any other status unchanged.
std::string system_status_label(const DesktopApp& app, std::string_view status);

// "System cultivation": the shown system with its policies, counts and vault pointers.
Element view_team_blueprint(const DesktopApp& app);
// "System registry": counters and the first five systems (the same as the page of pages.hpp).
Element view_system_registry(const DesktopApp& app);

// "Vault posture": snapshot and branch counts, baseline, latest snapshot and branch focus.
Element view_vault_posture(const DesktopApp& app);
// "Vault snapshots" and "Vault branches": the first six of each.
Element view_vault_snapshots(const DesktopApp& app);
Element view_vault_branches(const DesktopApp& app);

// The label of a memory kind, the same in both languages ("Brand & Style" …).
std::string_view memory_kind_label(workspace::MemoryEntryKind kind);
// "Memory tiers": doctrine files, the daily notes folder (probed through the context) and
// the retained partitions.
Element view_memory_tiers(const DesktopApp& app, const ViewContext& context);
// "Memory posture", "Memory partitions" and "Memory detail" of the selected partition.
Element view_memory_posture(const DesktopApp& app);
Element view_memory_partitions(const DesktopApp& app);
Element view_memory_detail(const DesktopApp& app);

// The Artifacts section: the library (portion 6) beside the spotlight above `evidence_board`
// (portion 5).
Element view_artifact_library(const DesktopApp& app, Element evidence_board);
// "Automation library": the first six automations with their runs and failure budget.
Element view_automation_library(const DesktopApp& app);

}  // namespace desktop::views
