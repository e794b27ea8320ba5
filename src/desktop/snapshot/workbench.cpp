/*
 * Gathers what is stored under ".kivo" in the working directory for the systems of a desktop
 * context: memory, vault, artifacts and automations. collect_workbench takes the ids from
 * workbench_system_ids and reads the systems one after another in that order. Nothing is kept here
 * between calls, so each call reads the stores again.
 */
#include "desktop/snapshot/workbench.hpp"

#include <algorithm>

#include "desktop/common/text.hpp"
#include "platform/environment.hpp"
#include "vault/vault_reader.hpp"
#include "workspace/artifact_library.hpp"
#include "workspace/automation_library.hpp"
#include "workspace/memory_reader.hpp"

namespace desktop {
namespace {

// The frozen count comes from the entries just read, so the two agree. An empty partition leaves
// last_ingest_at at its default.
WorkbenchMemoryPartition workbench_partition(const std::filesystem::path& memory_root, std::string_view system_id,
                                        workspace::MemoryEntryKind kind) {
    WorkbenchMemoryPartition partition;
    partition.partition = kind;
    partition.entries = workspace::read_partition(memory_root, system_id, kind);
    partition.frozen_count = static_cast<std::uint64_t>(std::count_if(
        partition.entries.begin(), partition.entries.end(), [](const workspace::MemoryEntry& e) { return e.frozen; }));
    // The last entry in file order, which need not be the latest.
    if (!partition.entries.empty()) partition.last_ingest_at = partition.entries.back().created_at;
    return partition;
}

}  // namespace

std::vector<std::string> workbench_system_ids(const DesktopContext& context) {
    std::vector<std::string> ids;
    for (const auto& system : context.systems) ids.push_back(system.id);
    // The active system is only a stand-by for an empty list; when systems are listed, it is not
    // added even if it is missing among them. With neither, the workbench has no systems.
    if (ids.empty() && !desktop::is_blank(context.active_system_id)) ids.push_back(context.active_system_id);
    return ids;
}

ControlWorkbenchSystem read_workbench_system(const std::filesystem::path& cwd, std::string_view system_id) {
    const auto kivo = cwd / ".kivo";
    ControlWorkbenchSystem system;
    system.system_id = std::string(system_id);
    // Adds a partition for each kind even when it has no entries, in the order of kAllMemoryKinds.
    for (const auto kind : workspace::kAllMemoryKinds) {
        system.memory_partitions.push_back(workbench_partition(kivo / "memory", system_id, kind));
    }
    system.vault_snapshots = vault::list_snapshots(kivo / "vault", system_id);
    system.vault_branches = vault::list_branches(kivo / "vault", system_id);
    // A failed listing leaves the artifacts empty and does not stop the rest of the system from
    // being read.
    if (auto artifacts = workspace::list_artifacts(kivo / "artifacts", system_id)) {
        system.artifacts = std::move(*artifacts);
    }
    system.automations = workspace::list_system_automations(kivo / "automations", system_id);
    return system;
}

ControlWorkbenchSnapshot collect_workbench(const DesktopContext& context) {
    ControlWorkbenchSnapshot workbench;
    const auto cwd = platform::path_from_utf8(context.cwd);
    for (const auto& id : workbench_system_ids(context)) workbench.systems.push_back(read_workbench_system(cwd, id));
    return workbench;
}

}  // namespace desktop
