#pragma once

// The seven readiness checks, in their fixed order.

#include <string_view>
#include <vector>

#include "desktop/control_plane/environment.hpp"
#include "desktop/control_plane/route.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/posture/security_posture.hpp"

namespace desktop::control_plane {

struct ReadinessInputs {
    const DesktopContext& context;
    const RuntimeStatus& runtime;
    const DefaultRoute& route;
    const SkillTrustCounts& skills;
    const posture::SecurityPostureAssessment& posture;
};

std::vector<ReadinessCheck> build_readiness(const ReadinessInputs& in, const BuildEnvironment& env);

// The words of a gateway health in the safety detail ("policy ready", "needs attention").
std::string_view gateway_health_words(GatewayHealth health);

// "disabled", "remote" (enabled with a device id or a non-blank control-plane URL) or "local".
std::string_view bridge_mode(const LocalBridgeState& bridge);

}  // namespace desktop::control_plane
