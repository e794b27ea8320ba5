#pragma once

#include <string>

#include "desktop/app/desktop_app.hpp"
#include "desktop/posture/security_posture.hpp"
#include "desktop/views/view_context.hpp"

// The words that show a security posture assessment and the saved gateway: the level chip,
// the summary sentence, three texts per risk driver, the remedy buttons and the gateway
// preset, health and mode labels. Every text follows the interface language.

namespace desktop::views {

using posture::SecurityPostureAction;
using posture::SecurityPostureLevel;
using posture::SecurityRiskDriver;

// "Hardened", "Guarded", "Exposed" or "Critical".
std::string posture_level_word(const DesktopApp& app, SecurityPostureLevel level);

// "Security · {level}": green for Hardened, amber otherwise.
Element security_posture_label(const DesktopApp& app, SecurityPostureLevel level);

// One sentence chosen by the level, then by the primary driver.
std::string posture_summary_text(const DesktopApp& app, SecurityPostureLevel level, SecurityRiskDriver primary);

// Short title of a driver ("Full access").
std::string risk_driver_title(const DesktopApp& app, SecurityRiskDriver driver);

// One-line headline of a driver ("Full machine access is active").
std::string risk_driver_headline(const DesktopApp& app, SecurityRiskDriver driver);

// What the saved settings say about a driver, filled with their values.
std::string risk_driver_detail(const DesktopApp& app, SecurityRiskDriver driver);

// The remedy button: primary for the two presets, a neutral button otherwise; it always
// carries its message.
Element posture_action_button(const DesktopApp& app, SecurityPostureAction action);
inline Element posture_action_label(const DesktopApp& app, SecurityPostureAction action) {
    return posture_action_button(app, action);
}

// "direct only", "local desktop only", … by preset.
std::string gateway_mode_label(const DesktopApp& app, GatewayPreset preset);

// "Disabled", "Local only", "Tailscale", "Custom".
std::string gateway_preset_label(const DesktopApp& app, GatewayPreset preset);

// "Disabled", "Policy ready", "Reachable", "Needs attention", "Invalid".
std::string gateway_health_label(const DesktopApp& app, GatewayHealth health);

// The posture of the saved settings in the app's snapshot.
posture::SecurityPostureAssessment assess_saved_posture(const DesktopApp& app);

}  // namespace desktop::views
