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
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace security_command_center_view {

using M = DesktopMessage;
using posture::SecurityPostureAction;
using posture::SecurityPostureLevel;
using posture::SecurityRiskDriver;

constexpr std::size_t DRIVER_LIMIT = 3;
constexpr std::size_t PLAN_LIMIT = 4;
constexpr std::size_t DECISION_LIMIT = 10;

struct Pair {
    std::string_view english;
    std::string_view chinese;
};

std::string pick(const DesktopApp& app, Pair pair) { return app.localized(pair.english, pair.chinese); }

// Labels of the risk drivers, by code.
constexpr Pair DRIVER_LABELS[] = {
    {"Baseline", "安全基线"},          {"Gateway invalid", "网关无效"}, {"Full access", "整机访问"},
    {"Dangerous policy", "危险策略"},  {"Gateway health", "网关健康"}, {"Remote gateway", "远程网关"},
    {"Local gateway", "本机网关"},     {"Remote bridge", "远程 bridge"}, {"Local bridge", "本机 bridge"},
    {"Conflict guard", "冲突保护"},    {"Browser automation", "浏览器自动化"}, {"Scope", "作用域"},
    {"Trusted proxies", "信任代理"},   {"Stored grants", "已存授权"},
};

std::string driver_label(const DesktopApp& app, SecurityRiskDriver driver) {
    const auto code = static_cast<std::size_t>(driver);
    return code < std::size(DRIVER_LABELS) ? pick(app, DRIVER_LABELS[code]) : pick(app, DRIVER_LABELS[0]);
}

std::string gateway_health_label(const DesktopApp& app, GatewayHealth health) {
    switch (health) {
        case GatewayHealth::Disabled: return app.localized("Disabled", "已关闭");
        case GatewayHealth::PolicyReady: return app.localized("Policy ready", "策略就绪");
        case GatewayHealth::Reachable: return app.localized("Reachable", "可连通");
        case GatewayHealth::NeedsAttention: return app.localized("Needs attention", "需要处理");
        case GatewayHealth::Invalid: return app.localized("Invalid", "配置无效");
    }
    return app.localized("Invalid", "配置无效");
}

std::string bridge_state(const DesktopApp& app, const LocalBridgeState& bridge) {
    if (!bridge.enabled) return app.localized("Disabled", "已关闭");
    if (bridge.device_id) return app.localized("Linked", "已配对");
    return app.localized("Local ready", "本机就绪");
}

std::string bridge_surface(const DesktopApp& app, const LocalBridgeState& bridge) {
    if (bridge.device_id) return app.localized("Paired", "已完成配对");
    if (bridge.enabled && !desktop::is_blank(bridge.control_plane_url)) return app.localized("Awaiting redeem", "等待兑换");
    return app.localized("Local only", "仅本机");
}

std::size_t allowed_count(const SecurityState& security) {
    return static_cast<std::size_t>(std::ranges::count(security.permission_decisions, true, &PermissionDecisionSummary::allow));
}

// The posture vocabulary shared with the operations views: the level chip, the summary and
// detail sentences, the remedy buttons and the gateway mode. Each sits behind one small
// function so the card can follow the operations views' own builders.

Element level_chip(const DesktopApp& app, SecurityPostureLevel level) {
    constexpr Pair LEVELS[] = {{"Hardened", "加固"}, {"Guarded", "受控"}, {"Exposed", "暴露"}, {"Critical", "严重"}};
    const auto code = std::min<std::size_t>(static_cast<std::size_t>(level), 3);
    std::string text = fmt::format("{} · {}", app.localized("Security", "安全"), pick(app, LEVELS[code]));
    if (level == SecurityPostureLevel::Hardened) return success_badge_owned<M>(std::move(text));
    return warning_badge_owned<M>(std::move(text));
}

Pair summary_pair(SecurityPostureLevel level, SecurityRiskDriver primary) {
    using D = SecurityRiskDriver;
    switch (level) {
        case SecurityPostureLevel::Hardened:
            return {"The posture is narrow enough to keep scaling automation carefully.", "当前姿态较窄，适合继续保守地扩展自动化。"};
        case SecurityPostureLevel::Guarded:
            if (primary == D::ScopeMissing)
                return {"Scoped mode is selected, but no directories are actually constraining it.",
                        "虽然选了 scoped 模式，但还没有用目录范围真正约束住它。"};
            if (primary == D::PermissionSurfaceExpanded)
                return {"The local posture is mostly controlled, but retained grants widen execution.",
                        "整体仍受控，但历史授权已经扩大了实际能力边界。"};
            return {"The posture is local and controlled, but still broader than a hardened baseline.",
                    "整体受控，但仍有本机暴露面或保留权限需要继续整理。"};
        case SecurityPostureLevel::Exposed:
            if (primary == D::GatewayNeedsAttention || primary == D::TrustedProxiesWeak)
                return {"The surface is open while health or trust boundaries are still weak.",
                        "安全面已经打开，但健康或信任边界还不够干净。"};
            if (primary == D::RemoteGatewayExposure || primary == D::BridgeRemoteExposure)
                return {"A remote surface is already live, so exposure should be justified explicitly.",
                        "当前已经暴露到远程面，应该先确认这是否真是必要能力。"};
            if (primary == D::ConflictGuardDisabled || primary == D::BrowserAutomationExposure)
                return {"Automation reach is broader than the current guardrails.", "自动化能力高于当前保护强度，建议先回退到更稳的姿态。"};
            return {"The active posture is broader than necessary and should be reduced.", "当前安全面偏开放，应该继续缩小暴露与授权。"};
        case SecurityPostureLevel::Critical: break;
    }
    if (primary == D::GatewayInvalid)
        return {"Return to a known-safe local posture before trusting gateway handoff.", "先回到已知安全的本机姿态，再继续依赖网关转交。"};
    if (primary == D::FullAccessSandbox)
        return {"The desktop currently has full machine access and should be narrowed first.", "整机访问已放开，扩大自动化前必须先收紧沙箱。"};
    if (primary == D::DangerousPolicy)
        return {"Dangerous fallback execution is too open and should be tightened first.", "当前策略允许过宽的危险执行，应该先恢复保守配置。"};
    return {"A critical security posture exists and should be reduced before trusting automation.",
            "当前存在严重安全姿态问题，扩大自动化前应先收紧。"};
}

std::string summary_text(const DesktopApp& app, SecurityPostureLevel level, SecurityRiskDriver primary) {
    return pick(app, summary_pair(level, primary));
}

std::string gateway_mode(const DesktopApp& app, GatewayPreset preset) {
    switch (preset) {
        case GatewayPreset::Disabled: return app.localized("direct only", "仅直连 provider");
        case GatewayPreset::LocalOnly: return app.localized("local desktop only", "仅本机桌面访问");
        case GatewayPreset::Tailscale: return app.localized("tailscale serve", "Tailscale Serve 受控远程");
        case GatewayPreset::Custom: return app.localized("managed custom endpoint", "自定义托管网关");
    }
    return app.localized("direct only", "仅直连 provider");
}

std::string gateway_preset_label(const DesktopApp& app, GatewayPreset preset) {
    switch (preset) {
        case GatewayPreset::Disabled: return app.localized("Disabled", "关闭");
        case GatewayPreset::LocalOnly: return app.localized("Local only", "仅本机");
        case GatewayPreset::Tailscale: return app.localized("Tailscale", "Tailscale 远程");
        case GatewayPreset::Custom: return app.localized("Custom", "高级自定义");
    }
    return app.localized("Disabled", "关闭");
}

std::string first_diagnostic_or(const DesktopApp& app, Pair fallback) {
    const auto& diagnostics = app.snapshot->context.security.gateway.diagnostics;
    return diagnostics.empty() ? pick(app, fallback) : diagnostics.front();
}

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += separator;
        out += items[i];
    }
    return out;
}

std::string bridge_detail(const DesktopApp& app, Pair tail) {
    return fmt::format("http://127.0.0.1:{} · {}", app.snapshot->context.local_bridge.port, pick(app, tail));
}

std::string driver_detail(const DesktopApp& app, SecurityRiskDriver driver) {
    const SecurityState& security = app.snapshot->context.security;
    const LocalBridgeState& bridge = app.snapshot->context.local_bridge;
    using D = SecurityRiskDriver;
    switch (driver) {
        case D::HardenedBaseline:
            return app.localized("Gateway, bridge, sandbox, and stored grants are staying narrow.", "网关、bridge、沙箱和授权面都保持在较窄范围内。");
        case D::GatewayInvalid:
            return first_diagnostic_or(app, {"The gateway configuration is invalid and should be reduced.", "网关存在无效配置，需要先回到本机已知安全姿态。"});
        case D::FullAccessSandbox:
            return app.localized("sandboxMode=full_access, so the desktop is no longer constrained to the workspace.",
                                 "sandboxMode=full_access，当前工作区之外的整机面已经被打开。");
        case D::DangerousPolicy:
            return fmt::format("profile={} · defaultPermissive={} · allowDangerous={}", security.profile,
                               security.default_permissive, security.allow_dangerous);
        case D::GatewayNeedsAttention:
            return first_diagnostic_or(app, {"The gateway should be re-checked for reachability or auth.", "网关需要重新检查连通性或鉴权。"});
        case D::RemoteGatewayExposure:
            return fmt::format("{} · {}", gateway_preset_label(app, security.gateway.preset), gateway_mode(app, security.gateway.preset));
        case D::GatewayLocalSurface:
            return fmt::format("{} · bind={} · auth={}", security.gateway.effective_endpoint, security.gateway.bind,
                               security.gateway.auth_mode);
        case D::BridgeRemoteExposure:
            return bridge_detail(app, bridge.device_id ? Pair{"remote pairing is active", "已存在远程配对"}
                                                       : Pair{"a remote control plane URL is configured", "已填写远程 control plane"});
        case D::BridgeLocalSurface:
            return bridge_detail(app, app.snapshot->runtime.bridge_processes > 0 ? Pair{"bridge process live", "bridge 进程运行中"}
                                                                                 : Pair{"bridge configured only", "bridge 仅已配置"});
        case D::ConflictGuardDisabled:
            return app.localized("Conflict guard is off, so concurrent edits and risky actions can overlap.",
                                 "冲突保护已关闭，并发编辑与高风险操作更容易相互踩踏。");
        case D::BrowserAutomationExposure:
            return app.localized("Browser automation is enabled and should only stay on when truly needed.",
                                 "浏览器自动化已启用，当前姿态下应只在必要时开放。");
        case D::ScopeMissing:
            return app.localized("workspace_scoped is selected, but no scoped directories are configured.",
                                 "当前选择了 workspace_scoped，但没有配置任何 scopedDirectories。");
        case D::TrustedProxiesWeak: {
            const auto& proxies = security.gateway.trusted_proxies;
            return fmt::format("trustedProxies={}", proxies.empty() ? std::string("none") : joined(proxies, ", "));
        }
        case D::PermissionSurfaceExpanded:
            return app.is_chinese() ? fmt::format("{} 条允许授权已持久化到权限存储。", allowed_count(security))
                                    : fmt::format("{} allow decisions are retained in the permission store.", allowed_count(security));
    }
    return {};
}

Element plan_button(const DesktopApp& app, SecurityPostureAction action) {
    const SecurityState& security = app.snapshot->context.security;
    using A = SecurityPostureAction;
    switch (action) {
        case A::LockSafePreset:
            return primary_button<M>(app.localized("Lock safe preset", "切到安全预设")).on_press(ApplySecurityPreset{SecurityPreset::Safe});
        case A::ApplyBalancedPlan:
            return primary_button<M>(app.localized("Apply balanced plan", "应用平衡方案"))
                .on_press(ApplySecurityPreset{SecurityPreset::Balanced});
        case A::DisableBridge:
            return action_button<M>(app.localized("Disable bridge", "关闭 bridge"))
                .on_press(ApplyLocalBridgeQuickAction{LocalBridgeQuickAction::Disable});
        case A::SetLocalGateway:
            return action_button<M>(app.localized("Set local gateway", "切到本机网关")).on_press(ApplyGatewayPreset{GatewayPreset::LocalOnly});
        case A::CheckGateway: return action_button<M>(app.localized("Check gateway", "检查网关")).on_press(RunGatewayHealthCheck{});
        case A::RotateToken: return action_button<M>(app.localized("Rotate token", "轮换令牌")).on_press(RotateGatewayToken{});
        case A::OpenPermissions:
            return action_button<M>(app.localized("Open permissions", "打开权限")).on_press(OpenPath{security.permissions_path});
        case A::OpenAuth: return action_button<M>(app.localized("Open auth", "打开凭据")).on_press(OpenPath{security.auth_path});
    }
    return action_button<M>(app.localized("Open auth", "打开凭据")).on_press(OpenPath{security.auth_path});
}

// The cards.

ui::Container<M> panel(ui::Element<M> content, ui::Padding padding) {
    return ui::container<M>(std::move(content)).style(ui::PanelStyle{}).padding(padding);
}

Element header_row(const DesktopApp& app, SecurityPostureLevel level) {
    const DesktopContext& c = app.snapshot->context;
    return ui::row<M>(level_chip(app, level),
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
    tiles.push_back(key_value_row<M>(app.localized("Remote surface", "远程面"),
                                     fmt::format("{} · {}", gateway_mode(app, c.security.gateway.preset),
                                                 bridge_surface(app, c.local_bridge))));
    return equal_row<M>(std::move(tiles), 10);
}

Element metrics_row(const DesktopApp& app) {
    const SecurityState& security = app.snapshot->context.security;
    const RuntimeStatus& runtime = app.snapshot->runtime;
    const std::size_t allowed = allowed_count(security);
    const std::string heartbeat = health_state_label(app, runtime.heartbeat);
    const bool zh = app.is_chinese();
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
    return panel(ui::column<M>(kit_text(driver_label(app, driver), 12, 1.3f, primary_text_color()),
                               kit_text(driver_detail(app, driver), 11, 1.2f, muted_text_color()))
                     .spacing(5),
                 {10, 12});
}

Element drivers_field(const DesktopApp& app, const posture::SecurityPostureAssessment& posture) {
    std::vector<Element> tiles;
    for (std::size_t i = 0; i < std::min(posture.drivers.size(), DRIVER_LIMIT); ++i) {
        tiles.push_back(driver_tile(app, posture.drivers[i]));
    }
    return labeled_field<M>(app.localized("Risk drivers", "风险驱动"),
                            app.localized("These are the concrete factors currently widening or constraining the surface.",
                                          "这些就是当前正在扩大或收紧安全面的具体因素。"),
                            ui::column<M>(std::move(tiles)).spacing(8));
}

Element plan_field(const DesktopApp& app, const posture::SecurityPostureAssessment& posture) {
    Element plan = panel(kit_text(app.localized("No immediate hardening change is required. Keep this posture narrow and intentional.",
                                                "当前不需要立刻硬化。保持这个姿态收敛且有意识即可。"),
                                  11, 1.2f, muted_text_color()),
                         {10, 12});
    if (!posture.actions.empty()) {
        std::vector<Element> buttons;
        for (std::size_t i = 0; i < std::min(posture.actions.size(), PLAN_LIMIT); ++i) {
            buttons.push_back(plan_button(app, posture.actions[i]));
        }
        plan = ui::row<M>(std::move(buttons)).spacing(8);
    }
    return labeled_field<M>(app.localized("Optimization plan", "优化方案"),
                            app.localized("Use the first one or two actions to collapse risk quickly instead of manually hunting settings.",
                                          "优先执行前 1 到 2 个动作，直接压缩风险，而不是手动去翻配置。"),
                            std::move(plan));
}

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
                         kit_text(summary_text(app, posture.level, posture.primary_driver), 12, 1.25f, muted_text_color()),
                         surface_row(app), metrics_row(app), drivers_field(app, posture), plan_field(app, posture))
        .spacing(12);
}

}  // namespace security_command_center_view

Element security_command_card(const DesktopApp& app, const posture::SecurityPostureAssessment& posture) {
    const std::string eyebrow = security_command_center_view::driver_label(app, posture.primary_driver);
    return section_card<DesktopMessage>(app.localized("Security command center", "安全指挥台"), eyebrow,
                                        security_command_center_view::command_body(app, posture));
}

Element view_security_command_center(const DesktopApp& app, const ViewContext&) {
    const DesktopSnapshot& s = *app.snapshot;
    return security_command_card(
        app, posture::assess_security_posture(s.context.security, s.context.local_bridge, s.runtime.total_provider_count));
}

Element view_capability_decisions(const DesktopApp& app, const ViewContext&) {
    const SecurityState& security = app.snapshot->context.security;
    const std::string title = app.localized("Capability decisions", "能力决策");
    if (security.permission_decisions.empty()) {
        return page_intro<DesktopMessage>(
            title, app.localized("There are no stored extension capability decisions yet. The active profile is still carrying the policy.",
                                 "当前还没有保存的扩展能力决策。权限仍会跟随当前 profile 生效。"));
    }
    return section_card<DesktopMessage>(title, std::nullopt, security_command_center_view::decisions_body(app, security));
}

}  // namespace desktop::views
