/*
 * Works out which profile, provider and model apply, for a new session from the lane, drafts and
 * saved defaults, and for an existing one from what its row or transcript recorded. Credential
 * checks prefer the selected session's route and fall back to that of a new session. Nothing here
 * changes the drafts or the snapshot; the one thing written is the memo of the selected row. The
 * last two functions settle a provider's base URL, the saved one before any default.
 */
#include "desktop/app/routes.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "config/provider_catalog.hpp"
#include "desktop/app/selected_row_memo.hpp"
#include "desktop/common/text.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop {
namespace {

std::string trimmed(std::string_view s) { return std::string(desktop::trim(s)); }

// The result points into the current snapshot's profile list, so it must not be kept past a
// reload. Ids are compared exactly.
const AgentProfileSummary* profile_by_id(const DesktopApp& app, std::string_view id) {
    const auto& profiles = app.snapshot->context.agent_profiles;
    const auto it = std::ranges::find_if(profiles, [&](const auto& p) { return p.id == id; });
    return it == profiles.end() ? nullptr : &*it;
}

}  // namespace

const AgentProfileSummary* selected_agent_choice(const DesktopApp& app) {
    const std::string_view lane = desktop::trim(app.drafts.selected_agent_lane);
    // A lane whose profile is no longer listed does not end the search; the starter agent is tried
    // next.
    if (!lane.empty() && lane != ALL_AGENTS_LANE && lane != UNASSIGNED_AGENT_LANE)
        if (const auto* profile = profile_by_id(app, lane)) return profile;
    const std::string_view key = draft_or_saved(app.drafts.starter_agent_draft, app.snapshot->context.defaults.starter_agent);
    if (const auto* profile = profile_by_id(app, key)) return profile;
    const auto& profiles = app.snapshot->context.agent_profiles;
    return profiles.empty() ? nullptr : &profiles.front();
}

std::optional<PromptRoute> effective_route(const DesktopApp& app) {
    const AgentProfileSummary* choice = selected_agent_choice(app);
    // The override works per field: a profile with a provider but no model takes its own provider
    // and the drafted or saved model. A field that is present but blank does not fall back; it
    // trims to empty and there is no route.
    const bool overrides = choice && choice->mode_id == "override";
    const auto& defaults = app.snapshot->context.defaults;
    const std::string provider = overrides && choice->provider
                                     ? trimmed(*choice->provider)
                                     : std::string(draft_or_saved(app.drafts.provider_draft, defaults.default_provider));
    const std::string model = overrides && choice->model
                                  ? trimmed(*choice->model)
                                  : std::string(draft_or_saved(app.drafts.model_draft, defaults.default_model));
    if (provider.empty() || model.empty()) return std::nullopt;
    return PromptRoute{choice ? choice->id : std::string("main"), provider, model};
}

// Null means no selection or a selected path that is not listed. The row lives in the snapshot, so
// the pointer holds only as long as that snapshot does.
const SessionRow* selected_session_row(const DesktopApp& app) {
    if (!app.selected_session) return nullptr;
    auto& memo = app.selected_row_memo;
    if (!memo) memo = std::make_shared<SelectedRowMemo>();
    // Either key changing forces a new lookup. A failed lookup is stored too, so an unlisted path
    // is not searched for again on each call.
    if (memo->snapshot != app.snapshot || memo->path != *app.selected_session) {
        *memo = SelectedRowMemo{app.snapshot, *app.selected_session, find_session_row(*app.snapshot, *app.selected_session)};
    }
    return memo->row;
}

std::optional<PromptRoute> selected_session_route(const DesktopApp& app) {
    const SessionRow* row = selected_session_row(app);
    if (!row) return std::nullopt;
    const SessionConversationPreview* transcript = app.selected_preview();
    // Provider and model fall back to the transcript separately, and only when absent from the
    // row. A blank provider in the row is not replaced and ends in no route.
    std::optional<std::string> provider = row->provider;
    if (!provider && transcript) provider = transcript->provider;
    std::optional<std::string> model = row->model;
    if (!model && transcript) model = transcript->model;
    if (!provider || !model) return std::nullopt;
    PromptRoute route{row->agent_profile_id.value_or("main"), trimmed(*provider), trimmed(*model)};
    if (route.provider.empty() || route.model.empty()) return std::nullopt;
    return route;
}

// Having no route from the session, for instance because its model was never recorded, is treated
// like having no selection.
std::optional<PromptRoute> credential_route(const DesktopApp& app) {
    if (auto route = selected_session_route(app)) return route;
    return effective_route(app);
}

std::expected<void, std::string> require_default_runtime(const std::optional<PromptRoute>& route,
                                                         const CredentialIndex& credentials) {
    if (!route)
        return std::unexpected(std::string("Configure the default profile runtime in Settings before starting a new session"));
    // Only the provider decides; the model appears just in the error text.
    if (credentials.has_credential(route->provider)) return {};
    return std::unexpected(fmt::format("Configured runtime {} / {} has no usable API key in the desktop auth store",
                                       route->provider, route->model));
}

std::expected<void, std::string> new_session_route(const DesktopApp& app) {
    return require_default_runtime(effective_route(app), *app.credentials);
}

bool route_differs_from_defaults(const DesktopApp& app) {
    const auto session = selected_session_route(app);
    const auto fresh = effective_route(app);
    if (!session || !fresh) return false;
    return session->provider != fresh->provider || session->model != fresh->model;
}

std::optional<std::string> saved_base_url(const DesktopContext& context, const ProviderId& provider) {
    if (provider.empty()) return std::nullopt;
    // The lookup uses the canonical name, so different spellings that share one find the same
    // entry.
    const auto url = context.provider_base_urls.find(provider.canonical());
    if (url == context.provider_base_urls.end()) return std::nullopt;
    return url->second;
}

std::optional<std::string> apply_provider_defaults(const std::optional<std::string>& saved, const setup_registry::SetupPreset* preset,
                                                   const ProviderId& provider) {
    // A saved URL is returned as it stands, neither trimmed nor checked for blanks, and it wins
    // for "openai" too because this test comes first.
    if (saved) return saved;
    if (provider.canonical() == "openai") return std::nullopt;
    // A blank preset URL counts as none and lets the catalogue entry have its turn.
    if (preset && !desktop::is_blank(preset->api_base_url)) return trimmed(preset->api_base_url);
    const config::ProviderCatalogEntry* entry = provider.entry();
    if (entry && entry->route && !desktop::is_blank(entry->route->base_url)) return trimmed(entry->route->base_url);
    return std::nullopt;
}

}  // namespace desktop
