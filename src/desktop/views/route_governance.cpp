// The route governance section at the head of the Channels tab's right column: coverage,
// delivery mix, route debt, the binding open in the editor, and the next intervention.

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "desktop/model/snapshot.hpp"
#include "desktop/views/binding_state.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/route_coverage.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace route_governance {

using M = DesktopMessage;

// Both language forms carry the same "{}" slots, so the chosen one is formatted as it stands.
template <class... Args>
std::string localized_format(const DesktopApp& app, std::string_view english, std::string_view chinese,
                             const Args&... args) {
    // The arguments fill the slots from left to right, so both language forms must mention their
    // values in the same order.
    return filled(app, english, chinese, args...);
}

// Returns one piece of advice, for the first problem that applies, so the order of the checks is
// their priority. With 2 bindings in setup and 1 missing lane, only the 2 are mentioned; the
// missing lane comes up once the setup count is zero.
std::string intervention(const DesktopApp& app, const RouteCoverage& c) {
    if (c.needs_setup > 0) {
        return localized_format(app, "{} bindings still need required setup. Finish those before expanding ingress.",
                                "还有 {} 个绑定缺少必填配置，扩展入口之前先把这些补齐。", c.needs_setup);
    }
    if (c.missing_lanes > 0) {
        return localized_format(app, "{} bindings point to missing lanes. Reattach them before enabling delivery.",
                                "有 {} 个绑定指向了不存在的分工，启用交付前先把目标重新接好。", c.missing_lanes);
    }
    // One nonzero count is enough, and the sentence then gives both, so 2 auth gaps and no route
    // gap read as 2 and 0. Both are counted per binding: two bindings to the same lane with a gap
    // count as two targets.
    if (c.auth_gaps > 0 || c.route_gaps > 0) {
        return localized_format(app, "{} targets have auth gaps and {} still miss runtime routes.",
                                "当前有 {} 个目标存在鉴权缺口，另有 {} 个目标还缺少运行时路由。", c.auth_gaps,
                                c.route_gaps);
    }
    // Reached only when all four parts of route_debt() are zero. Send-only and partial routes are
    // limits on delivery and not debt, so they get advice here without raising the debt badge.
    if (c.send_only > 0 || c.partial > 0) {
        return localized_format(
            app, "{} send-only and {} partial routes still need policy review before they count as full ingress.",
            "还有 {} 个仅发送和 {} 个部分能力路由，需要策略复核后才能算作完整入口。", c.send_only, c.partial);
    }
    // An empty binding list leaves every counter at zero and so ends here too.
    return app.localized("Route coverage is in a healthy state for the current ingress surface.",
                         "当前入口面的路由覆盖状态比较健康。");
}

// Looks up the binding whose id the drafts hold, but shows the name and status saved in the
// snapshot, so unsaved edits do not appear. An id without a match reads as no binding open.
std::string selected_focus(const DesktopApp& app) {
    const auto& bindings = app.snapshot->context.channel_bindings;
    const auto it = std::ranges::find(bindings, app.drafts.channel_binding_id, &ChannelBindingSummary::id);
    if (it == bindings.end()) return app.localized("No binding open", "当前没有打开绑定");
    return fmt::format("{} · {}", it->name, binding_state_label(app, it->status));
}

Element summary_row(const DesktopApp& app, const RouteCoverage& c) {
    // The last badge shows the debt while there is some, and the staffed lanes otherwise. Debt
    // adds up problems and not bindings: one binding that needs setup and targets a lane with an
    // auth gap gives 2. Both arms are wrapped in Element so that the conditional has a single
    // type.
    Element last = c.route_debt() > 0
                       ? Element(warning_badge_owned<M>(localized_format(app, "{} route debt", "{} 项路由债务", c.route_debt())))
                       : Element(success_badge_owned<M>(
                             localized_format(app, "{} staffed lanes", "{} 条已编组", c.staffed_lanes)));
    // Enabled and ready are counted independently, so a disabled binding whose status is "ready"
    // still adds to the second badge, which can exceed the first.
    return ui::row<M>(pill_owned<M>(localized_format(app, "{} enabled", "{} 个已启用", c.enabled)),
                      success_badge_owned<M>(localized_format(app, "{} ready", "{} 个就绪", c.ready)),
                      pill_owned<M>(localized_format(app, "{} send-only", "{} 个仅发送", c.send_only)), std::move(last))
        .spacing(8);
}

Element coverage_row(const DesktopApp& app, const RouteCoverage& c) {
    Element coverage = key_value_row<M>(app.localized("Coverage", "覆盖范围"),
                                        localized_format(app, "{} platforms · {} enabled · {} staffed lanes",
                                                         "{} 个平台 · {} 个启用 · {} 条已编组", c.platforms, c.enabled,
                                                         c.staffed_lanes))
                           .width(ui::Fill);
    // "Full" is the ready count. Bindings that need setup are left out, so the three numbers can
    // add up to less than the number of bindings.
    Element mix = key_value_row<M>(app.localized("Delivery mix", "交付结构"),
                                   localized_format(app, "{} full · {} send-only · {} partial",
                                                    "{} 个完整 · {} 个仅发送 · {} 个部分能力", c.ready, c.send_only,
                                                    c.partial))
                      .width(ui::Fill);
    // The tiles are moved in one by one, because a braced list would copy its elements into the
    // vector.
    std::vector<Element> tiles;
    tiles.push_back(std::move(coverage));
    tiles.push_back(std::move(mix));
    return equal_row<M>(std::move(tiles), 10);
}

// Lists three of the four parts of the debt. Route gaps also count towards the badge in
// summary_row, so its total can be higher than the sum shown here.
Element debt_row(const DesktopApp& app, const RouteCoverage& c) {
    Element debt = key_value_row<M>(app.localized("Route debt", "路由债务"),
                                    localized_format(app, "{} setup · {} missing lanes · {} auth gaps",
                                                     "{} 个待配置 · {} 个分工缺失 · {} 个鉴权缺口", c.needs_setup,
                                                     c.missing_lanes, c.auth_gaps))
                       .width(ui::Fill);
    // Sits beside the totals so that the binding open in the editor can be read against them; it
    // does not depend on the counts.
    Element focus = key_value_row<M>(app.localized("Selected focus", "当前焦点"), selected_focus(app)).width(ui::Fill);
    std::vector<Element> tiles;
    tiles.push_back(std::move(debt));
    tiles.push_back(std::move(focus));
    return equal_row<M>(std::move(tiles), 10);
}

// Settings sends a path to open instead of selecting a tab, and it takes that path from the
// snapshot, so the row needs a loaded snapshot as the counts do.
Element button_row(const DesktopApp& app) {
    return ui::row<M>(action_button<M>(app.localized("Security", "安全")).on_press(SelectTab{Tab::Security}),
                      action_button<M>(app.localized("Agents", "分工")).on_press(SelectTab{Tab::Agents}),
                      action_button<M>(app.localized("Settings", "设置"))
                          .on_press(OpenPath{app.snapshot->context.project_settings_path}),
                      refresh_button(app))
        .spacing(10);
}

}  // namespace route_governance

// Counts the bindings once and hands the same result to each row, so that the badges, the tiles
// and the advice agree within a pass. The snapshot must be loaded, since both route_coverage and
// the rows dereference it.
Element view_channels_tab(const DesktopApp& app, const ViewContext&) {
    const RouteCoverage c = route_coverage(app);
    auto body = ui::column<DesktopMessage>(
                    route_governance::summary_row(app, c),
                    kit_text(app.localized("Treat channels like governed ingress: every route needs clear target "
                                           "ownership, truthful delivery status, and visible setup debt before it is "
                                           "allowed to shape the system.",
                                           "把渠道当作受治理的入口：每条路由都需要明确的目标分工、真实的交付状态，"
                                           "以及可见的配置债务，然后才能影响整个系统。"),
                             12, 1.25f, muted_text_color())
                        .width(ui::Fill),
                    route_governance::coverage_row(app, c), route_governance::debt_row(app, c),
                    key_value_row<DesktopMessage>(app.localized("Intervention", "干预建议"),
                                                  route_governance::intervention(app, c)),
                    route_governance::button_row(app))
                    .spacing(12);
    return section_card<DesktopMessage>(app.localized("Route governance", "路由治理"),
                                        app.localized("Coverage / debt / targets", "覆盖 / 债务 / 目标"), std::move(body));
}

}  // namespace desktop::views
