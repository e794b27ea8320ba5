// The escalation board: everything that waits on a human or blocks delivery, one finding per
// source, each with a button to where it is fixed.

#include <utility>

#include "desktop/model/snapshot.hpp"
#include "desktop/posture/binding_counts.hpp"
#include "desktop/views/automation_sections_control.hpp"
#include "desktop/views/control_card_kit.hpp"
#include "desktop/views/lane_status.hpp"

namespace desktop::views {
namespace review_board_view {

using M = DesktopMessage;

// Holds the totals that the pills and the findings both read. The task, worker and lane figures
// count records, doctrine_files runs from 0 to 3, and daily_memory_ready stays false until a
// folder check has succeeded.
struct EscalationCounts {
    std::size_t approvals = 0, blocked = 0, verifying = 0, workers = 0, auth_gaps = 0, doctrine_files = 0;
    std::uint64_t route_blockers = 0;
    bool daily_memory_ready = false;
};

// Walks the snapshot once and leaves all wording to the functions below. The snapshot is
// dereferenced without a check, so the board may be built only when one is loaded.
EscalationCounts count_escalations(const DesktopApp& app, const ViewContext& view) {
    const DesktopSnapshot& snapshot = *app.snapshot;
    const DesktopContext& context = snapshot.context;
    EscalationCounts c;
    c.approvals = snapshot.control.approvals.size();
    for (const ControlTask& task : snapshot.control.tasks) {
        // A comparison adds 0 or 1. A task has a single status, so it can never be counted as both
        // blocked and verifying.
        c.blocked += task.status == ControlTaskStatus::Blocked;
        c.verifying += task.status == ControlTaskStatus::Verifying;
    }
    for (const ControlWorker& worker : snapshot.control.workers) {
        // Either status adds one, so the total is the number of workers in trouble and does not
        // tell the two states apart.
        c.workers += worker.status == ControlWorkerStatus::NeedsAttention || worker.status == ControlWorkerStatus::Blocked;
    }
    // Only the needs_setup total is kept from the per-state counts; bindings in other states do
    // not raise a finding here.
    c.route_blockers = posture::count_bindings_by_state(context.channel_bindings).needs_setup;
    // Each profile is tested once, whether or not a binding targets it. route_coverage counts the
    // same gap per binding, so a lane with a gap and two bindings adds 1 here and 2 there.
    for (const AgentProfileSummary& lane : context.agent_profiles) c.auth_gaps += lane_has_auth_gap(app, lane);
    // Each flag becomes 0 or 1, so 3 means that all three workspace files exist. escalation_list
    // compares against that 3, and a fourth file added here would need the same change there.
    c.doctrine_files = std::size_t{context.workspace_agents_exists} + std::size_t{context.workspace_memory_exists} +
                       std::size_t{context.workspace_heartbeat_exists};
    // The callback is tested before it is called, so a view context without one reports the daily
    // memory as missing instead of making the call.
    c.daily_memory_ready = view.folder_exists && view.folder_exists(context.workspace_daily_memory_root);
    return c;
}

// Translates the title and the button from their language pairs, but takes the detail already
// worded, because its sentence carries a count that the caller has to fill in.
Element item(const DesktopApp& app, std::string_view title_en, std::string_view title_zh, std::string detail,
             std::string_view button_en, std::string_view button_zh, DesktopMessage message) {
    return control_card_kit::finding_item(app.localized(title_en, title_zh), std::move(detail),
                                          pill_button<M>(app.localized(button_en, button_zh)).on_press(std::move(message)));
}

// Each check stands alone, so several findings can show together, and the order of the checks is
// the order on screen. A count of zero leaves its finding out.
ui::Column<M> escalation_list(const DesktopApp& app, const EscalationCounts& c) {
    std::vector<Element> items;
    if (c.approvals > 0) {
        items.push_back(item(app, "Human approvals waiting", "等待人工审批",
                             filled(app, "{} tasks are paused until a human signs off.", "{} 个任务正在等待人工签字后才能继续。",
                                    c.approvals),
                             "Open tasks", "打开任务", SelectTab{Tab::Automations}));
    }
    // Blocked tasks have their own finding, but its button leads to the same Automations tab as
    // the approvals and workers findings.
    if (c.blocked > 0) {
        items.push_back(item(app, "Blocked delivery", "交付阻塞",
                             filled(app, "{} tasks need a route, policy, or human decision.", "{} 个任务需要路由、策略或人工决策。",
                                    c.blocked),
                             "Review board", "查看看板", SelectTab{Tab::Automations}));
    }
    if (c.workers > 0) {
        items.push_back(item(app, "Workers need attention", "Worker 需要处理",
                             filled(app, "{} workers are retrying, stalled, or unhealthy.",
                                    "{} 个 Worker 正在重试、停滞，或处于不健康状态。", c.workers),
                             "Inspect workers", "检查 Worker", SelectTab{Tab::Automations}));
    }
    // This count comes from the bindings and not from the lanes, so its button leads to the
    // Channels tab, while the lane gaps below lead to Agents.
    if (c.route_blockers > 0) {
        items.push_back(item(app, "Route setup blockers", "路由配置阻塞",
                             filled(app, "{} ingress routes still need secrets, targets, or setup work.",
                                    "{} 条入口路由还缺少密钥、目标分工或配置工作。", c.route_blockers),
                             "Open routes", "打开路由", SelectTab{Tab::Channels}));
    }
    if (c.auth_gaps > 0) {
        items.push_back(item(app, "Lane auth gaps", "分工鉴权缺口",
                             filled(app, "{} lanes have a provider route but still need a usable credential.",
                                    "{} 条分工已经指定了 provider，但仍然缺少可用凭证。", c.auth_gaps),
                             "Open lanes", "打开分工", SelectTab{Tab::Agents}));
    }
    // Either shortfall is enough. With all 3 files and no daily folder the finding still appears
    // and reads "3 doctrine files present · daily memory missing"; with 2 files and the folder in
    // place it reads "2 doctrine files present · daily memory ready".
    if (c.doctrine_files < 3 || !c.daily_memory_ready) {
        // The word is localized on its own before it goes into the sentence, so that both are in
        // the same language.
        const std::string daily = c.daily_memory_ready ? app.localized("ready", "就绪") : app.localized("missing", "缺失");
        items.push_back(item(app, "Learning doctrine incomplete", "学习准则不完整",
                             filled(app, "{} doctrine files present · daily memory {}", "当前有 {} 个准则文件 · 日记忆 {}",
                                    c.doctrine_files, daily),
                             "Open memory", "打开记忆", SelectControlSection{ControlSection::Memory}));
    }
    // Verifying tasks are listed last, and the button selects a control section, not a tab, as the
    // doctrine finding does.
    if (c.verifying > 0) {
        items.push_back(item(app, "Verification backlog", "验证积压",
                             filled(app, "{} tasks are still proving completion instead of being accepted.",
                                    "{} 个任务仍在证明完成，而不是已经被验收。", c.verifying),
                             "Open evidence", "打开证据", SelectControlSection{ControlSection::Artifacts}));
    }
    // This has to follow all the checks: the list is empty only when none of them added a finding,
    // and the tile then fills the place that would otherwise be blank.
    if (items.empty()) {
        items.push_back(metric_tile<M>(app.localized("Queue clear", "队列已清空"),
                                       app.localized("Nothing currently needs escalation. The management layer is free "
                                                     "to focus on compounding improvements instead of firefighting.",
                                                     "当前没有需要升级处理的问题。管理层可以把精力放在复利改进上，而不是四处救火。")));
    }
    return ui::column<M>(std::move(items)).spacing(10);
}

// The shortcuts do not depend on the counts, so they stay available when the list above shows no
// findings.
Element shortcut_row(const DesktopApp& app) {
    return ui::row<M>(action_button<M>(app.localized("Agents", "分工")).on_press(SelectTab{Tab::Agents}),
                      action_button<M>(app.localized("Channels", "渠道")).on_press(SelectTab{Tab::Channels}),
                      action_button<M>(app.localized("Security", "安全")).on_press(SelectTab{Tab::Security}),
                      action_button<M>(app.localized("Memory", "记忆"))
                          .on_press(SelectControlSection{ControlSection::Memory}))
        .spacing(10);
}

}  // namespace review_board_view

// Draws the pills, an explanation, the findings and the shortcuts. The four pills show their
// counts even at zero, while workers, verification and doctrine appear only as findings.
Element view_review_board(const DesktopApp& app, const ViewContext& context) {
    using namespace review_board_view;
    // Counting once and passing the result on keeps the pills and the findings in agreement within
    // a pass.
    const EscalationCounts c = count_escalations(app, context);
    return section_card<M>(
        app.localized("Escalation board", "升级看板"), app.localized("Approvals / blockers / auth gaps", "审批 / 阻塞 / 鉴权缺口"),
        ui::column<M>(ui::row<M>(pill_owned<M>(filled(app, "{} approvals", "{} 项审批", c.approvals)),
                                 pill_owned<M>(filled(app, "{} blocked", "{} 项阻塞", c.blocked)),
                                 pill_owned<M>(filled(app, "{} route blockers", "{} 条路由阻塞", c.route_blockers)),
                                 pill_owned<M>(filled(app, "{} auth gaps", "{} 条鉴权缺口", c.auth_gaps)))
                          .spacing(8),
                      control_card_kit::paragraph(app.localized(
                          "Management starts where hidden friction becomes visible. Approvals, blocked routes, "
                          "unhealthy workers, and missing credentials should all surface before they turn into silent "
                          "failure.",
                          "真正的管理能力始于把隐形摩擦显式化。审批、阻塞路由、不健康 Worker 和缺失凭证，都应该在它们变成沉默失败之前被看见。")),
                      escalation_list(app, c), shortcut_row(app))
            .spacing(12));
}

}  // namespace desktop::views
