#pragma once

// The prompt task: one prompt to a fresh agent child, waited for only until the agent
// acknowledges it (the run goes on under a detached watcher).

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string>

#include "desktop/agent/agent_locator.hpp"
#include "desktop/agent/prompt_route.hpp"
#include "desktop/app/task_results.hpp"

namespace desktop {

// The accepted prompt from the response's data: "sessionFile" and "sessionId" when they
// are strings that are not blank (kept untrimmed); absent otherwise.
RpcPromptAccepted prompt_accepted_from_response(std::string prompt, bool created_new_session,
                                                const std::optional<nlohmann::json>& data);

// Sends `text` to `session` (or, without one, to a new session with `route`). The failure
// texts are those of `agent::send_prompt`.
std::expected<RpcPromptAccepted, std::string> prompt_task(const agent::AgentLocator& locator, std::string text,
                                                          const std::optional<std::string>& session,
                                                          const std::optional<PromptRoute>& route);

}  // namespace desktop
