/*
 * Derives the provider and model to use by default, and counts the discovered skills by trust
 * level.
 */
#include "desktop/control_plane/route.hpp"

#include <algorithm>

namespace desktop::control_plane {

DefaultRoute resolve_default_route(const DesktopContext& context) {
    const auto& defaults = context.defaults;
    const auto& profiles = context.agent_profiles;
    const AgentProfileSummary* profile = find_agent_profile(context, defaults.starter_agent);
    if (!profile && !profiles.empty()) profile = &profiles.front();
    // A profile replaces the defaults in override mode alone, and each field falls back by itself:
    // with a model but no provider, the default provider stays. A value that is present but blank
    // still wins.
    if (profile && profile->mode_id == "override")
        return {profile->provider.value_or(defaults.default_provider), profile->model.value_or(defaults.default_model)};
    return {defaults.default_provider, defaults.default_model};
}

SkillTrustCounts count_skill_trust(const DesktopContext& context) {
    SkillTrustCounts counts;
    for (const auto& skill : context.discovered_skills) {
        switch (skill.trust) {
            case SkillTrust::Trusted: ++counts.trusted; break;
            case SkillTrust::Review: ++counts.review; break;
            case SkillTrust::Risky: ++counts.risky; break;
        }
    }
    counts.total = context.discovered_skills.size();
    return counts;
}

}  // namespace desktop::control_plane
