/*
 * Looks up agent profiles and choices by exact id with a linear scan. The returned pointer refers
 * into the context's own vectors, so it lasts only while that context lives and they stay
 * unchanged.
 */
#include "desktop/model/context.hpp"

#include <algorithm>

namespace desktop {

const AgentProfileSummary* find_agent_profile(const DesktopContext& context, std::string_view id) {
    auto it = std::ranges::find(context.agent_profiles, id, &AgentProfileSummary::id);
    return it == context.agent_profiles.end() ? nullptr : &*it;
}

const AgentChoice* find_agent_choice(const DesktopContext& context, std::string_view id) {
    auto it = std::ranges::find(context.agent_choices, id, &AgentChoice::id);
    return it == context.agent_choices.end() ? nullptr : &*it;
}

}  // namespace desktop
