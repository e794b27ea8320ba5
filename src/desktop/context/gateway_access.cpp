/*
 * Turns the raw desktop security settings into a GatewayAccessState with a preset, filled-in
 * defaults, diagnostics and a health value. The preset comes first, since several defaults and
 * checks hang on it. The diagnostics are then written from the finished fields, and the health is
 * worked out by searching their text. The network is touched only for a custom endpoint whose URL
 * has passed the earlier checks.
 */
#include <algorithm>
#include <chrono>
#include <optional>

#include <fmt/format.h>

#include "text/ascii_case.hpp"
#include "desktop/context/json_fields.hpp"
#include "desktop/context/security_state.hpp"
#include "text/utf8.hpp"

namespace desktop {
namespace {


// The limit handed to the connect probe, which runs during the load, so a larger value can hold up
// the whole snapshot for longer.
constexpr std::chrono::milliseconds kGatewayConnectTimeout{250};

std::string normalized(std::string_view text) { return text::ascii_lower(text::trim_unicode_space(text)); }

// Expects a name already trimmed and lowercased. An unknown name gives nullopt, which sends the
// caller on to the gatewayMode setting instead of to a fixed preset.
std::optional<GatewayPreset> preset_named(const std::string& name) {
    if (name == "off" || name == "disabled") return GatewayPreset::Disabled;
    if (name == "local" || name == "loopback" || name == "local_only") return GatewayPreset::LocalOnly;
    if (name == "tailscale" || name == "remote_tailscale") return GatewayPreset::Tailscale;
    if (name == "custom" || name == "advanced") return GatewayPreset::Custom;
    return std::nullopt;
}

// Used when no known preset is named. A mode outside the four words is decided by the URL alone:
// "direct" with a URL gives Custom, "direct" without one gives Disabled.
GatewayPreset preset_from_mode(const std::string& mode, bool has_url) {
    if (mode == "serve" || mode == "tailscale") return GatewayPreset::Tailscale;
    if (mode == "local" || mode == "loopback") return GatewayPreset::LocalOnly;
    return has_url ? GatewayPreset::Custom : GatewayPreset::Disabled;
}

std::vector<std::string> trusted_proxies(const nlohmann::json* gateway) {
    std::vector<std::string> proxies;
    const auto* value = any_member(gateway, "trustedProxies");
    if (value && value->is_array()) {
        for (const auto& element : *value) {
            if (!element.is_string()) continue;
            auto trimmed = text::trim_unicode_space(element.get_ref<const std::string&>());
            if (!trimmed.empty()) proxies.emplace_back(trimmed);
        }
    }
    if (proxies.empty()) proxies.emplace_back("127.0.0.1");
    return proxies;
}

std::string effective_endpoint(const GatewayAccessState& gateway) {
    switch (gateway.preset) {
        case GatewayPreset::Disabled: return "Direct provider access";
        case GatewayPreset::LocalOnly: return "Loopback only · local desktop access";
        case GatewayPreset::Tailscale: return "Tailscale serve · controlled remote access";
        case GatewayPreset::Custom:
            return gateway.custom_url.empty() ? "Custom endpoint not configured" : gateway.custom_url;
    }
    return "";
}

// Reports the first problem only. Each check relies on the one before, and the probe stands last
// because it is the only one that goes out to the network.
std::optional<std::string> custom_url_problem(const std::string& custom_url, const LoadEnvironment& env) {
    if (custom_url.empty()) return "Custom gateway mode requires a full endpoint URL.";
    auto url = parse_web_url(custom_url);
    if (!url) return fmt::format("Custom gateway URL is invalid: {}", url.error());
    if (url->scheme != "http" && url->scheme != "https") return "Custom gateway URL must use http or https.";
    if (!url->host) return "Custom gateway URL is missing a host.";
    if (!probe_tcp_endpoint(*url, env)) return "Custom gateway endpoint could not be reached from the desktop.";
    return std::nullopt;
}

// The wording is more than display text: health searches these messages for certain phrases, so
// rewording one can change the health value. Disabled returns before the other checks, as none of
// them applies to it.
std::vector<std::string> diagnostics(const GatewayAccessState& gateway, const LoadEnvironment& env) {
    if (gateway.preset == GatewayPreset::Disabled) return {"Gateway is disabled. Provider traffic stays direct."};
    std::vector<std::string> found;
    if (gateway.bind != "loopback") found.emplace_back("Only loopback bind is considered beginner-safe.");
    if (gateway.auth_mode != "token") found.emplace_back("Token auth is recommended for gateway access.");
    if (!gateway.auth_token) found.emplace_back("Gateway token is missing. Save the setup to generate one.");
    if (std::ranges::find(gateway.trusted_proxies, "127.0.0.1") == gateway.trusted_proxies.end())
        found.emplace_back("Trusted proxies should include 127.0.0.1.");
    if (gateway.preset == GatewayPreset::Custom) {
        if (auto problem = custom_url_problem(gateway.custom_url, env)) found.push_back(std::move(*problem));
    }
    if (gateway.preset == GatewayPreset::Tailscale) {
        if (!gateway.allow_tailscale) found.emplace_back("Tailscale preset requires allowTailscale = true.");
        if (text::trim_unicode_space(gateway.tailscale_mode) != "serve")
            found.emplace_back("Tailscale preset expects tailscaleMode = serve.");
    }
    return found;
}

// Matches are case-sensitive parts of the messages. "Gateway token is missing" contains "missing"
// and so gives Invalid, while "Tailscale preset expects tailscaleMode = serve." matches nothing
// and leaves PolicyReady. The diagnostics must be in the state before this is called.
GatewayHealth health(const GatewayAccessState& gateway) {
    if (gateway.preset == GatewayPreset::Disabled) return GatewayHealth::Disabled;
    auto any_contains = [&](std::initializer_list<std::string_view> needles) {
        return std::ranges::any_of(gateway.diagnostics, [&](const std::string& text) {
            return std::ranges::any_of(needles, [&](std::string_view n) { return text.find(n) != std::string::npos; });
        });
    };
    // Tested before reachability, so a custom gateway that lacks a token and cannot be reached is
    // Invalid, not NeedsAttention.
    if (any_contains({"invalid", "requires", "missing", "must use"})) return GatewayHealth::Invalid;
    // Every other message of custom_url_problem has already matched above, so without the
    // unreachable message the probe must have succeeded.
    if (gateway.preset == GatewayPreset::Custom)
        return any_contains({"could not be reached"}) ? GatewayHealth::NeedsAttention : GatewayHealth::Reachable;
    return GatewayHealth::PolicyReady;
}

}  // namespace

bool probe_tcp_endpoint(const WebUrl& url, const LoadEnvironment& env) {
    if (!url.host) return false;
    // An explicit port wins, then the default of the scheme, then 443 for a scheme that has none.
    const std::uint16_t port = url.port ? *url.port : default_port(url.scheme).value_or(443);
    return env.tcp_probe(*url.host, port, kGatewayConnectTimeout);
}

GatewayAccessState load_gateway_state(const nlohmann::json& desktop_security, const LoadEnvironment& env) {
    // Settings that are not an object become null, which the member readers treat as having no
    // members, so every field below gets its default.
    const auto* security = desktop_security.is_object() ? &desktop_security : nullptr;
    const auto* gateway = object_member(security, "gateway");
    if (gateway && gateway->empty()) gateway = nullptr;
    const auto* auth = object_member(gateway, "auth");
    const std::string gateway_url = string_member(security, "gatewayURL").value_or("");

    GatewayAccessState state;
    std::optional<GatewayPreset> preset;
    if (auto name = string_member(gateway, "preset")) preset = preset_named(normalized(*name));
    // A known preset such as " Loopback " (normalized to "loopback") wins over gatewayMode. In the
    // fallback only gatewayURL counts as a URL; a customUrl alone does not select Custom.
    state.preset = preset ? *preset
                          : preset_from_mode(normalized(string_member(security, "gatewayMode").value_or("direct")),
                                             !text::trim_unicode_space(gateway_url).empty());
    // Reads the preset just chosen, as allow_tailscale does further down, so neither can move
    // above it.
    state.bind = string_member(gateway, "bind").value_or(state.preset == GatewayPreset::Disabled ? "direct" : "loopback");
    state.auth_mode = string_member(auth, "mode").value_or("token");
    if (auto token = string_member(auth, "token")) {
        auto trimmed = text::trim_unicode_space(*token);
        // The trimmed text is a view into the local token, hence the copy. A blank token stays
        // unset and is later reported as missing.
        if (!trimmed.empty()) state.auth_token = std::string(trimmed);
    }
    state.allow_tailscale = bool_member(gateway, "allowTailscale").value_or(state.preset == GatewayPreset::Tailscale);
    state.tailscale_mode = string_member(gateway, "tailscaleMode").value_or("serve");
    state.trusted_proxies = trusted_proxies(gateway);
    // Only an absent or non-string customUrl falls back to gatewayURL; a blank one stays empty.
    // The copy is made within this statement because the trimmed view points into a temporary.
    state.custom_url = std::string(text::trim_unicode_space(string_member(gateway, "customUrl").value_or(gateway_url)));
    state.effective_endpoint = effective_endpoint(state);
    // Diagnostics read the fields set above, and health reads the diagnostics, so this order has
    // to stay.
    state.diagnostics = diagnostics(state, env);
    state.health = health(state);
    state.checked_at_ms = env.now_ms();
    return state;
}

}  // namespace desktop
