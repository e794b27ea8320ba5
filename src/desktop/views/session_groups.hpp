#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app/desktop_app.hpp"
#include "desktop/app/session_listing.hpp"

// The profile groups of the saved sessions: the choices of the library's profile filter.

namespace desktop::views {

using SessionLaneGroup = desktop::SessionLaneGroup;

// All sessions first, then one group per agent profile (empty ones included), then, only when
// some row has no known profile, the legacy group. Counts ignore the library's filters.
// Computed once per snapshot and language.
const std::vector<SessionLaneGroup>& session_profile_groups(const DesktopApp& app);

// The label of the group whose id is `lane` exactly, without building the groups; none when
// no group has that id.
std::optional<std::string> session_group_label(const DesktopApp& app, std::string_view lane);

}  // namespace desktop::views
