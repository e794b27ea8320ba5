#pragma once

#include "desktop/app/update_result.hpp"

// Messages whose features are not built yet. Each handler changes nothing and starts nothing;
// a feature that arrives moves its declarations into its own *_update.hpp and deletes its
// lines here and in pending_features.cpp.

namespace desktop {

UpdateResult handle(DesktopApp& app, UpdateDefaultProvider message);
UpdateResult handle(DesktopApp& app, UpdateDefaultModel message);
UpdateResult handle(DesktopApp& app, UpdateDefaultBaseUrl message);
UpdateResult handle(DesktopApp& app, UpdateDefaultApiKey message);
UpdateResult handle(DesktopApp& app, ToggleDefaultApiKeyMask message);
UpdateResult handle(DesktopApp& app, ResetDefaultBaseUrl message);
UpdateResult handle(DesktopApp& app, ApplyDefaultProviderPreset message);
UpdateResult handle(DesktopApp& app, TestDesktopConnection message);
UpdateResult handle(DesktopApp& app, DesktopConnectionTested message);
UpdateResult handle(DesktopApp& app, ForgetDefaultCredential message);
UpdateResult handle(DesktopApp& app, DefaultCredentialForgotten message);
UpdateResult handle(DesktopApp& app, UpdateStarterAgent message);
UpdateResult handle(DesktopApp& app, UpdateDesktopLanguage message);
UpdateResult handle(DesktopApp& app, UpdateDesktopTheme message);
UpdateResult handle(DesktopApp& app, ToggleCheckForUpdates message);
UpdateResult handle(DesktopApp& app, SaveDesktopDefaults message);
UpdateResult handle(DesktopApp& app, ApplyDefaultRuntimePreset message);
UpdateResult handle(DesktopApp& app, ApplyZeroConfigPreset message);
UpdateResult handle(DesktopApp& app, PersistStarterAgent message);
UpdateResult handle(DesktopApp& app, PersistDesktopLanguage message);
UpdateResult handle(DesktopApp& app, PersistDesktopTheme message);
UpdateResult handle(DesktopApp& app, UpdateAgentDisplayName message);
UpdateResult handle(DesktopApp& app, UpdateAgentDescription message);
UpdateResult handle(DesktopApp& app, SetAgentModeFollowMain message);
UpdateResult handle(DesktopApp& app, SetAgentModeOverride message);
UpdateResult handle(DesktopApp& app, UpdateAgentProvider message);
UpdateResult handle(DesktopApp& app, UpdateAgentModel message);
UpdateResult handle(DesktopApp& app, UpdateAgentSkills message);
UpdateResult handle(DesktopApp& app, UpdateAgentPrompts message);
UpdateResult handle(DesktopApp& app, SaveAgentProfile message);
UpdateResult handle(DesktopApp& app, UpdateCustomAgentId message);
UpdateResult handle(DesktopApp& app, CreateAgentProfile message);
UpdateResult handle(DesktopApp& app, ResetAgentProfile message);
UpdateResult handle(DesktopApp& app, ToggleChannelEnabled message);
UpdateResult handle(DesktopApp& app, UpdateChannelAgentProfile message);
UpdateResult handle(DesktopApp& app, UpdateChannelField message);
UpdateResult handle(DesktopApp& app, ToggleChannelField message);
UpdateResult handle(DesktopApp& app, SaveChannelBinding message);
UpdateResult handle(DesktopApp& app, ResetChannelBinding message);
UpdateResult handle(DesktopApp& app, ToggleSkillCommands message);
UpdateResult handle(DesktopApp& app, UpdateGlobalSkillPaths message);
UpdateResult handle(DesktopApp& app, UpdateProjectSkillPaths message);
UpdateResult handle(DesktopApp& app, SaveSkillSettings message);
UpdateResult handle(DesktopApp& app, ApplySkillPreset message);
UpdateResult handle(DesktopApp& app, ToggleLocalBridgeEnabled message);
UpdateResult handle(DesktopApp& app, UpdateLocalBridgePort message);
UpdateResult handle(DesktopApp& app, UpdateLocalBridgeControlPlaneUrl message);
UpdateResult handle(DesktopApp& app, UpdateLocalBridgeDeviceLabel message);
UpdateResult handle(DesktopApp& app, SaveLocalBridgeSettings message);
UpdateResult handle(DesktopApp& app, ApplyLocalBridgeQuickAction message);
UpdateResult handle(DesktopApp& app, UpdateSecurityProfile message);
UpdateResult handle(DesktopApp& app, ToggleSecurityDefaultPermissive message);
UpdateResult handle(DesktopApp& app, ToggleSecurityAllowDangerous message);
UpdateResult handle(DesktopApp& app, UpdateSandboxMode message);
UpdateResult handle(DesktopApp& app, ToggleBrowserAutomation message);
UpdateResult handle(DesktopApp& app, ToggleConflictGuard message);
UpdateResult handle(DesktopApp& app, UpdateScopedDirectories message);
UpdateResult handle(DesktopApp& app, SaveSecuritySettings message);
UpdateResult handle(DesktopApp& app, ApplySecurityPreset message);
UpdateResult handle(DesktopApp& app, ApplyGatewayPreset message);
UpdateResult handle(DesktopApp& app, UpdateGatewayCustomUrl message);
UpdateResult handle(DesktopApp& app, ToggleGatewayAdvanced message);
UpdateResult handle(DesktopApp& app, RunGatewayHealthCheck message);
UpdateResult handle(DesktopApp& app, CopyGatewayConfig message);
UpdateResult handle(DesktopApp& app, CopyGatewayToken message);
UpdateResult handle(DesktopApp& app, RotateGatewayToken message);

}  // namespace desktop
