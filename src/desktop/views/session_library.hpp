#pragma once

#include "desktop/app/desktop_app.hpp"
#include "desktop/views/view_context.hpp"

// The sidebar's library of saved sessions: search, workspace and profile filters, the profile
// groups and the first rows that pass.

namespace desktop::views {

// How many kept rows the library lists; its summary counts them all.
inline constexpr std::size_t LIBRARY_ROW_LIMIT = 12;

Element view_session_library(const DesktopApp& app);
// The same panel, built only when what it reads changed since the last pass.
Element lazy_session_library(const DesktopApp& app);

}  // namespace desktop::views
