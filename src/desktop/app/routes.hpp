#pragma once

#include <optional>

#include "desktop/app/app_state.hpp"

// Which agent profile, provider and model new sessions run with.

namespace desktop {

struct AgentProfileSummary;

// The profile of the selected lane; for the all and unassigned lanes (or an unknown id) the
// starter agent's profile (draft first), else the first profile; none without profiles.
const AgentProfileSummary* selected_agent_choice(const DesktopApp& app);

// The route of a new session in the selected lane: a profile in "override" mode uses its own
// provider and model where it has them, everything else the defaults (drafts before saved
// values); none when the provider or the model is blank. The profile is "main" without one.
std::optional<PromptRoute> effective_route(const DesktopApp& app);

}  // namespace desktop
