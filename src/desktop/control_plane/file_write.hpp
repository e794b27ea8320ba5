#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace desktop::control_plane {

// Replaces the file at `path` with `bytes` through a temporary file beside it and a rename,
// creating missing folders. On failure the target keeps its old content and no temporary
// file is left behind.
std::expected<void, std::string> write_control_file(const std::string& path, std::string_view bytes);

}  // namespace desktop::control_plane
