#pragma once

#include "desktop/app/desktop_app.hpp"
#include "desktop/views/view_context.hpp"

// The pages the frame and the tab router show. Each takes the state and the view context and
// returns one element.

namespace desktop::views {

// The page of the selected tab (every tab but Chat stands under a page header).
Element view_tab_content(const DesktopApp& app, const ViewContext& context);

// The Chat tab's sidebar content, below its header.
Element view_sidebar(const DesktopApp& app, const ViewContext& context);
// The question whether to trust the workspace's own programs, under the top bar while open.
std::optional<Element> view_workspace_trust_question(const DesktopApp& app);
// The connection strip above every page.
Element view_connection_report(const DesktopApp& app, const ViewContext& context);

Element view_chat_page(const DesktopApp& app, const ViewContext& context);
// The Automations tab's sidebar content.
Element view_system_registry(const DesktopApp& app, const ViewContext& context);
Element view_sessions_page(const DesktopApp& app, const ViewContext& context);
Element view_agents_tab(const DesktopApp& app, const ViewContext& context);
Element view_channel_board(const DesktopApp& app, const ViewContext& context);
Element view_channels_tab(const DesktopApp& app, const ViewContext& context);
Element view_route_inspector(const DesktopApp& app, const ViewContext& context);
Element view_binding_editor(const DesktopApp& app, const ViewContext& context);
Element view_skills_tab(const DesktopApp& app, const ViewContext& context);
Element view_automations_tab(const DesktopApp& app, const ViewContext& context);
// The Automations tab's header card: status chips, section navigation and quick opens.
Element view_control_workbench_header(const DesktopApp& app);
Element view_security_policy(const DesktopApp& app, const ViewContext& context);
Element view_local_bridge_section(const DesktopApp& app, const ViewContext& context);
Element view_gateway_access_section(const DesktopApp& app, const ViewContext& context);
Element view_security_command_center(const DesktopApp& app, const ViewContext& context);
// The stored extension capability decisions, below the machine overview.
Element view_capability_decisions(const DesktopApp& app, const ViewContext& context);
Element view_machine_overview(const DesktopApp& app, const ViewContext& context);
Element view_settings_tab(const DesktopApp& app, const ViewContext& context);

// The panels of the Settings tab.
Element view_desktop_defaults(const DesktopApp& app, const ViewContext& context);
Element view_operator_utilities(const DesktopApp& app, const ViewContext& context);
Element view_runtime_health(const DesktopApp& app, const ViewContext& context);
Element view_runtime_files(const DesktopApp& app, const ViewContext& context);

}  // namespace desktop::views
