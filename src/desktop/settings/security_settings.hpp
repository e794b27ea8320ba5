#pragma once

// The security editor: the extension policy and the `desktopSecurity` object (sandbox,
// switches, scoped directories and the gateway) in the global settings.json.

#include <string_view>

#include "desktop/model/security_state.hpp"
#include "desktop/settings/draft_fills.hpp"
#include "desktop/settings/drafts.hpp"
#include "desktop/settings/presets.hpp"
#include "desktop/settings/save_outcome.hpp"
#include "desktop/settings/settings_paths.hpp"

namespace desktop::settings {

// Validates the gateway choice and writes `extensionPolicy` and `desktopSecurity`. When
// the file holds a snake_case `extension_policy` object, which the agent reads first, the
// same policy is written into it as well.
SaveOutcome save_security_settings(const SettingsPaths& paths, const SecurityState& saved,
                                   const SecurityDrafts& drafts);

// Writes `desktopSecurity` as the save does, with a newly made token for every preset;
// the extension policy is left alone.
SaveOutcome rotate_gateway_token(const SettingsPaths& paths, const SecurityState& saved, const SecurityDrafts& drafts);

}  // namespace desktop::settings
