#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "desktop/app/desktop_app.hpp"
#include "desktop/model/snapshot.hpp"

// Which saved sessions the library lists: the workspace in focus, the chosen profile lane and
// the search text over title, workspace, path, id and agent name.

namespace desktop::views {

// A search in progress over the snapshot's rows.
struct SessionSearch {
    std::vector<SessionRow>::const_iterator next;
    std::vector<SessionRow>::const_iterator end;
    std::string_view workspace;  // trimmed; empty: every workspace
    std::string needle;          // trimmed and lower-cased; not empty
};

// The next row of the search that passes the workspace, lane and text tests; null at the end.
const SessionRow* next_lane_session(SessionSearch& search, const DesktopApp& app);

// The rows that pass the library's filters, borrowed, in snapshot order, without a limit.
std::vector<const SessionRow*> group_sessions_by_lane(const DesktopApp& app);
// The same rows without a copy: computed once per change of the snapshot, the search text, the
// workspace focus, the lane or the language, and valid until the next such change.
const std::vector<const SessionRow*>& filtered_sessions(const DesktopApp& app);

}  // namespace desktop::views
