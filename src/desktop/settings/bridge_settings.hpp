#pragma once

// The local bridge editor: validates the edited switch, port, control-plane URL and device
// label and stores them in the `bridge` object of the project settings.json.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/settings/drafts.hpp"
#include "desktop/settings/presets.hpp"
#include "desktop/settings/save_outcome.hpp"
#include "desktop/settings/settings_paths.hpp"

namespace desktop::settings {

inline constexpr std::uint16_t kDefaultBridgePort = 43115;

// The port of a port text: blank gives 43115; otherwise an optional "+" and decimal
// digits up to 65535. None for anything else.
std::optional<std::uint16_t> parse_bridge_port(std::string_view text);

// Checks the drafts (port first, then the URL) and merges the `bridge` patch.
SaveOutcome save_bridge_settings(const SettingsPaths& paths, const BridgeDrafts& drafts);

// Sets the switch (EnableLoopback also fills a blank port with 43115), then saves. The
// drafts stay changed whatever the outcome.
SaveOutcome apply_bridge_quick_action(const SettingsPaths& paths, BridgeDrafts& drafts, LocalBridgeQuickAction action);

}  // namespace desktop::settings
