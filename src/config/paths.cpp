/*
 * Works out two directories from the environment; the sessions one falls back on the agent one, so
 * setting $KIVO_CODING_AGENT_DIR alone moves both.
 */
#include "config/paths.hpp"

#include "platform/environment.hpp"

namespace config {

std::filesystem::path agent_dir() {
    if (auto value = platform::env_unicode("KIVO_CODING_AGENT_DIR")) return platform::path_from_utf8(*value);
    const std::filesystem::path base = platform::user_profile_dir().value_or(".");
    return base / ".kivo" / "agent";
}

std::filesystem::path sessions_dir() {
    if (auto value = platform::env_unicode("KIVO_SESSIONS_DIR")) return platform::path_from_utf8(*value);
    return agent_dir() / "sessions";
}

}  // namespace config
