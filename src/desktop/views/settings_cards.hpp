#pragma once

#include <cstdint>
#include <string>

#include "desktop/app/desktop_app.hpp"
#include "desktop/views/view_context.hpp"

// The two cards the Settings tab builds itself: where knowledge reaches the agent, and the
// verification ladder with the workspace's recommended profile.

namespace desktop::views {

Element view_knowledge_setup(const DesktopApp& app);
Element view_verification(const DesktopApp& app);

}  // namespace desktop::views
