#pragma once

// One command on a fresh agent child: start it, write the request, read its output until
// the response to the command, then let it finish.

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/agent/agent_locator.hpp"
#include "desktop/agent/prompt_route.hpp"

namespace desktop::agent {

// The response's "data" (nullopt when it has none) or the failure text: a start failure,
// a missing pipe, "Failed to write RPC command: {}", a read or parse failure of the
// output, "{} failed: {}" for a failed answer, "RPC {} was not acknowledged[: {}]" when
// the output ends without one. `command` is the request's "type"; only a "response"
// whose "command" equals it byte for byte answers. Blocks until the child has exited
// (after an answer or the end of its output); never kills it.
std::expected<std::optional<nlohmann::json>, std::string> send_command(const AgentLocator& locator,
                                                                       const std::optional<std::string>& session_path,
                                                                       const nlohmann::json& request,
                                                                       std::string_view command,
                                                                       const std::optional<PromptRoute>& route);

}  // namespace desktop::agent
