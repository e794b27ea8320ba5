#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The UTF-8 text of a path when the path is valid Unicode; nullopt otherwise (POSIX: bytes
// that are not UTF-8; Windows: an unpaired surrogate). Unlike path_to_utf8, nothing is replaced.
std::optional<std::string> path_to_unicode(const std::filesystem::path& path);

}  // namespace platform
