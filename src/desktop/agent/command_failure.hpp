#pragma once

// The texts an RPC command shows when it fails. English only.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace desktop::agent {

// The error trimmed and shortened to 240 characters ("RPC command failed" when blank),
// followed by the hints' summary (unless the error already holds it, ignoring ASCII case)
// and "Actions: " with the non-blank hint texts, each part separated by one space.
// Hints that are absent or not an object add nothing.
std::string describe_command_failure(std::string_view error, const std::optional<nlohmann::json>& hints);

// "{} failed: {}" with the command's "_" read as spaces and the described failure.
std::string command_failed_text(std::string_view command, std::string_view error,
                                const std::optional<nlohmann::json>& hints);

// "RPC {} was not acknowledged: {}" with the standard-error text trimmed and shortened to
// 120 characters, or "RPC {} was not acknowledged" when it is blank.
std::string not_acknowledged_text(std::string_view command, std::string_view stderr_text);

// The error member of a failed response when it is a string (as sent), else
// "RPC {} failed" with the command.
std::string response_error_text(const nlohmann::json& response, std::string_view command);

// The "errorHints" member of a response, when present.
std::optional<nlohmann::json> response_hints(const nlohmann::json& response);

}  // namespace desktop::agent
