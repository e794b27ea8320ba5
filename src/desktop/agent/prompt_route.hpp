#pragma once

#include <string>

namespace desktop {

// The agent profile, provider and model a prompt or a new session runs with. The agent
// profile is "main" when none is known.
struct PromptRoute {
    std::string agent_profile;
    std::string provider;
    std::string model;

    bool operator==(const PromptRoute&) const = default;
};

}  // namespace desktop
