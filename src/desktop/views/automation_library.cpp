#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "desktop/common/text.hpp"
#include "desktop/views/automation_sections_library.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/record_card.hpp"

namespace desktop::views {
namespace automation_library_view {

using M = DesktopMessage;
using workspace::AutomationRunStatus;

constexpr std::size_t kMaxAutomations = 6;

Element run_chip(const DesktopApp& app, const std::optional<AutomationRunStatus>& status) {
    if (!status) return pill<M>(app.localized("No runs", "无运行记录"));
    switch (*status) {
        case AutomationRunStatus::Succeeded: return success_badge<M>(app.localized("Last run ok", "最近运行成功"));
        case AutomationRunStatus::Failed: return warning_badge<M>(app.localized("Last run failed", "最近运行失败"));
        default: break;
    }
    const auto& names = json::EnumNames<AutomationRunStatus>::names;
    return pill_owned<M>(record_card::spaced(names[static_cast<std::size_t>(*status)]));
}

std::string trigger_action(const workspace::Automation& automation) {
    return fmt::format("{} -> {}", json::TaggedUnion<workspace::AutomationTrigger>::variants[automation.trigger.index()],
                       json::TaggedUnion<workspace::AutomationAction>::variants[automation.action.index()]);
}

Element automation_card(const DesktopApp& app, const workspace::Automation& automation) {
    std::vector<Element> chips;
    chips.push_back(automation.enabled ? Element(success_badge<M>(app.localized("Enabled", "启用")))
                                       : Element(warning_badge<M>(app.localized("Disabled", "停用"))));
    chips.push_back(run_chip(app, automation.last_run_status));
    const std::string last_run = automation.last_run_at ? *automation.last_run_at : app.localized("Never run", "从未运行");
    std::vector<Element> rows;
    rows.push_back(record_card::header(automation.name,
                                       fmt::format("{} · {}", desktop::truncate_middle(automation.id, 24), last_run),
                                       std::move(chips)));
    rows.push_back(key_value_row<M>(app.localized("Trigger / action", "触发 / 动作"), trigger_action(automation)));
    rows.push_back(metric_tile<M>(app.localized("Failure budget", "失败预算"),
                                  filled(app, "{} / {} consecutive failures", "{}/{} 次连续失败",
                                         automation.consecutive_failures, automation.max_consecutive_failures)));
    return record_card::panel(std::move(rows));
}

}  // namespace automation_library_view

Element view_automation_library(const DesktopApp& app) {
    using namespace automation_library_view;
    const std::string title = app.localized("Automation library", "自动化库");
    const ControlWorkbenchSystem* record = select_workbench_system(app);
    if (record == nullptr) return page_intro<M>(title, app.localized("No selected system is available.", "当前没有可用系统。"));
    if (record->automations.empty()) {
        return page_intro<M>(title, app.localized("No saved automations are defined for this system yet.",
                                                  "这个系统还没有已保存的自动化定义。"));
    }
    std::vector<Element> cards;
    const std::size_t shown = std::min(kMaxAutomations, record->automations.size());
    for (std::size_t i = 0; i < shown; ++i) cards.push_back(automation_card(app, record->automations[i]));
    return section_card<M>(title, app.localized("Repeatable jobs", "可重复执行任务"), ui::column<M>(std::move(cards)).spacing(10));
}

}  // namespace desktop::views
