#pragma once

// The two session operations the agent performs for the desktop: a new session (fresh,
// or branched from a parent) and a session name. English texts only.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/agent/agent_locator.hpp"
#include "desktop/agent/prompt_route.hpp"

namespace desktop::agent {

// The success text of a new session the agent cancelled. The update step clears its
// pending fresh-session flag on it, so the reload does not jump to an unrelated session.
inline constexpr std::string_view kNewSessionCancelledText = "New session creation was cancelled";

// "new_session" on an agent started on the parent (branched) or with the route (fresh).
// Success texts: "New session creation was cancelled" when the answer's data holds
// "cancelled": true, else "Fresh branched session created" / "Fresh session created".
// Failures are the texts of `send_command`.
std::expected<std::string, std::string> new_session_task(const AgentLocator& locator,
                                                         const std::optional<std::string>& parent_session,
                                                         const std::optional<PromptRoute>& route);

// "set_session_name" on an agent started on the session. Without a session:
// "Select a session before renaming it" and no child is started. Success:
// "Session name saved".
std::expected<std::string, std::string> set_session_name_task(const AgentLocator& locator, const std::string& name,
                                                              const std::optional<std::string>& session_path);

}  // namespace desktop::agent
