#pragma once

#include <string>

#include "desktop/app/desktop_app.hpp"
#include "desktop/views/view_context.hpp"

namespace desktop::views {

// The band above every page but Chat: the eyebrow and the collection time, the page's title
// and description, and the Settings, Refresh and open-path actions.
Element page_header(const DesktopApp& app, const ViewContext& context);

// The title and the description of the selected tab's page header.
std::string page_title(const DesktopApp& app);
std::string page_description(const DesktopApp& app);

// The number of session rows the session library shows: those of the workspace in focus and
// the selected lane whose title, workspace, path, id or agent name contains the search text
// (lower-cased).
std::size_t filtered_session_count(const DesktopApp& app);

}  // namespace desktop::views
