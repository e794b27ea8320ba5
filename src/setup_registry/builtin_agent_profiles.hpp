#pragma once

#include <optional>
#include <string>
#include <vector>

namespace setup_registry {

// One of the standing roles under which the agent runs a session.
struct BuiltinAgentProfile {
    std::string id;
    std::string display_name;
    std::string description;
    std::vector<std::string> skills;
    std::vector<std::string> prompts;
    std::optional<std::string> provider;
    std::optional<std::string> model;
    bool override_mode = false;  // own provider and model ("override") or the main route

    bool operator==(const BuiltinAgentProfile&) const = default;
};

// The five built-in profiles, main first and operator last, built anew on every call;
// the caller owns and may change the list.
std::vector<BuiltinAgentProfile> builtin_agent_profiles();

}  // namespace setup_registry
