#pragma once

// Zero-config presets: fill the route, skill, security and bridge drafts for one of four
// set-ups, then save them through the four editors in that order.

#include <cstdint>
#include <string_view>

#include "desktop/model/context.hpp"
#include "desktop/settings/draft_fills.hpp"
#include "desktop/settings/drafts.hpp"
#include "desktop/settings/presets.hpp"
#include "desktop/settings/save_outcome.hpp"
#include "desktop/settings/settings_paths.hpp"

namespace desktop::settings {

// The drafts a zero-config preset filled, saved as one bundle.
struct ZeroConfigBundle {
    DefaultsDrafts defaults;
    SkillDrafts skills;
    SecurityDrafts security;
    BridgeDrafts bridge;

    bool operator==(const ZeroConfigBundle&) const = default;
};

// Saves defaults, skills, security and bridge in that order; the first failure is returned
// unchanged and the later saves do not run. `saved` is the security state shown so far.
SaveOutcome save_zero_config_bundle(const SettingsPaths& paths, const SecurityState& saved,
                                    const ZeroConfigBundle& bundle, ZeroConfigPreset preset);

// Fills the drafts, then saves defaults, skills, security and bridge; the first failure is
// returned unchanged and the later saves do not run.
SaveOutcome apply_zero_config_preset(const SettingsPaths& paths, const DesktopContext& context, ZeroConfigDrafts drafts,
                                     ZeroConfigPreset preset);

}  // namespace desktop::settings
