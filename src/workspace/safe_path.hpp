#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace workspace {

// Whether `id` (a system id, record id or other name read from a file) can name one
// folder or file directly inside another: it is not empty, not "." or "..", holds no
// "/", "\", ":" or NUL, and is not an absolute or rooted path.
bool is_plain_name(std::string_view id);

// `base` joined with `id` when `is_plain_name(id)`; nullopt ("no folder") otherwise, so
// a hostile id never leads a read or write outside `base`. Touches no file.
std::optional<std::filesystem::path> child_path(const std::filesystem::path& base, std::string_view id);

}  // namespace workspace
