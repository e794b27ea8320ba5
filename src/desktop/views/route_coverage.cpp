/*
 * Reduces the channel bindings to the totals that the governance section shows, in one walk over
 * the snapshot's list. Status and target lane are judged separately, so one binding can raise
 * several counters. Sets collect platforms and lanes, so that repeats count once.
 */
#include "desktop/views/route_coverage.hpp"

#include <set>
#include <string>

#include "desktop/model/snapshot.hpp"
#include "desktop/views/binding_state.hpp"
#include "desktop/views/lane_status.hpp"

namespace desktop::views {

RouteCoverage route_coverage(const DesktopApp& app) {
    RouteCoverage c;
    std::set<std::string> platforms;
    std::set<std::string> staffed;
    for (const ChannelBindingSummary& binding : app.snapshot->context.channel_bindings) {
        if (binding.enabled) ++c.enabled;
        if (binding.status == "ready") ++c.ready;
        if (binding.status == "send_only") ++c.send_only;
        if (binding.status == "partial") ++c.partial;
        if (binding.status == "needs_setup") ++c.needs_setup;
        platforms.insert(binding.platform);
        const AgentProfileSummary* lane = binding_target_lane(app, binding);
        // Without a lane there is nothing to test for gaps, and the checks below would dereference
        // null.
        if (!lane) {
            ++c.missing_lanes;
            continue;
        }
        staffed.insert(lane->id);
        if (lane_has_auth_gap(app, *lane)) ++c.auth_gaps;
        if (lane_route_unresolved(app, *lane)) ++c.route_gaps;
    }
    c.platforms = platforms.size();
    c.staffed_lanes = staffed.size();
    return c;
}

}  // namespace desktop::views
