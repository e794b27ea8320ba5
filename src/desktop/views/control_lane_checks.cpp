/*
 * Sorts a lane by first working out its provider and model, then asking the credential index about
 * that provider. Both fields follow the same rule but are resolved separately, so one may come
 * from the lane and the other from the defaults. For the same state a lane passes exactly one of
 * the three checks.
 */
#include "desktop/views/control_lane_checks.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "desktop/common/text.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop::views::control_lanes {
namespace control_lane_checks {

struct EffectiveRoute {
    std::string provider;
    std::string model;
};

// A dedicated lane's own field when present (even blank), else the edited default when not
// blank, else the saved default; trimmed.
std::string effective(const AgentProfileSummary& lane, const std::optional<std::string>& own,
                      std::string_view edited, std::string_view saved) {
    // A blank own value becomes empty rather than falling through to the defaults, which makes the
    // lane unresolved. Outside override mode the own value is ignored.
    if (lane.mode_id == "override" && own) return std::string(trim(*own));
    // With a blank edit and a saved " acme ", the result is "acme"; with both blank it is empty.
    return std::string(trim(is_blank(edited) ? saved : edited));
}

EffectiveRoute effective_route(const DesktopApp& app, const AgentProfileSummary& lane) {
    const DesktopDefaultsState& saved = app.snapshot->context.defaults;
    return {effective(lane, lane.provider, app.drafts.provider_draft, saved.default_provider),
            effective(lane, lane.model, app.drafts.model_draft, saved.default_model)};
}

// Both fields are already trimmed, so testing for empty also covers blank.
bool unresolved(const EffectiveRoute& route) { return route.provider.empty() || route.model.empty(); }

}  // namespace control_lane_checks

bool route_unresolved(const DesktopApp& app, const AgentProfileSummary& lane) {
    return control_lane_checks::unresolved(control_lane_checks::effective_route(app, lane));
}

bool auth_gap(const DesktopApp& app, const AgentProfileSummary& lane) {
    const control_lane_checks::EffectiveRoute route = control_lane_checks::effective_route(app, lane);
    // The resolved test runs first, so the index is not asked about a route that lacks a provider
    // or model.
    return !control_lane_checks::unresolved(route) && !app.credentials->has_credential(route.provider);
}

bool key_ready(const DesktopApp& app, const AgentProfileSummary& lane) {
    const control_lane_checks::EffectiveRoute route = control_lane_checks::effective_route(app, lane);
    // Not the plain opposite of auth_gap: an unresolved lane fails both.
    return !control_lane_checks::unresolved(route) && app.credentials->has_credential(route.provider);
}

}  // namespace desktop::views::control_lanes
