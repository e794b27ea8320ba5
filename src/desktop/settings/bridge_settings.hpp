#pragma once

// The local bridge editor: validates the edited switch, port, control-plane URL and device
// label and stores them in the `bridge` object of the project settings.json.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/settings/draft_fills.hpp"
#include "desktop/settings/drafts.hpp"
#include "desktop/settings/presets.hpp"
#include "desktop/settings/save_outcome.hpp"
#include "desktop/settings/settings_paths.hpp"

namespace desktop::settings {



// Checks the drafts (port first, then the URL) and merges the `bridge` patch.
SaveOutcome save_bridge_settings(const SettingsPaths& paths, const BridgeDrafts& drafts);

// `fill_bridge_quick_action`, then saves. The drafts stay changed whatever the outcome.
SaveOutcome apply_bridge_quick_action(const SettingsPaths& paths, BridgeDrafts& drafts, LocalBridgeQuickAction action);

}  // namespace desktop::settings
