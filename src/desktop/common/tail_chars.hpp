#pragma once

#include <string_view>

#include "desktop/app/text.hpp"

namespace desktop::views {

// The last 8 characters (Unicode scalar values) of `s`, or all of `s` when it is shorter.
inline std::string_view tail_chars(std::string_view s) { return text::last_chars(s, 8); }

}  // namespace desktop::views
