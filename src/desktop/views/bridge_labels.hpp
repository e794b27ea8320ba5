#pragma once

#include <string>

#include "desktop/app/desktop_app.hpp"

// Texts of the saved local bridge settings, shared by the Security tab's cards.

namespace desktop::views {

// "Disabled" when off, "Linked" once a device id is present, else "Local ready".
std::string bridge_state_label(const DesktopApp& app, const LocalBridgeState& bridge);
// "Paired" with a device id; "Awaiting redeem" when on with a control plane URL; else "Local only".
std::string bridge_pairing_label(const DesktopApp& app, const LocalBridgeState& bridge);
// The granted scopes joined by " · ", or "No remote scopes granted yet" (in both languages).
std::string bridge_scopes_text(const LocalBridgeState& bridge);

// "http://127.0.0.1:{port}/bridge/skills/install" and ".../bridge/rpc".
std::string bridge_install_url(std::uint16_t port);
std::string bridge_rpc_url(std::uint16_t port);

}  // namespace desktop::views
