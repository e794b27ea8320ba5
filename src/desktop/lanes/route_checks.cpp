#include "desktop/lanes/route_checks.hpp"

#include "desktop/common/text.hpp"

namespace desktop::lanes {
namespace {

bool overrides(const AgentProfileSummary& profile) { return profile.mode_id == "override"; }

}  // namespace

std::string route_provider_id(std::string_view default_provider, const AgentProfileSummary& profile) {
    if (overrides(profile) && profile.provider) return std::string(desktop::trim(*profile.provider));
    return std::string(desktop::trim(default_provider));
}

std::string route_model_id(std::string_view default_model, const AgentProfileSummary& profile) {
    if (overrides(profile) && profile.model) return std::string(desktop::trim(*profile.model));
    return std::string(desktop::trim(default_model));
}

bool route_incomplete(const DesktopContext& context, const AgentProfileSummary& profile) {
    return route_provider_id(context.defaults.default_provider, profile).empty() ||
           route_model_id(context.defaults.default_model, profile).empty();
}

bool route_auth_gap(const DesktopContext& context, const AgentProfileSummary& profile,
                    const CredentialProbe& has_credential) {
    if (route_incomplete(context, profile)) return false;
    return !has_credential(route_provider_id(context.defaults.default_provider, profile));
}

}  // namespace desktop::lanes
