// Pages whose views are not built yet: each shows an empty body. A page that arrives deletes
// its line here and defines the function in its own file.

#include "desktop/views/pages.hpp"

namespace desktop::views {

Element view_system_registry(const DesktopApp&, const ViewContext&) { return ui::column<DesktopMessage>(); }
Element view_sessions_page(const DesktopApp&, const ViewContext&) { return ui::column<DesktopMessage>(); }
Element view_route_inspector(const DesktopApp&, const ViewContext&) { return ui::column<DesktopMessage>(); }
Element view_automations_tab(const DesktopApp&, const ViewContext&) { return ui::column<DesktopMessage>(); }
Element view_gateway_access_section(const DesktopApp&, const ViewContext&) { return ui::column<DesktopMessage>(); }
Element view_security_command_center(const DesktopApp&, const ViewContext&) { return ui::column<DesktopMessage>(); }
Element view_machine_overview(const DesktopApp&, const ViewContext&) { return ui::column<DesktopMessage>(); }
Element view_settings_tab(const DesktopApp&, const ViewContext&) { return ui::column<DesktopMessage>(); }
Element view_desktop_defaults(const DesktopApp&, const ViewContext&) { return ui::column<DesktopMessage>(); }
Element view_operator_utilities(const DesktopApp&, const ViewContext&) { return ui::column<DesktopMessage>(); }

}  // namespace desktop::views
