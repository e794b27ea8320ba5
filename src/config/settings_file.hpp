#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "error/error.hpp"

namespace config {

// The text of a settings file, or nullopt when the file does not exist or holds only
// Unicode white space. Any other failure to read it, and content that is not valid
// UTF-8, is Error::Io. Never writes.
error::Result<std::optional<std::string>> read_settings_text(const std::filesystem::path& path);

// A path as the messages show it (UTF-8).
std::string display_path(const std::filesystem::path& path);

}  // namespace config
