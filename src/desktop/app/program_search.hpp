#pragma once

// Finding a helper program (curl, the system opener) on PATH without ever taking one from the
// working directory: only absolute PATH entries are searched, so an empty, "." or relative
// entry cannot make a workspace file named like the program run.

#include <filesystem>
#include <optional>
#include <string_view>

namespace desktop {

// The first `name` in an absolute PATH folder that is a regular file (executable on POSIX).
std::optional<std::filesystem::path> find_program_on_path(std::string_view name);

}  // namespace desktop
