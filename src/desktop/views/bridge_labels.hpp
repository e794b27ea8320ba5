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

}  // namespace desktop::views
