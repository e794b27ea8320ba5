#pragma once

#include <cstdint>
#include <string>

#include "desktop/app/desktop_app.hpp"
#include "desktop/model/control_plane.hpp"
#include "desktop/posture/security_posture.hpp"
#include "desktop/views/view_context.hpp"

// The pieces of the Settings tab's runtime health panel (view_runtime_health in pages.hpp)
// and the small texts it shares with the runtime files panel.

namespace desktop::views {

// "Unknown", "Online", "Limited" or "Offline".
std::string network_state_label(const DesktopApp& app, NetworkState state);

// The plain number below 1000, else one decimal and K, M or B: 1500 → "1.5K".
std::string format_compact_count(std::uint64_t n);

// "$0" for nothing or less; four decimals below a cent, three below a dollar, else two.
std::string format_cost(double dollars);

// a + b, stopping at the largest value instead of wrapping.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b);

// Which sessions the usage figures cover (the same text in both languages).
std::string usage_note(const SnapshotStats& stats);

// The tab or control section a triage points at, by name.
std::string action_target_name(const DesktopApp& app, const ControlActionTarget& target);

// The headline of a triage's primary driver.
std::string triage_headline(const DesktopApp& app, TriageDriver primary);

// The sentence under the headline, by severity and primary driver.
std::string triage_summary(const DesktopApp& app, TriageSeverity severity, TriageDriver primary);

// The panel that explains the triage, with its next move and the button to act.
Element triage_card(const DesktopApp& app, const ViewContext& context, const ControlPlaneTriage& triage);

// The panel that explains a posture that is not Hardened, with up to three remedies.
Element security_card(const DesktopApp& app, const posture::SecurityPostureAssessment& assessment);

// A "•" and a muted sentence that fills the width.
Element bullet_row(std::string text);

}  // namespace desktop::views
