#pragma once

#include <filesystem>
#include <string>

namespace desktop {

// The short label of a path: its last component (a trailing separator or "." ignored) when
// that is non-empty UTF-8; otherwise the whole path as text (invalid bytes replaced) shortened
// in the middle to 42 characters.
std::string path_label(const std::filesystem::path& path);

// The desktop's workspace: the current directory with every link resolved; the directory as
// read when it cannot be resolved, and "." when it cannot be read. Never fails.
std::filesystem::path workspace_dir();

}  // namespace desktop
