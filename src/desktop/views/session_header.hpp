#pragma once

#include <string>

#include "desktop/app/desktop_app.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/views/view_context.hpp"

// The card under the Chat inspector's thread state: the selected session's details and
// commands, or the setup card of a new thread; and the lane and route labels other views share.

namespace desktop::views {

Element view_session_header(const DesktopApp& app);

// The display name of the selected lane's agent profile (kept even when empty); "Main" only
// when the snapshot lists no profiles.
std::string current_lane_label(const DesktopApp& app);

// "Legacy session" without a profile id, the profile's name for a known id, else "Legacy · {id}".
std::string session_lane_label(const DesktopApp& app, const SessionRow& row);

// "{provider} / {model}" of the desktop defaults, drafts before saved values; "Not configured"
// when either is blank.
std::string default_route_label(const DesktopApp& app);

}  // namespace desktop::views
