#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/atomic_file.hpp"

namespace desktop::settings {

// Replaces `target` with `bytes`: creates the parent folders, writes the temporary file
// ".tmp_<name>" beside the target, flushes it and renames it over the target. Failure
// texts: "{target} has no parent directory", "create {parent}: {error}", "write {temp}:
// {error}", "rename {temp} to {target}: {error}". A failed write or rename removes the
// temporary file and leaves the target as it was. `seam` lets tests fail any step.
std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                                                       platform::AtomicSeam seam = {});

}  // namespace desktop::settings
