#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "desktop/app/desktop_app.hpp"

// The profile groups of the saved sessions: the choices of the library's profile filter.

namespace desktop::views {

struct SessionLaneGroup {
    std::string id;  // "__all_agents__", a profile id or "__unassigned_agent__"
    std::string label;
    std::optional<std::string> latest_title;  // title of the group's first row in snapshot order
    std::size_t session_count = 0;
    bool operator==(const SessionLaneGroup&) const = default;
};

// All sessions first, then one group per agent profile (empty ones included), then, only when
// some row has no known profile, the legacy group. Counts ignore the library's filters.
std::vector<SessionLaneGroup> session_profile_groups(const DesktopApp& app);

}  // namespace desktop::views
