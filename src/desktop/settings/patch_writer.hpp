#pragma once

// The editors' one way into a settings file: merge a patch through the settings patch
// writer and report the written path, or the writer's error as display text.

#include <expected>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "desktop/settings/settings_paths.hpp"

namespace desktop::settings {

enum class Scope { Global, Project };

// The path written, or the display text of the error.
std::expected<std::filesystem::path, std::string> write_patch(Scope scope, const SettingsPaths& paths,
                                                              nlohmann::json patch);

// A path as the status lines show it.
std::string path_text(const std::filesystem::path& path);

}  // namespace desktop::settings
