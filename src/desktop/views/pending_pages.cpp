// Pages whose views are not built yet: each shows an empty body. A page that arrives deletes
// its line here and defines the function in its own file.

#include "desktop/views/pages.hpp"

namespace desktop::views {

Element view_agents_tab(const DesktopApp&, const ViewContext&) { return ui::column<DesktopMessage>(); }
Element view_automations_tab(const DesktopApp&, const ViewContext&) { return ui::column<DesktopMessage>(); }

}  // namespace desktop::views
