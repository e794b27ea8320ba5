#pragma once

#include <filesystem>

namespace desktop::settings {

// The two directories every editor writes under: the workspace (the project settings
// live in its `.kivo`) and the agent directory (global settings, models.json, auth.json).
struct SettingsPaths {
    std::filesystem::path workspace_dir;
    std::filesystem::path agent_dir;

    // The desktop's workspace directory and the configured agent directory.
    static SettingsPaths current();

    std::filesystem::path global_settings() const { return agent_dir / "settings.json"; }
    std::filesystem::path models_json() const { return agent_dir / "models.json"; }
    std::filesystem::path auth_json() const { return agent_dir / "auth.json"; }
};

}  // namespace desktop::settings
