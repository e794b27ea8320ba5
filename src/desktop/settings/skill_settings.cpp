/*
 * Saves the skill switch and the two skill folder lists, and fills their drafts from catalogue
 * presets. On a save, each list is split into entries, and each entry is resolved to a path before
 * it is stored. Two files are written one after the other, so the save as a whole is not atomic.
 */
#include "desktop/settings/skill_settings.hpp"

#include <fmt/format.h>

#include "desktop/common/settings_readers.hpp"
#include "desktop/common/text.hpp"
#include "desktop/settings/list_entries.hpp"
#include "desktop/settings/patch_writer.hpp"
#include "platform/environment.hpp"
#include "text/utf8.hpp"

namespace desktop::settings {

namespace {

// Relative entries of both lists are resolved against the same workspace, agent and home
// directories; the scope of the list plays no part. An empty list gives an empty array, not null,
// so saving it stores a list without entries.
nlohmann::json resolved_entries(const SettingsPaths& paths, std::string_view list_text) {
    const auto home = platform::user_profile_dir();
    nlohmann::json resolved = nlohmann::json::array();
    for (const auto& entry : split_list_entries(list_text))
        // Stored as display text: bytes of the path that are not UTF-8 become U+FFFD.
        resolved.push_back(
            text::lossy_utf8(path_text(resolve_skill_path_entry(entry, paths.workspace_dir, paths.agent_dir, home))));
    return resolved;
}

}  // namespace

SaveOutcome save_skill_settings(const SettingsPaths& paths, const SkillDrafts& drafts) {
    auto global_paths = resolved_entries(paths, drafts.global_skill_paths);
    auto project_paths = resolved_entries(paths, drafts.project_skill_paths);
    // The counts are taken before the arrays are moved into the patches, because a moved-from JSON
    // value is null and would report 0.
    const auto global_count = global_paths.size();
    const auto project_count = project_paths.size();
    // Only the snake_case key carries the switch. Its camelCase twin is set to null in the same
    // patch, so an older value there cannot contradict the new one.
    nlohmann::json global_patch = {
        {"enableSkillCommands", nullptr},
        {"enable_skill_commands", drafts.skill_commands_enabled},
        {"skills", std::move(global_paths)},
    };
    if (auto written = write_patch(Scope::Global, paths, std::move(global_patch)); !written)
        return SaveOutcome::err(fmt::format("Failed to save global skill settings: {}", written.error()));
    nlohmann::json project_patch = {{"skills", std::move(project_paths)}};
    // If this write fails, the global file has already been changed and is not restored; saving
    // again writes both.
    if (auto written = write_patch(Scope::Project, paths, std::move(project_patch)); !written)
        return SaveOutcome::err(fmt::format("Failed to save project skill settings: {}", written.error()));
    return SaveOutcome::ok(
        fmt::format("Skill settings saved ({} global, {} project paths)", global_count, project_count));
}

// A scope the preset does not cover has its list emptied, and a covered one is reduced to its
// single root, so typed folders are lost either way. HybridCatalog fills both lists; ShippedOnly
// fills neither and is the one choice that turns skill commands off.
void apply_skill_catalog_preset(SkillDrafts& drafts, SkillCatalogPreset preset, std::string_view global_skills_root,
                                std::string_view project_skills_root) {
    const bool global = preset == SkillCatalogPreset::GlobalCatalog || preset == SkillCatalogPreset::HybridCatalog;
    const bool project = preset == SkillCatalogPreset::ProjectCatalog || preset == SkillCatalogPreset::HybridCatalog;
    drafts.skill_commands_enabled = preset != SkillCatalogPreset::ShippedOnly;
    drafts.global_skill_paths = global ? std::string(global_skills_root) : std::string();
    drafts.project_skill_paths = project ? std::string(project_skills_root) : std::string();
}

}  // namespace desktop::settings
