#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace desktop {

// The paths of the attachment box: cut at line breaks and ";", trimmed, empty ones
// dropped, in order.
std::vector<std::string> split_attachment_input(std::string_view input);

}  // namespace desktop
