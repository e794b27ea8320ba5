// Which control system and memory partition the Automations workbench shows.

#include <algorithm>

#include "desktop/app/app_state.hpp"
#include "desktop/common/text.hpp"
#include "desktop/app/workbench_system.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop {
namespace {

bool listed(const std::vector<SystemSummary>& systems, std::string_view id) {
    return std::ranges::any_of(systems, [&](const auto& s) { return s.id == id; });
}

}  // namespace

// The selection is settled first, because the workbench system looked up afterwards is what
// decides whether the partition stays.
void DesktopApp::normalize_control_system() {
    const DesktopContext& context = snapshot->context;
    if (!listed(context.systems, selected_control_system)) {
        const std::string& active = context.active_system_id;
        // An empty system list cannot confirm any id, so a non-blank active id is then taken
        // unchecked.
        if (!desktop::is_blank(active) && (context.systems.empty() || listed(context.systems, active))) {
            selected_control_system = active;
        }
        // Only a blank selection is filled here; a non-blank, unlisted one stays when the active
        // id could not replace it.
        if (desktop::is_blank(selected_control_system)) {
            selected_control_system = context.systems.empty() ? active : context.systems.front().id;
        }
    }
    const ControlWorkbenchSystem* system = views::select_workbench_system(*this);
    const bool partition_listed =
        system && std::ranges::any_of(system->memory_partitions,
                                      [&](const auto& p) { return p.partition == memory_partition; });
    // With no system found nothing counts as listed, so the partition falls back to ProjectContext
    // too.
    if (!partition_listed) memory_partition = workspace::MemoryEntryKind::ProjectContext;
}

}  // namespace desktop
