#pragma once

#include <cstdint>
#include <string>

#include "desktop/app/desktop_app.hpp"
#include "desktop/views/view_context.hpp"

// The two cards the Settings tab builds itself: where knowledge reaches the agent, and the
// verification ladder with the workspace's recommended profile.

namespace desktop::views {

// "http://127.0.0.1:{port}/bridge/skills/install" and ".../bridge/rpc" of the saved bridge port.
std::string bridge_install_url(std::uint16_t port);
std::string bridge_rpc_url(std::uint16_t port);

// `button` with its label kept on one line: a row of the narrow side column that does not fit
// clips instead of breaking labels inside words.
ui::Button<DesktopMessage> one_line(ui::Button<DesktopMessage> button);

Element view_knowledge_setup(const DesktopApp& app);
Element view_verification(const DesktopApp& app);

}  // namespace desktop::views
