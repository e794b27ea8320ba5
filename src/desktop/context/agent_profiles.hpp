#pragma once

// The agent profiles: the built-in ones with the settings' overrides, then the custom
// ones in id order, each beside its built-in base.

#include <vector>

#include "config/config.hpp"
#include "desktop/model/context.hpp"

namespace desktop {

std::vector<AgentProfileSummary> build_agent_profiles(const config::Config& settings);

// One choice per profile, same order.
std::vector<AgentChoice> agent_choices(const std::vector<AgentProfileSummary>& profiles);

}  // namespace desktop
