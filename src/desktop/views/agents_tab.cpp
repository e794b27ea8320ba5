// The Agents tab: the agent board beside the lane portfolio, the lane governance card, the
// selected-lane inspector and the route editor.

#include <algorithm>
#include <optional>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "desktop/model/snapshot.hpp"
#include "desktop/views/agent_panels.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/lane_status.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace agents_tab_view {

using M = DesktopMessage;

struct LaneLoad {
    const AgentProfileSummary* lane = nullptr;
    std::size_t sessions = 0;
    LaneReadiness readiness = LaneReadiness::RouteGap;
};

struct Staffing {
    std::vector<LaneLoad> lanes;
    std::size_t session_rows = 0, active = 0, dedicated = 0, follow_main = 0, custom_packs = 0;
    std::size_t auth_gaps = 0, route_gaps = 0, blocked = 0, idle_ready = 0, average_load = 0, hot = 0;
    std::optional<std::size_t> busiest;  // index into `lanes`
};

bool dedicated(const AgentProfileSummary& lane) { return lane.mode_id == "override"; }

Staffing staffing_of(const DesktopApp& app) {
    Staffing s;
    for (const AgentProfileSummary& lane : app.snapshot->context.agent_profiles) {
        s.lanes.push_back({&lane, lane_session_count(app, lane.id), lane_readiness(app, lane)});
    }
    s.session_rows = app.snapshot->sessions.size();
    for (std::size_t i = 0; i < s.lanes.size(); ++i) {
        const LaneLoad& l = s.lanes[i];
        s.active += l.sessions > 0;
        s.dedicated += dedicated(*l.lane);
        s.custom_packs += !l.lane->skills.empty();
        s.auth_gaps += l.readiness == LaneReadiness::AuthGap;
        s.route_gaps += l.readiness == LaneReadiness::RouteGap;
        s.idle_ready += l.readiness == LaneReadiness::KeyReady && l.sessions == 0;
        // A tie goes to the later lane.
        if (l.sessions > 0 && (!s.busiest || l.sessions >= s.lanes[*s.busiest].sessions)) s.busiest = i;
    }
    s.follow_main = s.lanes.size() - s.dedicated;
    s.blocked = s.auth_gaps + s.route_gaps;
    s.average_load = s.active == 0 ? 0 : (s.session_rows + s.active - 1) / s.active;
    s.hot = std::size_t(std::ranges::count_if(s.lanes, [&](const LaneLoad& l) { return l.sessions > s.average_load; }));
    return s;
}

// The lane whose id is the starter draft exactly, else the first lane.
const AgentProfileSummary* baseline_lane(const DesktopApp& app) {
    const std::vector<AgentProfileSummary>& lanes = app.snapshot->context.agent_profiles;
    auto it = std::ranges::find(lanes, app.drafts.starter_agent_draft, &AgentProfileSummary::id);
    if (it != lanes.end()) return &*it;
    return lanes.empty() ? nullptr : &lanes.front();
}

std::string intervention(const DesktopApp& app, const Staffing& s) {
    if (s.auth_gaps > 0) {
        return filled(app, "Repair credentials on {} lanes before promoting them into the working set.",
                      "先修复 {} 条分工的凭证，再把它们提入工作集。", s.auth_gaps);
    }
    if (s.route_gaps > 0) {
        return filled(app, "{} lanes still have incomplete provider/model routes. Finish route setup before dispatch.",
                      "还有 {} 条分工的 provider/model 路由不完整，分发前先把路由补齐。", s.route_gaps);
    }
    if (s.hot > 0 && s.idle_ready > 0) {
        return filled(app,
                      "{} lanes are carrying above-average load while {} ready lanes are idle. Shift the next "
                      "thread into reserve.",
                      "有 {} 条分工负载高于平均值，而 {} 条就绪分工仍在待命。下一条线程应当向待命分工转移。",
                      s.hot, s.idle_ready);
    }
    if (s.idle_ready == 0 && s.session_rows > 0) {
        return app.localized("Every ready lane is already carrying load. Add capacity or keep concurrency selective.",
                             "当前每条就绪分工都已经承载了负载，需要扩容，或者更谨慎地控制并发。");
    }
    return app.localized("Lane capacity is in a good state for the current workload.", "当前工作负载下，分工容量状态比较健康。");
}

std::string load_text(const DesktopApp& app, const Staffing& s) {
    if (!s.busiest) return app.localized("No active lane pressure yet", "当前还没有形成活跃分工压力");
    const LaneLoad& busiest = s.lanes[*s.busiest];
    return filled(app, "{} is carrying {} sessions across {} live threads",
                  "{} 当前承载 {} 个会话，总活跃线程为 {}",
                  busiest.lane->display_name, busiest.sessions, s.session_rows);
}

Element governance_card(const DesktopApp& app, const Staffing& s) {
    Element last_chip = s.blocked > 0
                            ? Element(warning_badge_owned<M>(filled(app, "{} blocked", "{} 条阻塞", s.blocked)))
                            : Element(success_badge_owned<M>(filled(app, "{} dedicated", "{} 条独立路由", s.dedicated)));
    Element chips = ui::row<M>(pill_owned<M>(filled(app, "{} lanes", "{} 条分工", s.lanes.size())),
                               pill_owned<M>(filled(app, "{} active", "{} 条活跃", s.active)),
                               pill_owned<M>(filled(app, "{} reserve", "{} 条待命", s.idle_ready)),
                               pill_owned<M>(filled(app, "{} hot", "{} 条偏热", s.hot)), std::move(last_chip))
                        .spacing(8);
    const AgentProfileSummary* baseline = baseline_lane(app);
    std::string baseline_text = baseline == nullptr
                                    ? app.localized("Not configured", "未配置")
                                    : fmt::format("{} · {}", baseline->display_name, lane_route_label(app, *baseline));
    std::vector<Element> dispatch;
    dispatch.push_back(key_value_row<M>(app.localized("Dispatch baseline", "分发基线"), std::move(baseline_text)));
    dispatch.push_back(metric_tile<M>(
        app.localized("Reserve capacity", "待命容量"),
        filled(app, "{} idle ready · {} auth gaps · {} route gaps",
               "{} 条空闲就绪 · {} 个鉴权缺口 · {} 个路由缺口",
               s.idle_ready, s.auth_gaps, s.route_gaps)));
    std::vector<Element> policy;
    policy.push_back(metric_tile<M>(
        app.localized("Policy split", "策略分布"),
        filled(app, "{} dedicated · {} follow main · {} custom packs",
               "{} 条独立路由 · {} 条跟随主路由 · {} 条带自定义包",
               s.dedicated, s.follow_main, s.custom_packs)));
    policy.push_back(key_value_row<M>(app.localized("Load shape", "负载形态"), load_text(app, s)));
    Element buttons = ui::row<M>(action_button<M>(app.localized("Sessions", "会话")).on_press(SelectTab{Tab::Sessions}),
                                 action_button<M>(app.localized("Channels", "渠道")).on_press(SelectTab{Tab::Channels}),
                                 action_button<M>(app.localized("Security", "安全")).on_press(SelectTab{Tab::Security}))
                          .spacing(10);
    return section_card<M>(
        app.localized("Lane governance", "分工治理"), app.localized("Capacity / reserve / policy", "容量 / 待命 / 策略"),
        ui::column<M>(std::move(chips),
                      kit_text(app.localized("This is the staffing surface: decide which lanes stay shared, which graduate into "
                                             "dedicated routes, and where reserve capacity exists before new work lands.",
                                             "这里是编组管理面：在新工作落下之前，先决定哪些分工继续共享，哪些需要晋升为独立路由，"
                                             "以及哪里还有待命容量。"),
                               12, 1.25f, ui::palette().text_muted),
                      equal_row<M>(std::move(dispatch), 10), equal_row<M>(std::move(policy), 10),
                      key_value_row<M>(app.localized("Intervention", "干预建议"), intervention(app, s)), std::move(buttons))
            .spacing(12));
}

Element state_badge(const DesktopApp& app, const LaneLoad& l) {
    switch (l.readiness) {
        case LaneReadiness::KeyReady:
            return l.sessions > 0 ? success_badge<M>(app.localized("Live", "运行中"))
                                  : success_badge<M>(app.localized("Reserve", "待命"));
        case LaneReadiness::AuthGap: return warning_badge<M>(app.localized("Auth gap", "鉴权缺口"));
        case LaneReadiness::RouteGap: break;
    }
    return warning_badge<M>(app.localized("Needs route", "需要路由"));
}

std::string dispatch_text(const DesktopApp& app, const LaneLoad& l) {
    switch (l.readiness) {
        case LaneReadiness::KeyReady:
            if (l.sessions > 0) {
                return filled(app, "{} live sessions are currently using this lane.", "当前有 {} 个活跃会话正在使用这个分工。",
                              l.sessions);
            }
            return app.localized("Ready reserve lane. It can accept new work immediately.",
                                 "这是一个待命且就绪的分工，可以立刻接手新工作。");
        case LaneReadiness::AuthGap:
            return app.localized("Credentials are missing for the resolved provider. This lane cannot be promoted yet.",
                                 "解析后的 provider 缺少凭证，这个分工暂时不能晋升到可分发状态。");
        case LaneReadiness::RouteGap: break;
    }
    return app.localized("Provider or model is still incomplete. Finish the route before dispatch.",
                         "provider 或 model 还没有配置完整，分发前要先补齐路由。");
}

std::string prompt_list(const DesktopApp& app, const AgentProfileSummary& lane) {
    if (lane.prompts.empty()) return app.localized("No prompts attached", "当前没有附加提示包");
    return fmt::format("{}", fmt::join(lane.prompts, ", "));
}

Element selected_lane_card(const DesktopApp& app, const LaneLoad& l) {
    const AgentProfileSummary& lane = *l.lane;
    const bool starter = lane.id == starter_lane_id(app);
    Element header = ui::row<M>(pill_owned<M>(filled(app, "{} sessions", "{} 个会话", l.sessions)), pill<M>(lane.mode_label),
                                pill_owned<M>(starter ? app.localized("Starter", "默认") : app.localized("Selected", "已选中")),
                                state_badge(app, l))
                         .spacing(8);
    const std::string packs =
        filled(app, "{} custom skills · {} builtin skills · {} prompt packs",
               "{} 个自定义技能 · {} 个内置技能 · {} 个提示包",
               lane.skills.size(), lane.builtin_skills.size(), lane.prompts.size());
    Element fourth = l.readiness == LaneReadiness::AuthGap
                         ? Element(action_button<M>(app.localized("Security", "安全")).on_press(SelectTab{Tab::Security}))
                         : Element(action_button<M>(app.localized("Channels", "渠道")).on_press(SelectTab{Tab::Channels}));
    Element starter_button = starter ? Element(pill_button<M>(app.localized("Starter", "默认")))
                                     : Element(pill_button<M>(app.localized("Set starter", "设为默认"))
                                                   .on_press(PersistStarterAgent{lane.id}));
    Element buttons = ui::row<M>(action_button<M>(app.localized("Settings", "设置")).on_press(SelectTab{Tab::Settings}),
                                 action_button<M>(app.localized("Sessions", "会话")).on_press(SelectTab{Tab::Sessions}),
                                 std::move(fourth), std::move(starter_button))
                          .spacing(10);
    return section_card<M>(
        app.localized("Selected lane", "当前分工"),
        app.localized("Current route / packs / dispatch", "当前路由 / 附加包 / 分发"),
        ui::column<M>(std::move(header), key_value_row<M>(app.localized("Editing", "当前编辑"), lane.display_name),
                      key_value_row<M>(app.localized("Resolved runtime", "解析运行时"), lane_route_label(app, lane)),
                      key_value_row<M>(app.localized("Route source", "路由来源"),
                                       dedicated(lane) ? app.localized("Dedicated provider/model for this lane",
                                                                       "这个分工使用独立的 provider/model 路由")
                                                       : app.localized("Follows the desktop default route",
                                                                       "这个分工跟随桌面默认路由")),
                      key_value_row<M>(app.localized("Dispatch state", "分发状态"), dispatch_text(app, l)),
                      key_value_row<M>(app.localized("Attached packs", "附加包"), packs),
                      key_value_row<M>(app.localized("Prompt packs", "提示包"), prompt_list(app, lane)),
                      key_value_row<M>(app.localized("Latest work", "最近工作"), lane_latest_work(app, lane.id)),
                      std::move(buttons))
            .spacing(12));
}

Element selected_lane(const DesktopApp& app, const Staffing& s) {
    auto it = std::ranges::find_if(s.lanes, [&](const LaneLoad& l) { return l.lane->id == app.drafts.agent_profile_id; });
    if (it == s.lanes.end()) {
        return page_intro<M>(app.localized("Selected lane", "当前分工"),
                             app.localized("Choose a lane to inspect its route, dispatch eligibility, and attached packs.",
                                           "选择一个分工后，这里会显示它的路由、分发资格和附加包状态。"));
    }
    return selected_lane_card(app, *it);
}

// `element` taking `portion` shares of its row's free width.
Element share(std::uint16_t portion, Element element) {
    return ui::container<M>(std::move(element)).width(ui::FillPortion(portion));
}

}  // namespace agents_tab_view

Element view_agents_tab(const DesktopApp& app, const ViewContext&) {
    using namespace agents_tab_view;
    const Staffing staffing = staffing_of(app);
    Element middle =
        ui::row<M>(share(6, governance_card(app, staffing)), share(5, selected_lane(app, staffing))).spacing(12);
    Element right = ui::column<M>(view_lane_portfolio(app), std::move(middle), view_route_editor(app)).spacing(12);
    return ui::row<M>(share(4, view_agent_board(app)), share(7, std::move(right))).spacing(12);
}

}  // namespace desktop::views
