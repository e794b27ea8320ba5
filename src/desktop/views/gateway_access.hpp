#pragma once

#include <string>

#include "desktop/app/desktop_app.hpp"
#include "desktop/views/view_context.hpp"

// The outbound gateway's texts and preset tiles, shared by the Security tab's cards.

namespace desktop::views {

// "Not generated" without a token, "stored" for 10 characters or fewer, else the first and
// last four characters around "…".
std::string format_token_preview(const GatewayAccessState& gateway);

// The operator's next step for the saved preset (and, for LocalOnly, the saved health).
std::string gateway_rollout_hint(const DesktopApp& app, const GatewayAccessState& gateway);

// The trusted proxies joined by ", ", or "None".
std::string trusted_proxies_text(const DesktopApp& app, const GatewayAccessState& gateway);

// A preset choice: title over caption, tinted when `current` is `preset`, sending ApplyGatewayPreset.
Element gateway_preset_tile(GatewayPreset current, GatewayPreset preset, std::string_view title, std::string_view caption);

}  // namespace desktop::views
