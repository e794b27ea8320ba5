/*
 * Handlers that take the app state and one message, change the state in place and return the
 * follow-up task, or nothing when the drafts alone were changed.
 */
#pragma once

#include "desktop/app/update_result.hpp"

// The security policy and the gateway.

namespace desktop {

UpdateResult handle(DesktopApp& app, UpdateSecurityProfile message);
UpdateResult handle(DesktopApp& app, ToggleSecurityDefaultPermissive message);
UpdateResult handle(DesktopApp& app, ToggleSecurityAllowDangerous message);
UpdateResult handle(DesktopApp& app, UpdateSandboxMode message);
UpdateResult handle(DesktopApp& app, ToggleBrowserAutomation message);
UpdateResult handle(DesktopApp& app, ToggleConflictGuard message);
UpdateResult handle(DesktopApp& app, UpdateScopedDirectories message);
UpdateResult handle(DesktopApp& app, SaveSecuritySettings message);
// Does nothing while a save is running.
UpdateResult handle(DesktopApp& app, ApplySecurityPreset message);
// Returns a save only if the preset calls for one; otherwise it shows a hint to add the endpoint.
UpdateResult handle(DesktopApp& app, ApplyGatewayPreset message);
UpdateResult handle(DesktopApp& app, UpdateGatewayCustomUrl message);
UpdateResult handle(DesktopApp& app, ToggleGatewayAdvanced message);
// Returns a reload whatever the health was.
UpdateResult handle(DesktopApp& app, RunGatewayHealthCheck message);
UpdateResult handle(DesktopApp& app, RotateGatewayToken message);

}  // namespace desktop
