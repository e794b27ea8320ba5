// The Security tab's command centre and capability decisions cards. Both read the saved
// security state of the snapshot, never the editors' drafts.

#include "desktop/views/security_command_center.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "desktop/common/text.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/views/fields.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/posture_texts.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace security_command_center_view {

using M = DesktopMessage;

// These three limits affect display only. The loops below stop at the smaller of the list's size
// and its limit, so a long list shows its leading entries in the given order and a short one is
// shown whole.
constexpr std::size_t DRIVER_LIMIT = 3;
constexpr std::size_t PLAN_LIMIT = 4;
constexpr std::size_t DECISION_LIMIT = 10;

// The enabled switch is tested first, so a bridge that is off reads Disabled even if it still has
// a device_id. Among enabled bridges, a device_id gives Linked and its absence gives Local ready.
std::string bridge_state(const DesktopApp& app, const LocalBridgeState& bridge) {
    if (!bridge.enabled) return app.localized("Disabled", "已关闭");
    if (bridge.device_id) return app.localized("Linked", "已配对");
    return app.localized("Local ready", "本机就绪");
}

// Tests device_id before enabled, the reverse of bridge_state. A bridge that is off but has a
// device_id therefore reads Disabled in the header pill and Paired in the Remote surface row.
// Without a device_id, Awaiting redeem needs both an enabled bridge and a control plane URL that
// is not blank.
std::string bridge_surface(const DesktopApp& app, const LocalBridgeState& bridge) {
    if (bridge.device_id) return app.localized("Paired", "已完成配对");
    if (bridge.enabled && !desktop::is_blank(bridge.control_plane_url)) return app.localized("Awaiting redeem", "等待兑换");
    return app.localized("Local only", "仅本机");
}

// Projects each decision to its allow member and counts those equal to true. std::ranges::count
// returns a signed type, hence the cast; a count cannot be negative, so the conversion loses
// nothing.
std::size_t allowed_count(const SecurityState& security) {
    return static_cast<std::size_t>(std::ranges::count(security.permission_decisions, true, &PermissionDecisionSummary::allow));
}

// The common frame of the small tiles. It takes the content by value and moves it on, so a caller
// gives its element up.
ui::Container<M> panel(ui::Element<M> content, ui::Padding padding) {
    return ui::container<M>(std::move(content)).style(ui::PanelStyle{}).padding(padding);
}

// Only the leading label reflects the assessment's level. The three pills are read straight from
// the snapshot's context.
Element header_row(const DesktopApp& app, SecurityPostureLevel level) {
    const DesktopContext& c = app.snapshot->context;
    return ui::row<M>(security_posture_label(app, level),
                      pill_owned<M>(fmt::format("{} · {}", app.localized("Sandbox", "沙箱"), c.security.sandbox_mode)),
                      pill_owned<M>(fmt::format("{} · {}", app.localized("Gateway", "网关"),
                                                gateway_health_label(app, c.security.gateway.health))),
                      pill_owned<M>(fmt::format("Bridge · {}", bridge_state(app, c.local_bridge))))
        .spacing(8);
}

Element surface_row(const DesktopApp& app) {
    const DesktopContext& c = app.snapshot->context;
    std::vector<Element> tiles;
    tiles.push_back(key_value_row<M>(app.localized("Active posture", "当前姿态"),
                                     fmt::format("{} · {}", c.security.profile, c.security.sandbox_mode)));
    // Uses bridge_surface rather than bridge_state: this row tells how far pairing has got, while
    // the header pill tells whether the bridge is on.
    tiles.push_back(key_value_row<M>(app.localized("Remote surface", "远程面"),
                                     fmt::format("{} · {}", gateway_mode_label(app, c.security.gateway.preset),
                                                 bridge_surface(app, c.local_bridge))));
    return equal_row<M>(std::move(tiles), 10);
}

// Draws on two parts of the snapshot: grants and auth sources come from the saved security state,
// heartbeat and bridge processes from the runtime status.
Element metrics_row(const DesktopApp& app) {
    const SecurityState& security = app.snapshot->context.security;
    const RuntimeStatus& runtime = app.snapshot->runtime;
    const std::size_t allowed = allowed_count(security);
    const std::string heartbeat = health_state_label(app, runtime.heartbeat);
    const bool zh = app.is_chinese();
    // The whole phrase is chosen per language because the Chinese one needs measure words and
    // another word order. With five decisions, three of them allowing, and two auth providers, the
    // English text is "3 allow · 2 auth sources"; denials are left out of the number.
    const std::string grants = zh ? fmt::format("{} 条允许 · {} 个凭据源", allowed, security.auth_provider_count)
                                  : fmt::format("{} allow · {} auth sources", allowed, security.auth_provider_count);
    const std::string edge = zh ? fmt::format("{} 心跳 · {} 个 bridge 进程", heartbeat, runtime.bridge_processes)
                                : fmt::format("{} heartbeat · {} bridge process", heartbeat, runtime.bridge_processes);
    std::vector<Element> tiles;
    tiles.push_back(metric_tile<M>(app.localized("Stored grants", "已存授权"), grants));
    tiles.push_back(metric_tile<M>(app.localized("Runtime edge", "运行时边界"), edge));
    return equal_row<M>(std::move(tiles), 10);
}

Element driver_tile(const DesktopApp& app, SecurityRiskDriver driver) {
    return panel(ui::column<M>(kit_text(risk_driver_title(app, driver), 12, 1.3f, primary_text_color()),
                               kit_text(risk_driver_detail(app, driver), 11, 1.2f, muted_text_color()))
                     .spacing(5),
                 {10, 12});
}

Element drivers_field(const DesktopApp& app, const posture::SecurityPostureAssessment& posture) {
    std::vector<Element> tiles;
    // With no drivers the loop adds nothing, and the field still appears with its caption over an
    // empty column.
    for (std::size_t i = 0; i < std::min(posture.drivers.size(), DRIVER_LIMIT); ++i) {
        tiles.push_back(driver_tile(app, posture.drivers[i]));
    }
    return labeled_field<M>(app.localized("Risk drivers", "风险驱动"),
                            app.localized("These are the concrete factors currently widening or constraining the surface.",
                                          "这些就是当前正在扩大或收紧安全面的具体因素。"),
                            ui::column<M>(std::move(tiles)).spacing(8));
}

Element plan_field(const DesktopApp& app, const posture::SecurityPostureAssessment& posture) {
    // The content for an assessment without actions. It is replaced below as soon as there is one,
    // so the field always has something to show.
    Element plan = panel(kit_text(app.localized("No immediate hardening change is required. Keep this posture narrow and intentional.",
                                                "当前不需要立刻硬化。保持这个姿态收敛且有意识即可。"),
                                  11, 1.2f, muted_text_color()),
                         {10, 12});
    if (!posture.actions.empty()) {
        std::vector<Element> buttons;
        // Keeps the assessment's order, which the caption's advice about the first one or two
        // actions relies on. Six actions would give four entries.
        for (std::size_t i = 0; i < std::min(posture.actions.size(), PLAN_LIMIT); ++i) {
            buttons.push_back(posture_action_label(app, posture.actions[i]));
        }
        plan = ui::row<M>(std::move(buttons)).spacing(8);
    }
    return labeled_field<M>(app.localized("Optimization plan", "优化方案"),
                            app.localized("Use the first one or two actions to collapse risk quickly instead of manually hunting settings.",
                                          "优先执行前 1 到 2 个动作，直接压缩风险，而不是手动去翻配置。"),
                            std::move(plan));
}

// The texts fill the free width, which places the Allow or Deny pill at the far end of the row.
Element decision_row(const PermissionDecisionSummary& decision) {
    Element texts = ui::column<M>(kit_text(decision.extension_id, 14, 1.3f, primary_text_color()),
                                  kit_text(fmt::format("{} · {}", decision.capability, decision.decided_at), 12, 1.3f,
                                           muted_text_color()))
                        .spacing(4)
                        .width(ui::Fill);
    return panel(ui::row<M>(std::move(texts), pill<M>(decision.allow ? "Allow" : "Deny")).align_y(ui::Alignment::Center),
                 {12, 14});
}

ui::Column<M> decisions_body(const DesktopApp& app, const SecurityState& security) {
    // Taken before the display limit applies, so the pill reports the full number: with 14
    // decisions it says 14 while the loop below adds ten rows.
    const std::size_t stored = security.permission_decisions.size();
    const bool zh = app.is_chinese();
    ui::Column<M> body =
        ui::column<M>(ui::row<M>(pill<M>(zh ? fmt::format("{} 条已保存", stored) : fmt::format("{} stored", stored)),
                                 pill<M>(zh ? fmt::format("{} 个凭据源", security.auth_provider_count)
                                            : fmt::format("{} providers", security.auth_provider_count)))
                          .spacing(8))
            .spacing(10);
    for (std::size_t i = 0; i < std::min(stored, DECISION_LIMIT); ++i) {
        body = std::move(body).push(decision_row(security.permission_decisions[i]));
    }
    return body;
}

// The command centre card, top to bottom.
ui::Column<M> command_body(const DesktopApp& app, const posture::SecurityPostureAssessment& posture) {
    return ui::column<M>(header_row(app, posture.level),
                         kit_text(posture_summary_text(app, posture.level, posture.primary_driver), 12, 1.25f, muted_text_color()),
                         surface_row(app), metrics_row(app), drivers_field(app, posture), plan_field(app, posture))
        .spacing(12);
}

}  // namespace security_command_center_view

// The assessment supplies the level, summary, drivers and plan, but the surface and metrics rows
// read app.snapshot again. Pass an assessment made from that same snapshot, or the halves of the
// card will describe different states.
Element security_command_card(const DesktopApp& app, const posture::SecurityPostureAssessment& posture) {
    const std::string eyebrow = risk_driver_title(app, posture.primary_driver);
    return section_card<DesktopMessage>(app.localized("Security command center", "安全指挥台"), eyebrow,
                                        security_command_center_view::command_body(app, posture));
}

Element view_security_command_center(const DesktopApp& app, const ViewContext&) {
    // The snapshot is dereferenced without a test, so it must be loaded before this view is built.
    const DesktopSnapshot& s = *app.snapshot;
    // The provider count comes from the runtime status, while the other two inputs come from the
    // saved context.
    return security_command_card(
        app, posture::assess_security_posture(s.context.security, s.context.local_bridge, s.runtime.total_provider_count));
}

Element view_capability_decisions(const DesktopApp& app, const ViewContext&) {
    const SecurityState& security = app.snapshot->context.security;
    const std::string title = app.localized("Capability decisions", "能力决策");
    // Without decisions the card becomes an introduction with an explanation, so decisions_body is
    // called only when there is at least one row to draw.
    if (security.permission_decisions.empty()) {
        return page_intro<DesktopMessage>(
            title, app.localized("There are no stored extension capability decisions yet. The active profile is still carrying the policy.",
                                 "当前还没有保存的扩展能力决策。权限仍会跟随当前 profile 生效。"));
    }
    return section_card<DesktopMessage>(title, std::nullopt, security_command_center_view::decisions_body(app, security));
}

}  // namespace desktop::views
