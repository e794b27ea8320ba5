#include "desktop/snapshot/control_plane_step.hpp"

namespace desktop {

// Stands in for the control-plane builder until it joins the build.
ControlPlaneSnapshot build_control_plane(const std::vector<SessionRow>& /*rows*/,
                                         const std::unordered_map<std::string, SessionConversationPreview>& /*previews*/,
                                         const DesktopContext& /*context*/, const RuntimeStatus& /*runtime*/,
                                         const LoadEnvironment& /*env*/) {
    return {};
}

}  // namespace desktop
