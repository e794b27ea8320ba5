#pragma once

#include "desktop/app/desktop_app.hpp"
#include "desktop/views/view_context.hpp"

// The window: the top bar, the navigation rail, the sidebar slot and the main pane.

namespace desktop::views {

// The whole window for one view pass. Sets the palette flag first; changes nothing else.
Element view_app(const DesktopApp& app, const ViewContext& context);

// One rail entry; sends SelectTab with its tab.
Element tab_button(const DesktopApp& app, Tab tab);

}  // namespace desktop::views
