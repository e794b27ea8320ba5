/*
 * Judges one lane's route against a default route given by the caller, resolving the provider and
 * model anew in each check and keeping no state.
 */
#include "desktop/lanes/lane_checks.hpp"

#include <fmt/format.h>

#include "desktop/common/text.hpp"

namespace desktop::lanes {

DefaultRoute saved_default_route(const DesktopContext& context) {
    return {std::string(desktop::trim(context.defaults.default_provider)),
            std::string(desktop::trim(context.defaults.default_model))};
}

// One empty half is enough: a provider without a model is no route.
bool lane_route_unresolved(const DefaultRoute& defaults, const AgentProfileSummary& lane) {
    return route_provider_id(defaults.provider, lane).empty() || route_model_id(defaults.model, lane).empty();
}

bool lane_has_auth_gap(const DefaultRoute& defaults, const AgentProfileSummary& lane,
                       const CredentialProbe& has_credential) {
    // Keeps the two findings apart: an incomplete route is never also an auth gap, and the probe
    // is not asked about an empty provider.
    if (lane_route_unresolved(defaults, lane)) return false;
    return !has_credential(route_provider_id(defaults.provider, lane));
}

std::optional<std::string> lane_route_text(const DefaultRoute& defaults, const AgentProfileSummary& lane) {
    const std::string provider = route_provider_id(defaults.provider, lane);
    const std::string model = route_model_id(defaults.model, lane);
    if (provider.empty() || model.empty()) return std::nullopt;
    return fmt::format("{} / {}", provider, model);
}

}  // namespace desktop::lanes
