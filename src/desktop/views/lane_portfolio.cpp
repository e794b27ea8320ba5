// The lane portfolio: fleet counts over every lane and a card for each of the first six lanes
// (selected first, then the starter, then the busiest, then by name).

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "desktop/views/agent_panels.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/lane_status.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace lane_portfolio_view {

using M = DesktopMessage;

// Limits the cards only. With nine lanes the counts still cover nine, and three lanes have no
// card.
constexpr std::size_t kMaxLaneCards = 6;

// One lane with its looked-up status, so that counting, sorting and drawing all work from the same
// answers. The profile points into the agent_profiles of the snapshot, so an entry must not
// outlive that snapshot or a change to the list. entries_of sets the pointer for each entry, and
// the readers below dereference it without a test.
struct LanePortfolioEntry {
    std::string latest_work;
    const AgentProfileSummary* profile = nullptr;
    std::size_t session_count = 0;
    bool has_auth_gap = false;
    bool key_ready = false;
};

// Active and idle add up to lanes, and so do dedicated and follow_main. Ready and auth_gaps do
// not: a lane whose route is unresolved belongs to neither.
struct PortfolioCounts {
    std::size_t lanes = 0, active = 0, idle = 0, dedicated = 0, follow_main = 0, ready = 0, auth_gaps = 0,
                with_packs = 0;
};

// The match is exact, so any other mode, including one that differs only in case, counts as
// following the main route.
bool is_override(const AgentProfileSummary& lane) { return lane.mode_id == "override"; }

std::vector<LanePortfolioEntry> entries_of(const DesktopApp& app) {
    std::vector<LanePortfolioEntry> entries;
    for (const AgentProfileSummary& lane : app.snapshot->context.agent_profiles) {
        // The values follow the field order of LanePortfolioEntry. The last two are both bool, so
        // swapping them would still compile and would turn gaps into ready lanes.
        entries.push_back({lane_latest_work(app, lane.id), &lane, lane_session_count(app, lane.id),
                           lane_has_auth_gap(app, lane), lane_key_ready(app, lane)});
    }
    return entries;
}

// Each bool adds 0 or 1. Five lanes with 2, 0, 1, 0 and 0 sessions, two of them overrides, give
// active 2, idle 3, dedicated 2 and follow_main 3.
PortfolioCounts count(const std::vector<LanePortfolioEntry>& entries) {
    PortfolioCounts c;
    c.lanes = entries.size();
    for (const LanePortfolioEntry& e : entries) {
        c.active += e.session_count >= 1;
        c.dedicated += is_override(*e.profile);
        c.ready += e.key_ready;
        c.auth_gaps += e.has_auth_gap;
        // The whole condition is worked out before the addition, so a lane with both skills and
        // prompts counts once.
        c.with_packs += !e.profile->skills.empty() || !e.profile->prompts.empty();
    }
    // These subtractions cannot wrap below zero, because a lane adds at most 1 to active and at
    // most 1 to dedicated.
    c.idle = c.lanes - c.active;
    c.follow_main = c.lanes - c.dedicated;
    return c;
}

// Selected lane, then starter lane, then more sessions, then display name in byte order.
void order(std::vector<LanePortfolioEntry>& entries, const std::string& selected, const std::string& starter) {
    // Lanes equal on all four keys keep their snapshot order, so cards do not swap places between
    // redraws. With B selected, A as starter, and C, D and E at 7, 2 and 2 sessions, the result is
    // B, A, C, D, E, however few sessions B and A have.
    std::ranges::stable_sort(entries, [&](const LanePortfolioEntry& a, const LanePortfolioEntry& b) {
        // A test decides only when the two lanes differ on it; otherwise the next key is tried. If
        // no lane has the selected id, both flags are false and the starter test takes over.
        const bool a_selected = a.profile->id == selected, b_selected = b.profile->id == selected;
        if (a_selected != b_selected) return a_selected;
        const bool a_starter = a.profile->id == starter, b_starter = b.profile->id == starter;
        if (a_starter != b_starter) return a_starter;
        if (a.session_count != b.session_count) return a.session_count > b.session_count;
        return a.profile->display_name < b.profile->display_name;
    });
}

Element state_badge(const DesktopApp& app, const LanePortfolioEntry& e) {
    // Tested first, so a lane with running sessions but no credential shows the gap and not
    // "Live". An override lane is missing a key for its own route; any other lane is held up by
    // the main route, and the text says which one to look at.
    if (e.has_auth_gap) {
        return is_override(*e.profile) ? warning_badge<M>(app.localized("Auth gap", "鉴权缺口"))
                                       : warning_badge<M>(app.localized("Main blocked", "主路由阻塞"));
    }
    if (e.key_ready && e.session_count >= 1) return success_badge<M>(app.localized("Live", "运行中"));
    if (e.key_ready) return pill<M>(app.localized("Reserve", "待命"));
    // Reached with neither a gap nor a ready key, which means that the provider or model is empty.
    return warning_badge<M>(app.localized("Needs route", "需要路由"));
}

std::string role_label(const DesktopApp& app, const AgentProfileSummary& lane, bool starter) {
    // Being the starter hides the mode: an override lane that is also the starter reads "Starter",
    // not "Dedicated".
    if (starter) return app.localized("Starter", "默认");
    if (!is_override(lane)) return app.localized("Follow main", "跟随主路由");
    return app.localized("Dedicated", "独立路由");
}

// Takes the same two ids that order received, so the "Selected" and "Starter" marks agree with the
// card's place in the list.
Element lane_card(const DesktopApp& app, const LanePortfolioEntry& e, const std::string& selected_id,
                  const std::string& starter_id) {
    const AgentProfileSummary& lane = *e.profile;
    const bool selected = lane.id == selected_id;
    const bool starter = lane.id == starter_id;
    Element selection = selected ? Element(success_badge<M>(app.localized("Selected", "已选中")))
                                 : Element(pill<M>(app.localized("Available", "可用")));
    // The name takes the width left over, which pushes the badges to the right edge.
    Element header = ui::row<M>(kit_text(lane.display_name, 14, 1.3f, primary_text_color()).width(ui::Fill),
                                std::move(selection), pill_owned<M>(role_label(app, lane, starter)), state_badge(app, e))
                         .spacing(8)
                         .align_y(ui::Alignment::Center);
    // The route label uses the same edited defaults as the state badge, so "Not configured" here
    // goes with "Needs route" in the header.
    Element pills = ui::row<M>(pill_owned<M>(lane_route_label(app, lane)),
                               pill_owned<M>(filled(app, "{} sessions", "{} 个会话", e.session_count)),
                               pill_owned<M>(filled(app, "{} skills", "{} 个技能", lane.skills.size())),
                               pill_owned<M>(filled(app, "{} prompts", "{} 个提示", lane.prompts.size())))
                        .spacing(8);
    Element buttons = lane_card_buttons(app, lane.id, app.localized("Open lane", "打开分工"), selected, starter,
                                        app.localized("Set starter", "设为默认"));
    return ui::container<M>(ui::column<M>(std::move(header),
                                          kit_text(lane.description, 11, 1.3f, muted_text_color()), std::move(pills),
                                          key_value_row<M>(app.localized("Latest work", "最近工作"), e.latest_work),
                                          std::move(buttons))
                                .spacing(8))
        .style(ui::PanelStyle{})
        .padding({12, 14});
}

// The pills overlap and are not meant to add up: one lane with a session, a ready key and a skill
// raises lanes, active, ready and packs. "Need keys" leaves out lanes with an unresolved route.
Element summary_row(const DesktopApp& app, const PortfolioCounts& c) {
    return ui::row<M>(pill_owned<M>(filled(app, "{} lanes", "{} 条分工", c.lanes)),
                      pill_owned<M>(filled(app, "{} active", "{} 条活跃", c.active)),
                      pill_owned<M>(filled(app, "{} ready", "{} 条就绪", c.ready)),
                      pill_owned<M>(filled(app, "{} need keys", "{} 条缺少密钥", c.auth_gaps)),
                      pill_owned<M>(filled(app, "{} with packs", "{} 条带扩展包", c.with_packs)))
        .spacing(8);
}

// The dedicated figure cuts across active and idle: 2 active, 3 idle and 2 dedicated still means
// five lanes.
Element metrics_row(const DesktopApp& app, const PortfolioCounts& c) {
    std::vector<Element> tiles;
    tiles.push_back(metric_tile<M>(
        app.localized("Fleet posture", "舰队姿态"),
        filled(app, "{} active · {} idle · {} dedicated runtime lanes",
               "{} 条活跃 · {} 条待命 · {} 条独立运行时分工",
               c.active, c.idle, c.dedicated)));
    tiles.push_back(metric_tile<M>(
        app.localized("Deployment debt", "部署债务"),
        filled(app, "{} auth gaps · {} lanes still follow main", "{} 条鉴权缺口 · {} 条仍跟随主路由",
               c.auth_gaps, c.follow_main)));
    return equal_row<M>(std::move(tiles), 10);
}

}  // namespace lane_portfolio_view

Element view_lane_portfolio(const DesktopApp& app) {
    using namespace lane_portfolio_view;
    // An empty fleet gets a short notice in place of a card full of zeros.
    if (app.snapshot->context.agent_profiles.empty()) {
        return page_intro<M>(app.localized("Lane portfolio", "分工组合"),
                             app.localized("No lanes are available yet.", "当前还没有可管理的分工。"));
    }
    // The selection comes from the drafts, not the snapshot, so it may name no lane in the list.
    const std::string selected_id = app.drafts.agent_profile_id;
    const std::string starter_id = starter_lane_id(app);
    std::vector<LanePortfolioEntry> entries = entries_of(app);
    const PortfolioCounts counts = count(entries);
    // Must run before the card loop, which takes entries from the front. The counts do not depend
    // on the order.
    order(entries, selected_id, starter_id);

    std::vector<Element> cards;
    // The size test covers fleets under the limit: four lanes give four cards.
    for (std::size_t i = 0; i < entries.size() && i < kMaxLaneCards; ++i) {
        cards.push_back(lane_card(app, entries[i], selected_id, starter_id));
    }
    Element shortcuts =
        ui::row<M>(action_button<M>(app.localized("Sessions", "会话")).on_press(SelectTab{Tab::Sessions}),
                   action_button<M>(app.localized("Skills", "技能")).on_press(SelectTab{Tab::Skills}),
                   action_button<M>(app.localized("Settings", "设置")).on_press(SelectTab{Tab::Settings}))
            .spacing(10);
    return section_card<M>(
        app.localized("Lane portfolio", "分工组合"), app.localized("Staffing / health / deployment", "编组 / 健康度 / 部署"),
        ui::column<M>(summary_row(app, counts),
                      kit_text(app.localized("Manage lanes like staffing: which ones are active, which remain ready reserve, "
                                             "which are blocked by route policy, and which carry custom behavior that needs "
                                             "supervision.",
                                             "把分工当作编组来管理：哪些正在工作，哪些是待命储备，哪些被路由策略卡住，"
                                             "哪些承载了需要监管的自定义行为。"),
                               12, 1.25f, muted_text_color()),
                      metrics_row(app, counts), ui::column<M>(std::move(cards)).spacing(10), std::move(shortcuts))
            .spacing(12));
}

}  // namespace desktop::views
