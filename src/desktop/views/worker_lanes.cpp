// The worker lanes: capacity and heartbeat of the control plane's workers.

#include <algorithm>
#include <utility>

#include "desktop/model/snapshot.hpp"
#include "desktop/views/automation_sections_control.hpp"
#include "desktop/views/control_card_kit.hpp"

namespace desktop::views {
namespace worker_lanes_view {

using M = DesktopMessage;

// Limits the cards only; the counts and the queue sentence cover the whole list.
constexpr std::size_t kShownWorkers = 6;

// The first five fields exclude one another, since a worker has one status. `near_retry_limit` is
// independent of status and overlaps them, so it must not be added to their sum.
struct WorkerCounts {
    std::size_t running = 0, healthy = 0, idle = 0, needs_attention = 0, blocked = 0, near_retry_limit = 0;
};

// Each comparison adds 0 or 1, giving all six counts in one pass. For the retry count, a limit of
// 3 is near from attempt 2 on, and a limit of 1 is near before the first attempt. A limit of 0
// counts at once, and testing it first means 1 is never subtracted from 0.
WorkerCounts count_workers(const std::vector<ControlWorker>& workers) {
    WorkerCounts c;
    for (const ControlWorker& w : workers) {
        c.running += w.status == ControlWorkerStatus::Running;
        c.healthy += w.status == ControlWorkerStatus::Healthy;
        c.idle += w.status == ControlWorkerStatus::Idle;
        c.needs_attention += w.status == ControlWorkerStatus::NeedsAttention;
        c.blocked += w.status == ControlWorkerStatus::Blocked;
        // Written as a comparison against max - 1 so that a huge attempt count cannot wrap.
        c.near_retry_limit += w.max_attempts == 0 || w.attempt_count >= w.max_attempts - 1;
    }
    return c;
}

// Reports a single condition, the most severe one. With 1 blocked worker and 3 needing attention,
// only the blocked sentence appears.
std::string queue_posture(const DesktopApp& app, const WorkerCounts& c) {
    if (c.blocked > 0) {
        return filled(app, "{} workers are blocked. Clear lane policy or runtime failures before scaling further.",
                      "{} 个 Worker 已阻塞。继续扩容前，先清理分工策略或运行时故障。", c.blocked);
    }
    if (c.needs_attention > 0) {
        return filled(app, "{} workers are drifting. Review heartbeat and retry loops now.",
                      "{} 个 Worker 状态在漂移，建议现在检查心跳和重试循环。", c.needs_attention);
    }
    // Needs both groups: 4 idle workers with none running fall through to the last sentence, as
    // does a list of purely healthy ones.
    if (c.idle > 0 && c.running > 0) {
        return filled(app, "{} workers are standing by while {} are active. There is room to rebalance new work.",
                      "当前有 {} 个 Worker 待命、{} 个执行中，说明仍有空间把新任务重新平衡。", c.idle, c.running);
    }
    return app.localized("Worker supply is roughly aligned with the current managed workload.",
                         "当前 Worker 供给和托管工作负载大致匹配。");
}

Element count_row(const DesktopApp& app, const WorkerCounts& c) {
    // The two statuses are disjoint, so no worker is counted twice.
    const std::size_t intervention = c.needs_attention + c.blocked;
    // The last place in the row shows one of two figures. With 2 workers needing attention and 1
    // blocked it reads "3 intervention" and the retry figure is left out; that figure appears only
    // when the sum is 0, and then in the success style even if it is above 0.
    Element badge = intervention > 0
                        ? Element(warning_badge_owned<M>(filled(app, "{} intervention", "{} 个需干预", intervention)))
                        : Element(success_badge_owned<M>(
                              filled(app, "{} near retry limit", "{} 个接近重试上限", c.near_retry_limit)));
    return ui::row<M>(pill_owned<M>(filled(app, "{} running", "{} 个执行中", c.running)),
                      pill_owned<M>(filled(app, "{} healthy", "{} 个健康", c.healthy)),
                      pill_owned<M>(filled(app, "{} idle", "{} 个待命", c.idle)), std::move(badge))
        .spacing(8);
}

// The button carries the worker's id, not its name or place in the list, so the message still
// identifies the worker if the list is reordered.
Element worker_card(const DesktopApp& app, const ControlWorker& worker) {
    return ui::container<M>(
               ui::column<M>(ui::row<M>(kit_text(worker.agent_name, 14, 1.3f, primary_text_color()),
                                        ui::horizontal_space(), pill_owned<M>(worker_status_label(app, worker.status)))
                                 .align_y(ui::Alignment::Center),
                             kit_text(fmt::format("{} · {}", worker.runtime_label, worker.heartbeat_label), 12, 1.3f,
                                      dim_text_color()),
                             key_value_row<M>(app.localized("Task", "任务"), worker.task_title),
                             ui::row<M>(detail_field_owned<M>(app.localized("Attempts", "尝试"),
                                                              fmt::format("{}/{}", worker.attempt_count,
                                                                          worker.max_attempts)),
                                        detail_field<M>(app.localized("Reflection", "反思"), worker.reflection))
                                 .spacing(10),
                             action_button<M>(app.localized("Open worker lane", "打开角色"))
                                 .on_press(SelectSessionAgentLane{worker.id}))
                   .spacing(8))
        .style(ui::PanelStyle{})
        .padding({12, 14})
        .width(ui::Fill);
}

}  // namespace worker_lanes_view

// Sits outside the helper namespace, so other views can share the wording. The switch has no
// `default`, which lets compilers warn when a new status lacks a label.
std::string worker_status_label(const DesktopApp& app, ControlWorkerStatus status) {
    switch (status) {
        case ControlWorkerStatus::Running: return app.localized("Running", "运行中");
        case ControlWorkerStatus::Healthy: return app.localized("Healthy", "稳定");
        case ControlWorkerStatus::Idle: return app.localized("Idle", "空闲");
        case ControlWorkerStatus::NeedsAttention: return app.localized("Needs attention", "待处理");
        case ControlWorkerStatus::Blocked: return app.localized("Blocked", "阻塞");
    }
    // Reached only by a value outside the five cases, which yields an empty label.
    return {};
}

Element view_worker_lanes(const DesktopApp& app) {
    using namespace worker_lanes_view;
    // A reference into the snapshot, so the workers are not copied for each pass.
    const std::vector<ControlWorker>& workers = app.snapshot->control.workers;
    const std::string title = app.localized("Worker lanes", "Worker 分工");
    // Without this exit an empty list would show rows of zeros and claim that supply matches the
    // workload.
    if (workers.empty()) {
        return page_intro<M>(title, app.localized("No worker lanes are visible yet. Once managed tasks start executing, "
                                                  "heartbeat and retry state will appear here.",
                                                  "当前还没有可见的 Worker 分工。开始执行托管任务后，这里会显示心跳和重试状态。"));
    }
    // Counted before the cut to six, so the figures describe all workers.
    const WorkerCounts counts = count_workers(workers);
    ui::Column<M> cards = ui::column<M>().spacing(10);
    // Takes the first workers in list order without sorting by urgency. With 9 workers there are 6
    // cards, and a blocked eighth one shows up only in the counts; `std::min` stops a shorter list
    // at its own end.
    for (std::size_t i = 0; i < std::min(workers.size(), kShownWorkers); ++i) {
        cards = std::move(cards).push(worker_card(app, workers[i]));
    }
    return section_card<M>(title, app.localized("Capacity + heartbeat", "容量 + 心跳"),
                           ui::column<M>(count_row(app, counts),
                                         key_value_row<M>(app.localized("Queue posture", "队列姿态"),
                                                          queue_posture(app, counts)),
                                         std::move(cards))
                               .spacing(12));
}

}  // namespace desktop::views
