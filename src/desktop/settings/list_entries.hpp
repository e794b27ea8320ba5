#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace desktop::settings {

// The entries of an edited list text: cut at every newline, "," and ";", each piece
// trimmed, empty pieces dropped; order and duplicates kept.
std::vector<std::string> split_list_entries(std::string_view text);

}  // namespace desktop::settings
