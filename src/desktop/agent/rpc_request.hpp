#pragma once

// The request lines the desktop writes to an agent in RPC mode: one compact JSON object
// with its keys in ascending byte order, followed by one line feed.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace desktop::agent {

// {"id":"desktop-prompt","message":text,"type":"prompt"}
nlohmann::json prompt_request(std::string_view text);
// {"id":"desktop-new-session","type":"new_session"} plus "parentSession" when a parent is
// given (an empty one included).
nlohmann::json new_session_request(const std::optional<std::string>& parent_session);
// {"id":"desktop-set-session-name","name":name,"type":"set_session_name"}
nlohmann::json set_session_name_request(std::string_view name);

// The bytes written for `request`: compact JSON, keys sorted, then "\n".
std::string request_line(const nlohmann::json& request);

}  // namespace desktop::agent
