#pragma once

#include <chrono>
#include <filesystem>

namespace desktop::settings {

// How long a write of auth.json waits for its lock unless told otherwise (the auth store's
// own bound).
inline constexpr std::chrono::milliseconds kAuthLockTimeout = std::chrono::seconds(30);

// The two directories every editor writes under: the workspace (the project settings
// live in its `.kivo`) and the agent directory (global settings, models.json, auth.json).
struct SettingsPaths {
    std::filesystem::path workspace_dir;
    std::filesystem::path agent_dir;
    // How long a write of auth.json waits for its lock.
    std::chrono::milliseconds auth_lock_timeout = kAuthLockTimeout;

    // The desktop's workspace directory and the configured agent directory.
    static SettingsPaths current();

    std::filesystem::path global_settings() const { return agent_dir / "settings.json"; }
    std::filesystem::path models_json() const { return agent_dir / "models.json"; }
    std::filesystem::path auth_json() const { return agent_dir / "auth.json"; }

    bool operator==(const SettingsPaths&) const = default;
};

}  // namespace desktop::settings
