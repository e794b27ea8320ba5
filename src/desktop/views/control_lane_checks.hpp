#pragma once

#include "desktop/app/desktop_app.hpp"
#include "desktop/model/context.hpp"

// The lane checks the control-plane cards grade the fleet with: a lane resolves its provider
// and model against the desktop defaults being edited (an edited value wins when not blank),
// and credentials come from the index of the last snapshot load.

namespace desktop::views::control_lanes {

// The effective provider or model of the lane is empty after trimming.
bool route_unresolved(const DesktopApp& app, const AgentProfileSummary& lane);
// The route is resolved but no usable credential exists for the effective provider.
bool auth_gap(const DesktopApp& app, const AgentProfileSummary& lane);
// The route is resolved and a usable credential exists for the effective provider.
bool key_ready(const DesktopApp& app, const AgentProfileSummary& lane);

}  // namespace desktop::views::control_lanes
