// Loading the agent profile and channel binding editors from the snapshot.

#include <algorithm>

#include <fmt/format.h>

#include "desktop/settings/agent_profiles.hpp"
#include "desktop/app/app_state.hpp"
#include "desktop/common/text.hpp"
#include "desktop/model/context.hpp"

namespace desktop {
namespace {

std::string join_entries(const std::vector<std::string>& items) {
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) joined += "; ";
        joined += items[i];
    }
    return joined;
}

bool profile_exists(const std::vector<AgentProfileSummary>& profiles, std::string_view id) {
    return std::ranges::any_of(profiles, [&](const auto& p) { return p.id == id; });
}

// "{id}-custom" as a slug, made unique against the listed profiles.
std::string proposed_custom_id(const std::vector<AgentProfileSummary>& profiles, std::string_view id) {
    // A blank id skips the "-custom" suffix and proposes "agent"; an id such as " coder " is
    // trimmed first and goes to the slug step as "coder-custom".
    const std::string_view trimmed = desktop::trim(id);
    std::string slug = settings::slugify_agent_id(trimmed.empty() ? std::string("agent") : fmt::format("{}-custom", trimmed));
    // The slug step may leave nothing of the id, and an empty proposal could not name a profile.
    if (slug.empty()) slug = "agent";
    if (!profile_exists(profiles, slug)) return slug;
    // Numbering starts at 2 because the plain slug counts as the first: with "coder-custom" taken,
    // "coder-custom-2" is tried next, up to "coder-custom-99".
    for (int n = 2; n <= 99; ++n) {
        std::string candidate = fmt::format("{}-{}", slug, n);
        if (!profile_exists(profiles, candidate)) return candidate;
    }
    return slug + "-copy";
}

}  // namespace

void DesktopApp::select_agent_profile(DesktopDrafts& drafts, const std::vector<AgentProfileSummary>& profiles,
                                      std::string_view id) {
    auto it = std::ranges::find(profiles, id, &AgentProfileSummary::id);
    // An unknown id leaves every draft untouched, so the editor keeps the profile it had.
    if (it == profiles.end()) return;
    // The id parameter may be a view of this very field, as from_snapshot passes it, so it must
    // not be read after this assignment; the lines below use the found profile instead.
    drafts.agent_profile_id = it->id;
    drafts.custom_agent_id = proposed_custom_id(profiles, it->id);
    drafts.agent_display_name = it->display_name;
    drafts.agent_description = it->description;
    drafts.agent_mode = it->mode_id;
    // An absent provider or model is shown as an empty text.
    drafts.agent_provider = it->provider.value_or("");
    drafts.agent_model = it->model.value_or("");
    drafts.agent_skills = join_entries(it->skills);
    drafts.agent_prompts = join_entries(it->prompts);
}

void DesktopApp::select_channel_binding(DesktopDrafts& drafts, const std::vector<ChannelBindingSummary>& bindings,
                                        std::string_view id) {
    auto it = std::ranges::find(bindings, id, &ChannelBindingSummary::id);
    if (it == bindings.end()) return;
    // As above, the id parameter may view this field and is not used from here on.
    drafts.channel_binding_id = it->id;
    drafts.channel_enabled = it->enabled;
    drafts.channel_agent_profile = it->agent_profile;
    // Replaces the values as a whole, so nothing typed for the previously selected binding carries
    // over.
    drafts.channel_field_values = it->config;
}

}  // namespace desktop
