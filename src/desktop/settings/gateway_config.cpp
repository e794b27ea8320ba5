/*
 * Turns the security editor's gateway choice into the JSON to be stored, and a saved gateway state
 * into a document that can be copied. On the way in, the URL is trimmed, a Custom choice is
 * validated, a token is reused or generated, and the current and legacy forms are filled together.
 * On the way out, the token is masked before it enters the JSON, so the text form, which only
 * prints that JSON, holds the masked token too.
 */
#include "desktop/settings/gateway_config.hpp"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "desktop/common/text.hpp"
#include "desktop/context/web_url.hpp"
#include "desktop/settings/json_object_strict.hpp"
#include "json/writer.hpp"

namespace desktop::settings {

namespace {

constexpr std::string_view kTokenPrefix = "kvg_";

// These names differ from gateway_preset_name for two presets: Disabled is "direct" here and
// LocalOnly is "loopback". The two sets are not interchangeable.
std::string_view legacy_mode_name(GatewayPreset preset) {
    switch (preset) {
        case GatewayPreset::Disabled: return "direct";
        case GatewayPreset::LocalOnly: return "loopback";
        case GatewayPreset::Tailscale: return "tailscale";
        case GatewayPreset::Custom: return "custom";
    }
    return "direct";
}

std::string_view health_name(GatewayHealth health) {
    switch (health) {
        case GatewayHealth::Disabled: return "disabled";
        case GatewayHealth::PolicyReady: return "policy ready";
        case GatewayHealth::Reachable: return "reachable";
        case GatewayHealth::NeedsAttention: return "needs attention";
        case GatewayHealth::Invalid: return "invalid";
    }
    return "invalid";
}

bool is_http_endpoint(std::string_view url) {
    auto parsed = parse_web_url(url);
    return parsed && (parsed->scheme == "http" || parsed->scheme == "https");
}

}  // namespace

std::string new_gateway_token() {
    auto hex = boost::uuids::to_string(boost::uuids::random_generator()());
    // The UUID text has 36 characters, four of them hyphens; 32 hex digits remain, and the prefix
    // brings the token to 36.
    std::erase(hex, '-');
    return std::string(kTokenPrefix) + hex;
}

std::string_view gateway_preset_name(GatewayPreset preset) {
    switch (preset) {
        case GatewayPreset::Disabled: return "disabled";
        case GatewayPreset::LocalOnly: return "local_only";
        case GatewayPreset::Tailscale: return "tailscale";
        case GatewayPreset::Custom: return "custom";
    }
    return "disabled";
}

std::expected<GatewayConfig, std::string> build_gateway_config(const GatewayAccessState& saved,
                                                               const SecurityDrafts& drafts) {
    const auto preset = drafts.gateway_preset;
    const std::string url(desktop::trim(drafts.gateway_custom_url));
    // Only Custom depends on the URL, so only Custom can make this function fail.
    if (preset == GatewayPreset::Custom) {
        if (url.empty()) return std::unexpected(std::string("Custom gateway mode requires a gateway URL"));
        if (!is_http_endpoint(url))
            return std::unexpected(std::string("Custom gateway URL must be a valid http or https endpoint"));
    }
    const bool disabled = preset == GatewayPreset::Disabled;
    nlohmann::json token = nullptr;
    // A stored token that is not blank is reused unchanged, so saving again does not replace a
    // token already in use. Disabled leaves it null.
    if (!disabled)
        token = saved.auth_token && !desktop::is_blank(*saved.auth_token) ? *saved.auth_token : new_gateway_token();
    GatewayConfig config;
    // Each preset except Disabled binds to loopback with token authentication, Tailscale and
    // Custom included; `allowTailscale` and `customUrl` carry what sets them apart.
    config.gateway = {
        {"preset", gateway_preset_name(preset)},
        {"bind", disabled ? "direct" : "loopback"},
        {"auth", {{"mode", disabled ? "none" : "token"}, {"token", std::move(token)}}},
        {"allowTailscale", preset == GatewayPreset::Tailscale},
        {"tailscaleMode", "serve"},
        {"trustedProxies", nlohmann::json::array({"127.0.0.1"})},
        {"customUrl", text_or_null(url)},
    };
    config.legacy_mode = legacy_mode_name(preset);
    // An empty URL leaves the legacy field unset, while `customUrl` above becomes JSON null.
    if (!url.empty()) config.legacy_url = url;
    return config;
}

bool gateway_token_hidden_whole(std::string_view token) {
    return desktop::char_count(token) <= GATEWAY_TOKEN_HIDDEN_UP_TO;
}

std::string mask_gateway_token(std::string_view token) {
    if (gateway_token_hidden_whole(token)) return "********";
    // The shortest token shown in part has 13 characters, of which 8 appear and 5 stay hidden. For
    // a token made by new_gateway_token the first four are just the fixed prefix.
    return std::string(desktop::first_chars(token, 4)) + "…" + std::string(desktop::last_chars(token, 4));
}

nlohmann::json gateway_status_json(const GatewayAccessState& state) {
    nlohmann::json token = nullptr;
    // No token stays null, but a present, empty token is shown as "********" because it falls
    // under the short-token rule.
    if (state.auth_token) token = mask_gateway_token(*state.auth_token);
    const auto custom_url = desktop::is_blank(state.custom_url) ? nlohmann::json(nullptr) : nlohmann::json(state.custom_url);
    return {
        {"preset", gateway_preset_name(state.preset)},
        {"bind", state.bind},
        {"auth", {{"mode", state.auth_mode}, {"token", std::move(token)}}},
        {"allowTailscale", state.allow_tailscale},
        {"tailscaleMode", state.tailscale_mode},
        {"trustedProxies", state.trusted_proxies},
        {"customUrl", custom_url},
        {"effectiveEndpoint", state.effective_endpoint},
        {"health", health_name(state.health)},
        {"diagnostics", state.diagnostics},
    };
}

std::string gateway_status_text(const GatewayAccessState& state) {
    return json::to_string(gateway_status_json(state), json::Style::Pretty);
}

}  // namespace desktop::settings
