#pragma once

// The workspace records of each system, read from the project directory `.kivo`.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/model/snapshot.hpp"

namespace desktop {

// The systems of the workbench: the context's systems in order, else its active system
// id when that is not blank, else none.
std::vector<std::string> workbench_system_ids(const DesktopContext& context);

// One system's records under `<cwd>/.kivo`: its seven memory partitions in kind order,
// vault snapshots (newest first), vault branches, artifacts (newest first) and
// automations. Whatever is missing or unreadable gives an empty list.
ControlWorkbenchSystem read_workbench_system(const std::filesystem::path& cwd, std::string_view system_id);

ControlWorkbenchSnapshot collect_workbench(const DesktopContext& context);

}  // namespace desktop
