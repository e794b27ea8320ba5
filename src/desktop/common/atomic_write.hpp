#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace desktop::settings {

// Replaces `target` with `bytes`: creates the parent folders, writes a temporary file
// ".tmp_<name>…" beside the target, flushes it and renames it over the target. Failure
// texts: "{target} has no parent directory", "create {parent}: {error}", "write {temp}:
// {error}", "rename {temp} to {target}: {error}". A failed write or rename removes its
// temporary file and leaves the target as it was.
std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace desktop::settings
