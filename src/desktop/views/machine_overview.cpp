// The "Security runtime" card of the Security tab: this machine's preset, bridge and gateway
// rollout, resolved route, security files and their counts.

#include <fmt/format.h>

#include "desktop/views/bridge_labels.hpp"
#include "desktop/views/gateway_access.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/posture_texts.hpp"
#include "desktop/views/route_notice.hpp"
#include "desktop/views/session_header.hpp"

namespace desktop::views {

// A read-only report: no row can be edited, and the buttons only send messages to open files or
// copy gateway values. The bridge, gateway and security rows are read from one snapshot, so they
// describe the same moment. The bridge texts come from the same label functions as the bridge
// card, so the two cards use the same words for the same state.
Element view_machine_overview(const DesktopApp& app, const ViewContext&) {
    using M = DesktopMessage;
    const DesktopContext& context = app.snapshot->context;
    // The file paths, the gateway state and the count of saved credentials come from here. The
    // references avoid copying and hold only while the snapshot stays in place.
    const SecurityState& security = context.security;
    const GatewayAccessState& gateway = security.gateway;
    const LocalBridgeState& bridge = context.local_bridge;
    // Gives the "Auth coverage" row, with 3 ready of 5 shown as "3 / 5 providers ready". "Saved
    // auth providers" is read from the security state instead, so the two numbers need not match.
    const RuntimeStatus& runtime = app.snapshot->runtime;
    // Kept in a variable because it appears twice, in the top pill and in the "Local bridge" row.
    const std::string bridge_state = bridge_state_label(app, bridge);
    // Whether a process runs is independent of the settings, so it is the third part of the "Local
    // bridge" row. An enabled bridge with no device id, no control plane URL and no process reads
    // "Local ready · Local only · process idle".
    const std::string process = runtime.bridge_processes > 0 ? app.localized("process live", "进程运行中")
                                                             : app.localized("process idle", "进程未运行");

    // This card passes no subtitle, hence the std::nullopt. The gateway preset feeds two rows, its
    // own label and the "Remote policy" text, so both change together. The open buttons carry
    // their path, while the two copy messages carry nothing: the gateway config and token are not
    // placed in the message here, and whatever handles it has to look them up.
    return section_card<M>(
        app.localized("Security runtime", "安全运行态"), std::nullopt,
        ui::column<M>(
            ui::row<M>(pill_owned<M>(fmt::format("{} · {}", app.localized("Machine", "机器"), security.machine_preset)),
                       pill_owned<M>(fmt::format("Bridge · {}", bridge_state)),
                       pill_owned<M>(fmt::format("{} · {}", app.localized("Gateway", "网关"), gateway_health_label(app, gateway.health))))
                .spacing(8),
            key_value_row<M>(app.localized("Profile", "当前角色"), current_lane_label(app)),
            key_value_row<M>(app.localized("Resolved runtime", "解析运行时"), main_route_label(app)),
            metric_tile<M>(app.localized("Gateway rollout", "网关推进阶段"), gateway_rollout_hint(app, gateway)),
            key_value_row<M>(app.localized("Local bridge", "本机 bridge"),
                             fmt::format("{} · {} · {}", bridge_state, bridge_pairing_label(app, bridge), process)),
            key_value_row<M>(app.localized("Bridge loopback", "Bridge 地址"), fmt::format("http://127.0.0.1:{}", bridge.port)),
            key_value_row<M>(app.localized("Bridge scopes", "Bridge scope"), bridge_scopes_text(bridge)),
            metric_tile<M>(app.localized("Gateway preset", "网关模式"), gateway_preset_label(app, gateway.preset)),
            key_value_row<M>(app.localized("Gateway endpoint", "网关入口"), gateway.effective_endpoint),
            key_value_row<M>(app.localized("Gateway auth", "网关鉴权"),
                             fmt::format("{} · {}", gateway.auth_mode, format_token_preview(gateway))),
            key_value_row<M>(app.localized("Gateway bind", "网关绑定"), gateway.bind),
            key_value_row<M>(app.localized("Remote policy", "远程策略"), gateway_mode_label(app, gateway.preset)),
            key_value_row<M>(app.localized("Trusted proxies", "信任代理"), trusted_proxies_text(app, gateway)),
            key_value_row<M>(app.localized("Permissions file", "权限文件"), security.permissions_path),
            key_value_row<M>(app.localized("Auth file", "凭据文件"), security.auth_path),
            key_value_row<M>(app.localized("Saved decisions", "已保存决策"), fmt::format("{}", security.permission_decisions.size())),
            key_value_row<M>(app.localized("Saved auth providers", "已保存凭据"), fmt::format("{}", security.auth_provider_count)),
            key_value_row<M>(app.localized("Auth coverage", "鉴权覆盖"),
                             fmt::format("{} / {} providers ready", runtime.auth_ready_provider_count, runtime.total_provider_count)),
            key_value_row<M>(app.localized("Desktop log", "桌面日志"), security.desktop_log_path),
            key_value_row<M>(app.localized("Diagnostics dir", "诊断目录"), security.diagnostics_path),
            ui::row<M>(action_button<M>(app.localized("Open permissions", "打开权限")).on_press(OpenPath{security.permissions_path}),
                       action_button<M>(app.localized("Open auth", "打开 auth")).on_press(OpenPath{security.auth_path}),
                       action_button<M>(app.localized("Open diagnostics", "打开诊断")).on_press(OpenPath{security.diagnostics_path}),
                       action_button<M>(app.localized("Open desktop log", "打开日志")).on_press(OpenPath{security.desktop_log_path}),
                       action_button<M>(app.localized("Copy gateway", "复制网关")).on_press(CopyGatewayConfig{}),
                       action_button<M>(app.localized("Copy token", "复制令牌")).on_press(CopyGatewayToken{}))
                .spacing(10))
            .spacing(12));
}

}  // namespace desktop::views
