#pragma once

#include "desktop/app/desktop_app.hpp"
#include "desktop/posture/security_posture.hpp"
#include "desktop/views/view_context.hpp"

// The cards of the Security tab's right column that present the saved posture: the command
// centre (grade, surfaces, risk drivers and remedies) and the stored capability decisions.

namespace desktop::views {

// The command centre card for a given assessment of the snapshot's security state; the page
// passes `desktop::posture::assess_security_posture` of the snapshot.
Element security_command_card(const DesktopApp& app, const posture::SecurityPostureAssessment& posture);

}  // namespace desktop::views
