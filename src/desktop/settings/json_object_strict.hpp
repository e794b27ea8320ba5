#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace desktop::settings {

// The JSON object a file holds, for callers that must not overwrite a damaged file. A
// missing or blank file is an empty object. Failures: "read {path}: {error}" (also for
// something other than a regular file, and for text that is not UTF-8),
// "parse {path}: {error}", "{path} must contain a JSON object".
std::expected<nlohmann::json, std::string> read_json_object_strict(const std::filesystem::path& path);

// The text as a JSON string, or null when it is empty.
nlohmann::json text_or_null(std::string_view value);

}  // namespace desktop::settings
