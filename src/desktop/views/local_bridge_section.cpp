// The "Local device bridge" card of the Security tab: what the saved bridge settings and the
// running processes say, its endpoints, and the editor of its four settings.

#include <fmt/format.h>

#include "desktop/common/text.hpp"
#include "desktop/settings/draft_fills.hpp"
#include "desktop/views/bridge_labels.hpp"
#include "desktop/views/fields.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace local_bridge_view {

using M = DesktopMessage;

// Picks advice for the first setup step still open, judged by the saved settings and not by the
// edits in the form. The order matters, since each later text takes the earlier steps as done. An
// enabled bridge without a device id is told to try local RPC while the control plane URL is
// blank, and to redeem the link once one is saved.
std::string next_step(const DesktopApp& app, const LocalBridgeState& saved) {
    if (!saved.enabled) {
        return app.localized("Enable this only when localhost control or web pairing is needed.",
                             "只有在需要 localhost 控制或网页配对时再启用。");
    }
    // A device id settles the matter even when the control plane URL is blank.
    if (saved.device_id) {
        return app.localized("Keep scopes narrow and start the bridge process only for real remote work.",
                             "保持 scope 精简，需要远程控制时再启动 bridge 进程。");
    }
    if (desktop::is_blank(saved.control_plane_url)) {
        return app.localized("Verify local /bridge/rpc first, then add a control plane URL when pairing is needed.",
                             "先跑通本机 /bridge/rpc，需要网页配对时再填写 control plane URL。");
    }
    return app.localized("Redeem the link from the web control plane to mint a device id.",
                         "在网页控制面完成 redeem，拿到 device id 后再扩展远程权限。");
}

Element status_row(const DesktopApp& app, const LocalBridgeState& saved) {
    // The process count is separate from the enabled setting: a bridge can be enabled with no
    // process running, or disabled while one is still counted. That is why the row shows both. The
    // count is as old as the snapshot.
    const bool live = app.snapshot->runtime.bridge_processes > 0;
    Element process = live ? Element(success_badge<M>(app.localized("Bridge process live", "Bridge 进程运行中")))
                           : Element(warning_badge<M>(app.localized("Bridge process idle", "Bridge 进程未运行")));
    return ui::row<M>(pill_owned<M>(fmt::format("{} · {}", app.localized("Status", "状态"), bridge_state_label(app, saved))),
                      std::move(process),
                      pill_owned<M>(fmt::format("{} · {}", app.localized("Link", "配对"), bridge_pairing_label(app, saved))),
                      pill_owned<M>(filled(app, "{} scopes", "{} 个 scope",
                                           saved.allowed_scopes.size())))
        .spacing(8);
}

// The shared form of the three text inputs. Pressing Enter in one sends the same message as the
// save button, with no field named in it, so submitting is not limited to the input that has the
// focus.
ui::TextInput<M> bridge_input(std::string placeholder, const std::string& value, ui::Callback<M, std::string> edit) {
    return ui::text_input<M>(std::move(placeholder), value)
        .on_input(std::move(edit))
        .on_submit(SaveLocalBridgeSettings{})
        .style(ui::InputStyle{0});
}

// A value of spaces alone counts as missing. Any other value is returned as saved, without
// trimming.
std::string saved_or(const std::string& saved, std::string fallback) {
    return desktop::is_blank(saved) ? std::move(fallback) : saved;
}

// The edits differ from the saved settings (a port that does not parse always does).
bool has_unsaved_changes(const DesktopApp& app) {
    const LocalBridgeState& saved = app.snapshot->context.local_bridge;
    const DesktopDrafts& d = app.drafts;
    // The result is optional, and the test for a missing port comes before the comparison that
    // reads it; swapping those two would read an empty optional. With 43115 saved, a draft of "
    // 43115 " is trimmed first and so is no change.
    const auto port = settings::parse_bridge_port(desktop::trim(d.bridge_port));
    return d.bridge_enabled != saved.enabled || !port || *port != saved.port ||
           desktop::trim(d.bridge_control_plane_url) != desktop::trim(saved.control_plane_url) ||
           desktop::trim(d.bridge_device_label) != desktop::trim(saved.device_label);
}

}  // namespace local_bridge_view

// Disabled wins over a device id here, while bridge_pairing_label looks at the id first. A paired
// bridge that is switched off therefore reads "Disabled" in one place and "Paired" in the other,
// which keeps both facts visible.
std::string bridge_state_label(const DesktopApp& app, const LocalBridgeState& bridge) {
    if (!bridge.enabled) return app.localized("Disabled", "已关闭");
    if (bridge.device_id) return app.localized("Linked", "已配对");
    return app.localized("Local ready", "本机就绪");
}

std::string bridge_pairing_label(const DesktopApp& app, const LocalBridgeState& bridge) {
    if (bridge.device_id) return app.localized("Paired", "已完成配对");
    // Waiting for a redeem takes both an enabled bridge and a control plane URL. A disabled bridge
    // with a URL falls through to "Local only".
    if (bridge.enabled && !desktop::is_blank(bridge.control_plane_url)) return app.localized("Awaiting redeem", "等待兑换");
    return app.localized("Local only", "仅本机");
}

std::string bridge_scopes_text(const LocalBridgeState& bridge) {
    // Joining an empty list would leave the row blank, so this case gets a sentence. Scopes "a"
    // and "b" give "a · b".
    if (bridge.allowed_scopes.empty()) return "No remote scopes granted yet";
    return fmt::format("{}", fmt::join(bridge.allowed_scopes, " · "));
}

// This path and the one in bridge_rpc_url are also spelled out in the endpoint rows of
// view_local_bridge_section, so a change to either path has to be made in both places.
std::string bridge_install_url(std::uint16_t port) {
    return fmt::format("http://127.0.0.1:{}/bridge/skills/install", port);
}

std::string bridge_rpc_url(std::uint16_t port) { return fmt::format("http://127.0.0.1:{}/bridge/rpc", port); }

// Draws from two sources side by side: status, endpoints, configured values and pairing come from
// the saved settings, while the inputs and the checkbox show the drafts. Keep them apart when
// adding a row, or an unsaved edit would look as if it were already in force.
Element view_local_bridge_section(const DesktopApp& app, const ViewContext&) {
    using namespace local_bridge_view;
    const DesktopContext& context = app.snapshot->context;
    const LocalBridgeState& saved = context.local_bridge;
    const DesktopDrafts& d = app.drafts;
    // Uses the saved port, so typing a new one leaves the addresses shown here unchanged until the
    // snapshot carries it.
    const std::string base = fmt::format("http://127.0.0.1:{}", saved.port);

    Element endpoints = ui::column<M>(key_value_row<M>(app.localized("Health", "健康探针"), base + "/bridge/health"),
                                      key_value_row<M>("RPC", base + "/bridge/rpc"),
                                      key_value_row<M>(app.localized("Skills install", "技能安装"),
                                                       base + "/bridge/skills/install"))
                            .spacing(10);
    std::vector<Element> settings_row;
    settings_row.push_back(labeled_field<M>(
        app.localized("Bridge port", "Bridge 端口"),
        app.localized("Default is 43115. The desktop uses this for /bridge/health and /bridge/rpc.",
                      "默认端口是 43115，桌面会用它访问 /bridge/health 和 /bridge/rpc。"),
        bridge_input("43115", d.bridge_port, on_text<UpdateLocalBridgePort>())));
    settings_row.push_back(labeled_field<M>(
        app.localized("Device label", "设备标签"),
        app.localized("Shown to the remote control plane after link redemption.", "完成 link redeem 之后会显示给远程控制面。"),
        bridge_input("Studio Mac", d.bridge_device_label, on_text<UpdateLocalBridgeDeviceLabel>())));
    std::vector<Element> configured;
    // These two rows repeat the saved values next to the inputs, so an edit can be compared with
    // what it would replace.
    configured.push_back(key_value_row<M>(app.localized("Configured control plane", "已配置控制面"),
                                          saved_or(saved.control_plane_url, app.localized("Not configured", "未配置"))));
    configured.push_back(key_value_row<M>(app.localized("Configured device label", "已配置设备标签"),
                                          saved_or(saved.device_label, app.localized("Not set", "未设置"))));
    std::vector<Element> pairing;
    pairing.push_back(key_value_row<M>(app.localized("Paired device id", "已配对 device id"),
                                       saved.device_id ? desktop::truncate_middle(*saved.device_id, 28)
                                                       : app.localized("No device id yet", "当前还没有 device id")));
    pairing.push_back(key_value_row<M>(app.localized("Granted scopes", "已授予 scope"),
                                       bridge_scopes_text(saved)));
    std::vector<Element> overview;
    overview.push_back(key_value_row<M>(app.localized("Loopback base", "本机地址"), base));
    // The advice follows the saved state, so ticking the checkbox does not change it by itself.
    overview.push_back(metric_tile<M>(app.localized("Next step", "下一步"), next_step(app, saved)));

    // Without changes the button gets no on_press, so "Saved" is a plain label that sends nothing.
    // Enter in one of the inputs still sends the save message, whatever this test says.
    auto save = has_unsaved_changes(app)
                    ? primary_button<M>(app.localized("Save local bridge", "保存本机桥接")).on_press(SaveLocalBridgeSettings{})
                    : action_button<M>(app.localized("Saved", "已保存"));
    Element buttons =
        ui::row<M>(std::move(save),
                   action_button<M>(app.localized("Open project settings", "打开项目设置"))
                       .on_press(OpenPath{context.project_settings_path}),
                   action_button<M>(app.localized("Open auth", "打开凭据")).on_press(OpenPath{context.security.auth_path}))
            .spacing(10);

    // The elements and vectors built above are moved in here, each exactly once, and are empty or
    // spent afterwards. The "Enable local bridge" checkbox reads the draft, so it can disagree
    // with the status pill at the top while an edit is unsaved.
    return section_card<M>(
        app.localized("Local device bridge", "本机设备桥接"),
        app.localized("localhost contract / RPC / pairing", "localhost 合约 / RPC / 配对"),
        ui::column<M>(
            status_row(app, saved),
            kit_text(app.localized("This is the real localhost bridge implemented by varnock itself. It exposes health, RPC, "
                                   "and skill-install endpoints and optionally links the desktop to a remote/web control plane.",
                                   "这就是 varnock 自己实现的 localhost bridge。它暴露 health、RPC 和 skill install 接口，"
                                   "也可以把桌面连接到远程 / 网页控制面。"),
                     12, 1.25f, muted_text_color()),
            equal_row<M>(std::move(overview), 10),
            labeled_field<M>(app.localized("Bridge endpoints", "Bridge 接口"),
                             app.localized("These are the actual native endpoints the local bridge serves.",
                                           "这些就是本地 bridge 真实提供的原生接口。"),
                             std::move(endpoints)),
            labeled_field<M>(app.localized("Availability", "启用状态"),
                             app.localized("Enable this when you want localhost control or remote pairing.",
                                           "只有在需要 localhost 控制或远程配对时再启用。"),
                             ui::checkbox<M>(app.localized("Enable local bridge", "启用本机 bridge"), d.bridge_enabled)
                                 .on_toggle(on_flag<ToggleLocalBridgeEnabled>())),
            equal_row<M>(std::move(settings_row), 10),
            labeled_field<M>(app.localized("Control plane URL", "控制面 URL"),
                             app.localized("Optional. Fill this only when a remote/web control plane will redeem the link.",
                                           "可选。只有在远程 / 网页控制面会 redeem 这个 link 时才需要填写。"),
                             bridge_input("https://control.example.com", d.bridge_control_plane_url,
                                          on_text<UpdateLocalBridgeControlPlaneUrl>())),
            equal_row<M>(std::move(configured), 10), equal_row<M>(std::move(pairing), 10), std::move(buttons))
            .spacing(12));
}

}  // namespace desktop::views
