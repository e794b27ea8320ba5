/*
 * Declares one overload set for the messages of four editors: the message's type alone picks the
 * function, so a caller visiting the message variant can use the single name handle. Each overload
 * receives the app by mutable reference and its message by value, which lets it move texts out of
 * the payload, and answers with an UpdateResult.
 */
#pragma once

#include "desktop/app/update_result.hpp"

// The agent profile, channel binding, skill and local bridge editors.

namespace desktop {

// Selecting a profile refills its drafts together through select_agent_profile, where list entries
// are joined with "; ".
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

// The path drafts start as one text each, with the snapshot's paths joined by "; ".
UpdateResult handle(DesktopApp& app, ToggleSkillCommands message);
UpdateResult handle(DesktopApp& app, UpdateGlobalSkillPaths message);
UpdateResult handle(DesktopApp& app, UpdateProjectSkillPaths message);
UpdateResult handle(DesktopApp& app, SaveSkillSettings message);
UpdateResult handle(DesktopApp& app, ApplySkillPreset message);

// The port draft is text, formatted from the snapshot's number.
UpdateResult handle(DesktopApp& app, ToggleLocalBridgeEnabled message);
UpdateResult handle(DesktopApp& app, UpdateLocalBridgePort message);
UpdateResult handle(DesktopApp& app, UpdateLocalBridgeControlPlaneUrl message);
UpdateResult handle(DesktopApp& app, UpdateLocalBridgeDeviceLabel message);
UpdateResult handle(DesktopApp& app, SaveLocalBridgeSettings message);
UpdateResult handle(DesktopApp& app, ApplyLocalBridgeQuickAction message);

}  // namespace desktop
