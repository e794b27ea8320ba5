// The remedy buttons of a posture and the gateway preset, health and mode labels.

#include <string_view>

#include "desktop/views/kit.hpp"
#include "desktop/views/posture_texts.hpp"

namespace desktop::views {

// Turns a suggested remedy into a button, and nothing is applied until its message is handled. The
// two actions that apply a whole security preset use the primary style, while the narrower ones
// use the plain action style. Messages with a choice carry it as a value, so LockSafePreset and
// ApplyBalancedPlan send the same message type with Safe or Balanced.
Element posture_action_button(const DesktopApp& app, SecurityPostureAction action) {
    using M = DesktopMessage;
    using A = SecurityPostureAction;
    // Needed only by the two cases that open a file, which take their paths from the current
    // snapshot.
    const SecurityState& security = app.snapshot->context.security;
    switch (action) {
        case A::LockSafePreset:
            return primary_button<M>(app.localized("Lock safe preset", "切到安全预设"))
                .on_press(ApplySecurityPreset{SecurityPreset::Safe});
        case A::ApplyBalancedPlan:
            return primary_button<M>(app.localized("Apply balanced plan", "应用平衡方案"))
                .on_press(ApplySecurityPreset{SecurityPreset::Balanced});
        case A::DisableBridge:
            return action_button<M>(app.localized("Disable bridge", "关闭 bridge"))
                .on_press(ApplyLocalBridgeQuickAction{LocalBridgeQuickAction::Disable});
        case A::SetLocalGateway:
            return action_button<M>(app.localized("Set local gateway", "切到本机网关"))
                .on_press(ApplyGatewayPreset{GatewayPreset::LocalOnly});
        case A::CheckGateway:
            return action_button<M>(app.localized("Check gateway", "检查网关")).on_press(RunGatewayHealthCheck{});
        case A::RotateToken:
            return action_button<M>(app.localized("Rotate token", "轮换令牌")).on_press(RotateGatewayToken{});
        case A::OpenPermissions:
            return action_button<M>(app.localized("Open permissions", "打开权限"))
                .on_press(OpenPath{security.permissions_path});
        case A::OpenAuth:
            return action_button<M>(app.localized("Open auth", "打开凭据")).on_press(OpenPath{security.auth_path});
    }
    // Reached only for a value outside the enumerators. It repeats the OpenAuth button, which
    // opens a file and applies no preset.
    return action_button<M>(app.localized("Open auth", "打开凭据")).on_press(OpenPath{security.auth_path});
}

// Describes how the gateway is reached, where gateway_preset_label gives the short name of the
// choice. LocalOnly, for instance, reads "local desktop only" here and "Local only" there, so a
// new preset needs a text in both.
std::string gateway_mode_label(const DesktopApp& app, GatewayPreset preset) {
    switch (preset) {
        case GatewayPreset::Disabled: return app.localized("direct only", "仅直连 provider");
        case GatewayPreset::LocalOnly: return app.localized("local desktop only", "仅本机桌面访问");
        case GatewayPreset::Tailscale: return app.localized("tailscale serve", "Tailscale Serve 受控远程");
        case GatewayPreset::Custom: return app.localized("managed custom endpoint", "自定义托管网关");
    }
    // An unknown value reads as Disabled, the same choice gateway_preset_label makes, so the two
    // labels can't contradict each other.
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

// Unlike the preset labels, an unknown value here falls back to Invalid and not to Disabled, so an
// unexpected health state shows up as a problem instead of looking switched off on purpose.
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

}  // namespace desktop::views
