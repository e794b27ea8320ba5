/*
 * One handle overload per defaults message, chosen by the message type. Each takes its message by
 * value, changes the app state in place and returns the follow-up work, or nothing when the change
 * is complete. The connection test and the key removal are split in two: the request starts a task
 * and the result message ends it.
 */
#pragma once

#include "desktop/app/update_result.hpp"

// The desktop defaults of the Settings tab: drafts, presets, saves, the connection test and
// the saved key.

namespace desktop {

UpdateResult handle(DesktopApp& app, UpdateDefaultProvider message);
UpdateResult handle(DesktopApp& app, UpdateDefaultModel message);
UpdateResult handle(DesktopApp& app, UpdateDefaultBaseUrl message);
UpdateResult handle(DesktopApp& app, UpdateDefaultApiKey message);
UpdateResult handle(DesktopApp& app, ToggleDefaultApiKeyMask message);
UpdateResult handle(DesktopApp& app, ResetDefaultBaseUrl message);
UpdateResult handle(DesktopApp& app, ApplyDefaultProviderPreset message);
UpdateResult handle(DesktopApp& app, UpdateStarterAgent message);
UpdateResult handle(DesktopApp& app, UpdateDesktopLanguage message);
UpdateResult handle(DesktopApp& app, UpdateDesktopTheme message);
UpdateResult handle(DesktopApp& app, ToggleCheckForUpdates message);
UpdateResult handle(DesktopApp& app, SaveDesktopDefaults message);
// Both this and ApplyZeroConfigPreset do nothing while a save is in flight.
UpdateResult handle(DesktopApp& app, ApplyDefaultRuntimePreset message);
UpdateResult handle(DesktopApp& app, ApplyZeroConfigPreset message);
UpdateResult handle(DesktopApp& app, PersistStarterAgent message);
UpdateResult handle(DesktopApp& app, PersistDesktopLanguage message);
UpdateResult handle(DesktopApp& app, PersistDesktopTheme message);
UpdateResult handle(DesktopApp& app, TestDesktopConnection message);
// Must run for each started test, or later tests stay blocked.
UpdateResult handle(DesktopApp& app, DesktopConnectionTested message);
UpdateResult handle(DesktopApp& app, ForgetDefaultCredential message);
UpdateResult handle(DesktopApp& app, DefaultCredentialForgotten message);

}  // namespace desktop
