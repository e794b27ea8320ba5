#pragma once

#include <expected>
#include <filesystem>

#include "platform/file.hpp"

namespace platform {

// A new temporary file in the target's directory, named after the target; each OS body
// builds the name from its native path text.
std::expected<TempFile, error::IoError> create_temp_beside(const std::filesystem::path& target, unsigned mode_bits);

}  // namespace platform
