#pragma once

// The typed settings one context load works with, from the override file named by
// KIVO_CONFIG_PATH, or from the global file with the project file laid over it.

#include <filesystem>
#include <optional>

#include "config/config.hpp"
#include "desktop/context/load_environment.hpp"

namespace desktop {

// One settings file through config::Config::load; nullopt when it cannot be read or parsed. A
// path that is there but no regular file (a folder, a pipe) fails without being opened.
std::optional<config::Config> load_settings_file(const std::filesystem::path& path);

// The project's values over the global ones, for the keys the context uses: a key the
// project sets replaces the global one whole (lists and maps included); the bridge record
// is merged field by field.
config::Config overlay_settings(config::Config global, const config::Config& project);

// KIVO_CONFIG_PATH (relative to `cwd`) is the only source when set; otherwise the global
// file, then the project file over it. Any failing file leaves every key unset.
config::Config effective_settings(const LoadEnvironment& env, const std::filesystem::path& cwd,
                          const std::filesystem::path& global_settings, const std::filesystem::path& project_settings);

}  // namespace desktop
