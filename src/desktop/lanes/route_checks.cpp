/*
 * Resolves a profile's provider and model from its own values or the defaults, and answers the
 * route checks by passing the saved defaults to the lane checks, which call back into these
 * resolvers.
 */
#include "desktop/lanes/route_checks.hpp"

#include "desktop/common/text.hpp"
#include "desktop/lanes/lane_checks.hpp"

namespace desktop::lanes {
namespace {

bool overrides(const AgentProfileSummary& profile) { return profile.mode_id == "override"; }

}  // namespace

std::string route_provider_id(std::string_view default_provider, const AgentProfileSummary& profile) {
    // A blank override does not fall back: with a provider of two spaces and a default of "a" the
    // result is empty, which makes the route incomplete.
    if (overrides(profile) && profile.provider) return std::string(desktop::trim(*profile.provider));
    return std::string(desktop::trim(default_provider));
}

std::string route_model_id(std::string_view default_model, const AgentProfileSummary& profile) {
    if (overrides(profile) && profile.model) return std::string(desktop::trim(*profile.model));
    return std::string(desktop::trim(default_model));
}

bool route_incomplete(const DesktopContext& context, const AgentProfileSummary& profile) {
    return lane_route_unresolved(saved_default_route(context), profile);
}

bool route_auth_gap(const DesktopContext& context, const AgentProfileSummary& profile,
                    const CredentialProbe& has_credential) {
    return lane_has_auth_gap(saved_default_route(context), profile, has_credential);
}

}  // namespace desktop::lanes
