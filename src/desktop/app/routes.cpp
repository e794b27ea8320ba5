#include "desktop/app/routes.hpp"

#include <algorithm>

#include "desktop/common/text.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop {
namespace {

const AgentProfileSummary* profile_with_id(const std::vector<AgentProfileSummary>& profiles, std::string_view id) {
    auto it = std::ranges::find(profiles, id, &AgentProfileSummary::id);
    return it == profiles.end() ? nullptr : &*it;
}

std::string draft_or_saved(std::string_view draft, std::string_view saved) {
    std::string_view chosen = desktop::trim(draft);
    return std::string(chosen.empty() ? desktop::trim(saved) : chosen);
}

}  // namespace

const AgentProfileSummary* selected_agent_choice(const DesktopApp& app) {
    const auto& profiles = app.snapshot->context.agent_profiles;
    const std::string_view lane = desktop::trim(app.drafts.selected_agent_lane);
    if (!lane.empty() && lane != ALL_AGENTS_LANE && lane != UNASSIGNED_AGENT_LANE) {
        if (const auto* profile = profile_with_id(profiles, lane)) return profile;
    }
    const std::string key = draft_or_saved(app.drafts.starter_agent_draft, app.snapshot->context.defaults.starter_agent);
    if (const auto* profile = profile_with_id(profiles, key)) return profile;
    return profiles.empty() ? nullptr : &profiles.front();
}

std::optional<PromptRoute> effective_route(const DesktopApp& app) {
    const AgentProfileSummary* profile = selected_agent_choice(app);
    const DesktopDefaultsState& defaults = app.snapshot->context.defaults;
    const bool override_mode = profile && profile->mode_id == "override";
    std::string provider = override_mode && profile->provider ? std::string(desktop::trim(*profile->provider))
                                                              : draft_or_saved(app.drafts.provider_draft, defaults.default_provider);
    std::string model = override_mode && profile->model ? std::string(desktop::trim(*profile->model))
                                                        : draft_or_saved(app.drafts.model_draft, defaults.default_model);
    if (provider.empty() || model.empty()) return std::nullopt;
    return PromptRoute{profile ? profile->id : std::string("main"), std::move(provider), std::move(model)};
}

}  // namespace desktop
