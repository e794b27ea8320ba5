#pragma once

#include "desktop/app/desktop_app.hpp"
#include "desktop/views/view_context.hpp"
#include "ui/element.hpp"

// The "Provider connection" block of the desktop defaults panel: setup-preset buttons, the
// provider, model, URL and key inputs, what the route resolves to, the connection tools, the
// provider fleet and the last connection test.

namespace desktop::views {

ui::Column<DesktopMessage> view_provider_connection(const DesktopApp& app);

}  // namespace desktop::views
