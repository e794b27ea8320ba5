// The approval inbox: every approval waiting on a human, with the tab that resolves it.

#include <utility>

#include "desktop/model/snapshot.hpp"
#include "desktop/views/automation_sections_control.hpp"
#include "desktop/views/control_card_kit.hpp"

namespace desktop::views {

Element view_approval_inbox(const DesktopApp& app) {
    using M = DesktopMessage;
    const std::vector<ControlApproval>& approvals = app.snapshot->control.approvals;
    const std::string title = app.localized("Approval inbox", "审批收件箱");
    if (approvals.empty()) {
        return page_intro<M>(title, app.localized("Nothing is waiting on a human right now. The control plane is free "
                                                  "to keep moving.",
                                                  "当前没有等待人工确认的项目。控制面可以继续推进。"));
    }
    ui::Column<M> cards = ui::column<M>().spacing(10);
    for (const ControlApproval& approval : approvals) {
        cards = std::move(cards).push(control_card_kit::finding_item(
            approval.title, fmt::format("{} · {}", approval.task_title, approval.reason),
            control_card_kit::tab_button(app, approval.action_tab)));
    }
    return section_card<M>(title, app.localized("Human required", "需要人工"), std::move(cards));
}

}  // namespace desktop::views
