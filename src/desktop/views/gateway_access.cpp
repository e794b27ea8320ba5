// The "External runtime bridge" card of the Security tab: the saved gateway, the preset being
// chosen, the bindings behind it and the gateway actions.

#include "desktop/views/gateway_access.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "desktop/common/relative_time.hpp"
#include "desktop/common/text.hpp"
#include "desktop/settings/gateway_config.hpp"
#include "desktop/views/fields.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/posture_texts.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace gateway_access_view {

using M = DesktopMessage;

// The fields overlap and do not sum to the number of bindings: enabled comes from the binding's
// own flag, the other four from its status text, and live includes the send-only bindings.
struct BindingCounts {
    std::size_t enabled = 0, live = 0, send_only = 0, partial = 0, needs_setup = 0;
};

// Each test adds 1 or 0. An enabled "ready", an enabled "send_only" and a disabled "needs_setup"
// binding give enabled 2, live 2, send_only 1, partial 0, needs_setup 1. A status outside the four
// known texts counts in none of the status fields.
BindingCounts count_bindings(const std::vector<ChannelBindingSummary>& bindings) {
    BindingCounts c;
    for (const ChannelBindingSummary& b : bindings) {
        c.enabled += b.enabled;
        c.live += b.status == "ready" || b.status == "send_only";
        c.send_only += b.status == "send_only";
        c.partial += b.status == "partial";
        c.needs_setup += b.status == "needs_setup";
    }
    return c;
}

// The order matters: the token is dereferenced only after the test that it is present. A token of
// blanks, or one stored under another auth_mode, does not count as ready.
bool token_ready(const GatewayAccessState& gateway) {
    return gateway.auth_mode == "token" && gateway.auth_token && !desktop::is_blank(*gateway.auth_token);
}

// The highlighted tile follows the draft, while the "Preset" pill of the card shows the saved
// gateway, so the two can differ until the choice is saved.
Element preset_tiles(const DesktopApp& app) {
    const GatewayPreset current = app.drafts.gateway_preset;
    return ui::row<M>(gateway_preset_tile(current, GatewayPreset::Disabled, app.localized("Disabled", "关闭"),
                                          app.localized("Direct provider traffic", "直连 provider")),
                      gateway_preset_tile(current, GatewayPreset::LocalOnly, app.localized("Local only", "仅本机"),
                                          app.localized("Loopback + token", "本机回环 + token")),
                      gateway_preset_tile(current, GatewayPreset::Tailscale, app.localized("Remote via Tailscale", "通过 Tailscale 远程"),
                                          app.localized("Private remote access", "私网远程接入")),
                      gateway_preset_tile(current, GatewayPreset::Custom, app.localized("Custom advanced", "高级自定义"),
                                          app.localized("Existing managed gateway", "接入现成网关")))
        .spacing(10);
}

// Only the save button has the accent form; the six others are neutral. Every button has its
// message whatever the gateway's state, so "Copy token" can be pressed with no token present.
Element action_row(const DesktopApp& app) {
    return ui::row<M>(primary_button<M>(app.localized("Save gateway + security", "保存网关与安全")).on_press(SaveSecuritySettings{}),
                      action_button<M>(app.localized("Open channels", "打开渠道")).on_press(SelectTab{Tab::Channels}),
                      action_button<M>(app.localized("Check gateway", "检查网关")).on_press(RunGatewayHealthCheck{}),
                      action_button<M>(app.localized("Copy config", "复制配置")).on_press(CopyGatewayConfig{}),
                      action_button<M>(app.localized("Copy token", "复制令牌")).on_press(CopyGatewayToken{}),
                      action_button<M>(app.localized("Rotate token", "轮换令牌")).on_press(RotateGatewayToken{}),
                      action_button<M>(app.localized("Advanced", "高级")).on_press(ToggleGatewayAdvanced{}))
        .spacing(10);
}

}  // namespace gateway_access_view

std::string format_token_preview(const GatewayAccessState& gateway) {
    // Tests presence, not content: an empty token goes on to the length rule below.
    if (!gateway.auth_token) return "Not generated";
    const std::string& token = *gateway.auth_token;
    // The same rule as the copied status document.
    if (settings::gateway_token_hidden_whole(token)) return "stored";
    // Reached only with more than 10 characters, so the two ends cannot overlap: "abcdefghijkl"
    // becomes "abcd…ijkl", and even 11 characters leave three unshown.
    return fmt::format("{}…{}", desktop::first_chars(token, 4), desktop::last_chars(token, 4));
}

// Reads the saved preset, not the draft, so picking another tile leaves the hint as it was until
// the snapshot changes.
std::string gateway_rollout_hint(const DesktopApp& app, const GatewayAccessState& gateway) {
    switch (gateway.preset) {
        case GatewayPreset::Disabled: return app.localized("Keep this for local-only direct use.", "仅单机使用时保持关闭。");
        case GatewayPreset::LocalOnly:
            // LocalOnly is the one preset whose hint depends on health: Invalid asks for a save,
            // every other health value asks for a local check.
            return gateway.health == GatewayHealth::Invalid ? app.localized("Save once to mint a token.", "先保存一次并生成 token。")
                                                            : app.localized("Verify local flow first.", "先在本机跑通。");
        case GatewayPreset::Tailscale: return app.localized("Confirm Tailscale Serve is active.", "确认 Tailscale Serve 已启用。");
        case GatewayPreset::Custom:
            return app.localized("Verify endpoint and auth outside the desktop.", "确认入口与鉴权都正确。");
    }
    // Reached only for a value outside the cases above. The switch has no default, so a compiler
    // can warn when a new preset lacks a hint.
    return {};
}

// The empty list is handled first because joining nothing gives an empty text, which would leave
// the row without a value. Two entries "a" and "b" give "a, b".
std::string trusted_proxies_text(const DesktopApp& app, const GatewayAccessState& gateway) {
    if (gateway.trusted_proxies.empty()) return app.localized("None", "无");
    return fmt::format("{}", fmt::join(gateway.trusted_proxies, ", "));
}

// The tile holds no state: the caller says which preset is current, and pressing the tinted one
// sends its message again. Filling the width lets the four tiles share their row equally.
Element gateway_preset_tile(GatewayPreset current, GatewayPreset preset, std::string_view title, std::string_view caption) {
    using M = DesktopMessage;
    return ui::button<M>(ui::column<M>(kit_text(std::string(title), 12, 1.3f, primary_text_color()),
                                       kit_text(std::string(caption), 10, 1.3f, muted_text_color()))
                             .spacing(3))
        .style(ui::ButtonStyle{static_cast<std::uint8_t>(current == preset ? 3 : 1)})
        .padding({8, 10})
        .width(ui::Fill)
        .on_press(ApplyGatewayPreset{preset});
}

// Combines two sources: the snapshot gives the saved gateway and the bindings, the drafts give the
// highlighted tile, the advanced switch and the custom endpoint text. The snapshot must be set, as
// it is dereferenced at once.
Element view_gateway_access_section(const DesktopApp& app, const ViewContext& context) {
    using namespace gateway_access_view;
    const GatewayAccessState& gateway = app.snapshot->context.security.gateway;
    const BindingCounts bindings = count_bindings(app.snapshot->context.channel_bindings);

    // The age of the last check is measured against the context's now_ms and not a clock read
    // here, so it belongs to the view pass.
    Element pills =
        ui::row<M>(pill_owned<M>(fmt::format("{} · {}", app.localized("Preset", "模式"), gateway_preset_label(app, gateway.preset))),
                   pill_owned<M>(fmt::format("{} · {}", app.localized("Health", "健康"), gateway_health_label(app, gateway.health))),
                   pill_owned<M>(format_relative_time(gateway.checked_at_ms, context.now_ms)),
                   pill_owned<M>(token_ready(gateway) ? app.localized("Token ready", "Token 已就绪")
                                                      : app.localized("Token missing", "Token 缺失")),
                   pill_owned<M>(filled(app, "{} bindings enabled", "{} 个绑定已启用", bindings.enabled)))
            .spacing(10);
    // The tiles are gathered in vectors because equal_row takes one and gives each child the same
    // share, here half the row.
    std::vector<Element> readiness;
    // "ready" shows live, which includes send-only bindings: two "ready" and one "send_only" read
    // as 3 ready. The enabled figure is counted apart from status, so it can be smaller than the
    // ready one.
    readiness.push_back(metric_tile<M>(app.localized("Binding readiness", "绑定就绪度"),
                                       filled(app, "{} enabled · {} ready · {} need setup",
                                              "{} 个启用 · {} 个就绪 · {} 个待配置",
                                              bindings.enabled, bindings.live, bindings.needs_setup)));
    // The send-only figure is a part of the ready figure in the tile before it, not an addition to
    // it.
    readiness.push_back(metric_tile<M>(app.localized("Route types", "路由类型"),
                                       filled(app, "{} send-only · {} partial", "{} 个仅发送 · {} 个部分能力",
                                              bindings.send_only, bindings.partial)));
    // The token enters the card only through its preview, so the full text is never placed in an
    // element here.
    std::vector<Element> endpoint;
    endpoint.push_back(key_value_row<M>(app.localized("Effective endpoint", "当前入口"), gateway.effective_endpoint));
    endpoint.push_back(key_value_row<M>(app.localized("Gateway token", "网关令牌"), format_token_preview(gateway)));
    // Bind is shown as stored, while the remote access text is derived from the saved preset.
    std::vector<Element> policy;
    policy.push_back(key_value_row<M>(app.localized("Bind policy", "绑定策略"), gateway.bind));
    policy.push_back(key_value_row<M>(app.localized("Remote access", "远程访问"), gateway_mode_label(app, gateway.preset)));

    // The order of the arguments is the order on screen. metric_tile takes a view of the hint but
    // copies it, and the temporary text lives until the whole expression ends, so the tile keeps
    // no dangling view.
    ui::Column<M> body =
        ui::column<M>(std::move(pills),
                      kit_text(app.localized("This is the operator surface for remote gateway policy and external runtime handoff. "
                                             "The localhost bridge is managed separately above, so this panel stays focused on "
                                             "outbound gateway posture.",
                                             "这里负责远程网关策略和外部运行时转交。上方的 localhost bridge 单独管理，这里只聚焦出站网关姿态。"),
                               12, 1.25f, muted_text_color()),
                      preset_tiles(app), equal_row<M>(std::move(readiness), 10),
                      metric_tile<M>(app.localized("Next step", "下一步"), gateway_rollout_hint(app, gateway)),
                      equal_row<M>(std::move(endpoint), 10), equal_row<M>(std::move(policy), 10),
                      key_value_row<M>(app.localized("Trusted proxies", "信任代理"), trusted_proxies_text(app, gateway)))
            .spacing(12);
    // Without diagnostics the whole field is left out, caption included.
    if (!gateway.diagnostics.empty()) {
        std::vector<Element> notes;
        // Shows the first three notes in their stored order: five give three rows, two give two.
        // The size test guards the index when there are fewer.
        for (std::size_t i = 0; i < gateway.diagnostics.size() && i < 3; ++i) {
            notes.push_back(key_value_row<M>(app.localized("Gateway note", "网关提示"), gateway.diagnostics[i]));
        }
        body = std::move(body).push(
            labeled_field<M>(app.localized("Diagnostics", "诊断"), std::nullopt, ui::column<M>(std::move(notes)).spacing(8)));
    }
    // The switch alone decides whether the input shows, whatever the preset. The input displays
    // the draft and sends each edit as a message, so the text on screen changes only once the
    // draft does.
    if (app.drafts.gateway_advanced) {
        body = std::move(body).push(labeled_input_field<M>(
            app.localized("Custom endpoint", "自定义入口"), std::nullopt,
            ui::text_input<M>("https://gateway.example.com/v1", app.drafts.gateway_custom_url)
                .on_input(on_text<UpdateGatewayCustomUrl>())
                .style(ui::InputStyle{0})));
    }
    // Pushed after the optional blocks so that the actions stay at the bottom of the card whether
    // or not those blocks are shown.
    body = std::move(body).push(action_row(app));
    return section_card<M>(app.localized("External runtime bridge", "外部运行时桥接"),
                           app.localized("Gateway / ACP-style handoff / channels", "网关 / ACP 风格转交 / 渠道"), std::move(body));
}

}  // namespace desktop::views
