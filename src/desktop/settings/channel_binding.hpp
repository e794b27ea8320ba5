#pragma once

// The channel binding editor: writes every listed binding, the edited one with the
// editor's values, as the `bindings` array of the project settings.json.

#include <span>

#include "desktop/model/channel_binding.hpp"
#include "desktop/settings/drafts.hpp"
#include "desktop/settings/save_outcome.hpp"
#include "desktop/settings/settings_paths.hpp"

namespace desktop::settings {

SaveOutcome save_channel_binding(const SettingsPaths& paths, std::span<const ChannelBindingSummary> bindings,
                                 const ChannelEditorDrafts& drafts);

}  // namespace desktop::settings
