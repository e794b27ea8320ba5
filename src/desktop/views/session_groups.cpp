#include "desktop/views/session_groups.hpp"

#include <algorithm>

#include "desktop/model/snapshot.hpp"

namespace desktop::views {
namespace {

void count_row(SessionLaneGroup& group, const SessionRow& row) {
    if (group.session_count++ == 0) group.latest_title = row.title;
}

bool has_known_profile(const std::vector<AgentProfileSummary>& profiles, const SessionRow& row) {
    return row.agent_profile_id &&
           std::ranges::any_of(profiles, [&](const AgentProfileSummary& p) { return p.id == *row.agent_profile_id; });
}

}  // namespace

std::vector<SessionLaneGroup> session_profile_groups(const DesktopApp& app) {
    const auto& rows = app.snapshot->sessions;
    const auto& profiles = app.snapshot->context.agent_profiles;
    std::vector<SessionLaneGroup> groups;
    groups.reserve(profiles.size() + 2);

    SessionLaneGroup all{std::string(ALL_AGENTS_LANE), app.localized("All profiles", "全部角色"), std::nullopt, 0};
    for (const SessionRow& row : rows) count_row(all, row);
    groups.push_back(std::move(all));

    for (const AgentProfileSummary& profile : profiles) {
        SessionLaneGroup group{profile.id, profile.display_name, std::nullopt, 0};
        for (const SessionRow& row : rows) {
            if (row.agent_profile_id && *row.agent_profile_id == profile.id) count_row(group, row);
        }
        groups.push_back(std::move(group));
    }

    SessionLaneGroup legacy{std::string(UNASSIGNED_AGENT_LANE), app.localized("Legacy", "遗留"), std::nullopt, 0};
    for (const SessionRow& row : rows) {
        if (!has_known_profile(profiles, row)) count_row(legacy, row);
    }
    if (legacy.session_count > 0) groups.push_back(std::move(legacy));
    return groups;
}

}  // namespace desktop::views
