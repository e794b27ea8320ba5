/*
 * Passes the session rows, previews, context and runtime status on to control_plane::build, moving
 * its share of the credential lookup along, so callers need only this step's header and not the
 * build's.
 */
#include "desktop/snapshot/control_plane_step.hpp"

#include "desktop/control_plane/build.hpp"

namespace desktop {

ControlPlaneSnapshot build_control_plane(const std::vector<SessionRow>& rows,
                                         const std::unordered_map<std::string, SessionConversationPreview>& previews,
                                         const DesktopContext& context, const RuntimeStatus& runtime,
                                         const LoadEnvironment& env, std::shared_ptr<CredentialLookup> credentials) {
    return control_plane::build(rows, previews, context, runtime, env, std::move(credentials));
}

}  // namespace desktop
