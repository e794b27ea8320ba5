// The task board: the newest control-plane tasks as cards with their thread and folder.

#include <algorithm>
#include <utility>

#include "desktop/common/path_text.hpp"
#include "desktop/common/relative_time.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/views/automation_sections_control.hpp"
#include "desktop/views/control_card_kit.hpp"

namespace desktop::views {
namespace task_board_view {

using M = DesktopMessage;

// Upper limit of cards on the board; tasks beyond it are left out without a notice.
constexpr std::size_t kShownTasks = 6;

// The age text is measured against the now_ms passed in rather than a fresh clock reading, so all
// cards of one build use the same moment.
Element header_row(const DesktopApp& app, const ControlTask& task, std::int64_t now_ms) {
    std::string meta = fmt::format("{} · {} · {}", task.workspace, task.runtime_label,
                                   format_relative_time(task.updated_at_ms, now_ms));
    // The text column fills the spare width, which pushes the status pill to the right edge.
    return ui::row<M>(ui::column<M>(kit_text(task.title, 15, 1.3f, primary_text_color()),
                                    kit_text(std::move(meta), 12, 1.3f, muted_text_color()))
                          .spacing(4)
                          .width(ui::Fill),
                      pill_owned<M>(task_status_label(app, task.status)))
        .align_y(ui::Alignment::Center);
}

// Decided by whether a reason is present, not by the task's status: a set blocked_reason replaces
// the acceptance criteria whatever the status pill says.
Element criteria_row(const DesktopApp& app, const ControlTask& task) {
    if (task.blocked_reason) return key_value_row<M>(app.localized("Blocked reason", "阻塞原因"), *task.blocked_reason);
    return key_value_row<M>(app.localized("Acceptance", "验收标准"), task.acceptance_criteria);
}

// Builds the thread and folder buttons and, for tasks of the current workspace, a closing pill.
Element button_row(const DesktopApp& app, const ControlTask& task, std::string_view cwd_name) {
    const std::string open_label = app.localized("Open thread", "打开线程");
    // The optional is tested before it is dereferenced, so with no session selected every card
    // simply counts as not selected.
    const bool selected = app.selected_session && *app.selected_session == task.session_path;
    // The message is the same either way; the primary style only marks the thread that is already
    // open.
    Element open = selected ? Element(primary_button<M>(open_label).on_press(SelectSession{task.session_path}))
                            : Element(action_button<M>(open_label).on_press(SelectSession{task.session_path}));
    // Kept as a Row rather than an Element because another item may still be pushed onto it below.
    ui::Row<M> row = ui::row<M>(std::move(open), pill_button<M>(app.localized("Open folder", "打开目录"))
                                                     .on_press(OpenPath{task.workspace_path}))
                         .spacing(10);
    // Compares display names, not full paths. push consumes the row it is called on, hence the
    // move and the assignment back.
    if (task.workspace == cwd_name) {
        row = std::move(row).push(pill<M>(app.localized("Current workspace", "当前工作区")));
    }
    return row;
}

// Joins the row builders into one panel. The clock value and the folder name are only passed
// through to the header and the buttons.
Element task_card(const DesktopApp& app, const ControlTask& task, std::int64_t now_ms, std::string_view cwd_name) {
    return ui::container<M>(
               ui::column<M>(header_row(app, task, now_ms),
                             ui::row<M>(pill<M>(task.owner), pill<M>(task.priority),
                                        pill_owned<M>(filled(app, "{} artifacts", "{} 份证据", task.artifact_count)))
                                 .spacing(8),
                             kit_text(task.next_action, 12, 1.3f, muted_text_color()), criteria_row(app, task),
                             button_row(app, task, cwd_name))
                   .spacing(10))
        .style(ui::PanelStyle{})
        .padding({14, 16})
        .width(ui::Fill);
}

}  // namespace task_board_view

// Declared outside the local namespace, unlike the card helpers. Every listed status has its own
// label, and a new enumerator needs a case here.
std::string task_status_label(const DesktopApp& app, ControlTaskStatus status) {
    switch (status) {
        case ControlTaskStatus::Intake: return app.localized("Intake", "接入中");
        case ControlTaskStatus::Clarifying: return app.localized("Clarifying", "澄清中");
        case ControlTaskStatus::Planned: return app.localized("Planned", "已计划");
        case ControlTaskStatus::Ready: return app.localized("Ready", "待执行");
        case ControlTaskStatus::Running: return app.localized("Running", "执行中");
        case ControlTaskStatus::AwaitingApproval: return app.localized("Awaiting approval", "待审批");
        case ControlTaskStatus::Blocked: return app.localized("Blocked", "已阻塞");
        case ControlTaskStatus::Verifying: return app.localized("Verifying", "验证中");
        case ControlTaskStatus::Completed: return app.localized("Completed", "已完成");
        case ControlTaskStatus::Failed: return app.localized("Failed", "失败");
        case ControlTaskStatus::Archived: return app.localized("Archived", "已归档");
    }
    // A value outside the enumerators gives an empty label, so the pill on the card would have no
    // text.
    return {};
}

// Shows either an introduction or the cards, under the same title. app.snapshot must be set, as it
// is dereferenced without a check.
Element view_task_board(const DesktopApp& app, const ViewContext& context) {
    using namespace task_board_view;
    const std::vector<ControlTask>& tasks = app.snapshot->control.tasks;
    const std::string title = app.localized("Task board", "任务看板");
    if (tasks.empty()) {
        return page_intro<M>(title, app.localized("No live tasks are visible yet. Start or resume a thread to populate "
                                                  "the control board.",
                                                  "当前还没有可见的活跃任务。先开始或恢复一个线程，再回来查看控制台。"));
    }
    const std::string& cwd = app.snapshot->context.cwd;
    // Worked out once for all cards. They receive it as a string_view, so it has to outlive the
    // loop, which this local does.
    const std::string cwd_name = path_display_name(cwd, cwd);
    ui::Column<M> cards = ui::column<M>().spacing(10);
    // Takes tasks from the front of the list without sorting, so showing the newest first depends
    // on the order in the snapshot. With 9 tasks it builds 6 cards, with 2 it builds 2.
    for (std::size_t i = 0; i < std::min(tasks.size(), kShownTasks); ++i) {
        cards = std::move(cards).push(task_card(app, tasks[i], context.now_ms, cwd_name));
    }
    return section_card<M>(title, app.localized("Goal / Task / Run", "目标 / 任务 / 运行"), std::move(cards));
}

}  // namespace desktop::views
