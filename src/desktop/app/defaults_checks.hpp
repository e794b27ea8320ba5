#pragma once

#include <string>

#include "desktop/app/app_state.hpp"

// Two questions about the desktop defaults being edited in Settings. They read the state, so
// they live with it rather than with the editors.

namespace desktop::settings {

// The base URL the defaults would use: the typed URL; else the saved one while the edited
// provider is the saved one (ignoring ASCII case) and both resolve to the same preset key;
// else empty.
std::string effective_api_url(const DesktopApp& app);

// Whether the defaults editor holds edits that are not saved.
bool defaults_draft_dirty(const DesktopApp& app);

}  // namespace desktop::settings
