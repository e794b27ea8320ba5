/*
 * Finds the workbench to show: the one with the selected id, else that of the active system, else
 * that of the first system listed.
 */
#include "desktop/app/workbench_system.hpp"

#include <algorithm>

#include "desktop/app/app_state.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop::views {
namespace {

// The pointer leads into the snapshot and is valid only as long as that lives.
const ControlWorkbenchSystem* workbench_of(const DesktopSnapshot& snapshot, std::string_view id) {
    auto it = std::ranges::find(snapshot.workbench.systems, id, &ControlWorkbenchSystem::system_id);
    return it == snapshot.workbench.systems.end() ? nullptr : &*it;
}

}  // namespace

const ControlWorkbenchSystem* select_workbench_system(const DesktopApp& app) {
    const DesktopSnapshot& snapshot = *app.snapshot;
    if (const auto* exact = workbench_of(snapshot, app.selected_control_system)) return exact;
    const auto& systems = snapshot.context.systems;
    if (systems.empty()) return nullptr;
    std::string_view chosen = systems.front().id;
    // A selected system that is listed but has no workbench stays chosen, so the result is null
    // and not another system's workbench.
    if (std::ranges::any_of(systems, [&](const auto& s) { return s.id == app.selected_control_system; })) {
        chosen = app.selected_control_system;
    } else if (auto active = std::ranges::find_if(systems, &SystemSummary::is_active); active != systems.end()) {
        chosen = active->id;
    }
    return workbench_of(snapshot, chosen);
}

}  // namespace desktop::views
