// The management plane: the whole agent fleet in one desk (staffing, route governance,
// escalation load, learning capital) with shortcuts to where each is fixed.

#include <algorithm>
#include <utility>

#include "desktop/model/snapshot.hpp"
#include "desktop/posture/binding_counts.hpp"
#include "desktop/views/automation_sections_control.hpp"
#include "desktop/views/control_card_kit.hpp"
#include "desktop/views/lane_status.hpp"

namespace desktop::views {
namespace management_plane_view {

using M = DesktopMessage;

// One tally filled by count_fleet and then passed by const reference to the tile builders, so the
// chips, tiles and brain row show numbers from the same pass. Each field starts at zero and stays
// there when its source is absent, as retained and automations do without a selected system.
struct FleetCounts {
    std::size_t lanes = 0, active = 0, dedicated = 0, auth_gaps = 0, enabled_bindings = 0;
    posture::BindingStateCounts bindings;
    std::size_t blocked = 0, approvals = 0, workers = 0;
    std::size_t retained = 0, verified = 0, skills = 0, automations = 0, doctrine_files = 0;
    std::uint64_t daily_notes = 0;

    // Both counts are unsigned, so active is clamped to lanes before the subtraction; a larger
    // active would otherwise wrap to a huge number. With 5 lanes and 2 active this gives 3, with
    // no lanes 0.
    std::size_t idle() const { return lanes - std::min(active, lanes); }
    // Adds up route bindings that need setup, blocked tasks and lanes with an auth gap: 1 + 2 + 1
    // gives 4. Waiting approvals and troubled workers are left out and appear only in the load
    // tile.
    std::uint64_t escalations() const { return bindings.needs_setup + blocked + auth_gaps; }
};

// Stops at the first matching session, so a lane with three sessions still counts as one active
// lane. No session state is looked at; a row with the lane's id is enough.
bool lane_has_session(const std::vector<SessionRow>& sessions, const AgentProfileSummary& lane) {
    return std::ranges::any_of(sessions, [&](const SessionRow& row) { return row.agent_profile_id == lane.id; });
}

// Dereferences app.snapshot unchecked, so a snapshot must be loaded before the call. The session
// list is scanned again for each lane, which makes the cost grow with lanes times sessions.
FleetCounts count_fleet(const DesktopApp& app) {
    const DesktopSnapshot& snapshot = *app.snapshot;
    const DesktopContext& context = snapshot.context;
    FleetCounts c;
    c.lanes = context.agent_profiles.size();
    for (const AgentProfileSummary& lane : context.agent_profiles) {
        // The bool adds 0 or 1, which keeps active at or below lanes.
        c.active += lane_has_session(snapshot.sessions, lane);
        // The match is exact: a mode_id other than "override", even one differing only in case, is
        // not counted as dedicated.
        c.dedicated += lane.mode_id == "override";
        c.auth_gaps += lane_has_auth_gap(app, lane);
    }
    c.bindings = posture::count_bindings_by_state(context.channel_bindings);
    // Reads the enabled flag alone, apart from the split by state above, so the two tallies need
    // not add up to each other.
    c.enabled_bindings = static_cast<std::size_t>(std::ranges::count_if(context.channel_bindings, &ChannelBindingSummary::enabled));
    for (const ControlTask& task : snapshot.control.tasks) c.blocked += task.status == ControlTaskStatus::Blocked;
    c.approvals = snapshot.control.approvals.size();
    for (const ControlWorker& worker : snapshot.control.workers) {
        // A worker has one status, so joining the two states cannot count it twice.
        c.workers += worker.status == ControlWorkerStatus::NeedsAttention || worker.status == ControlWorkerStatus::Blocked;
    }
    // The selection may be null. In that case both sums are skipped, and "0 retained" can mean
    // either no selected system or empty partitions; the other counts do not depend on the
    // selection.
    if (const ControlWorkbenchSystem* system = select_workbench_system(app)) {
        for (const WorkbenchMemoryPartition& partition : system->memory_partitions) c.retained += partition.entries.size();
        c.automations = static_cast<std::size_t>(std::ranges::count_if(system->automations, &workspace::Automation::enabled));
    }
    for (const ControlArtifact& artifact : snapshot.control.artifacts) {
        c.verified += artifact.state == ControlArtifactState::Verified;
    }
    c.skills = context.discovered_skills.size();
    // Each flag is widened to 0 or 1 before adding, so the result runs from 0 to 3; two files
    // present and one missing gives 2.
    c.doctrine_files = std::size_t{context.workspace_agents_exists} + std::size_t{context.workspace_memory_exists} +
                       std::size_t{context.workspace_heartbeat_exists};
    c.daily_notes = context.workspace_daily_memory_note_count;
    return c;
}

Element chip_row(const DesktopApp& app, const FleetCounts& c) {
    // Wrapping both badges in Element gives the conditional one common type, whatever the two
    // helpers return. A single escalation is enough to replace the stable badge.
    Element pressure = c.escalations() > 0
                           ? Element(warning_badge_owned<M>(filled(app, "{} escalations", "{} 项升级处理", c.escalations())))
                           : Element(success_badge<M>(app.localized("Control stack stable", "控制面稳定")));
    return ui::row<M>(pill_owned<M>(filled(app, "{} lanes", "{} 条分工", c.lanes)),
                      pill_owned<M>(filled(app, "{} active", "{} 条活跃", c.active)),
                      pill_owned<M>(filled(app, "{} routes ready", "{} 条路由就绪", c.bindings.ready)), std::move(pressure))
        .spacing(8);
}

// The vector is filled with moves because a braced initializer list would copy both elements.
Element tile_pair(Element left, Element right) {
    std::vector<Element> tiles;
    tiles.push_back(std::move(left));
    tiles.push_back(std::move(right));
    return equal_row<M>(std::move(tiles), 10);
}

Element ladder_tiles(const DesktopApp& app) {
    return tile_pair(metric_tile<M>(app.localized("Capability ladder", "能力阶梯"),
                                    app.localized("Prompt -> Agent -> Orchestration -> Management", "提示词 -> Agent -> 编排 -> 管理")),
                     metric_tile<M>(app.localized("Management duties", "管理职责"),
                                    app.localized("Staff lanes / govern routes / supervise escalations / compound learning",
                                                  "编组分工 / 治理路由 / 监督升级 / 复利学习")));
}

// The dedicated count overlaps the other two: 5 lanes with 2 active and 1 dedicated read "2 active
// · 3 idle · 1 dedicated routes". Bindings that need setup are missing from the route tile and
// show up as route blockers in the brain row.
Element staffing_tiles(const DesktopApp& app, const FleetCounts& c) {
    return tile_pair(key_value_row<M>(app.localized("Staffing", "编组状态"),
                                      filled(app, "{} active · {} idle · {} dedicated routes",
                                             "{} 条活跃 · {} 条待命 · {} 条独立路由", c.active, c.idle(), c.dedicated)),
                     key_value_row<M>(app.localized("Route governance", "路由治理"),
                                      filled(app, "{} enabled · {} ready · {} send-only · {} partial",
                                             "{} 个启用 · {} 个就绪 · {} 个仅发送 · {} 个部分能力", c.enabled_bindings,
                                             c.bindings.ready, c.bindings.send_only, c.bindings.partial)));
}

// Approvals and workers do not feed escalations(), so 3 approvals with nothing else pending leave
// the stable badge in chip_row.
Element load_tiles(const DesktopApp& app, const FleetCounts& c) {
    return tile_pair(key_value_row<M>(app.localized("Escalation load", "升级压力"),
                                      filled(app, "{} blocked · {} approvals · {} workers need attention",
                                             "{} 项阻塞 · {} 项审批 · {} 个 Worker 需要处理", c.blocked, c.approvals,
                                             c.workers)),
                     key_value_row<M>(app.localized("Learning capital", "学习资本"),
                                      filled(app, "{} retained · {} verified · {} skills · {} automations",
                                             "{} 条保留记忆 · {} 条已验证 · {} 个技能 · {} 个自动化", c.retained,
                                             c.verified, c.skills, c.automations)));
}

// Four buttons switch the tab, while Memory is a section of the control area and therefore needs
// SelectControlSection instead of SelectTab.
Element button_row(const DesktopApp& app) {
    return ui::row<M>(action_button<M>(app.localized("Agents", "分工")).on_press(SelectTab{Tab::Agents}),
                      action_button<M>(app.localized("Channels", "渠道")).on_press(SelectTab{Tab::Channels}),
                      action_button<M>(app.localized("Security", "安全")).on_press(SelectTab{Tab::Security}),
                      action_button<M>(app.localized("Skills", "技能")).on_press(SelectTab{Tab::Skills}),
                      action_button<M>(app.localized("Memory", "记忆"))
                          .on_press(SelectControlSection{ControlSection::Memory}))
        .spacing(10);
}

}  // namespace management_plane_view

Element view_management_plane(const DesktopApp& app) {
    using namespace management_plane_view;
    // Counted once per draw; the builders below only read the result, so the order in which they
    // are evaluated does not matter.
    const FleetCounts c = count_fleet(app);
    // Auth gaps and route blockers are two of the three parts of escalations(), listed separately
    // here so that the chip's total can be traced back; the third, blocked tasks, is in the load
    // tile.
    Element brain = key_value_row<M>(app.localized("Brain posture", "大脑姿态"),
                                     filled(app, "{} doctrine files · {} daily notes · {} lane auth gaps · {} route blockers",
                                            "{} 个准则文件 · {} 条日记忆 · {} 条分工鉴权缺口 · {} 条路由阻塞",
                                            c.doctrine_files, c.daily_notes, c.auth_gaps, c.bindings.needs_setup))
                        .width(ui::Fill);
    return section_card<M>(
        app.localized("Management plane", "管理平面"),
        app.localized("Staffing / governance / escalation / learning", "编组 / 治理 / 升级 / 学习"),
        ui::column<M>(chip_row(app, c),
                      control_card_kit::paragraph(app.localized(
                          "Prompting is table stakes. Real leverage comes one layer higher: manage staffing, route "
                          "policy, escalation pressure, and the learning loop across the whole fleet.",
                          "提示词只是基础。真正的杠杆在更高一层：管理整支 agent 舰队的编组、路由策略、升级压力和学习闭环。")),
                      ladder_tiles(app), staffing_tiles(app, c), load_tiles(app, c), std::move(brain), button_row(app))
            .spacing(12));
}

}  // namespace desktop::views
