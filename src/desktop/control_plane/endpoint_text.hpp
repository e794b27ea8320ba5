#pragma once

#include <string>
#include <string_view>

namespace desktop::control_plane {

// An endpoint text safe to store in a project file: everything from the first "?" or "#"
// goes, and so does a user name and password (the authority up to its last "@"; the
// authority follows "://", or starts the text when there is no scheme).
std::string redact_endpoint(std::string_view endpoint);

}  // namespace desktop::control_plane
