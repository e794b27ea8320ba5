#pragma once

#include <filesystem>

namespace config {

// The agent directory: $KIVO_CODING_AGENT_DIR unchanged when set and valid Unicode
// (an empty value counts as set and gives an empty path), else the user's profile
// folder (or "." when that lookup fails) joined with ".kivo" and "agent".
// Never fails; caches nothing; creates and checks nothing. Thread-safe as far as
// reading the environment is.
std::filesystem::path agent_dir();

// The sessions directory: $KIVO_SESSIONS_DIR unchanged when set and valid Unicode,
// else agent_dir() joined with "sessions". Same guarantees as agent_dir().
std::filesystem::path sessions_dir();

}  // namespace config
