#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace platform {

// Whether `name` is the name of a temporary file that a replace of the file named
// `target_name` creates beside it: "." + target_name + "." + 16 hex digits + ".tmp".
bool is_temp_name_for(std::string_view name, std::string_view target_name);

// Removes the temporary files that earlier replaces of `target` left beside it (a
// process killed between creating and renaming one) and that were last written at
// least `min_age` ago; zero removes every one, for callers that hold the target's
// lock so that no live writer can own one. Only regular files go. Best effort: gives
// the number removed.
std::size_t remove_stale_temps(const std::filesystem::path& target, std::chrono::seconds min_age);

}  // namespace platform
