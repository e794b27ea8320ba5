#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/context/credential_source.hpp"
#include "desktop/context/load_environment.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop {

// The control-plane build of one load, given the session rows, the previews, the context
// and the runtime status; it writes the control plane's own files. Credential questions go
// to the load's shared lookup.
ControlPlaneSnapshot build_control_plane(const std::vector<SessionRow>& rows,
                                         const std::unordered_map<std::string, SessionConversationPreview>& previews,
                                         const DesktopContext& context, const RuntimeStatus& runtime,
                                         const LoadEnvironment& env, std::shared_ptr<CredentialLookup> credentials);

}  // namespace desktop
