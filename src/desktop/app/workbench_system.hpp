#pragma once

// Kept beside the state because the control-system normaliser needs it as well as the views.

namespace desktop {
struct DesktopApp;
struct ControlWorkbenchSystem;
}  // namespace desktop

namespace desktop::views {

// The workbench record of the selected control system: the record of that exact id; else,
// choosing the selected id when a system of that id is listed, else the first active system,
// else the first system, the record of the chosen id; none without systems or record.
const ControlWorkbenchSystem* select_workbench_system(const DesktopApp& app);

}  // namespace desktop::views
