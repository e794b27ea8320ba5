#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace desktop {

// The display text of a path: its UTF-8 form with the platform's separators.
std::string path_text(const std::filesystem::path& path);

// The path a UTF-8 text names (as `platform::path_from_utf8`).
std::filesystem::path path_of_text(std::string_view text);

// The last component of `path` (a trailing separator ignored) when there is one and it is
// valid UTF-8 and not empty; otherwise a copy of `fallback`.
std::string path_display_name(std::string_view path, std::string_view fallback);

}  // namespace desktop
