#pragma once

// The gateway object the security editor stores, its access token, and the status
// document the user copies.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "desktop/model/security_state.hpp"
#include "desktop/settings/drafts.hpp"

namespace desktop::settings {

// The validated gateway choice: the `gateway` object, and the legacy mode name and URL
// that go into `desktopSecurity` as `gatewayMode` and `gatewayURL`.
struct GatewayConfig {
    nlohmann::json gateway;
    std::string legacy_mode;
    std::optional<std::string> legacy_url;
};

// A new access token: a fixed four-character prefix and the 32 lowercase hex digits of a
// random version-4 UUID from the platform's strong random source.
std::string new_gateway_token();

// The preset's stored name: "disabled", "local_only", "tailscale", "custom".
std::string_view gateway_preset_name(GatewayPreset preset);

// Checks the edited choice (Custom needs an http(s) URL) and builds the gateway object;
// the stored token is kept unless blank, else a new one is made (none for Disabled).
std::expected<GatewayConfig, std::string> build_gateway_config(const GatewayAccessState& saved,
                                                               const SecurityDrafts& drafts);

// The effective gateway configuration of a saved state, for the clipboard. The token is
// masked: the copied text never carries the secret ("Copy gateway token" does that).
nlohmann::json gateway_status_json(const GatewayAccessState& state);

// `gateway_status_json` as the clipboard gets it: two-space indented JSON, keys in byte
// order.
std::string gateway_status_text(const GatewayAccessState& state);

// Up to this many characters a token is never shown in part: four at each end would give
// most of it away.
inline constexpr std::size_t GATEWAY_TOKEN_HIDDEN_UP_TO = 12;

// Whether a token is short enough to be hidden whole (characters, not bytes).
bool gateway_token_hidden_whole(std::string_view token);

// A token as the copied document shows it: its first four and last four characters
// around "…", or "********" for a short one.
std::string mask_gateway_token(std::string_view token);

}  // namespace desktop::settings
