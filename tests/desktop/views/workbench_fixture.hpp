/*
 * Builds desktop states by hand, without loading anything from disk. The pieces chain by value:
 * summaries go into a snapshot, the snapshot into an app with a selected system, and the app can
 * then be switched to Chinese. Records are made apart and added by the test that needs them.
 */
#pragma once

// Small workbench states for the Automations tab's pieces: listed systems and their records.

#include <string>
#include <utility>

#include "app_fixture.hpp"
#include "desktop/model/snapshot.hpp"

namespace workbench_fixture {

// The status text stays "active" whatever the flag says; only is_active follows the argument.
inline desktop::SystemSummary system(std::string id, std::string name, bool active = false) {
    desktop::SystemSummary s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.template_type = "research";
    s.status = "active";
    s.is_active = active;
    s.permission_summary = "bash=on · write=off · network=inherit · browser=inherit";
    return s;
}

// Gives one empty partition for each memory kind, in the order of kAllMemoryKinds.
inline desktop::ControlWorkbenchSystem record(std::string id) {
    desktop::ControlWorkbenchSystem r;
    r.system_id = std::move(id);
    for (workspace::MemoryEntryKind kind : workspace::kAllMemoryKinds) {
        desktop::WorkbenchMemoryPartition partition;
        partition.partition = kind;
        r.memory_partitions.push_back(std::move(partition));
    }
    return r;
}

// A context with the given systems (the first named active) and paths, and no records.
inline desktop::DesktopSnapshot systems_snapshot(std::vector<desktop::SystemSummary> systems,
                                                 std::string active_id) {
    // active_id is stored as given and no is_active flag is changed, so callers keep the two in
    // agreement.
    desktop::DesktopSnapshot s;
    s.context.cwd = "/work";
    s.context.systems = std::move(systems);
    s.context.active_system_id = std::move(active_id);
    s.context.project_settings_path = "/work/.kivo/settings.json";
    s.context.vault_root_path = "/work/.kivo/vault";
    s.context.artifact_library_path = "/work/.kivo/artifacts";
    return s;
}

inline desktop::DesktopApp app_with(desktop::DesktopSnapshot snapshot, std::string selected) {
    desktop::DesktopApp app = test_support::app_of(std::move(snapshot));
    app.selected_control_system = std::move(selected);
    return app;
}

// Works on its own copy, so an app passed as an lvalue keeps its language.
inline desktop::DesktopApp chinese(desktop::DesktopApp app) {
    app.drafts.language_draft = "zh";
    return app;
}

}  // namespace workbench_fixture
