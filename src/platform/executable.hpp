#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// The full path of the running program's executable file; nullopt when the platform
// cannot tell.
std::optional<std::filesystem::path> executable_path();

}  // namespace platform
