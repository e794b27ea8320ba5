/*
 * Checks how the control workbench settles on a system and a memory partition. The helpers build
 * one snapshot with two lists: the systems of the context and the workbench records, which cover
 * fewer systems, so a listed system can lack a record. The tests wrap that snapshot in a
 * DesktopApp, set the selection directly or through update, and read back what was resolved.
 */
#include <gtest/gtest.h>

#include "app_fixture.hpp"

namespace desktop {
namespace {

using test_support::app_of;

SystemSummary system(std::string id, bool active = false) {
    SystemSummary s;
    s.id = std::move(id);
    s.is_active = active;
    return s;
}

ControlWorkbenchSystem workbench(std::string id, std::vector<workspace::MemoryEntryKind> partitions = {}) {
    ControlWorkbenchSystem w;
    w.system_id = std::move(id);
    for (auto kind : partitions) {
        WorkbenchMemoryPartition partition;
        partition.partition = kind;
        w.memory_partitions.push_back(std::move(partition));
    }
    return w;
}

DesktopSnapshot systems_snapshot() {
    DesktopSnapshot s;
    s.context.active_system_id = "ops";
    s.context.systems = {system("lab"), system("ops", true), system("bare")};
    // The system "bare" gets no record here, which gives the lookup its "listed but nothing to
    // show" case.
    s.workbench.systems = {workbench("lab", {workspace::MemoryEntryKind::BrandStyle}), workbench("ops")};
    return s;
}

TEST(SelectWorkbenchSystem, ListedSystemWithoutRecordGivesNoneUnknownFallsBackToTheActive) {
    DesktopApp app = app_of(systems_snapshot());
    // Writing the field directly bypasses update, which would replace an unlisted id such as
    // "ghost" before the lookup saw it.
    app.selected_control_system = "bare";
    EXPECT_EQ(views::select_workbench_system(app), nullptr);
    app.selected_control_system = "ghost";
    ASSERT_NE(views::select_workbench_system(app), nullptr);
    EXPECT_EQ(views::select_workbench_system(app)->system_id, "ops");
}

TEST(NormalizeControlSystem, KeepsAListedSystemAndOnlyAPartitionItsWorkbenchLists) {
    DesktopApp app = app_of(systems_snapshot());
    EXPECT_EQ(app.selected_control_system, "ops");
    app.update(SelectControlSystem{"lab"});
    app.update(SelectControlMemoryPartition{workspace::MemoryEntryKind::BrandStyle});
    app.normalize_control_system();
    EXPECT_EQ(app.memory_partition, workspace::MemoryEntryKind::BrandStyle);
    // The fallback also changes the partition: "ops" has a record without partitions, so
    // BrandStyle, which "lab" lists, cannot stay and the value becomes ProjectContext.
    app.update(SelectControlSystem{"vanished"});
    EXPECT_EQ(app.selected_control_system, "ops") << "falls back to the listed active system";
    EXPECT_EQ(app.memory_partition, workspace::MemoryEntryKind::ProjectContext);
}

}  // namespace
}  // namespace desktop
