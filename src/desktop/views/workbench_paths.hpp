#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace desktop::views {

// `base` followed by each part as one more path component, joined with the platform's
// separator (no second one after a base that ends in one). A part never replaces what comes
// before it: its leading separators are dropped.
std::string join_path_components(std::string_view base, std::initializer_list<std::string_view> parts);

}  // namespace desktop::views
