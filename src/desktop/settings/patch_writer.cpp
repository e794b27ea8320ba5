/*
 * Passes an editor's patch to the config layer's settings writer, mapping the scope to that
 * layer's enum and its error to display text. Both directories are handed over whichever scope is
 * chosen.
 */
#include "desktop/settings/patch_writer.hpp"

#include "config/settings_file.hpp"
#include "config/settings_patch.hpp"

namespace desktop::settings {

std::expected<std::filesystem::path, std::string> write_patch(Scope scope, const SettingsPaths& paths, nlohmann::json patch) {
    const auto which = scope == Scope::Global ? config::SettingsScope::Global : config::SettingsScope::Project;
    auto written = config::persist_settings_patch(which, paths.agent_dir, paths.workspace_dir, std::move(patch));
    if (!written) return std::unexpected(written.error().display());
    return std::move(*written);
}

std::string path_text(const std::filesystem::path& path) { return config::display_path(path); }

}  // namespace desktop::settings
