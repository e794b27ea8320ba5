/*
 * Builds one card from the selected system's summary and its workbench record, both looked up
 * afresh from the state on every call. The system comes first, then its record, and a null from
 * either lookup ends the view early with a titled introduction. Past those two checks the helpers
 * receive the record by reference and only choose which snapshot and which branch to name. The
 * view changes no state itself: its buttons carry messages for the application to handle.
 */
#include <string>
#include <vector>

#include "desktop/views/automation_sections_library.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/record_card.hpp"

namespace desktop::views {
namespace vault_posture_view {

using M = DesktopMessage;

// Takes the front entry as the latest without comparing dates, so the list has to arrive newest
// first.
std::string latest_snapshot(const DesktopApp& app, const ControlWorkbenchSystem& record) {
    // Must come before `front()`, which is undefined on an empty vector.
    if (record.vault_snapshots.empty()) return app.localized("No snapshots yet", "还没有快照");
    return record.vault_snapshots.front().display_label();
}

// The first active branch in list order wins. With `a` inactive and `b` and `c` both active the
// result is `b`; with none active it falls back to `a`.
std::string branch_focus(const DesktopApp& app, const ControlWorkbenchSystem& record) {
    for (const vault::VaultBranch& branch : record.vault_branches) {
        if (branch.is_active) return branch.name;
    }
    if (!record.vault_branches.empty()) return record.vault_branches.front().name;
    return app.localized("Main branch", "主分支");
}

}  // namespace vault_posture_view

Element view_vault_posture(const DesktopApp& app) {
    using namespace vault_posture_view;
    const std::string title = app.localized("Vault posture", "Vault 状态");
    const SystemSummary* system = shown_system(app);
    if (system == nullptr) return page_intro<M>(title, app.localized("Select a system first.", "请先选择一个系统。"));
    const ControlWorkbenchSystem* record = select_workbench_system(app);
    if (record == nullptr) {
        return page_intro<M>(title, app.localized("No workbench data is available for the selected system yet.",
                                                  "当前选中系统还没有可用的工作台数据。"));
    }
    const DesktopContext& context = app.snapshot->context;
    // Both arms are wrapped in `Element` so that the conditional has a single type, whatever the
    // two badge helpers return.
    Element baseline = system->has_baseline ? Element(success_badge<M>(app.localized("Baseline sealed", "已有基线")))
                                            : Element(warning_badge<M>(app.localized("Baseline missing", "还没有基线")));
    std::vector<Element> body;
    body.push_back(
        ui::row<M>(pill_owned<M>(filled(app, "{} snapshots", "{} 个快照", record->vault_snapshots.size())),
                   pill_owned<M>(filled(app, "{} branches", "{} 条分支", record->vault_branches.size())), std::move(baseline))
            .spacing(8));
    body.push_back(key_value_row<M>(app.localized("Latest snapshot", "最近快照"), latest_snapshot(app, *record)));
    body.push_back(key_value_row<M>(app.localized("Branch focus", "当前分支"), branch_focus(app, *record)));
    body.push_back(key_value_row<M>(app.localized("Vault root", "Vault 根目录"), context.vault_root_path));
    body.push_back(ui::row<M>(action_button<M>(app.localized("Open vault root", "打开 Vault 根目录"))
                                  .on_press(OpenPath{context.vault_root_path}),
                              action_button<M>(app.localized("Browse snapshots", "浏览快照"))
                                  .on_press(SelectControlSection{ControlSection::Vault}))
                       .spacing(10));
    return section_card<M>(title, app.localized("Recoverable system state", "可恢复系统状态"),
                           ui::column<M>(std::move(body)).spacing(12));
}

}  // namespace desktop::views
