#pragma once

// The skill settings editor: the skill-command switch and the global skill folders in the
// global settings.json, the project skill folders in the project settings.json.

#include "desktop/settings/draft_fills.hpp"
#include "desktop/settings/drafts.hpp"
#include "desktop/settings/presets.hpp"
#include "desktop/settings/save_outcome.hpp"
#include "desktop/settings/settings_paths.hpp"

namespace desktop::settings {

// Resolves both lists' entries to folder paths and writes the global file, then the
// project file; the first failure ends the save.
SaveOutcome save_skill_settings(const SettingsPaths& paths, const SkillDrafts& drafts);

}  // namespace desktop::settings
