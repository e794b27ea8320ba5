// Dispatch control: the control plane's readiness checks, dispatch pressure, reserve capacity,
// governance debt and one recommended intervention.

#include <algorithm>
#include <utility>

#include "desktop/common/text.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/posture/binding_counts.hpp"
#include "desktop/views/automation_sections_control.hpp"
#include "desktop/views/control_card_kit.hpp"
#include "desktop/views/lane_status.hpp"

namespace desktop::views {
namespace posture_readiness_view {

using M = DesktopMessage;

// Limits the rows in readiness_list only. Checks beyond the fourth still count towards the
// warnings and hard blockers.
constexpr std::size_t kShownChecks = 4;

// One set of numbers for the whole card: count_dispatch fills it once and the badge, the tiles and
// the recommendation read it, so they can't disagree. The zero defaults matter because most fields
// are built up by adding.
struct DispatchCounts {
    std::size_t running = 0, blocked = 0, verifying = 0, approvals = 0, warnings = 0, hard_blockers = 0;
    std::size_t workers = 0, workers_attention = 0;
    // A lane is never both active and idle ready, but it can be neither. The two gap counts are
    // independent of that split, so one lane may add to both of them as well. The last field
    // counts artifacts, not lanes.
    std::size_t active_lanes = 0, idle_ready = 0, auth_gaps = 0, route_gaps = 0, verified = 0;
    std::uint64_t blocked_bindings = 0;

    // Adds three separate lists, so a blocked task and the blocked worker behind it count as two.
    // With 2 approvals, 1 blocked task and 1 worker needing attention the result is 4. Readiness
    // warnings and hard blockers are left out.
    std::size_t interventions() const { return approvals + blocked + workers_attention; }
};

// Walks the snapshot's lists once each and adds the result of a comparison, which is 1 when true
// and 0 when false.
DispatchCounts count_dispatch(const DesktopApp& app) {
    const DesktopSnapshot& snapshot = *app.snapshot;
    const ControlPlaneSnapshot& control = snapshot.control;
    DispatchCounts c;
    // A task has one status, so it raises at most one of the three counters; tasks in other states
    // raise none.
    for (const ControlTask& task : control.tasks) {
        c.running += task.status == ControlTaskStatus::Running;
        c.blocked += task.status == ControlTaskStatus::Blocked;
        c.verifying += task.status == ControlTaskStatus::Verifying;
    }
    c.approvals = control.approvals.size();
    for (const ReadinessCheck& check : control.readiness) {
        c.warnings += check.state == ReadinessState::Attention;
        c.hard_blockers += check.state == ReadinessState::Blocked;
    }
    c.workers = control.workers.size();
    for (const ControlWorker& worker : control.workers) {
        // The two states are joined with "or" into a single sum, so a worker adds at most 1.
        c.workers_attention += worker.status == ControlWorkerStatus::NeedsAttention || worker.status == ControlWorkerStatus::Blocked;
    }
    for (const AgentProfileSummary& lane : snapshot.context.agent_profiles) {
        // A lane is active as soon as one session row carries its id; the state or age of that
        // session isn't looked at. The search runs over the sessions for each lane, so its cost
        // grows with lanes times sessions.
        const bool active = std::ranges::any_of(snapshot.sessions, [&](const SessionRow& row) {
            return row.agent_profile_id == lane.id;
        });
        c.active_lanes += active;
        // Only lanes without a session can be reserve. Of three lanes, one with a session, one
        // without but with its key ready, and one with neither, the first adds to active_lanes,
        // the second to idle_ready and the third to neither.
        c.idle_ready += !active && lane_key_ready(app, lane);
        c.auth_gaps += lane_has_auth_gap(app, lane);
        c.route_gaps += lane_route_unresolved(app, lane);
    }
    // These are channel bindings that still need setup, not blocked tasks.
    c.blocked_bindings = posture::count_bindings_by_state(snapshot.context.channel_bindings).needs_setup;
    for (const ControlArtifact& artifact : control.artifacts) c.verified += artifact.state == ControlArtifactState::Verified;
    return c;
}

// Shows the first system marked active, or the first in the list when none is marked. With no
// systems listed, the bare active id is all there is to show.
std::string active_system_label(const DesktopApp& app) {
    const DesktopContext& context = app.snapshot->context;
    if (context.systems.empty()) return context.active_system_id;
    const auto active = std::ranges::find_if(context.systems, &SystemSummary::is_active);
    // Taking front() relies on the empty check above, since calling it on an empty vector is
    // undefined.
    const SystemSummary& system = active != context.systems.end() ? *active : context.systems.front();
    return fmt::format("{} · {}", system.name, truncate_middle(system.id, 20));
}

// Gives one piece of advice, and the first test that matches wins, so their order is the priority.
// With 2 approvals and 3 blocked tasks only the approvals are mentioned. Moving a test changes
// which bottleneck the operator is told about first.
std::string recommendation(const DesktopApp& app, const DispatchCounts& c) {
    if (c.approvals > 0) {
        return filled(app, "{} approvals are pausing dispatch. Human sign-off is the current bottleneck.",
                      "{} 项审批正在暂停分发，当前瓶颈是人工签字。", c.approvals);
    }
    // Blocked tasks alone aren't enough: without an auth or route gap the advice here wouldn't
    // apply, so the case passes on to the worker test and those after it.
    if (c.blocked > 0 && (c.auth_gaps > 0 || c.route_gaps > 0)) {
        return filled(app,
                      "{} blocked tasks are tied to {} auth gaps and {} route gaps. Fix staffing routes before adding "
                      "more work.",
                      "{} 个阻塞任务背后有 {} 个鉴权缺口和 {} 个路由缺口。先修好分工路由，再加工作负载。", c.blocked,
                      c.auth_gaps, c.route_gaps);
    }
    if (c.workers_attention > 0) {
        return filled(app, "{} workers need intervention. Stabilize retries and heartbeat before expanding throughput.",
                      "{} 个 Worker 需要处理。先稳定重试和心跳，再扩大吞吐。", c.workers_attention);
    }
    // The floor of 1 matters when no lane is active, as "running >= 0" would hold even with
    // nothing running. With 1 idle ready lane, 2 running tasks on 2 active lanes match, while 0
    // running on 0 active lanes don't.
    if (c.idle_ready > 0 && c.running >= std::max<std::size_t>(c.active_lanes, 1)) {
        return filled(app,
                      "{} idle ready lanes are available. New work can be shifted away from the currently loaded lanes.",
                      "还有 {} 条空闲且已就绪的分工，可以把新工作从当前繁忙分工上分流出去。", c.idle_ready);
    }
    // Idle ready lanes with fewer running tasks than active lanes match neither this test nor the
    // one before, and end at the balanced text.
    if (c.idle_ready == 0 && c.running > 0) {
        return app.localized("There is no ready reserve capacity right now. Dispatch is running hot and should stay selective.",
                             "当前没有可直接接手的新分工储备，分发面处于偏热状态，应当更谨慎地投放任务。");
    }
    return app.localized("Dispatch pressure is balanced. Keep the current route policy and let evidence accumulation "
                         "drive the next promotion.",
                         "当前分发压力比较平衡。保持现有路由策略，让证据积累来驱动下一次晋升或调整。");
}

Element status_row(const DesktopApp& app, const DispatchCounts& c) {
    // One badge takes turns: the warning while anything needs intervention, otherwise the reserve,
    // even when that is 0. Both branches are wrapped in Element to give the conditional a single
    // type.
    Element badge = c.interventions() > 0
                        ? Element(warning_badge_owned<M>(filled(app, "{} interventions", "{} 项需要干预", c.interventions())))
                        : Element(success_badge_owned<M>(filled(app, "{} reserve", "{} 条待命", c.idle_ready)));
    return ui::row<M>(pill_owned<M>(filled(app, "{} running", "{} 项执行中", c.running)), std::move(badge),
                      pill_owned<M>(filled(app, "{} blocked", "{} 项阻塞", c.blocked)),
                      pill_owned<M>(filled(app, "{} approvals", "{} 项审批", c.approvals)),
                      pill_owned<M>(filled(app, "{} verifying", "{} 项验证中", c.verifying)))
        .spacing(8);
}

Element pressure_tiles(const DesktopApp& app, const DispatchCounts& c) {
    std::vector<Element> tiles;
    tiles.push_back(key_value_row<M>(app.localized("Dispatch pressure", "分发压力"),
                                     filled(app, "{} running · {} blocked · {} readiness warnings",
                                            "{} 项执行中 · {} 项阻塞 · {} 项就绪预警", c.running, c.blocked, c.warnings)));
    tiles.push_back(key_value_row<M>(app.localized("Reserve capacity", "待命容量"),
                                     filled(app, "{} idle ready lanes · {} active lanes", "{} 条空闲就绪分工 · {} 条活跃分工",
                                            c.idle_ready, c.active_lanes)));
    tiles.push_back(key_value_row<M>(app.localized("Governance debt", "治理债务"),
                                     filled(app, "{} auth gaps · {} route gaps · {} blocked bindings",
                                            "{} 个鉴权缺口 · {} 个路由缺口 · {} 个阻塞绑定", c.auth_gaps, c.route_gaps,
                                            c.blocked_bindings)));
    return equal_row<M>(std::move(tiles), 10);
}

// Hard blockers are readiness checks in the Blocked state. Checks that merely need attention
// appear as warnings in pressure_tiles, so no check is counted in both rows.
Element evidence_tiles(const DesktopApp& app, const DispatchCounts& c) {
    std::vector<Element> tiles;
    tiles.push_back(key_value_row<M>(app.localized("Evidence loop", "证据闭环"),
                                     filled(app, "{} verified · {} verifying · {} hard blockers",
                                            "{} 条已验证 · {} 项验证中 · {} 个硬阻塞", c.verified, c.verifying,
                                            c.hard_blockers)));
    tiles.push_back(key_value_row<M>(app.localized("Workers", "Worker"),
                                     filled(app, "{} total · {} need intervention", "{} 个总计 · {} 个需要处理", c.workers,
                                            c.workers_attention)));
    return equal_row<M>(std::move(tiles), 10);
}

// The first two buttons switch tabs inside the app, while the last two open paths taken from the
// snapshot.
Element action_row(const DesktopApp& app) {
    const DesktopContext& context = app.snapshot->context;
    return ui::row<M>(action_button<M>(app.localized("Agents", "分工")).on_press(SelectTab{Tab::Agents}),
                      action_button<M>(app.localized("Channels", "渠道")).on_press(SelectTab{Tab::Channels}),
                      action_button<M>(app.localized("Open evidence", "打开证据"))
                          .on_press(OpenPath{context.artifact_library_path}),
                      action_button<M>(app.localized("Control state", "控制台状态"))
                          .on_press(OpenPath{context.control_plane_state_path}))
        .spacing(10);
}

std::string readiness_state_label(const DesktopApp& app, ReadinessState state) {
    switch (state) {
        case ReadinessState::Ready: return app.localized("Ready", "就绪");
        case ReadinessState::Attention: return app.localized("Attention", "关注");
        case ReadinessState::Blocked: return app.localized("Blocked", "阻塞");
    }
    // Only a value outside the enumerators gets here, and its pill then has no text.
    return {};
}

// The text column fills the width, so the buttons line up at the right edge whatever the length of
// the title. Where a button leads is decided by the check's own action_tab.
Element readiness_item(const DesktopApp& app, const ReadinessCheck& check) {
    return ui::container<M>(
               ui::row<M>(ui::column<M>(ui::row<M>(kit_text(check.title, 14, 1.3f, primary_text_color()),
                                                   pill_owned<M>(readiness_state_label(app, check.state)))
                                            .spacing(8)
                                            .align_y(ui::Alignment::Center),
                                        kit_text(check.detail, 12, 1.3f, muted_text_color()))
                              .spacing(5)
                              .width(ui::Fill),
                          control_card_kit::tab_button(app, check.action_tab))
                   .spacing(12)
                   .align_y(ui::Alignment::Center))
        .style(ui::PanelStyle{})
        .padding({12, 14})
        .width(ui::Fill);
}

Element readiness_list(const DesktopApp& app) {
    const std::vector<ReadinessCheck>& checks = app.snapshot->control.readiness;
    // With no checks, a tile says so in place of the list, so the card doesn't end in an
    // unexplained gap.
    if (checks.empty()) {
        return ui::column<M>(metric_tile<M>(app.localized("Current posture", "当前姿态"),
                                            app.localized("No explicit readiness checks are published yet.",
                                                          "当前还没有发布显式的就绪检查项。")));
    }
    ui::Column<M> list = ui::column<M>().spacing(10);
    // Keeps the snapshot's order without sorting by state: 6 checks show the first 4, and 2 checks
    // show both. A blocked check in fifth place is therefore seen only in the counts.
    for (std::size_t i = 0; i < std::min(checks.size(), kShownChecks); ++i) {
        // The list is moved into push and the result assigned back, so it must be reassigned on
        // every pass.
        list = std::move(list).push(readiness_item(app, checks[i]));
    }
    return list;
}

}  // namespace posture_readiness_view

// Counts first and hands the same result to each part that needs it, which also keeps the lane and
// session scan to one run per build. The snapshot must be present, as the counts and the helpers
// read it directly.
Element view_posture_readiness(const DesktopApp& app) {
    using namespace posture_readiness_view;
    const DispatchCounts c = count_dispatch(app);
    return section_card<M>(
        app.localized("Dispatch control", "分发控制"), app.localized("Pressure / reserve / intervention", "压力 / 待命 / 干预"),
        ui::column<M>(status_row(app, c),
                      control_card_kit::paragraph(app.localized(
                          "Dispatch should feel like an operator console: watch pressure, keep reserve capacity visible, "
                          "and know exactly which human or route bottleneck is limiting throughput.",
                          "分发面应该像一个操作控制台：持续观察压力、看清待命容量，并明确知道当前限制吞吐的是哪一个人工或路由瓶颈。")),
                      pressure_tiles(app, c), evidence_tiles(app, c),
                      key_value_row<M>(app.localized("Active system", "当前系统"), active_system_label(app)),
                      key_value_row<M>(app.localized("Intervention", "干预建议"), recommendation(app, c)), action_row(app),
                      readiness_list(app))
            .spacing(14));
}

}  // namespace desktop::views
