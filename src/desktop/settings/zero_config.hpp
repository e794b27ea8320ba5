#pragma once

// Zero-config presets: fill the route, skill, security and bridge drafts for one of four
// set-ups, then save them through the four editors in that order.

#include <cstdint>
#include <string_view>

#include "desktop/model/context.hpp"
#include "desktop/settings/drafts.hpp"
#include "desktop/settings/presets.hpp"
#include "desktop/settings/save_outcome.hpp"
#include "desktop/settings/settings_paths.hpp"

namespace desktop::settings {

// "Safe local shell", "Balanced operator", "Research desk", "Remote bridge".
std::string_view zero_config_label(ZeroConfigPreset preset);

// The draft groups a preset fills; they stay changed whatever the outcome.
struct ZeroConfigDrafts {
    DefaultsDrafts& defaults;
    SkillDrafts& skills;
    SecurityDrafts& security;
    BridgeDrafts& bridge;
};

// Fills the drafts for `preset` from the context's workspace and skill roots.
void fill_zero_config_drafts(const DesktopContext& context, ZeroConfigDrafts drafts, ZeroConfigPreset preset);

// Fills the drafts, then saves defaults, skills, security and bridge; the first failure is
// returned unchanged and the later saves do not run.
SaveOutcome apply_zero_config_preset(const SettingsPaths& paths, const DesktopContext& context, ZeroConfigDrafts drafts,
                                     ZeroConfigPreset preset);

}  // namespace desktop::settings
