/*
 * Builds request objects and turns them into the lines sent to an agent. Building and writing are
 * separate steps: a request stays plain JSON until `request_line` serialises it.
 */
#include "desktop/agent/rpc_request.hpp"

#include "json/writer.hpp"

namespace desktop::agent {

nlohmann::json prompt_request(std::string_view text) {
    // A braced list of pairs that each start with a string becomes a JSON object, not an array.
    return {{"id", "desktop-prompt"}, {"type", "prompt"}, {"message", std::string(text)}};
}

nlohmann::json new_session_request(const std::optional<std::string>& parent_session) {
    nlohmann::json request = {{"id", "desktop-new-session"}, {"type", "new_session"}};
    if (parent_session) request["parentSession"] = *parent_session;
    return request;
}

nlohmann::json set_session_name_request(std::string_view name) {
    return {{"id", "desktop-set-session-name"}, {"type", "set_session_name"}, {"name", std::string(name)}};
}

std::string request_line(const nlohmann::json& request) {
    // nlohmann's object keeps its members in ascending byte order of their keys.
    std::string line = json::to_string(request, json::Style::Compact);
    // Line feeds inside a message are escaped by JSON, so this is the only raw one and marks the
    // end of the request.
    line += '\n';
    return line;
}

}  // namespace desktop::agent
