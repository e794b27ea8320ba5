#pragma once

#include <string_view>

#include "desktop/common/text.hpp"

namespace desktop::views {

// The last 8 characters (Unicode scalar values) of `s`, or all of `s` when it is shorter.
inline std::string_view tail_chars(std::string_view s) { return desktop::last_chars(s, 8); }

}  // namespace desktop::views
