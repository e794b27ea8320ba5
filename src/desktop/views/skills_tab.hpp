#pragma once

#include "desktop/app/desktop_app.hpp"
#include "desktop/views/view_context.hpp"

// The Skills tab's editor card; the tab itself is view_skills_tab (pages.hpp).

namespace desktop::views {

Element view_skill_catalog_setup(const DesktopApp& app);

}  // namespace desktop::views
