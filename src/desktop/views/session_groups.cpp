/*
 * Reads the profile groups from the shared session listing and finds a group's label by exact id,
 * returning a copy that stays valid when the listing changes.
 */
#include "desktop/views/session_groups.hpp"

#include <algorithm>

#include "desktop/model/snapshot.hpp"

namespace desktop::views {

const std::vector<SessionLaneGroup>& session_profile_groups(const DesktopApp& app) {
    return session_listing(app).groups(app);
}

std::optional<std::string> session_group_label(const DesktopApp& app, std::string_view lane) {
    const auto& groups = session_profile_groups(app);
    auto it = std::ranges::find(groups, lane, &SessionLaneGroup::id);
    if (it == groups.end()) return std::nullopt;
    return it->label;
}

}  // namespace desktop::views
