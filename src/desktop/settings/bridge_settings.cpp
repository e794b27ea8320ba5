#include "desktop/settings/bridge_settings.hpp"

#include <fmt/format.h>

#include "desktop/common/text.hpp"
#include "desktop/context/web_url.hpp"
#include "desktop/settings/json_object_strict.hpp"
#include "desktop/settings/patch_writer.hpp"

namespace desktop::settings {

namespace {

// Empty when the URL is fine (or blank), else the failure text.
std::optional<std::string> control_plane_url_problem(std::string_view url) {
    if (url.empty()) return std::nullopt;
    auto parsed = parse_web_url(url);
    if (!parsed) return fmt::format("Control plane URL is invalid: {}", parsed.error());
    if (parsed->scheme != "http" && parsed->scheme != "https") return "Control plane URL must use http or https";
    if (!parsed->host || parsed->host->empty()) return "Control plane URL must include a host";
    return std::nullopt;
}

}  // namespace

std::optional<std::uint16_t> parse_bridge_port(std::string_view typed) {
    auto digits = desktop::trim(typed);
    if (digits.empty()) return kDefaultBridgePort;
    if (digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + std::uint32_t(c - '0');
        if (value > 65535) return std::nullopt;
    }
    return std::uint16_t(value);
}

SaveOutcome save_bridge_settings(const SettingsPaths& paths, const BridgeDrafts& drafts) {
    const auto port = parse_bridge_port(drafts.bridge_port);
    if (!port) return SaveOutcome::err("Bridge port must be a valid number between 0 and 65535");
    const auto url = desktop::trim(drafts.bridge_control_plane_url);
    if (auto problem = control_plane_url_problem(url)) return SaveOutcome::err(*problem);
    nlohmann::json bridge = {
        {"enabled", drafts.bridge_enabled},
        {"port", *port},
        {"control_plane_url", text_or_null(url)},
        {"device_label", text_or_null(desktop::trim(drafts.bridge_device_label))},
    };
    auto written = write_patch(Scope::Project, paths, {{"bridge", std::move(bridge)}});
    if (!written) return SaveOutcome::err(fmt::format("Failed to save local bridge settings: {}", written.error()));
    return SaveOutcome::ok(fmt::format("Saved local bridge settings in {}", path_text(*written)));
}

void fill_bridge_quick_action(BridgeDrafts& drafts, LocalBridgeQuickAction action) {
    drafts.bridge_enabled = action == LocalBridgeQuickAction::EnableLoopback;
    if (drafts.bridge_enabled && desktop::is_blank(drafts.bridge_port))
        drafts.bridge_port = std::to_string(kDefaultBridgePort);
}

SaveOutcome apply_bridge_quick_action(const SettingsPaths& paths, BridgeDrafts& drafts, LocalBridgeQuickAction action) {
    fill_bridge_quick_action(drafts, action);
    return save_bridge_settings(paths, drafts);
}

}  // namespace desktop::settings
