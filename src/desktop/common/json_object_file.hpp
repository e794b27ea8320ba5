#pragma once

// Untyped reads of small JSON settings files. Only regular files are opened, so a pipe
// or device named like a settings file never blocks a reader.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace desktop {

// The JSON object the file holds; an empty object when the file is missing, unreadable,
// blank, not valid JSON or holds another kind of value. Never fails.
nlohmann::json read_json_object_file(const std::filesystem::path& path);

// The first of `keys` whose top-level value is a JSON string decides: that string trimmed,
// or nullopt when it is blank. Keys that are missing or hold another type are skipped.
std::optional<std::string> json_string_at(const std::filesystem::path& path, std::span<const std::string_view> keys);

// The file's "skills" value as a path list: a string gives itself unchanged; an array its
// string elements trimmed, blank ones and non-strings dropped; anything else nothing.
std::vector<std::string> read_skill_paths(const std::filesystem::path& path);

}  // namespace desktop
