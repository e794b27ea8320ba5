/*
 * Tells which provider and model a lane would use and whether a credential exists for them. The
 * lanes:: checks do the deciding; the code here feeds them a default route, made from the drafts
 * over the saved defaults, and a lookup in the credential index. The route is rebuilt on each
 * call, so an unsaved edit shows in the lane status at the next draw.
 */
#include "desktop/views/lane_status.hpp"

#include "desktop/common/text.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop::views {
namespace lane_status {

// Edited "  " with saved " x " gives "x"; edited " y " gives "y".
std::string edited_or_saved(std::string_view edited, std::string_view saved) {
    const std::string_view chosen = desktop::trim(edited);
    return std::string(chosen.empty() ? desktop::trim(saved) : chosen);
}

lanes::CredentialProbe probe_of(const DesktopApp& app) {
    // The probe holds a reference to the credential index, so it must not outlive the app's index.
    return [&credentials = *app.credentials](std::string_view provider) { return credentials.has_credential(provider); };
}

}  // namespace lane_status

lanes::DefaultRoute edited_default_route(const DesktopApp& app) {
    const DesktopDefaultsState& saved = app.snapshot->context.defaults;
    // Provider and model fall back separately: an edited provider with a blank model draft is
    // paired with the saved model.
    return {lane_status::edited_or_saved(app.drafts.provider_draft, saved.default_provider),
            lane_status::edited_or_saved(app.drafts.model_draft, saved.default_model)};
}

std::string lane_effective_provider(const DesktopApp& app, const AgentProfileSummary& lane) {
    return lanes::route_provider_id(edited_default_route(app).provider, lane);
}

std::string lane_effective_model(const DesktopApp& app, const AgentProfileSummary& lane) {
    return lanes::route_model_id(edited_default_route(app).model, lane);
}

bool lane_route_unresolved(const DesktopApp& app, const AgentProfileSummary& lane) {
    return lanes::lane_route_unresolved(edited_default_route(app), lane);
}

bool lane_has_auth_gap(const DesktopApp& app, const AgentProfileSummary& lane) {
    return lanes::lane_has_auth_gap(edited_default_route(app), lane, lane_status::probe_of(app));
}

bool lane_key_ready(const DesktopApp& app, const AgentProfileSummary& lane) {
    // One route serves both steps below, so they judge the same defaults.
    const lanes::DefaultRoute defaults = edited_default_route(app);
    if (lanes::lane_route_unresolved(defaults, lane)) return false;
    const std::string provider = lanes::route_provider_id(defaults.provider, lane);
    return !provider.empty() && app.credentials->has_credential(provider);
}

LaneReadiness lane_readiness(const DesktopApp& app, const AgentProfileSummary& lane) {
    if (lane_route_unresolved(app, lane)) return LaneReadiness::RouteGap;
    if (lane_has_auth_gap(app, lane)) return LaneReadiness::AuthGap;
    // Reached by elimination, without asking lane_key_ready.
    return LaneReadiness::KeyReady;
}

std::string lane_route_label(const DesktopApp& app, const AgentProfileSummary& lane) {
    if (auto text = lanes::lane_route_text(edited_default_route(app), lane)) return std::move(*text);
    return app.localized("Not configured", "未配置");
}

}  // namespace desktop::views
