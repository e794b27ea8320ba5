#pragma once

// The skill settings editor: the skill-command switch and the global skill folders in the
// global settings.json, the project skill folders in the project settings.json.

#include "desktop/settings/drafts.hpp"
#include "desktop/settings/presets.hpp"
#include "desktop/settings/save_outcome.hpp"
#include "desktop/settings/settings_paths.hpp"

namespace desktop::settings {

// Resolves both lists' entries to folder paths and writes the global file, then the
// project file; the first failure ends the save.
SaveOutcome save_skill_settings(const SettingsPaths& paths, const SkillDrafts& drafts);

// Fills the drafts for a catalogue preset from the context's two skill roots.
void apply_skill_catalog_preset(SkillDrafts& drafts, SkillCatalogPreset preset, std::string_view global_skills_root,
                                std::string_view project_skills_root);

}  // namespace desktop::settings
