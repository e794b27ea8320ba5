#pragma once

#include <string>

#include "desktop/app/desktop_app.hpp"
#include "desktop/model/control_plane.hpp"
#include "desktop/views/view_context.hpp"

// The words of the control-plane triage: the severity chip and one sentence per driver that
// quotes the counts behind it. Every text follows the interface language.

namespace desktop::views {

// "Healthy", "Strained", "Blocked" or "Critical".
std::string triage_severity_word(const DesktopApp& app, TriageSeverity severity);

// "Control plane · {severity}": green when Healthy, amber otherwise.
Element control_plane_health_label(const DesktopApp& app, TriageSeverity severity);

// The sentence of one driver, counted from the snapshot each time. The daily learning text
// asks `context` whether the daily memory folder exists.
std::string triage_driver_detail(const DesktopApp& app, const ViewContext& context, TriageDriver driver);

}  // namespace desktop::views
