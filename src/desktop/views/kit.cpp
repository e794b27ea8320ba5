/*
 * Returns an owned copy of a text's last eight characters.
 */
#include "desktop/views/kit.hpp"

namespace desktop::views {

std::string tail_chars(std::string_view value) { return std::string(desktop::last_chars(value, 8)); }

}  // namespace desktop::views
