#pragma once

// Labels and targets of channel bindings, shared by the Channels tab's views.

#include <string>
#include <string_view>

#include "desktop/app/desktop_app.hpp"
#include "desktop/model/channel_binding.hpp"
#include "desktop/model/context.hpp"

namespace desktop::views {

// The label of a binding state ("ready", "send_only", "partial", "needs_setup", "disabled",
// compared exactly); any other text is its own label.
std::string binding_state_label(const DesktopApp& app, std::string_view status);

// The first agent profile whose id equals the binding's `agent_profile`; null without one.
const AgentProfileSummary* binding_target_lane(const DesktopApp& app, const ChannelBindingSummary& binding);

}  // namespace desktop::views
