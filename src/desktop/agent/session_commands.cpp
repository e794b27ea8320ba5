/*
 * Runs one agent child per session command through `send_command` and turns the answer into a
 * status text; the request and the path the child starts on both come from the caller's arguments,
 * and failure texts pass through unchanged.
 */
#include "desktop/agent/session_commands.hpp"

#include "desktop/agent/rpc_request.hpp"
#include "desktop/agent/send_command.hpp"

namespace desktop::agent {
namespace {

// Only a JSON object whose "cancelled" is the boolean true counts: missing data, the string "true"
// or the number 1 reads as not cancelled, so the caller reports a created session.
bool cancelled(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return false;
    const auto it = data->find("cancelled");
    return it != data->end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

std::expected<std::string, std::string> new_session_task(const AgentLocator& locator,
                                                         const std::optional<std::string>& parent_session,
                                                         const std::optional<PromptRoute>& route) {
    auto data = send_command(locator, parent_session, new_session_request(parent_session), "new_session", route);
    if (!data) return std::unexpected(std::move(data.error()));
    if (cancelled(*data)) return std::string(kNewSessionCancelledText);
    return parent_session ? "Fresh branched session created" : "Fresh session created";
}

std::expected<std::string, std::string> set_session_name_task(const AgentLocator& locator, const std::string& name,
                                                              const std::optional<std::string>& session_path) {
    if (!session_path) return std::unexpected(std::string("Select a session before renaming it"));
    // The request is built from the name alone, so the session is told only by the path the child
    // starts on.
    auto data = send_command(locator, session_path, set_session_name_request(name), "set_session_name", std::nullopt);
    if (!data) return std::unexpected(std::move(data.error()));
    return "Session name saved";
}

}  // namespace desktop::agent
