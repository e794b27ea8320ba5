// The session selection and the agent lanes it follows.

#include <algorithm>

#include "desktop/app/app_state.hpp"
#include "desktop/common/text.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop {

bool agent_lane_matches(const std::vector<AgentProfileSummary>& profiles, const SessionRow& row,
                        std::string_view lane) {
    lane = desktop::trim(lane);
    if (lane.empty() || lane == ALL_AGENTS_LANE) return true;
    // Unassigned also takes in rows whose profile is no longer listed: with profiles "a" and "b",
    // a row marked "c" belongs here.
    if (lane == UNASSIGNED_AGENT_LANE) {
        if (!row.agent_profile_id) return true;
        return std::ranges::none_of(profiles, [&](const auto& p) { return p.id == *row.agent_profile_id; });
    }
    // A row without a profile never equals a named lane.
    return row.agent_profile_id == lane;
}

// Gives the first match in list order and leaves the selection itself to the caller.
std::optional<std::string> DesktopApp::select_session_agent_lane(std::string_view lane) const {
    for (const SessionRow& row : snapshot->sessions)
        if (agent_lane_matches(snapshot->context.agent_profiles, row, lane)) return row.path;
    return std::nullopt;
}

// Replaces whatever name was being typed, so it belongs right after a change of selection; an
// unlisted session gives an empty name.
void DesktopApp::sync_session_name() {
    const SessionRow* row = selected_session ? find_session_row(*snapshot, *selected_session) : nullptr;
    drafts.session_name_draft = row ? row->title : std::string();
}


}  // namespace desktop
